#pragma once
// The services' tests: the rewards' scene on its clock and doubles (notifications, game
// services, the event sink), with a share sheet double added, the links the game opens and the
// clipboard recorded, a social layer the test can script, and the platform, language and frame
// rate put back afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/input.h"
#include "engine/services/share_service.h"
#include "game/profile/social_state.h"
#include "game/services/service_assistant.h"
#include "platform/services/scripted_share_service.h"
#include "tests/rewards/rewards_fixture.h"

namespace ServicesTests {

using Kestrel::Engine::Application;
using Kestrel::Engine::DateTime;
using Kestrel::Engine::DateTimeKind;
using Kestrel::Engine::TimeSpan;

// The social layer as a test sets it: ready and signed in unless told otherwise.
class ScriptedSocial final : public Kestrel::ISocialState {
public:
    bool initialized = true;
    bool loggedIn = true;
    bool IsInitialized() const override { return initialized; }
    bool IsLoggedIn() const override { return loggedIn; }
    std::string FbId() const override { return "10002"; }
    std::string AccessToken() const override { return "token"; }
    std::string UserName() const override { return "Mina"; }
    std::string Email() const override { return ""; }
};

class ServicesTest : public RewardsTests::RewardsTest {
protected:
    Kestrel::Platform::ScriptedShareService sharing;
    ScriptedSocial social;  // installed by the tests that need it
    std::vector<std::string> opened;  // links, in order
    std::string clipboard = "what the player had";

    void SetUp() override {
        Kestrel::Engine::ShareService::Install(&sharing);
        Application::openURLHandler = [this](const std::string& url) { opened.push_back(url); };
        Application::clipboardGetter = [this] { return clipboard; };
        Application::clipboardSetter = [this](const std::string& text) { clipboard = text; };
        Kestrel::Engine::Input::Reset();
        RewardsTest::SetUp();
    }
    void TearDown() override {
        RewardsTest::TearDown();
        Kestrel::SocialState::Uninstall(&social);
        Kestrel::Engine::Input::Reset();
        Application::openURLHandler = nullptr;
        Application::clipboardGetter = nullptr;
        Application::clipboardSetter = nullptr;
        Application::platform = Kestrel::Engine::RuntimePlatform::LinuxPlayer;
        Application::systemLanguage = Kestrel::Engine::SystemLanguage::English;
        Application::targetFrameRate = 60;
        Application::SetLocalServicesOnly(false);
        Application::ClearQuit();
        Kestrel::Engine::ShareService::Install(nullptr);
    }

    Kestrel::ServiceAssistant& services() { return *fx->scene.Get<Kestrel::ServiceAssistant>(); }

    bool RunUntil(const std::function<bool()>& done, int frames = 1200) {
        for (int f = 0; f < frames; ++f) {
            if (done()) return true;
            fx->RunFrames(1);
        }
        return done();
    }
    // A key pressed and let go, as the window reports it.
    void Key(Kestrel::Engine::KeyCode key) {
        Kestrel::Engine::Input::QueueKey(key, true);
        fx->RunFrames(1);
        Kestrel::Engine::Input::QueueKey(key, false);
        fx->RunFrames(1);
    }
    // The page shown, then what closing each page shows in turn, until the map.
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
};

}  // namespace ServicesTests
