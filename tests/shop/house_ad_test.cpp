// House adverts end to end: the desktop's network serving the game's own adverts on the game's
// pages, under the advertising controller.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio.h"
#include "game/shell/page_names.h"
#include "game/shop/house_ad_screen.h"
#include "platform/ads/house_ad_service.h"
#include "tests/shop/shop_kit.h"

namespace ShopTests {
namespace {
namespace Pages = Kestrel::Pages;
using Kestrel::HouseAdPanel;

constexpr const char* kCard = "HouseAd/Card/";

// Swaps the scripted network of the base for the house adverts, with the same set-up, helpers and
// tear-down.
class HouseAds : public ShopTest {
protected:
    // The base SetUp() installs whatever this returns before it builds the scene, so the
    // controller meets the house network from its first frame.
    Kestrel::Engine::AdService& Network() override { return house; }
    void SetUp() override {
        ShopTest::SetUp();
        // The first adverts are asked for in the base SetUp(); the extra tenth of a second makes
        // sure their loading time is over.
        fx->RunSeconds(static_cast<float>(house.options().loadSeconds) + 0.1f);
        Show(Pages::LevelList);
        profile().current_level = 5;  // interstitials are paced from level 2
    }
    bool AdvertUp() { return ui().GetPanelVisible(HouseAdPanel::kPanel); }

    Kestrel::Platform::HouseAdService house{Kestrel::Platform::HouseAdOptions::Short()};
};

TEST_F(HouseAds, ARewardedAdvertCountsDownOverEveryPageAndEarnsItsRewardWhenItHasRun) {
    ASSERT_TRUE(adverts().RewardedVideoAvailability());
    // The handle follows the whole showing: it is done only after the advert has been closed, not
    // when the countdown ends.
    Kestrel::Engine::RoutineHandle run = adverts().ShowRewardVideo(Placement::Extra_Life);
    ASSERT_TRUE(AdvertUp());
    EXPECT_TRUE(Kestrel::Engine::Audio::muted());
    EXPECT_EQ(Label(std::string(kCard) + "Timer/Seconds"), "3");
    EXPECT_TRUE(Visible(std::string(kCard) + "Close")) << "a rewarded advert can be left at any time";
    EXPECT_EQ(Label(std::string(kCard) + "Note"), "Watch to the end for your reward");
    EXPECT_FALSE(Label(std::string(kCard) + "Title").empty());

    Show(Pages::Shop);  // the game goes on under it
    EXPECT_TRUE(AdvertUp());
    // The label rounds up the seconds left: a little over one second into three it reads 2. Two
    // seconds more pass the end, and the timer gives way to the reward note.
    fx->RunSeconds(1.05f);
    EXPECT_EQ(Label(std::string(kCard) + "Timer/Seconds"), "2");
    fx->RunSeconds(2);
    EXPECT_FALSE(Visible(std::string(kCard) + "Timer"));
    EXPECT_EQ(Label(std::string(kCard) + "Note"), "Reward earned! Close to collect it");
    EXPECT_FALSE(run.done()) << "it stays until the player closes it";

    Press(std::string(kCard) + "Close");
    EXPECT_FALSE(AdvertUp());
    EXPECT_FALSE(Kestrel::Engine::Audio::muted());
    // The close control takes the panel down at once, but the routine needs frames to notice it
    // and set the status.
    ASSERT_TRUE(RunUntil([&] { return run.done(); }, 1));
    EXPECT_EQ(adverts().rewardStatus, RewardStatus::REWARED);
    EXPECT_EQ(ui().CurrentPage, Pages::Shop);
}

TEST_F(HouseAds, ClosingARewardedAdvertEarlyEarnsNothing) {
    Kestrel::Engine::RoutineHandle run = adverts().ShowRewardVideo(Placement::Double_Reward);
    // One second of the three shown at the start, so the close comes well before the reward is
    // earned.
    fx->RunSeconds(1);
    Press(std::string(kCard) + "Close");
    ASSERT_TRUE(RunUntil([&] { return run.done(); }, 1));
    EXPECT_EQ(adverts().rewardStatus, RewardStatus::CLOSED);
    EXPECT_FALSE(AdvertUp());
}

TEST_F(HouseAds, AnInterstitialOffersItsCloseControlOnceItHasRun) {
    adverts().ShowInterstitial(Placement::Level_Start, true);
    ASSERT_TRUE(AdvertUp());
    // Unlike a rewarded advert, an interstitial cannot be left until its time has run.
    EXPECT_FALSE(Visible(std::string(kCard) + "Close"));
    EXPECT_EQ(Label(std::string(kCard) + "Note"), "Advert");
    fx->RunSeconds(static_cast<float>(house.options().interstitialSeconds) + 0.05f);
    EXPECT_TRUE(Visible(std::string(kCard) + "Close"));
    Press(std::string(kCard) + "Close");
    EXPECT_FALSE(AdvertUp());
    // Closing starts a new load, which needs its full loading time before IsLoaded() can hold.
    fx->RunSeconds(static_cast<float>(house.options().loadSeconds) + 0.1f);
    EXPECT_TRUE(adverts().interstitial->IsLoaded()) << "the next one is asked for when it closes";
}

TEST_F(HouseAds, WithoutANetworkNothingLoadsAndAVideoFails) {
    // SetUp() has given the interstitial time to load, so it is the lost connection that keeps it
    // from showing.
    Kestrel::Engine::Application::ForceOffline(true);
    adverts().ShowInterstitial(Placement::Level_Start, true);
    EXPECT_FALSE(AdvertUp());
    Kestrel::Engine::Application::ForceOffline(false);
    // Drops the video loaded during set-up, so the availability checked below can come only from
    // the new request.
    adverts().rewardedAd.reset();
    adverts().RequestRewardedVideo(false);
    // The request is made online and the connection goes before the load ends, so the failure
    // comes from the load itself. TearDown() of the base puts the connection back.
    Kestrel::Engine::Application::ForceOffline(true);  // lost while loading
    fx->RunSeconds(static_cast<float>(house.options().loadSeconds) + 0.1f);
    EXPECT_FALSE(adverts().RewardedVideoAvailability());
    EXPECT_EQ(adverts().rewardStatus, RewardStatus::FAIL);
}

}  // namespace
}  // namespace ShopTests
