// The real user service manager, where this machine has one: a notification scheduled as a
// timer, then cancelled. Units get a prefix of their own so the player's timers stay untouched.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/notify/systemd_timer_notifications.h"
#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

// Finds the real programs and skips the test when one is missing or the user manager does not
// answer. GTEST_SKIP returns from SetUp, so the later steps and the test body do not run.
class RealUserManager : public ::testing::Test {
protected:
    void SetUp() override {
        options.systemdRun = FindExecutable("systemd-run");
        options.systemctl = FindExecutable("systemctl");
        options.notifySend = FindExecutable("notify-send");
        if (options.systemdRun.empty() || options.systemctl.empty()) GTEST_SKIP() << "systemd is not installed";
        if (options.notifySend.empty()) GTEST_SKIP() << "notify-send is not installed";
        std::string why;
        if (!SystemdTimerNotifications::ManagerReachable(*runner, options.systemctl, &why)) GTEST_SKIP() << why;
        // The process id keeps two test runs at the same time apart, and CancelAll, which stops
        // timers by prefix, reaches only this run's units.
        options.unitPrefix = "plumtide-test-" + std::to_string(::getpid()) + "-";
    }

    // Gives the word systemctl prints for the unit. The exit status is ignored, because is-active
    // reports any state but active with a non-zero status and still prints it.
    std::string State(const std::string& unit) {
        ProcessResult r = runner->Run({options.systemctl, "--user", "is-active", unit});
        std::string state = r.output;
        while (!state.empty() && state.back() == '\n') state.pop_back();
        return state;
    }

    std::shared_ptr<SpawnProcessRunner> runner = std::make_shared<SpawnProcessRunner>(10);
    SystemdTimerOptions options;
};

Engine::NotificationRequest Request(std::string kind, double delay) {
    return platform_test::Notification(std::move(kind), delay, "Plum Tide test", "scheduled by the tests and cancelled again");
}

TEST_F(RealUserManager, ATimerIsScheduledReplacedAndCancelled) {
    SystemdTimerNotifications timers(runner, options);
    // UnitName gives the name without a suffix, and systemctl would take a bare name for a
    // service.
    std::string unit = timers.UnitName("noti_daily") + ".timer";
    timers.Schedule(Request("noti_daily", 3600));
    // The programs run on another thread, so the state means nothing until Drain has returned.
    timers.Drain();
    EXPECT_EQ(State(unit), "active");
    // The hour before became a calendar time, while 30 seconds is counted from now, so both kinds
    // of timer are tried. Neither is due before its check.
    timers.Schedule(Request("noti_daily", 30));  // the same kind again: replaced, not refused
    timers.Drain();
    EXPECT_EQ(State(unit), "active");
    timers.Cancel("noti_daily");
    timers.Drain();
    // A stopped transient unit may be unloaded altogether, so any answer but "active" will do.
    EXPECT_NE(State(unit), "active");
}

TEST_F(RealUserManager, CancelAllStopsEveryKind) {
    SystemdTimerNotifications timers(runner, options);
    timers.Schedule(Request("noti_hourly", 3600));
    timers.Schedule(Request("noti_lifefull", 600));
    timers.Drain();
    EXPECT_EQ(State(timers.UnitName("noti_hourly") + ".timer"), "active");
    timers.CancelAll();
    timers.Drain();
    EXPECT_NE(State(timers.UnitName("noti_hourly") + ".timer"), "active");
    // The second kind is checked too, since stopping just one would satisfy the line above.
    EXPECT_NE(State(timers.UnitName("noti_lifefull") + ".timer"), "active");
}

}  // namespace
}  // namespace Kestrel::Platform
