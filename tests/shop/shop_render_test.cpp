// The shop's pages and the house advert as they are drawn, through the software renderer.
// PLUMTIDE_RENDER_SHOTS=folder keeps the screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/pieces/boosters/booster_button.h"
#include "game/profile/profile_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/shop/ads_assistant_s.h"
#include "platform/ads/house_ad_service.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/board_fixture.h"
#include "tests/support/test_window.h"

using namespace Kestrel;

namespace {
constexpr int kW = 720, kH = 1280;

// Runs the scene in a real test window and judges the pages by counting pixels of known colours.
class ShopRender : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size is set before the scene is built, so the pages are laid out for the
        // window they are drawn in.
        Engine::Screen::width = kW;
        Engine::Screen::height = kH;
        std::string why;
        // Without a window the test is skipped, not failed. TearDown() still runs then, with the
        // fixture pointer empty.
        if (!Testing::OpenTestWindow(platform, kW, kH, &why)) GTEST_SKIP() << why;
        Engine::AdService::Install(&ads);
        fx = std::make_unique<Testing::BoardFixture>();
        // Attached before any frames are run here, so the platform draws the world from then on.
        platform.Attach(fx->world);
        ui = fx->scene.Get<UIAssistant>();
        fx->RunSeconds(1);  // the adverts load
    }
    void TearDown() override {
        // The world is destroyed before the platform it is attached to is closed.
        fx.reset();
        Engine::AdService::Install(nullptr);
        BoosterButton::boosterSelectedId.clear();
        platform.Close();
    }
    void Settle() {
        for (int f = 0; f < 600 && CPanel::uiAnimation != 0; ++f) fx->RunFrames(1);
        fx->RunFrames(30);
    }
    void Shot(const char* name) {
        // With the variable unset nothing is written; the checks do not depend on the screenshots.
        if (const char* dir = std::getenv("PLUMTIDE_RENDER_SHOTS")) platform.Screenshot(std::string(dir) + "/" + name + ".png");
    }
    // Pixels of the element's upper `part` close to `colour`.
    int PixelsLike(const std::string& path, Engine::Color colour, float part = 1) {
        Engine::Transform* t = ui->transform->Find("Panels/" + path);
        EXPECT_NE(t, nullptr) << path;
        if (!t) return 0;
        // The cast is unchecked, so the path must name an element of the user interface.
        const Engine::Rect r = static_cast<Engine::RectTransform*>(t)->ScreenRect();
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(platform.ReadPixels(px, w, h));
        int n = 0;
        // Screen y grows upwards, so the upper part is the end of the range. An element at y 100
        // with height 200 and a part of 0.25 is scanned from 250 to 299.
        for (int y = int(r.y + r.height * (1 - part)); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x) {
                // An element may reach past the window; those pixels are left out.
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                // Pixel rows start at the top, so y is turned over: in a window 1280 high, y 0 is
                // row 1279. The distance below 40 leaves room for blended edges and shading.
                n += Testing::Distance(Testing::Unpack(px[size_t(h - 1 - y) * size_t(w) + size_t(x)]), colour) < 40;
            }
        return n;
    }

    // Declared first and so destroyed last, after the fixture and the adverts.
    Platform::SdlPlatform platform;
    Platform::HouseAdService ads{Platform::HouseAdOptions::Short()};
    std::unique_ptr<Testing::BoardFixture> fx;
    UIAssistant* ui = nullptr;
};

TEST_F(ShopRender, TheShopShowsEveryCostumeOverThePlayersPortrait) {
    UserProfile& profile = *fx->scene.Get<ProfileAssistant>()->local_profile;
    profile["coins"] = 1240;
    profile["spoon"] = 2;
    profile.current_level = 12;
    profile.costume["m_wizard"] = Engine::DateTime::Now().AddDays(3).AddHours(5);
    Settle();
    ui->ShowPage(Pages::LevelList);
    Settle();
    Shot("map");
    ui->StackPage(Pages::Shop, true);
    Settle();
    Shot("shop");
    struct Case {
        const char* costume;
        Engine::Color colour;
    };
    // The portrait's own colour, looked for over the whole picture, while each costume's colour is
    // sought only in the top 35 per cent, where the head is.
    const Engine::Color plum{0.55f, 0.3f, 0.75f, 1};
    for (const Case& c : {Case{"m_crown", {1, 0.78f, 0.2f, 1}}, Case{"m_wizard", {0.25f, 0.3f, 0.8f, 1}},
                          Case{"m_pirate", {0.16f, 0.14f, 0.2f, 1}}, Case{"m_bunny", {1, 0.45f, 0.62f, 1}}}) {
        const std::string look = std::string("Shop/Window/Costumes/Costume_") + c.costume + "/Look";
        EXPECT_GT(PixelsLike(look, c.colour, 0.35f), 40) << c.costume << ": the costume on top of the head";
        EXPECT_GT(PixelsLike(look, plum), 400) << c.costume << ": the portrait under it";
    }

    // The booster page is built around this selection, so it is set before the page is stacked. It
    // is static, which is why TearDown() clears it.
    BoosterButton::boosterSelectedId = "spoon";
    ui->StackPage(Pages::StoreBooster, true);
    Settle();
    Shot("store_booster");
    const Engine::Color spoon{0.8f, 0.82f, 0.88f, 1};
    EXPECT_GT(PixelsLike("StoreBooster/Window/Bundles/Bundle_spoon_1/Icon", spoon), 30);
}

TEST_F(ShopRender, AHouseAdvertCoversThePageWithItsPicture) {
    ui->ShowPage(Pages::LevelList);
    Settle();
    // The returned handle is not kept; the advert runs on without it.
    AdsAssistantS::main->ShowRewardVideo(AdPlacement::Extra_Moves);
    fx->RunSeconds(1);
    Shot("rewarded");
    const Engine::Color dim{0.05f, 0.02f, 0.08f, 1};
    // At least a tenth of the window, 92160 of 921600 pixels, must have the dim colour; the card
    // hides some of the rest.
    EXPECT_GT(PixelsLike("HouseAd/Dim", dim), kW * kH / 10) << "the page under it is dimmed out";
    const Engine::Color plum{0.55f, 0.3f, 0.75f, 1};
    EXPECT_GT(PixelsLike("HouseAd/Card/Picture", plum), 1000) << "the costumes advert shows its portraits";
    // Three more seconds take the short advert past its end, so the second shot has the finished
    // card.
    fx->RunSeconds(3);
    Shot("rewarded_done");
}
}  // namespace
