// The advertising controller on the scripted network: start-up requests, the content rating,
// rewarded videos and their outcomes, the availability announcements, interstitial pacing (also
// at the level start), banners and the pause between pause-page adverts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routine.h"
#include "engine/services/analytics_sink.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/rewards/bonus_tab.h"
#include "game/rewards/reward_life.h"
#include "game/shell/page_names.h"
#include "platform/services/recording_event_sink.h"
#include "tests/shop/shop_kit.h"

namespace ShopTests {
namespace {
using Kestrel::Engine::AdFormat;

// Adds a one-call way to watch a video to the shop fixture. A test scripts the outcomes of coming
// adverts, and loading and showing take the times it sets on the scripted network.
class Adverts : public ShopTest {
protected:
    // Plays a rewarded video as a caller does: waits for the routine, then reads the outcome.
    RewardStatus Watch(Placement placement = Placement::Extra_Moves) {
        // ShowRewardVideo returns while the video is still to come. Frames have to run until the
        // handle is done, and only then does rewardStatus hold the outcome; the limit of 10
        // seconds turns a routine that never ends into a failure.
        Kestrel::Engine::RoutineHandle run = adverts().ShowRewardVideo(placement);
        EXPECT_TRUE(RunUntil([&] { return run.done(); }, 10)) << "the caller is left waiting";
        return adverts().rewardStatus;
    }
};

TEST_F(Adverts, StartUpAsksForAVideoAndAnInterstitialWithTheContentRating) {
    EXPECT_EQ(ads.processing, std::vector<std::string>{"LDU"});
    EXPECT_TRUE(ads.initialized);
    ASSERT_EQ(ads.RequestsOf(AdFormat::Rewarded).size(), 1u);
    ASSERT_EQ(ads.RequestsOf(AdFormat::Interstitial).size(), 1u);
    // The rating belongs to the audience age the controller starts with; an age of 12 set below
    // turns it into T for the next request.
    EXPECT_EQ(ads.RequestsOf(AdFormat::Rewarded)[0].request.Extra("max_ad_content_rating"), "MA");
    EXPECT_TRUE(adverts().RewardedVideoAvailability());
    EXPECT_TRUE(adverts().interstitial->IsLoaded());
    EXPECT_EQ(ads.shown, 0) << "nothing is shown at start-up";

    adverts().targetAge = 12;
    adverts().testDevices = {"desk-1"};
    // The loaded interstitial is dropped first, so a new request goes out and carries the changed
    // age and test device.
    adverts().interstitial.reset();
    adverts().RequestInterstitial(false);
    // Refers into the request list, so it must be read before another request is added, which
    // could move the elements.
    const Kestrel::Engine::AdRequest& r = ads.requests.back().request;
    EXPECT_EQ(r.Extra("max_ad_content_rating"), "T");
    EXPECT_EQ(r.testDevices, std::vector<std::string>{"desk-1"});

    Kestrel::Engine::Application::ForceOffline(true);
    const size_t before = ads.requests.size();
    // With no loaded video left, the missing request can only be due to the network being gone.
    adverts().rewardedAd.reset();
    adverts().RequestRewardedVideo(false);
    adverts().RequestInterstitial(false);
    EXPECT_EQ(ads.requests.size(), before) << "no request without a network";
}

TEST(ContentRating, FollowsTheAudiencesAge) {
    struct Case {
        int age;
        const char* rating;
    };
    // The ages sit on both sides of each limit: 6 and 7, 11 and 12, 17 and 18.
    for (const Case& c : {Case{0, "G"}, Case{6, "G"}, Case{7, "PG"}, Case{11, "PG"}, Case{12, "T"}, Case{17, "T"}, Case{18, "MA"},
                          Case{70, "MA"}})
        EXPECT_EQ(AdsAssistantS::DigitalContentLable(c.age), c.rating) << c.age;
}

TEST_F(Adverts, EachVideoEndsAsThePlayerWatchedIt) {
    // The script holds for videos requested from now on. One was already loaded at start-up, so
    // the first case below uses that one and the three entries serve the cases after it.
    ads.rewardedScript = {Outcome::ClosedEarly, Outcome::FailToShow, Outcome::FailToLoad};
    struct Case {
        const char* what;
        RewardStatus expected;
    };
    const Case cases[] = {{"watched to its end", RewardStatus::REWARED},
                          {"closed early", RewardStatus::CLOSED},
                          {"failed to show", RewardStatus::FAIL},
                          {"failed to load", RewardStatus::FAIL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases depend on their order: each Watch uses the video, or the failed load, that the
        // one before left behind.
        EXPECT_EQ(Watch(), c.expected);
        // The placement is kept even when nothing was shown.
        EXPECT_EQ(adverts().current_placement_rewarded, Placement::Extra_Moves);
        EXPECT_FALSE(ads.Showing());
    }
    // Only the video watched to its end and the one closed early count as shown; the two failures
    // do not.
    EXPECT_EQ(ads.shown, 2);

    const size_t asked = ads.requests.size();
    // One thing is missing in each round: first the advertising network with the device online,
    // then the connection with the advertising network back.
    for (bool network : {false, true}) {
        SCOPED_TRACE(network ? "offline" : "no advertising network");
        Kestrel::Engine::Application::ForceOffline(network);
        ads.isAvailable = network;
        // Set back, so the FAIL below must come from this call and is not left over from the cases
        // above.
        adverts().rewardStatus = RewardStatus::READY;
        Kestrel::Engine::RoutineHandle run = adverts().ShowRewardVideo(Placement::Extra_Life);
        // No frame has run since the call, so the caller is not kept waiting when no video can
        // come.
        EXPECT_TRUE(run.done()) << "it ends at once";
        EXPECT_EQ(adverts().rewardStatus, RewardStatus::FAIL);
    }
    EXPECT_EQ(ads.requests.size(), asked);
}

TEST_F(Adverts, ACallerWhoWaitedForAVideoToLoadSeesTheOutcomeOfThatVideo) {
    // Each round of the loop uses up two entries: a failed load, then the video that is loaded
    // when the player asks. The video from start-up comes before all of them.
    ads.rewardedScript = {Outcome::FailToLoad, Outcome::ClosedEarly, Outcome::FailToLoad, Outcome::Rewarded};
    // Use up the loaded video; the next one fails to load.
    EXPECT_EQ(Watch(), RewardStatus::REWARED);
    // Loading now takes time, so the routine really has to wait between the request and the video.
    ads.loadSeconds = 0.5;
    for (RewardStatus expected : {RewardStatus::CLOSED, RewardStatus::REWARED}) {
        SCOPED_TRACE(expected == RewardStatus::CLOSED ? "closed early" : "watched");
        fx->RunSeconds(0.6f);  // the load asked for after the last close fails
        // Together with the next line this makes sure that nothing is loaded or on its way, so
        // ShowRewardVideo has to request the video itself.
        ASSERT_FALSE(adverts().RewardedVideoAvailability());
        ASSERT_FALSE(adverts().bRewardedRequesting);
        Kestrel::Engine::RoutineHandle run = adverts().ShowRewardVideo(Placement::Double_Reward);
        EXPECT_TRUE(RunUntil([&] { return ads.Showing(); }, 2)) << "shown as soon as it has loaded";
        // While the video runs the status is neither the result of the round before nor that of
        // the failed load.
        EXPECT_EQ(adverts().rewardStatus, RewardStatus::STARTED);
        EXPECT_FALSE(run.done()) << "the caller's run waits for the end of the video";
        EXPECT_TRUE(RunUntil([&] { return run.done(); }, 10));
        EXPECT_EQ(adverts().rewardStatus, expected);
        EXPECT_EQ(adverts().current_placement_rewarded, Placement::Double_Reward);
    }
}

TEST_F(Adverts, AvailabilityIsAnnouncedWhenAVideoLoadsAndWhenItIsUsedUp) {
    std::vector<bool> announced;
    AdsAssistantS::onVideoAvailabilityChanged.AddListener([&](bool available) { announced.push_back(available); });
    ads.rewardedScript = {Outcome::FailToLoad};
    // Uses the video from start-up. The replacement requested after it closes takes the scripted
    // failure.
    Watch();
    fx->RunFrames(2);
    // One entry only: the failed load does not announce the missing video a second time.
    EXPECT_EQ(announced, std::vector<bool>{false}) << "asked for after the close; its load failed";
    // The script is used up and this load succeeds, which brings the announcement of true.
    adverts().RequestRewardedVideo(false);
    fx->RunFrames(2);
    EXPECT_EQ(announced, (std::vector<bool>{false, true}));
    EXPECT_TRUE(adverts()._rewardedVideoAvailability);
}

TEST_F(Adverts, InterstitialsArePacedFromTheLevelTheyStartAt) {
    // Each call is one opportunity for an advert; false leaves it to the count whether one is
    // shown.
    auto opportunities = [&](int n) {
        for (int i = 0; i < n; ++i) adverts().ShowInterstitial(Placement::Level_Start, false);
    };
    // One level below the limit, so five opportunities leave no trace, not even in the count.
    profile().current_level = parameters().block_interstitial_level - 1;
    opportunities(5);
    EXPECT_EQ(adverts().interstitial_count, 0) << "below the level nothing counts";
    EXPECT_EQ(ads.shown, 0);

    profile().current_level = 5;
    opportunities(2);
    EXPECT_EQ(adverts().interstitial_count, 2);
    EXPECT_EQ(ads.shown, 0);
    // Two were counted before, so this is the third: it shows the advert and sets the count back
    // to 0.
    opportunities(1);
    EXPECT_EQ(ads.shown, 1) << "every third, when one is loaded";
    EXPECT_EQ(adverts().interstitial_count, 0);
    EXPECT_EQ(adverts().current_placement_interstitial, Placement::Level_Start);

    // The next one fails to load: the third opportunity is lost and the count starts again.
    ads.interstitialScript = {Outcome::FailToLoad};
    // Long enough for the shown interstitial to close and for the load of its replacement to fail
    // as scripted.
    fx->RunSeconds(ads.showSeconds + 0.2f);
    ASSERT_FALSE(adverts().interstitial->IsLoaded());
    const size_t asked = ads.RequestsOf(AdFormat::Interstitial).size();
    // The first two only count. The third finds nothing loaded, shows nothing, and still resets
    // the count and sends one new request.
    opportunities(3);
    EXPECT_EQ(ads.shown, 1);
    EXPECT_EQ(adverts().interstitial_count, 0);
    EXPECT_EQ(ads.RequestsOf(AdFormat::Interstitial).size(), asked + 1) << "asked for again";
    // One frame lets the new request finish loading, so the forced call below has something to
    // show.
    fx->RunFrames(1);
    opportunities(2);
    EXPECT_EQ(ads.shown, 1);
    // With true the advert comes at a count of 2, and the count starts again as after a regular
    // one.
    adverts().ShowInterstitial(Placement::Pause, true);
    EXPECT_EQ(ads.shown, 2) << "shown now, whatever the count";
    EXPECT_EQ(adverts().interstitial_count, 0);
}

TEST_F(Adverts, TheThirdLevelStartShowsAnInterstitialAndPlayStartsWhenItCloses) {
    profile().current_level = 3;
    Kestrel::FieldAssistant& field = *fx->scene.Get<Kestrel::FieldAssistant>();
    // The count runs on across level starts: the first two go straight to play and the third meets
    // the advert.
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Kestrel::LevelProfile::main = fx->Profile(kOneMove, {.number = 3});
        Kestrel::Engine::RoutineHandle starting = field.StartLevel();
        // Stops at whichever comes first, because on the third start the routine cannot finish
        // while the advert is open.
        EXPECT_TRUE(RunUntil([&] { return starting.done() || ads.Showing(); }, 10));
        if (start < 3) {
            EXPECT_FALSE(ads.Showing());
            continue;
        }
        ASSERT_TRUE(ads.Showing());
        // Ends half a second before the advert does, so both checks below are made while it still
        // covers the screen.
        fx->RunSeconds(ads.showSeconds - 0.5f);
        EXPECT_FALSE(starting.done()) << "play waits for the advert";
        EXPECT_FALSE(session().isPlaying);
        EXPECT_TRUE(RunUntil([&] { return starting.done(); }, 5));
        EXPECT_TRUE(session().isPlaying);
        EXPECT_FALSE(ads.Showing());
    }
    EXPECT_EQ(ads.shown, 1);
}

TEST_F(Adverts, ABannerLoadedDuringPlayIsHiddenAtOnce) {
    // With a load time the banner cannot be on screen right after the call, and the state before
    // and after loading can be told apart.
    ads.loadSeconds = 0.5;
    adverts().ShowBanner();
    EXPECT_FALSE(ads.bannerOnScreen);
    fx->RunSeconds(0.6f);
    EXPECT_TRUE(ads.bannerOnScreen);
    adverts().HideBanner();
    EXPECT_FALSE(ads.bannerOnScreen);

    // Without the old view the banner has to be loaded again, this time with play already running
    // when the load ends.
    adverts().bannerView.reset();
    session().isPlaying = true;
    adverts().ShowBanner();
    fx->RunSeconds(0.6f);
    EXPECT_FALSE(ads.bannerOnScreen);
    session().isPlaying = false;
}

TEST_F(Adverts, WhatIsShownIsTrackedWithItsPlacement) {
    // The sink lives on this stack frame while its address is installed globally, so it must be
    // taken out before the test returns. That happens before the events are read.
    Kestrel::Platform::RecordingEventSink events;
    Kestrel::Engine::AnalyticsSink::Install(&events);
    profile().current_level = 5;
    Show("LevelList");
    fx->RunSeconds(1);
    EXPECT_EQ(Watch(Placement::Extra_Moves), RewardStatus::REWARED);
    fx->RunSeconds(ads.showSeconds + 0.2f);
    adverts().ShowInterstitial(Placement::Pause, true);
    adverts().ShowBanner();
    Kestrel::Engine::AnalyticsSink::Install(nullptr);
    std::vector<std::string> seen;
    for (const auto& e : events.events) {
        std::string line = e.name;
        // Joins the event name with the values of the parameters whose key begins with "option";
        // the others are left out of the comparison.
        for (const auto& [key, value] : e.params)
            if (key.rfind("option", 0) == 0) line += " " + value;
        seen.push_back(line);
    }
    // The page is written in lower case and the level padded to four digits, so level 5 reads
    // level0005. The banner event carries the page only, with neither level nor placement.
    EXPECT_EQ(seen, (std::vector<std::string>{"i_ad_reward levellist level0005 Extra_Moves",
                                              "i_ad_interstitial levellist level0005 Pause", "i_ad_banner levellist"}));
}

TEST_F(Adverts, PauseAdvertsWaitTheirCapTime) {
    EXPECT_TRUE(adverts().CapPauseTime()) << "never set";
    adverts().SetPauseTime();
    // Compares exact times, which works only because the clock reads the same here as it did
    // inside SetPauseTime.
    EXPECT_EQ(profile().next_pause_time_ads, DateTime::Now().AddSeconds(parameters().cap_time_pause_ads));
    EXPECT_FALSE(adverts().CapPauseTime());
    // One second past the cap, so the check does not hang on the exact limit.
    AdvanceClock(TimeSpan::FromSeconds(parameters().cap_time_pause_ads + 1));
    EXPECT_TRUE(adverts().CapPauseTime());
}

// The reward pages' videos: a prize paid twice and a life, each only for a video watched to its end.
TEST_F(Adverts, AVideoWatchedToItsEndDoublesAPrizeOrEarnsALife) {
    // These serve the videos after the one loaded at start-up, which the next line uses up: two
    // for the doubled prize, then two for the life.
    ads.rewardedScript = {Outcome::ClosedEarly, Outcome::Rewarded, Outcome::ClosedEarly, Outcome::Rewarded};
    EXPECT_EQ(Watch(), RewardStatus::REWARED) << "the video loaded at start-up";
    // The offer to double depends on the platform. The setting is static, so it is put back
    // further down.
    Kestrel::Engine::Application::platform = Kestrel::Engine::RuntimePlatform::Android;
    profile()["coins"] = 100;
    Kestrel::BonusTab::SetReward("coins", 40, Kestrel::RewardType::Free);
    Show(Kestrel::Pages::Reward);
    ASSERT_TRUE(Kestrel::BonusTab::shown);
    EXPECT_TRUE(Visible("Reward/Window/Double")) << "offered on a phone";
    // Starting from 100 coins, a watched video pays 40 twice and gives 180. After an early close
    // the page stays open with the prize unpaid, so the button can be pressed again.
    for (int expected : {100, 180}) {  // closed early: nothing; watched: twice the prize
        Press("Reward/Window/Double");
        // A paid prize closes the page and clears shown, so the null test must come before the
        // call on it.
        EXPECT_TRUE(RunUntil([] { return Kestrel::BonusTab::shown == nullptr || !Kestrel::BonusTab::shown->ClaimingDouble(); }, 10));
        Settle();
        EXPECT_EQ(profile().Count("coins"), expected);
    }
    EXPECT_EQ(ui().CurrentPage, Kestrel::Pages::LevelList);
    Kestrel::Engine::Application::platform = Kestrel::Engine::RuntimePlatform::LinuxPlayer;

    profile()["life"] = 2;
    // A time already past, so the video offer is open when the page is shown.
    profile().next_life_time_ads = Kestrel::Engine::DateTime::Now().AddMinutes(-1);
    Show(Kestrel::Pages::NotEnoughLifes);
    ASSERT_TRUE(Kestrel::RewardLife::shown);
    // The early close leaves the count at 2 and does not start the waiting time, otherwise the
    // second press could not earn the third life.
    for (int expected : {2, 3}) {
        Press("NotEnoughLifes/Window/Video");
        EXPECT_TRUE(RunUntil([] { return !Kestrel::RewardLife::shown->Watching(); }, 10));
        EXPECT_EQ(profile().Count("life"), expected);
    }
    // Only the watched video moves the next offer, by the refilling time counted from now.
    EXPECT_EQ(profile().next_life_time_ads, Kestrel::Engine::DateTime::Now().AddMinutes(parameters().refilling_time));
    EXPECT_FALSE(Visible("NotEnoughLifes/Window/Video/Offer")) << "the next offer waits";
    EXPECT_TRUE(Visible("NotEnoughLifes/Window/Video/Timer"));
}

}  // namespace
}  // namespace ShopTests
