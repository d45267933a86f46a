#pragma once
// The services' tests: the main scene built from the shipped content on a clock the test moves
// (in a fixed time zone), with doubles for every platform service (notifications, sharing, game
// services, the event sink), the links the game opens and the clipboard recorded, and the
// platform, language and frame rate put back afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/input.h"
#include "engine/services/analytics_sink.h"
#include "engine/services/game_services.h"
#include "engine/services/notification_service.h"
#include "engine/services/share_service.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"
#include "game/services/service_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"
#include "platform/notify/scripted_notification_service.h"
#include "platform/services/recording_event_sink.h"
#include "platform/services/scripted_game_services.h"
#include "platform/services/scripted_share_service.h"
#include "tests/support/board_fixture.h"

namespace ServicesTests {

using Kestrel::Engine::Application;
using Kestrel::Engine::DateTime;
using Kestrel::Engine::DateTimeKind;
using Kestrel::Engine::TimeSpan;

inline int64_t g_utcNow = 0;
inline int64_t TestClock() { return g_utcNow; }

class ServicesTest : public ::testing::Test {
protected:
    std::unique_ptr<Kestrel::Testing::BoardFixture> fx;
    Kestrel::Platform::ScriptedNotificationService notifications;
    Kestrel::Platform::RecordingEventSink events;
    Kestrel::Platform::ScriptedGameServices gameServices;
    Kestrel::Platform::ScriptedShareService sharing;
    std::vector<std::string> opened;  // links, in order
    std::string clipboard = "what the player had";

    void SetUp() override {
        if (const char* tz = getenv("TZ")) {
            savedTz_ = tz;
            hadTz_ = true;
        }
        setenv("TZ", "Asia/Seoul", 1);
        tzset();
        SetLocalNow(DateTime::FromParts(2026, 3, 10, 12, 0, 0, DateTimeKind::Local));
        DateTime::SetClockForTesting(&TestClock);
        Kestrel::Engine::NotificationService::Install(&notifications);
        Kestrel::Engine::AnalyticsSink::Install(&events);
        Kestrel::Engine::GameServices::Install(&gameServices);
        Kestrel::Engine::ShareService::Install(&sharing);
        Application::openURLHandler = [this](const std::string& url) { opened.push_back(url); };
        Application::clipboardGetter = [this] { return clipboard; };
        Application::clipboardSetter = [this](const std::string& text) { clipboard = text; };
        Kestrel::Engine::Input::Reset();
        fx = std::make_unique<Kestrel::Testing::BoardFixture>(7);
        Settle();
    }
    void TearDown() override {
        fx.reset();
        Kestrel::Engine::Input::Reset();
        Application::openURLHandler = nullptr;
        Application::clipboardGetter = nullptr;
        Application::clipboardSetter = nullptr;
        Application::platform = Kestrel::Engine::RuntimePlatform::LinuxPlayer;
        Application::systemLanguage = Kestrel::Engine::SystemLanguage::English;
        Application::targetFrameRate = 60;
        Kestrel::Engine::ShareService::Install(nullptr);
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

    static void SetLocalNow(DateTime local) { g_utcNow = local.ToUniversalTime().Ticks(); }
    static void Advance(TimeSpan by) { g_utcNow += by.ticks; }
    static DateTime Now() { return DateTime::Now(); }

    Kestrel::UserProfile& profile() { return *fx->scene.Get<Kestrel::ProfileAssistant>()->local_profile; }
    Kestrel::ServiceAssistant& services() { return *fx->scene.Get<Kestrel::ServiceAssistant>(); }
    Kestrel::UIAssistant& ui() { return *fx->scene.Get<Kestrel::UIAssistant>(); }

    // Runs until no panel animates (and a couple of frames more, for what waits on that).
    void Settle() {
        for (int f = 0; f < 600 && !Kestrel::CPanel::Settled(); ++f) fx->RunFrames(1);
        fx->RunFrames(2);
    }
    bool RunUntil(const std::function<bool()>& done, int frames = 1200) {
        for (int f = 0; f < frames; ++f) {
            if (done()) return true;
            fx->RunFrames(1);
        }
        return done();
    }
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
    // A key pressed and let go, as the window reports it.
    void Key(Kestrel::Engine::KeyCode key) {
        Kestrel::Engine::Input::QueueKey(key, true);
        fx->RunFrames(1);
        Kestrel::Engine::Input::QueueKey(key, false);
        fx->RunFrames(1);
    }
    // The page shown, then what closing it (its "back" button) shows, until the map.
    std::vector<std::string> PagesClosedInTurn(int most = 8) {
        std::vector<std::string> seen;
        for (int i = 0; i < most; ++i) {
            Settle();
            seen.push_back(ui().CurrentPage);
            if (ui().CurrentPage == "LevelList") break;
            ui().ShowPreviousPage();
        }
        return seen;
    }
    std::vector<Kestrel::Engine::AnalyticsEvent> Tracked(const std::string& name) const {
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
    bool hadTz_ = false;
};

}  // namespace ServicesTests
