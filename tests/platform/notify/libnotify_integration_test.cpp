// The real notification paths against a notification service on a private session bus.
#include <gtest/gtest.h>

#include "engine/date_time.h"
#include "platform/notify/desktop_notifications.h"
#include "platform/notify/libnotify_notifier.h"
#include "platform/notify/running_game_notifications.h"
#include "platform/notify/systemd_timer_notifications.h"
#include "tests/platform/notify/session_bus_fixture.h"

namespace Kestrel::Platform {
namespace {

using platform_test::FakeNotificationService;
using platform_test::SessionBusTest;

class LibnotifyOnTheBus : public SessionBusTest {};

TEST_F(LibnotifyOnTheBus, ReachableOnlyWhileANotificationServiceIsThere) {
    std::string why;
    // The private bus is up but nobody serves notifications on it, so the reason names the service
    // and not the bus.
    EXPECT_FALSE(LibnotifyNotifier::ServiceReachable(&why));
    EXPECT_EQ(why, "no notification service on the session bus");
    {
        FakeNotificationService service(address_);
        ASSERT_TRUE(service.running());
        EXPECT_TRUE(LibnotifyNotifier::ServiceReachable(&why)) << why;
    }
}

TEST_F(LibnotifyOnTheBus, ShowsANotification) {
    FakeNotificationService service(address_);
    ASSERT_TRUE(service.running());
    LibnotifyNotifier notifier("Plum Tide");
    std::string error;
    // The last byte is not valid UTF-8, which D-Bus demands of its strings. It has to arrive as
    // U+FFFD, the three bytes EF BF BD expected below, and not make the whole notification fail.
    ASSERT_TRUE(notifier.Show("Plum Tide", "Lives are full \xff", "dialog-information", &error)) << error;
    auto got = service.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].appName, "Plum Tide");
    EXPECT_EQ(got[0].summary, "Plum Tide");
    EXPECT_EQ(got[0].body, "Lives are full \xef\xbf\xbd");
    EXPECT_EQ(got[0].icon, "dialog-information");
}

TEST_F(LibnotifyOnTheBus, AServiceThatRestartedIsFoundAgain) {
    // Made before any service exists and kept through both, so the second Show must not depend on
    // anything tied to the first service, which ends with the block.
    LibnotifyNotifier notifier("Plum Tide");
    std::string error;
    {
        FakeNotificationService before(address_);
        ASSERT_TRUE(before.running());
        ASSERT_TRUE(notifier.Show("Plum Tide", "first", "", &error)) << error;
    }
    FakeNotificationService after(address_);
    ASSERT_TRUE(after.running());
    ASSERT_TRUE(notifier.Show("Plum Tide", "second", "", &error)) << error;
    auto got = after.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, "second");
}

TEST_F(LibnotifyOnTheBus, TheCommandATimerRunsShowsTheNotification) {
    std::string notifySend = FindExecutable("notify-send");
    if (notifySend.empty()) GTEST_SKIP() << "notify-send is not installed";
    FakeNotificationService service(address_);
    ASSERT_TRUE(service.running());
    SystemdTimerOptions options;
    options.notifySend = notifySend;
    // The runner is real, but here the object is only asked for a command; the test runs that
    // itself and needs no systemd.
    SystemdTimerNotifications timers(std::make_shared<SpawnProcessRunner>(), options);
    Engine::NotificationRequest request;
    request.kind = "noti_daily";
    // A leading dash could be taken for an option and $Tide for a variable. Both have to arrive as
    // typed.
    request.title = "-Plum $Tide";
    request.text = "The daily spin is ready";
    // What a timer runs when it elapses, and what is run at once for a notification due now.
    std::vector<std::string> fired = timers.ShowNowCommand(request);
    ProcessResult r = SpawnProcessRunner().Run(fired);
    ASSERT_TRUE(r.ok()) << r.failure << r.errors;
    auto got = service.received();
    ASSERT_EQ(got.size(), 1u);
    // The test sets no application name, so this one comes from the defaults.
    EXPECT_EQ(got[0].appName, "Plum Tide");
    EXPECT_EQ(got[0].summary, "-Plum $Tide");
    EXPECT_EQ(got[0].body, "The daily spin is ready");
}

TEST_F(LibnotifyOnTheBus, WithoutAUserManagerNotificationsShowWhileTheGameRuns) {
    FakeNotificationService service(address_);
    ASSERT_TRUE(service.running());
    SpawnProcessRunner runner(5);
    std::string why;
    std::string systemctl = FindExecutable("systemctl");
    // Skipped only when systemctl is there and the manager answers; with no systemctl the manager
    // is not asked.
    if (!systemctl.empty() && SystemdTimerNotifications::ManagerReachable(runner, systemctl, &why))
        GTEST_SKIP() << "this machine has a user service manager; the timer test covers it";

    auto notifications = OpenDesktopNotifications({});
    // The cast gives null both for no service and for one of another type, so the assertion
    // catches either. The pointer is borrowed: notifications still owns the object.
    auto* running = dynamic_cast<RunningGameNotifications*>(notifications.get());
    ASSERT_NE(running, nullptr);
    Engine::NotificationRequest request;
    request.kind = "noti_hourly";
    request.title = "Plum Tide";
    request.text = "The gift box is ready";
    running->Schedule(request);
    // Drained before the service's list is read, so that the notification has gone out by then.
    running->Drain();
    auto got = service.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, "The gift box is ready");
}

}  // namespace
}  // namespace Kestrel::Platform
