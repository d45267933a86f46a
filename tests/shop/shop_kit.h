/*
 * Builds a complete game for each test and takes it down again. The clock, the sound backend and
 * the advertising network are process-wide hooks, so they are set before the board fixture is
 * built and removed after it is destroyed. Tests then drive the game through the fixture's frames
 * and reach its parts by path: the label, visibility and press helpers all go through one lookup
 * that fails the test on a wrong path. Frames and the calendar clock are separate: running frames
 * does not move the date, which changes only when a test advances it.
 */
#pragma once
// What the shop tests share: the main scene on the scripted advertising network, a clock the test
// moves, the effects played, and small helpers to reach and press the pages' parts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/services/ad_service.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/pieces/boosters/booster_button.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/social_state.h"
#include "game/scene/level_driver.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shop/ads_assistant_s.h"
#include "game/shop/store_assistant.h"
#include "platform/ads/scripted_ad_service.h"
#include "platform/sdl/synth.h"
#include "tests/support/board_fixture.h"

namespace ShopTests {

using Kestrel::AdsAssistantS;
using Kestrel::ProfileAssistant;
using Kestrel::ProjectParameters;
using Kestrel::SessionAssistant;
using Kestrel::StoreAssistant;
using Kestrel::UIAssistant;
using Kestrel::UserProfile;
using Kestrel::Engine::DateTime;
using Kestrel::Engine::TimeSpan;
using Outcome = Kestrel::Platform::ScriptedAdService::Outcome;
using RewardStatus = AdsAssistantS::RewardStatus;
using Placement = AdsAssistantS::Placement;

// One move: (2, 0) with (2, 1) lines up three reds at the bottom; the top row makes new pieces.
constexpr const char* kOneMove = R"(
    Rg Gg Bg Yg Og
    G  B  Y  O  R
    B  Y  O  R  G
    Y  O  R  G  B
    R  R  G  B  Y)";

// Inline, so that all sources including this header share one clock. It is global because the
// clock hook takes a plain function, which can hold no state of its own.
inline int64_t g_utcNow = 0;
inline int64_t TestClock() { return g_utcNow; }

class RecordingAudio : public Kestrel::Engine::AudioBackend {
public:
    std::vector<std::string> played;
    // The game's effects, by name, as the desktop offers them.
    std::vector<Kestrel::Engine::AudioCatalogEntry> Effects() const override {
        std::vector<Kestrel::Engine::AudioCatalogEntry> out;
        // Each effect gets a single clip under its own name, so the names recorded in PlayEffect()
        // are the effect names that Played() counts.
        for (const Kestrel::Platform::SynthEffect& e : Kestrel::Platform::SynthEffectList()) out.push_back({e.name, {{e.name, 0.5f}}});
        return out;
    }
    void PlayEffect(const Kestrel::Engine::AudioClip& clip, float) override { played.push_back(clip.name); }
};

// A signed-in player.
struct SignedIn : Kestrel::ISocialState {
    bool IsInitialized() const override { return true; }
    bool IsLoggedIn() const override { return true; }
    std::string FbId() const override { return "1001"; }
    std::string AccessToken() const override { return "token"; }
    std::string UserName() const override { return "Ann"; }
    std::string Email() const override { return ""; }
};

class ShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed noon, set before the clock is installed and the scene built, so start-up code
        // already reads test time.
        g_utcNow = DateTime::FromParts(2026, 3, 10, 12, 0, 0, Kestrel::Engine::DateTimeKind::Utc).Ticks();
        DateTime::SetClockForTesting(&TestClock);
        Kestrel::Engine::Audio::SetBackend(audio);
        // Asked through the virtual Network(), so a derived fixture can put in its own network
        // without repeating the set-up.
        Kestrel::Engine::AdService::Install(&Network());
        fx = std::make_unique<Kestrel::Testing::BoardFixture>();
        fx->RunFrames(1);  // start-up: the adverts are asked for and answer
    }
    void TearDown() override {
        // The scene goes first, while the hooks it uses are still in place. The rest clears global
        // state that would otherwise leak into the next test, whether or not this one touched it.
        fx.reset();
        Kestrel::Engine::AdService::Install(nullptr);
        Kestrel::Engine::Audio::SetBackend(nullptr);
        Kestrel::Engine::Application::ForceOffline(false);
        Kestrel::SocialState::Install(nullptr);
        Kestrel::BoosterButton::boosterSelectedId.clear();
        DateTime::SetClockForTesting(nullptr);
    }

    // The advertising network the game runs on.
    virtual Kestrel::Engine::AdService& Network() { return ads; }

    UserProfile& profile() { return *fx->scene.Get<ProfileAssistant>()->local_profile; }
    UIAssistant& ui() { return *fx->scene.Get<UIAssistant>(); }
    StoreAssistant& store() { return *fx->scene.Get<StoreAssistant>(); }
    AdsAssistantS& adverts() { return *fx->scene.Get<AdsAssistantS>(); }
    SessionAssistant& session() { return *fx->scene.Get<SessionAssistant>(); }
    ProjectParameters& parameters() { return *fx->scene.Get<ProjectParameters>(); }
    static void AdvanceClock(TimeSpan by) { g_utcNow += by.ticks; }

    void Settle() {
        // Waits while any panel animation is counted, but at most 600 frames, so a stuck animation
        // cannot hang the run.
        for (int f = 0; f < 600 && Kestrel::CPanel::uiAnimation != 0; ++f) fx->RunFrames(1);
        fx->RunFrames(2);
    }
    void Show(const char* page) {
        // A transition still running is allowed to end before the next page is asked for.
        Settle();
        ui().ShowPage(page);
        Settle();
    }
    void Stack(const char* page) {
        Settle();
        ui().StackPage(page, true);
        Settle();
    }
    // An element of the pages by its path under the panels ("Shop/Window/...").
    Kestrel::Engine::GameObject* Element(const std::string& path) {
        Kestrel::Engine::Transform* t = ui().transform->Find("Panels/" + path);
        // EXPECT rather than ASSERT, because a method that returns a value cannot use ASSERT.
        // Callers therefore have to handle the null returned after the failure.
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject : nullptr;
    }
    bool Visible(const std::string& path) {
        Kestrel::Engine::GameObject* go = Element(path);
        // Needs the element and its parents to be active. A missing element gives false but also
        // fails the test, so a mistyped path cannot pass as hidden.
        return go && go->activeInHierarchy();
    }
    std::string Label(const std::string& path) {
        Kestrel::Engine::GameObject* go = Element(path);
        Kestrel::Engine::Text* t = go ? go->GetComponent<Kestrel::Engine::Text>() : nullptr;
        // The stand-alone marker tells an element without text from a label that is empty.
        return t ? t->text : "<no text>";
    }
    // A click on a shown button, as the event system delivers it.
    void Press(const std::string& path) {
        Kestrel::Engine::GameObject* go = Element(path);
        Kestrel::Engine::Button* b = go ? go->GetComponent<Kestrel::Engine::Button>() : nullptr;
        ASSERT_NE(b, nullptr) << path << " is no button";
        // A failure here leaves only Press(); the calling test goes on unless it checks for it.
        ASSERT_TRUE(b->IsInteractable()) << path << " cannot be pressed now";
        b->OnPointerClick();
    }
    int Played(const std::string& effect) const {
        int n = 0;
        // The comparison adds 1 or 0. The list is not cleared during a test, so the count covers
        // everything since set-up.
        for (const std::string& p : audio->played) n += p == effect;
        return n;
    }
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        // Counts 60 frames to the second, so 10 seconds are 600 frames. The condition is tried
        // before each frame and once after the last, so one that already holds costs no frame.
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            if (done()) return true;
            fx->RunFrames(1);
        }
        return done();
    }

    std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
    // Declared before the fixture, so it is destroyed after it and outlives the scene that uses
    // it.
    Kestrel::Platform::ScriptedAdService ads;
    std::unique_ptr<Kestrel::Testing::BoardFixture> fx;
};

}  // namespace ShopTests
