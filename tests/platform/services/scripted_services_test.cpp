// The doubles the game's own tests use in place of the desktop services.
#include <gtest/gtest.h>

#include "platform/notify/scripted_notification_service.h"
#include "platform/services/recording_event_sink.h"
#include "platform/services/scripted_game_services.h"
#include "platform/services/scripted_share_service.h"
#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

// The second noti_daily replaces the first, so its delay is 20. The kind "not plain" is never
// pending, and noti_hourly is cancelled, which leaves one entry. The calls list still records all
// of it: four schedules, one cancel and one cancel_all make six.
TEST(ScriptedServices, NotificationsPendOncePerKind) {
    ScriptedNotificationService s;
    s.Schedule(platform_test::Notification("noti_daily", 10));
    s.Schedule(platform_test::Notification("noti_daily", 20));
    s.Schedule(platform_test::Notification("noti_hourly", 30));
    s.Schedule(platform_test::Notification("not plain", 30));
    s.Cancel("noti_hourly");
    ASSERT_EQ(s.pendingByKind.size(), 1u);
    EXPECT_EQ(s.pendingByKind.at("noti_daily").delaySeconds, 20);
    s.CancelAll();
    EXPECT_TRUE(s.pendingByKind.empty());
    EXPECT_EQ(s.calls.size(), 6u);
    EXPECT_EQ(s.calls.back().op, "cancel_all");
}

// Adding r.shared counts just the answers that report success. The first comes during Share; with
// holdAnswers set, the second callback waits until Answer is called. Both requests are recorded
// either way.
TEST(ScriptedServices, ShareAnswersNowOrWhenTold) {
    ScriptedShareService s;
    int answered = 0;
    s.Share({}, [&](const Engine::ShareResult& r) { answered += r.shared; });
    s.holdAnswers = true;
    s.Share({}, [&](const Engine::ShareResult& r) { answered += r.shared; });
    EXPECT_EQ(answered, 1);
    s.Answer();
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(s.requests.size(), 2u);
}

// The double starts signed out, so the first score is refused, yet it still counts among the four
// reports. After Authenticate, the 7 does not lower the best score of 9, and a progress of 100
// marks the achievement completed.
TEST(ScriptedServices, GameServicesReportOnlyWhenSignedIn) {
    ScriptedGameServices s;
    bool ok = true;
    s.ReportScore("level", 5, [&](bool r) { ok = r; });
    EXPECT_FALSE(ok);
    s.Authenticate([&](bool r) { ok = r; });
    EXPECT_TRUE(ok);
    s.ReportScore("level", 9);
    s.ReportScore("level", 7);
    s.ReportProgress("ach", 100);
    EXPECT_EQ(s.leaderboards().at(0).best, 9);
    EXPECT_TRUE(s.achievements().at(0).completed);
    EXPECT_EQ(s.reports.size(), 4u);
}

// SetEnabled(false) drops later events without touching those already kept.
TEST(ScriptedServices, EventsAreKeptWhileEnabled) {
    RecordingEventSink s;
    s.Log({"one", {}, {}});
    s.SetEnabled(false);
    s.Log({"two", {}, {}});
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].name, "one");
}

}  // namespace
}  // namespace Kestrel::Platform
