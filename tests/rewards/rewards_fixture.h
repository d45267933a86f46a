/*
 * Builds the whole game scene once per test and gives the tests short ways to drive it: open a
 * page, press an action by name, let frames run, then read the profile, the components or the
 * recorded calls. Calendar time and frame time are separate: g_utcNow moves only when a test sets
 * it, while running frames drives animations and periodic checks. A test that crosses a deadline
 * therefore moves the clock first and runs frames afterwards. SetUp puts the time zone, clock and
 * service doubles in place before the scene exists, and TearDown destroys the scene before taking
 * them away.
 */
#pragma once
// The rewards' tests: the main scene built from the shipped content on a clock the test moves
// (in a fixed time zone), with the notification, analytics and game-services doubles installed
// and the reward pages reachable by name.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/services/analytics_sink.h"
#include "engine/services/game_services.h"
#include "engine/services/notification_service.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"
#include "game/rewards/achievements_assistant.h"
#include "game/rewards/quests_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"
#include "platform/notify/scripted_notification_service.h"
#include "platform/services/recording_event_sink.h"
#include "platform/services/scripted_game_services.h"
#include "tests/support/board_fixture.h"

namespace RewardsTests {

using Kestrel::Engine::DateTime;
using Kestrel::Engine::DateTimeKind;
using Kestrel::Engine::TimeSpan;

// The current time in UTC ticks. The clock is installed as a plain function without a context
// argument, so its state has to live outside the fixture object, and inline makes it one variable
// for every file that includes this header.
inline int64_t g_utcNow = 0;
inline int64_t TestClock() { return g_utcNow; }

class RewardsTest : public ::testing::Test {
protected:
    std::unique_ptr<Kestrel::Testing::BoardFixture> fx;
    // These doubles are declared after fx and would be destroyed before it, so TearDown resets fx
    // explicitly while they are still alive.
    Kestrel::Platform::ScriptedNotificationService notifications;
    Kestrel::Platform::RecordingEventSink events;
    Kestrel::Platform::ScriptedGameServices gameServices;

    // 2026-03-10 12:00 in Seoul (+9, no daylight saving) unless a test sets another start.
    virtual DateTime Start() const { return DateTime::FromParts(2026, 3, 10, 12, 0, 0, DateTimeKind::Local); }

    // The zone must be set before SetLocalNow, which converts with it: noon in Seoul becomes 03:00
    // UTC. The clock and the doubles must be installed before the scene is built, so that whatever
    // it reads or sends while starting already goes to them.
    void SetUp() override {
        if (const char* tz = getenv("TZ")) {
            // The value is copied because the pointer from getenv may no longer hold it once
            // setenv has changed the variable.
            savedTz_ = tz;
            hadTz_ = true;
        }
        setenv("TZ", "Asia/Seoul", 1);
        // Makes the C library take up the changed TZ at once for its local time conversions.
        tzset();
        SetLocalNow(Start());
        DateTime::SetClockForTesting(&TestClock);
        Kestrel::Engine::NotificationService::Install(&notifications);
        Kestrel::Engine::AnalyticsSink::Install(&events);
        Kestrel::Engine::GameServices::Install(&gameServices);
        fx = std::make_unique<Kestrel::Testing::BoardFixture>(7);
        Settle();
    }
    // The scene goes first, since it may still use the services and the clock. The process's own
    // time zone comes back last, so later tests are not left in Seoul time.
    void TearDown() override {
        fx.reset();
        Kestrel::Engine::GameServices::Install(nullptr);
        Kestrel::Engine::AnalyticsSink::Install(nullptr);
        Kestrel::Engine::NotificationService::Install(nullptr);
        DateTime::SetClockForTesting(nullptr);
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Jumps to the given local time, forwards or backwards, without running a frame.
    static void SetLocalNow(DateTime local) { g_utcNow = local.ToUniversalTime().Ticks(); }
    static void Advance(TimeSpan by) { g_utcNow += by.ticks; }
    static DateTime Now() { return DateTime::Now(); }
    static DateTime Local(int year, int month, int day, int hour, int minute = 0, int second = 0) {
        return DateTime::FromParts(year, month, day, hour, minute, second, DateTimeKind::Local);
    }

    // These accessors look the object up at each call and need a built scene. The profile is
    // reached through the assistant each time, so a test sees the one in use at that moment.
    Kestrel::UserProfile& profile() { return *fx->scene.Get<Kestrel::ProfileAssistant>()->local_profile; }
    Kestrel::AchievementsAssistant& achievements() { return *fx->scene.Get<Kestrel::AchievementsAssistant>(); }
    Kestrel::QuestsAssistant& quests() { return *fx->scene.Get<Kestrel::QuestsAssistant>(); }
    Kestrel::ProjectParameters& params() { return *fx->scene.Get<Kestrel::ProjectParameters>(); }
    Kestrel::UIAssistant& ui() { return *fx->scene.Get<Kestrel::UIAssistant>(); }

    // Runs until no panel animates (and a couple of frames more, for what waits on that).
    void Settle() {
        // The limit of 600 frames, ten seconds at 60 a second, keeps a panel that does not come to
        // rest from hanging the test run.
        for (int f = 0; f < 600 && !Kestrel::CPanel::Settled(); ++f) fx->RunFrames(1);
        fx->RunFrames(2);
    }
    // Settling first lets a running animation end before the page is requested, and settling
    // afterwards means the caller finds the page at rest. A failed assertion here leaves this
    // helper but not the test that called it.
    void Show(std::string_view page) {
        Settle();
        ui().ShowPage(page);
        Settle();
        ASSERT_EQ(ui().CurrentPage, page);
    }
    // A button of the pages, as a click runs it.
    static void Press(const std::string& action, const std::string& argument = "") {
        ASSERT_TRUE(Kestrel::UIElements::Invoke(action, argument)) << action;
    }
    // The first component of type T on the named page's panel.
    template <class T>
    T* OnPanel(std::string_view panel) {
        // Null when the panel is unknown or has no such component, so callers assert the result
        // first. The argument true also finds components on inactive objects.
        Kestrel::CPanel* p = ui().FindPanel(panel);
        return p ? p->gameObject->GetComponentInChildren<T>(true) : nullptr;
    }
    template <class T>
    std::vector<T*> AllOnPanel(std::string_view panel) {
        Kestrel::CPanel* p = ui().FindPanel(panel);
        return p ? p->gameObject->GetComponentsInChildren<T>(true) : std::vector<T*>{};
    }
    // The tracked events of that name, in order.
    std::vector<Kestrel::Engine::AnalyticsEvent> Tracked(const std::string& name) const {
        // The events are copied, so the result stays valid while further events are recorded.
        std::vector<Kestrel::Engine::AnalyticsEvent> out;
        for (const auto& e : events.events)
            if (e.name == name) out.push_back(e);
        return out;
    }
    static std::vector<std::string> Options(const Kestrel::Engine::AnalyticsEvent& e) {
        std::vector<std::string> out;
        for (const auto& [key, value] : e.params)
            if (key.rfind("option", 0) == 0) out.push_back(value);
        return out;
    }

private:
    std::string savedTz_;
    // Tells a TZ that was set to an empty text from one that was not set at all, as the two are
    // restored differently.
    bool hadTz_ = false;
};

}  // namespace RewardsTests
