/*
 * Checks the exact systemctl, systemd-run and notify-send command lines that
 * SystemdTimerNotifications produces, without running any of them. A fake runner records each
 * argument list and returns a result the test chooses, and a fixed clock makes calendar times
 * predictable. Schedule and Cancel hand their programs to another thread, so tests call Drain
 * before they read the recorded runs or the log. ScheduleCommand and ShowNowCommand only build a
 * command, so their results are compared directly.
 */
#include "platform/notify/systemd_timer_notifications.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

using Engine::DateTime;
using Engine::NotificationRequest;
using Argv = std::vector<std::string>;
using platform_test::Notification;

// Records the programs it is asked to run and answers with `answer`.
class FakeRunner final : public ProcessRunner {
public:
    // By default each program starts and exits with 0; tests that need failures or delays replace
    // this before they schedule anything.
    std::function<ProcessResult(const Argv&)> answer = [](const Argv&) {
        ProcessResult r;
        r.started = true;
        r.exitCode = 0;
        return r;
    };
    // The call is recorded before it is answered. The lock is held through the answer, so runs()
    // would block while an answer is waiting.
    ProcessResult Run(const Argv& argv) override {
        std::lock_guard lock(mutex_);
        runs_.push_back(argv);
        return answer(argv);
    }
    std::vector<Argv> runs() const {
        std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Argv> runs_;
};

ProcessResult Exited(int code, std::string errors = "") {
    ProcessResult r;
    r.started = true;
    r.exitCode = code;
    r.errors = std::move(errors);
    return r;
}

SystemdTimerOptions TestOptions() {
    SystemdTimerOptions o;
    o.systemdRun = "/usr/bin/systemd-run";
    o.systemctl = "/usr/bin/systemctl";
    o.notifySend = "/usr/bin/notify-send";
    return o;
}

// Half past seven UTC on 5 January 2030, the time from which the calendar times below are counted.
int64_t FixedClock() { return DateTime::FromParts(2030, 1, 5, 7, 30, 0, Engine::DateTimeKind::Utc).Ticks(); }

class SystemdTimers : public ::testing::Test {
protected:
    void SetUp() override { DateTime::SetClockForTesting(&FixedClock); }
    void TearDown() override { DateTime::SetClockForTesting(nullptr); }
    // Shared with the object under test, so the test can still read the runs after handing it
    // over.
    std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
};

TEST_F(SystemdTimers, ScheduleStopsTheKindsTimerThenStartsANewOne) {
    SystemdTimerNotifications timers(runner, TestOptions());
    timers.Schedule(Notification("noti_lifefull", 5400));
    timers.Drain();

    // The stop comes first because systemd-run refuses a unit name that is still in use. 5400
    // seconds is an hour and a half, which takes 07:30 to 09:00.
    std::vector<Argv> expected = {
        {"/usr/bin/systemctl", "--user", "stop", "--quiet", "plumtide-notify-noti_lifefull.timer"},
        {"/usr/bin/systemd-run", "--user", "--quiet", "--collect", "--unit=plumtide-notify-noti_lifefull",
         "--description=Plum Tide notification noti_lifefull", "--timer-property=AccuracySec=1s",
         "--timer-property=RemainAfterElapse=no", "--on-calendar=2030-01-05 09:00:00 UTC", "--", "/usr/bin/notify-send",
         "--app-name=Plum Tide", "--", "Plum Tide", "Lives are full"},
    };
    EXPECT_EQ(runner->runs(), expected);
}

TEST_F(SystemdTimers, ShortDelaysCountFromNowLongOnesFollowTheWallClock) {
    struct Case {
        double delay;
        std::string timer;
    };
    // Delays become whole seconds, at least 1: 0.2 gives 1 and 58.5 gives 59. 59.5 becomes a full
    // minute, which is where calendar times take over, hence 07:31:00. The cap of 366 days from 5
    // January 2030 ends on 6 January 2031, as 2030 has 365 days.
    const Case cases[] = {
        {-5, "--on-active=1s"},
        {0, "--on-active=1s"},
        {0.2, "--on-active=1s"},
        {30, "--on-active=30s"},
        {58.5, "--on-active=59s"},
        {59.5, "--on-calendar=2030-01-05 07:31:00 UTC"},
        {86400, "--on-calendar=2030-01-06 07:30:00 UTC"},
        {1e12, "--on-calendar=2031-01-06 07:30:00 UTC"},  // capped at 366 days
    };
    SystemdTimerNotifications timers(runner, TestOptions());
    for (const Case& c : cases) {
        Argv argv = timers.ScheduleCommand(Notification("noti_daily", c.delay), DateTime::UtcNow());
        // Index 8 is the timer argument, after the program, three flags, the unit, the description
        // and two timer properties. Adding an option before it shifts this index.
        EXPECT_EQ(argv.at(8), c.timer) << "delay " << c.delay;
    }
}

TEST_F(SystemdTimers, TextsCannotBecomeVariablesOrOptions) {
    SystemdTimerOptions options = TestOptions();
    options.icon = "/opt/$GAME/icon.png";
    SystemdTimerNotifications timers(runner, options);
    // The byte 0xff is not valid UTF-8 and comes out as the three bytes of the replacement
    // character. The body starts with a dash, but the "--" before the texts keeps notify-send from
    // reading it as an option.
    NotificationRequest request = Notification("noti_hourly", 10, "$HOME", "-rf 100% ${PATH}\xff");
    Argv now = timers.ShowNowCommand(request);
    EXPECT_EQ(now, (Argv{"/usr/bin/notify-send", "--app-name=Plum Tide", "--icon=/opt/$GAME/icon.png", "--", "$HOME",
                         "-rf 100% ${PATH}\xef\xbf\xbd"}));
    // The service manager reads "$$" as "$", so the timer runs exactly that command.
    Argv timer = timers.ScheduleCommand(request, DateTime::UtcNow());
    // With an icon set, the command to show the notification is the last six arguments. Each
    // dollar sign is doubled, the icon path's included.
    EXPECT_EQ(Argv(timer.end() - 6, timer.end()), (Argv{"/usr/bin/notify-send", "--app-name=Plum Tide", "--icon=/opt/$$GAME/icon.png",
                                                       "--", "$$HOME", "-rf 100% $${PATH}\xef\xbf\xbd"}));
}

TEST_F(SystemdTimers, ANotificationDueAlreadyIsShownAtOnce) {
    SystemdTimerNotifications timers(runner, TestOptions());
    timers.Schedule(Notification("noti_lifefull", -3));
    timers.Drain();
    // Two runs, not one: the kind's old timer is still stopped first, then notify-send runs
    // directly without systemd-run.
    ASSERT_EQ(runner->runs().size(), 2u);
    EXPECT_EQ(runner->runs()[1], (Argv{"/usr/bin/notify-send", "--app-name=Plum Tide", "--", "Plum Tide", "Lives are full"}));
}

TEST_F(SystemdTimers, KindsThatAreNotPlainNamesRunNothing) {
    platform_test::LogCapture log;
    SystemdTimerNotifications timers(runner, TestOptions());
    // A kind becomes part of a unit name, so separators, spaces, dots, wildcards, non-ASCII
    // letters, the empty name and 65 characters are all turned down. With "*", Cancel would
    // otherwise match every timer under the prefix.
    for (std::string kind : std::vector<std::string>{"", "../evil", "a b", "x;y", "noti.timer", "*", "caf\xc3\xa9", std::string(65, 'k')}) {
        timers.Schedule(Notification(kind, 60));
        timers.Cancel(kind);
    }
    timers.Drain();
    EXPECT_TRUE(runner->runs().empty());
    // Eight kinds, each refused once by Schedule and once by Cancel.
    EXPECT_EQ(log.Count("refused"), 16);
}

TEST_F(SystemdTimers, NotFiniteDelaysAreRefused) {
    platform_test::LogCapture log;
    SystemdTimerNotifications timers(runner, TestOptions());
    timers.Schedule(Notification("noti_daily", std::numeric_limits<double>::quiet_NaN()));
    timers.Schedule(Notification("noti_daily", std::numeric_limits<double>::infinity()));
    timers.Drain();
    // Nothing ran, not even the stop, so a refused delay leaves an earlier timer of that kind in
    // place. A huge finite delay is capped instead of refused.
    EXPECT_TRUE(runner->runs().empty());
    EXPECT_EQ(log.Count("refused"), 2);
}

TEST_F(SystemdTimers, CancelStopsOneKindAndCancelAllEveryTimerOfTheGame) {
    SystemdTimerNotifications timers(runner, TestOptions());
    timers.Cancel("noti_daily");
    timers.CancelAll();
    timers.Drain();
    // CancelAll needs no list of kinds: systemctl expands the pattern itself, so timers left from
    // an earlier run of the game are matched as well.
    EXPECT_EQ(runner->runs(), (std::vector<Argv>{
                                  {"/usr/bin/systemctl", "--user", "stop", "--quiet", "plumtide-notify-noti_daily.timer"},
                                  {"/usr/bin/systemctl", "--user", "stop", "--quiet", "plumtide-notify-*.timer"},
                              }));
}

TEST_F(SystemdTimers, NothingToStopIsFineAFailedStartIsLogged) {
    platform_test::LogCapture log;
    runner->answer = [](const Argv& argv) {
        // Stopping a timer that does not exist is the normal case for a first Schedule, so this
        // failure must not add a second warning.
        if (argv[0] == "/usr/bin/systemctl") return Exited(5, "Failed to stop x.timer: Unit x.timer not loaded.\n");
        return Exited(1, "Failed to start transient timer unit: Unit plumtide-notify-noti_daily.timer already exists.\n");
    };
    SystemdTimerNotifications timers(runner, TestOptions());
    timers.Schedule(Notification("noti_daily", 120));
    timers.Drain();
    ASSERT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_EQ(log.Count("scheduling notification 'noti_daily': /usr/bin/systemd-run exit status 1: Failed to start transient timer unit"), 1);
}

TEST_F(SystemdTimers, ProgramsRunWithoutHoldingUpTheCaller) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // The first program hangs here until release is set. The flag stays true, so later programs
    // pass straight through. The lambda refers to locals declared before timers, which therefore
    // outlive it.
    runner->answer = [&](const Argv&) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        return Exited(0);
    };
    SystemdTimerNotifications timers(runner, TestOptions());
    timers.Schedule(Notification("noti_daily", 120));
    // If this call waited for the worker, the test would hang, because release is only set further
    // down.
    timers.Cancel("noti_hourly");  // returns at once although the first program has not finished
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    timers.Drain();
    // Stop and start for the daily kind, then the stop for the hourly one, in the order of the
    // calls.
    ASSERT_EQ(runner->runs().size(), 3u);
    EXPECT_EQ(runner->runs()[2].back(), "plumtide-notify-noti_hourly.timer");
}

TEST_F(SystemdTimers, AnOddUnitPrefixIsReplacedByTheUsualOne) {
    platform_test::LogCapture log;
    SystemdTimerOptions options = TestOptions();
    options.unitPrefix = "../../x-";
    // The bad prefix is replaced in the constructor and logged once, so notifications keep working
    // under the default name.
    SystemdTimerNotifications timers(runner, options);
    EXPECT_EQ(timers.UnitName("noti_daily"), "plumtide-notify-noti_daily");
    EXPECT_EQ(log.Count("unit prefix"), 1);
}

TEST(SystemdManager, ReachableOnlyWhenTheUserManagerAnswers) {
    struct Case {
        ProcessResult result;
        bool reachable;
        std::string why;
    };
    ProcessResult answered = Exited(0);
    answered.output = "252.39-1~deb12u2\n";
    ProcessResult notStarted;
    notStarted.failure = "cannot start /usr/bin/systemctl: No such file or directory";
    const Case cases[] = {
        {answered, true, ""},
        {Exited(0), false, "exit status 0"},
        {Exited(1, "Failed to connect to bus: No medium found\n"), false, "Failed to connect to bus: No medium found"},
        {notStarted, false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        // A new runner for each case, so the recorded runs hold just that case's single call.
        FakeRunner runner;
        runner.answer = [&](const Argv&) { return c.result; };
        std::string why;
        EXPECT_EQ(SystemdTimerNotifications::ManagerReachable(runner, "/usr/bin/systemctl", &why), c.reachable);
        // An empty expected reason is found in any string, so the first case puts no demand on the
        // text.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(runner.runs(), (std::vector<Argv>{{"/usr/bin/systemctl", "--user", "show", "--property=Version", "--value"}}));
    }
}

}  // namespace
}  // namespace Kestrel::Platform
