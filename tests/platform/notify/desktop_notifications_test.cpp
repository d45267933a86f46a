/*
 * Checks which delivery OpenDesktopNotifications picks for a desktop put together from fakes. Each
 * row of a table says which facilities are there, and the fake runner, bus check, program search
 * and notifier answer from that row. The type of the service that comes back and the single line
 * logged are then compared with the row.
 */
#include "platform/notify/desktop_notifications.h"

#include <gtest/gtest.h>

#include "tests/support/fake_notifier.h"
#include "platform/notify/running_game_notifications.h"
#include "platform/notify/systemd_timer_notifications.h"
#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

class AnswerRunner final : public ProcessRunner {
public:
    explicit AnswerRunner(bool managerAnswers) : managerAnswers_(managerAnswers) {}
    ProcessResult Run(const std::vector<std::string>&) override {
        ProcessResult r;
        // Started even when the answer is a failure: the program ran and reported one, which
        // differs from a program that is missing.
        r.started = true;
        r.exitCode = managerAnswers_ ? 0 : 1;
        r.output = managerAnswers_ ? "252\n" : "";
        r.errors = managerAnswers_ ? "" : "Failed to connect to bus";
        return r;
    }

private:
    bool managerAnswers_;
};

TEST(OpenDesktopNotifications, PicksTheBestDeliveryThisDesktopHas) {
    enum class Kind { None, Timers, WhileRunning };
    struct Case {
        const char* name;
        bool bus;
        bool programs;
        bool notifySend;
        bool manager;
        Kind expected;
        const char* logged;
    };
    // Each row after the first takes one facility away, so the choice and the logged reason follow
    // from that alone. Only a missing notification service leaves no delivery at all.
    const Case cases[] = {
        {"everything", true, true, true, true, Kind::Timers, "user systemd timers"},
        {"no user manager", true, true, true, false, Kind::WhileRunning, "Failed to connect to bus"},
        {"no systemd", true, false, true, true, Kind::WhileRunning, "systemd-run or systemctl is not installed"},
        {"no notify-send", true, true, false, true, Kind::WhileRunning, "notify-send is not installed"},
        {"no notification service", false, true, true, true, Kind::None, "no session bus here; they are skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform_test::LogCapture log;
        DesktopFacilities f;
        f.runner = std::make_shared<AnswerRunner>(c.manager);
        f.busReachable = [&](std::string* why) {
            *why = "no session bus here";
            return c.bus;
        };
        f.findProgram = [&](const std::string& name) {
            // notify-send has its own switch; the other programs come and go together.
            if (name == "notify-send") return c.notifySend ? std::string("/usr/bin/notify-send") : std::string();
            return c.programs ? "/usr/bin/" + name : std::string();
        };
        f.makeNotifier = [](const std::string&) { return std::make_shared<platform_test::FakeNotifier>(); };

        auto service = OpenDesktopNotifications({}, f);

        // Null is tested first, and a service of another type also ends as None.
        Kind got = !service                                                     ? Kind::None
                   : dynamic_cast<SystemdTimerNotifications*>(service.get())  ? Kind::Timers
                   : dynamic_cast<RunningGameNotifications*>(service.get())   ? Kind::WhileRunning
                                                                              : Kind::None;
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(log.Count(c.logged), 1);
        // One line in all, so the reason is given once and nothing else is logged.
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

}  // namespace
}  // namespace Kestrel::Platform
