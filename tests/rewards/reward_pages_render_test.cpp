// The reward pages drawn with the software renderer: every picture they show exists, and the
// prize wheel is drawn turned as it turns. PLUMTIDE_RENDER_SHOTS=folder keeps a screenshot of
// each page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/rewards/bonus_tab.h"
#include "game/rewards/spin_wheel.h"
#include "game/shell/page_names.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/rewards/rewards_fixture.h"
#include "tests/support/test_window.h"

namespace RewardsTests {
namespace {
// The same size is given to the screen and to the window, so that one canvas unit is one pixel,
// which Pixel relies on when it turns a canvas point into a pixel index.
constexpr int kW = 720, kH = 1280;

// The largest difference in a single channel, not the sum: (200, 100, 50) against (190, 160, 50)
// gives 60. Small rounding differences spread over the channels therefore do not add up.
int Gap(Kestrel::Testing::Rgb8 a, Kestrel::Testing::Rgb8 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// A name that matches no panel gives an empty list of images, which the test below reports, so a
// renamed panel cannot slip through unchecked.
const char* const kRewardPanels[] = {"MapRewards", "MapQuest", "Reward", "RewardBox", "DailySpin", "WeekReward",
                                     "DailyQuest", "Achievements", "NeedMoreClear"};

// This needs no window, since it only looks the names up in the art catalogue. Images on hidden
// objects are included, and an image with an empty sprite name passes because it asks for no
// picture.
TEST_F(RewardsTest, EveryPictureOfTheRewardPagesExists) {
    const Kestrel::Platform::ArtCatalog& art = Kestrel::Platform::ArtCatalog::Get();
    for (const char* panel : kRewardPanels) {
        const auto images = AllOnPanel<Kestrel::Engine::Image>(panel);
        EXPECT_FALSE(images.empty()) << panel;
        for (const Kestrel::Engine::Image* image : images)
            EXPECT_TRUE(image->sprite.empty() || art.Find(image->sprite))
                << "picture \"" << image->sprite << "\" of " << image->gameObject->name << " on " << panel;
    }
}

class RewardPagesRender : public RewardsTest {
protected:
    // The screen size and the window come before the base SetUp, which builds the scene. Where no
    // window can be opened the skip returns early and leaves fx null, which TearDown has to allow
    // for.
    void SetUp() override {
        Kestrel::Engine::Screen::width = kW;
        Kestrel::Engine::Screen::height = kH;
        std::string why;
        if (!Kestrel::Testing::OpenTestWindow(platform, kW, kH, &why)) GTEST_SKIP() << why;
        RewardsTest::SetUp();
        platform.Attach(fx->world);
    }
    // The world is detached while it still exists, because the base TearDown destroys it. The
    // window closes last.
    void TearDown() override {
        if (fx) platform.Detach(fx->world);
        RewardsTest::TearDown();
        platform.Close();
    }
    // Canvas y grows upwards while the pixel rows are counted from the top, so y is flipped: in a
    // window 1280 high, canvas y 0 reads row 1279. Clamping keeps a point on the edge inside the
    // buffer. Red, green and blue are taken from bits 16, 8 and 0 upwards.
    Kestrel::Testing::Rgb8 Pixel(Kestrel::Engine::Vector2 canvas) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(platform.ReadPixels(px, w, h));
        const int x = std::clamp(int(canvas.x), 0, w - 1), y = std::clamp(h - 1 - int(canvas.y), 0, h - 1);
        const uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
        return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    }
    // Without the environment variable nothing is written, so an ordinary run leaves no files.
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("PLUMTIDE_RENDER_SHOTS")) platform.Screenshot(std::string(dir) + "/" + name + ".png");
    }
    Kestrel::Platform::SdlPlatform platform;
};

TEST_F(RewardPagesRender, TheWheelIsDrawnTurnedAsItTurns) {
    profile().daily_reward = Now().AddDays(1);  // no spin: the wheel stands where it is put
    Show(Kestrel::Pages::LevelList);
    Show(Kestrel::Pages::DailySpin);
    fx->RunSeconds(0.5f);
    auto* w = OnPanel<Kestrel::SpinWheel>(Kestrel::Pages::DailySpin);
    ASSERT_TRUE(w);
    auto* wheel = static_cast<Kestrel::Engine::RectTransform*>(w->wheel.get());
    // A point inside the wheel, on the middle of the top slot's wedge, clear of its prize.
    const Kestrel::Engine::Rect r = wheel->ScreenRect();
    // The rim lies at half the height from the centre, so 0.43 is close inside it. On a wheel 600
    // high the probe sits 258 above the centre. It stays fixed on the canvas while the wheel turns
    // beneath it.
    const Kestrel::Engine::Vector2 probe{r.center().x, r.center().y + r.height * 0.43f};
    // Setting the angle changes no pixel by itself: one frame has to be drawn before the colour is
    // read.
    auto at = [&](float angle) {
        wheel->localEulerAngles.z = angle;
        fx->RunFrames(1);
        return Pixel(probe);
    };
    // 45 degrees brings another slot under the probe. 360 is the same position as 0, and -315 the
    // same as 45, so those pairs must match whichever way the angle is written.
    const Kestrel::Testing::Rgb8 upright = at(0), turned = at(45), round = at(360), back = at(-315);
    EXPECT_GT(Gap(upright, turned), 60) << "another slot's colour under the probe";
    EXPECT_LT(Gap(upright, round), 8) << "a whole turn looks the same";
    EXPECT_LT(Gap(turned, back), 8);
    // The wheel was left at -315 by the last probe, so it is put upright again before the
    // screenshot.
    at(0);
    Shot("daily_spin");
}

TEST_F(RewardPagesRender, EachRewardPageIsDrawn) {
    Show(Kestrel::Pages::LevelList);
    fx->RunSeconds(1);
    Shot("map_buttons");
    // The reward is set before its page is shown, as the claims in the game do, so the page has
    // something to present.
    Kestrel::BonusTab::SetReward("coins", 150, Kestrel::RewardType::Daily);
    Show(Kestrel::Pages::Reward);
    Shot("reward");
    Show(Kestrel::Pages::LevelList);
    Kestrel::BonusTab::SetReward("shaker", 2, Kestrel::RewardType::Free);
    Show(Kestrel::Pages::RewardBox);
    // The gift box needs this time to open before the screenshot shows its content.
    fx->RunSeconds(1.5f);
    Shot("reward_box");
    profile().week_reward_count = 3;
    Show(Kestrel::Pages::WeekReward);
    Shot("week_reward");
    profile().quests = {{"collect_bonbon", 250}, {"game_win", 1}, {"use_booster", 0}};
    profile().next_quest_time = Now().AddHours(3);
    Show(Kestrel::Pages::DailyQuest);
    fx->RunSeconds(1.2f);
    Shot("daily_quest");
    profile().achievements["game_win"] = {12, 1};
    profile().achievements["collect_bonbon"] = {900000, 5};
    Show(Kestrel::Pages::Achievements);
    fx->RunSeconds(1.2f);
    Shot("achievements");
    Show(Kestrel::Pages::NeedMoreClear);
    Shot("need_more_clear");
    // The pages drew something: the window is not the clear colour at the centre.
    const Kestrel::Testing::Rgb8 centre = Pixel({kW / 2.f, kH / 2.f});
    // The three channels are added, so the threshold is 60 out of 765. The page still open here is
    // the last one shown, so this looks at that page's centre alone.
    EXPECT_GT(centre.r + centre.g + centre.b, 60);
}

}  // namespace
}  // namespace RewardsTests
