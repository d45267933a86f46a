// The title screen of the real game scene, drawn with the software renderer and played with the
// mouse: the game's name stands out from the picture behind it, play starts the game, and the
// terms, update and error pages answer their buttons. PLUMTIDE_RENDER_SHOTS=folder keeps
// screenshots of each page.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/rect_transform.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/server_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/board_fixture.h"
#include "tests/support/sdl_mouse.h"
#include "tests/support/test_window.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

namespace {
constexpr int kW = 720, kH = 1280;

double Luminance(uint32_t p) {
    return (0.2126 * ((p >> 16) & 255) + 0.7152 * ((p >> 8) & 255) + 0.0722 * (p & 255)) / 255.0;
}

class TitleRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Screen::width = kW;
        Engine::Screen::height = kH;
        std::string why;
        if (!Testing::OpenTestWindow(platform, kW, kH, &why)) GTEST_SKIP() << why;
        fx = std::make_unique<BoardFixture>();
        platform.Attach(fx->world);
        sync = fx->scene.Get<SyncAssistant>();
        ui = fx->scene.Get<UIAssistant>();
        ASSERT_NE(sync, nullptr);
        ASSERT_NE(ui, nullptr);
    }
    void TearDown() override {
        fx.reset();
        platform.Close();
        // The refused connection of a test marks the network down for a while; not for the next.
        Engine::Application::ReportConnectionResult(true);
    }

    void Frames(int n) { fx->RunFrames(n); }
    void Settle() {
        for (int f = 0; f < 600 && !CPanel::Settled(); ++f) Frames(1);
        Frames(40);  // entrances run in real time: give them their frames too
    }
    Engine::RectTransform* Find(const std::string& path) {
        return static_cast<Engine::RectTransform*>(ui->transform->Find("Panels/" + path));
    }
    void Click(const std::string& path) {
        Testing::ClickElement(*ui->transform, path, kH, [this](int n) { Frames(n); });
    }
    void Shot(const char* name) {
        if (const char* dir = std::getenv("PLUMTIDE_RENDER_SHOTS")) platform.Screenshot(std::string(dir) + "/" + name + ".png");
    }
    // Frames until `done` holds (at most `frames`).
    template <class F>
    bool RunUntil(F done, int frames = 1200) {
        for (int f = 0; f < frames && !done(); ++f) Frames(1);
        return done();
    }

    Platform::SdlPlatform platform;
    std::unique_ptr<BoardFixture> fx;
    SyncAssistant* sync = nullptr;
    UIAssistant* ui = nullptr;
};

TEST_F(TitleRenderTest, TheNameStandsOutAndPlayStartsTheGame) {
    sync->StartTitle();
    Settle();
    Shot("title");
    EXPECT_EQ(ui->CurrentPage, Pages::TitleUI);

    // Inside the name's box the letters are light and the picture around them is dark.
    Engine::RectTransform* name = Find("TitleUI/Logo/Name");
    ASSERT_NE(name, nullptr);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(platform.ReadPixels(px, w, h));
    const Engine::Vector2 c = name->ScreenCenter();
    std::vector<double> lum;
    for (int dy = -50; dy <= 50; dy += 2)
        for (int dx = -300; dx <= 300; dx += 2) {
            const int x = std::clamp(int(c.x) + dx, 0, w - 1), y = std::clamp(h - 1 - int(c.y) + dy, 0, h - 1);
            lum.push_back(Luminance(px[size_t(y) * size_t(w) + size_t(x)]));
        }
    std::sort(lum.begin(), lum.end());
    const double background = lum[lum.size() / 4], letters = lum[lum.size() - lum.size() / 50];
    EXPECT_LT(background, 0.35) << "the picture behind the name is dark";
    EXPECT_GT(letters, 0.8) << "the name's letters are light";

    // No backend here: the start of play counts the sync as done and starts the profile.
    Click("TitleUI/Play");
    ASSERT_TRUE(RunUntil([&] { return fx->scene.Get<ProfileAssistant>()->LifeClockRunning(); }))
        << "play did not start";
    EXPECT_TRUE(SyncAssistant::IsSyncDone());
}

TEST_F(TitleRenderTest, TheTermsPageWaitsForAcceptance) {
    sync->HandleVersionInfo(std::nullopt, R"({"Item":{"Terms":"2"}})");
    sync->StartTitle();
    ASSERT_TRUE(RunUntil([&] { return ui->CurrentPage == Pages::Terms; }));
    Settle();
    Shot("terms");
    Click("Terms/Window/Accept");
    Settle();
    EXPECT_EQ(ui->CurrentPage, Pages::TitleUI);
    EXPECT_EQ(fx->scene.Get<ProfileAssistant>()->local_profile->agree_terms_version, 2);
}

TEST_F(TitleRenderTest, UpdateAndErrorPagesAnswerTheirButtons) {
    sync->StartTitle();
    Settle();
    SyncAssistant::NeedtoUpdate(true);
    Click("TitleUI/Play");
    ASSERT_TRUE(RunUntil([&] { return ui->CurrentPage == Pages::Update; }));
    Settle();
    Shot("update");
    EXPECT_FALSE(SyncAssistant::NeedtoUpdate()) << "shown once, the update page lets the player go on";
    Click("Update/Window/Later");
    Settle();
    EXPECT_EQ(ui->CurrentPage, Pages::TitleUI);

    // A backend that refuses every connection: the sync fails, and a desktop game waits.
    fx->scene.Get<ServerAssistant>()->settings.gatewayBaseUrl = "http://127.0.0.1:1/prod/";
    Click("TitleUI/Play");
    ASSERT_TRUE(RunUntil([&] { return ui->CurrentPage == Pages::ErrorPage; }));
    Settle();
    Shot("error");
    EXPECT_FALSE(fx->scene.Get<ProfileAssistant>()->LifeClockRunning());

    // The connection is back (here: no backend at all, which counts as offline).
    fx->scene.Get<ServerAssistant>()->settings.gatewayBaseUrl = "";
    Click("ErrorPage/Window/Retry");
    ASSERT_TRUE(RunUntil([&] { return fx->scene.Get<ProfileAssistant>()->LifeClockRunning(); }));

    sync->setPanelVisible("LoadingSimple", true);
    Settle();
    Shot("loading_simple");
    EXPECT_TRUE(ui->GetPanelVisible("LoadingSimple"));
}
}  // namespace
