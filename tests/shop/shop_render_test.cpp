// The shop's pages and the house advert drawn through the software renderer.
// PLUMTIDE_RENDER_SHOTS=folder keeps the screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "engine/input.h"
#include "engine/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/pieces/boosters/booster_button.h"
#include "game/profile/profile_assistant.h"
#include "game/shop/ads_assistant_s.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "platform/ads/house_ad_service.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/board_fixture.h"
#include "tests/support/test_window.h"

using namespace Kestrel;

namespace {
constexpr int kW = 720, kH = 1280;

class ShopRender : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Screen::width = kW;
        Engine::Screen::height = kH;
        std::string why;
        if (!Testing::OpenTestWindow(platform, kW, kH, &why)) GTEST_SKIP() << why;
        Engine::AdService::Install(&ads);
        fx = std::make_unique<Testing::BoardFixture>();
        platform.Attach(fx->world);
        ui = fx->scene.Get<UIAssistant>();
        fx->RunFrames(2);
    }
    void TearDown() override {
        fx.reset();
        Engine::AdService::Install(nullptr);
        platform.Close();
    }
    void Settle() {
        for (int f = 0; f < 600 && CPanel::uiAnimation != 0; ++f) fx->RunFrames(1);
        fx->RunFrames(30);
    }
    void Shot(const char* name) {
        if (const char* dir = std::getenv("PLUMTIDE_RENDER_SHOTS")) platform.Screenshot(std::string(dir) + "/" + name + ".png");
    }

    Platform::SdlPlatform platform;
    Platform::HouseAdService ads{Platform::HouseAdOptions::Short()};
    std::unique_ptr<Testing::BoardFixture> fx;
    UIAssistant* ui = nullptr;
};

TEST_F(ShopRender, Pages) {
    UserProfile& profile = *fx->scene.Get<ProfileAssistant>()->local_profile;
    profile["coins"] = 1240;
    profile["spoon"] = 2;
    profile.current_level = 12;
    profile.costume["m_wizard"] = Engine::DateTime::Now().AddDays(3).AddHours(5);
    ui->ShowPage(Pages::LevelList);
    Settle();
    Shot("map");
    ui->StackPage(Pages::Shop, true);
    Settle();
    Shot("shop");
    BoosterButton::boosterSelectedId = "spoon";
    ui->StackPage(Pages::StoreBooster, true);
    Settle();
    Shot("store_booster");
}
TEST_F(ShopRender, Adverts) {
    ASSERT_TRUE(fx->Play(R"(
        R G B Y O
        G B Y O R
        B Y O R G
        Y O R G B
        R R G B Y)"));
    fx->RunSeconds(1.5f);  // the house adverts load
    ui->ShowPage(Pages::NoMoreMoves);
    Settle();
    Shot("no_more_moves");
    AdsAssistantS::main->ShowRewardVideo(AdPlacement::Extra_Moves);
    fx->RunSeconds(1);
    Shot("rewarded");
    fx->RunSeconds(3);
    Shot("rewarded_done");
}
}  // namespace
