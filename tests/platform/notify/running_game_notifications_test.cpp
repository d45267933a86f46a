/*
 * Drives RunningGameNotifications against a fake desktop and checks what is shown, what stays
 * pending and what is logged. Requests come from one helper that varies only the kind and the
 * delay. Where a test expects a due notification to have reached the desktop, it calls Drain
 * before it looks; the counts after Schedule and Cancel are read directly.
 */
#include "platform/notify/running_game_notifications.h"

#include <gtest/gtest.h>

#include "tests/support/fake_notifier.h"
#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

using platform_test::FakeNotifier;

Engine::NotificationRequest Request(std::string kind, double delay) {
    return platform_test::Notification(std::move(kind), delay, "Plum Tide", "The gift box is ready");
}

TEST(RunningGameNotifications, ShowsANotificationWhenItIsDue) {
    auto desktop = std::make_shared<FakeNotifier>();
    // The second constructor argument comes back as the third field of what the desktop was shown.
    RunningGameNotifications notifications(desktop, "plumtide");
    notifications.Schedule(Request("noti_hourly", 0));
    notifications.Drain();
    EXPECT_EQ(desktop->shown(), (std::vector<FakeNotifier::Shown>{{"Plum Tide", "The gift box is ready", "plumtide"}}));
    EXPECT_EQ(notifications.pending(), 0u);
}

TEST(RunningGameNotifications, OneKindPendsOnceAndCancelsTakeThemBack) {
    auto desktop = std::make_shared<FakeNotifier>();
    {
        RunningGameNotifications notifications(desktop, "");
        notifications.Schedule(Request("noti_daily", 3600));
        // The second "noti_daily" takes no extra slot, so four Schedule calls over three kinds
        // leave three pending.
        notifications.Schedule(Request("noti_daily", 7200));
        notifications.Schedule(Request("noti_hourly", 3600));
        notifications.Schedule(Request("noti_lifefull", 3600));
        EXPECT_EQ(notifications.pending(), 3u);
        notifications.Cancel("noti_daily");
        EXPECT_EQ(notifications.pending(), 2u);
        notifications.CancelAll();
        EXPECT_EQ(notifications.pending(), 0u);
        notifications.Schedule(Request("noti_daily", 3600));
    }  // the game closes: what is still pending is not shown
    EXPECT_TRUE(desktop->shown().empty());
}

TEST(RunningGameNotifications, WhatTheDesktopRefusesIsLogged) {
    platform_test::LogCapture log;
    auto desktop = std::make_shared<FakeNotifier>();
    desktop->refuse = true;
    RunningGameNotifications notifications(desktop, "");
    // A negative delay counts as due, so Drain hands this one to the desktop, whose refusal is
    // then logged.
    notifications.Schedule(Request("noti_hourly", -1));
    // The space makes this kind unacceptable; it gets its own log line.
    notifications.Schedule(Request("bad kind", 0));
    notifications.Drain();
    EXPECT_EQ(log.Count("notification 'noti_hourly' not shown: the desktop said no"), 1);
    EXPECT_EQ(log.Count("notification kind 'bad kind' refused"), 1);
}

}  // namespace
}  // namespace Kestrel::Platform
