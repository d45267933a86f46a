// The offers of more moves when a level's moves run out: for coins at a price that rises with
// each purchase, for a rewarded video once a level, and the offer panel that follows the
// settings and the video's availability.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "game/profile/user_profile_utils.h"
#include "game/shell/page_names.h"
#include "game/shop/extra_moves.h"
#include "tests/shop/shop_kit.h"

namespace ShopTests {
namespace {
namespace Pages = Kestrel::Pages;

// The trailing slash lets a button's name be appended as it stands; Panel() cuts it off again to
// reach the Offers element itself.
constexpr const char* kOffers = "NoMoreMoves/Window/Offers/";

class ExtraMovesOffer : public ShopTest {
protected:
    // A level with one move, played until the offer of more moves is up.
    void PlayToTheOffer() {
        // The driver is needed only to start the level. It ends with this method, while the level
        // lives on in the fixture.
        Kestrel::LevelDriver driver(fx->world, fx->scene);
        std::string error;
        ASSERT_TRUE(driver.Start(fx->Profile(kOneMove, {.limit = 1}), &error)) << error;
        // This swap lines up three reds and uses up the only move, which is what brings the offer.
        ASSERT_TRUE(fx->PlayerSwap({2, 0}, {2, 1}));
        WaitForTheOffer();
    }
    void WaitForTheOffer() {
        // The wait flag is raised before the page has finished moving in, so the panels must
        // settle before the page is checked or a button pressed.
        ASSERT_TRUE(RunUntil([&] { return session().wait; }, 20)) << "no offer";
        Settle();
        ASSERT_EQ(ui().CurrentPage, Pages::NoMoreMoves);
    }
    // The moves run out again, once play has gone on.
    void RunOutAgain() {
        // The second of play lets the field resume before the count is set to zero by hand, which
        // saves playing the new moves one by one.
        fx->RunSeconds(1);
        session().movesCount = 0;
        WaitForTheOffer();
    }
    bool Offered(const char* button) { return Visible(std::string(kOffers) + button); }
    // Gives the component itself, so a test can call Refresh() after changing settings behind its
    // back.
    Kestrel::ExtraMoves& Panel() { return *Element(std::string(kOffers).substr(0, std::string(kOffers).size() - 1))->GetComponent<Kestrel::ExtraMoves>(); }
};

TEST_F(ExtraMovesOffer, CoinsBuyAFifthOfTheBaseInMovesAtAPriceThatRisesWithEachPurchase) {
    const int base = store().extraMovesBaseSeed;
    // One coin short of both purchases, which cost base + 2 * base. With a base of 50 that is 149
    // coins: the first takes 50 and leaves 99, one less than the 100 asked next.
    profile()["coins"] = 3 * base - 1;
    PlayToTheOffer();
    ASSERT_TRUE(Offered("Coins"));
    struct Step {
        int price;
        bool bought;
    };
    int coins = profile().Count("coins");
    for (const Step& s : {Step{base, true}, Step{2 * base, false}}) {
        SCOPED_TRACE("price " + std::to_string(s.price));
        EXPECT_EQ(Label(std::string(kOffers) + "Coins/Price"), std::to_string(s.price));
        EXPECT_EQ(Label(std::string(kOffers) + "Coins/Moves"), "+" + std::to_string(base / 5) + " moves");
        Press(std::string(kOffers) + "Coins");
        // A refused purchase leaves the offer up, so the loop stops before RunOutAgain() and the
        // checks below see the state right after the press.
        if (!s.bought) break;
        coins -= s.price;
        EXPECT_EQ(profile().Count("coins"), coins);
        EXPECT_EQ(Kestrel::UserProfileUtils::ReadProfileFromDevice().Count("coins"), coins) << "the coins paid are saved";
        EXPECT_EQ(session().movesCount, base / 5);
        EXPECT_FALSE(session().wait);
        EXPECT_EQ(ui().CurrentPage, Pages::Field);
        RunOutAgain();
    }
    EXPECT_EQ(profile().Count("coins"), coins) << "too few coins for the second: nothing bought";
    EXPECT_EQ(session().movesCount, 0);
    EXPECT_TRUE(session().wait) << "the offer stays open";
    // The count stands at 2 after one purchase and one refusal, so a refusal does not raise the
    // next price.
    EXPECT_EQ(session().extraMoveCount, 2);

    profile()["coins"] = 2 * base;
    // The call takes the base price and works out the risen one itself: given base, it charges 2 *
    // base. Having exactly that many coins is enough and leaves none.
    session().AddExtraMoves(base);
    EXPECT_EQ(profile().Count("coins"), 0);
    EXPECT_EQ(session().movesCount, base / 5);
    EXPECT_EQ(session().extraMoveCount, 3);
}

TEST_F(ExtraMovesOffer, AVideoGivesThreeMovesOnceALevel) {
    PlayToTheOffer();
    ASSERT_TRUE(Offered("Video"));
    Press(std::string(kOffers) + "Video");
    // No frame has run since the press, so the loading panel and the video must both come up
    // within the click.
    EXPECT_TRUE(ui().GetPanelVisible(Pages::LoadingSimple));
    EXPECT_TRUE(ads.Showing());
    ASSERT_TRUE(RunUntil([&] { return !session().ExtraVideoRunning(); }, 10));
    EXPECT_FALSE(ui().GetPanelVisible(Pages::LoadingSimple));
    EXPECT_EQ(adverts().rewardStatus, RewardStatus::REWARED);
    EXPECT_EQ(adverts().current_placement_rewarded, Placement::Extra_Moves);
    EXPECT_EQ(session().movesCount, 3);
    EXPECT_TRUE(session().extraVideoDone);
    EXPECT_FALSE(session().wait);
    EXPECT_EQ(ui().CurrentPage, Pages::Field);

    RunOutAgain();
    fx->RunSeconds(0.5f);  // the next video has loaded
    // A video is ready again, so the button checked next can be hidden only because this level's
    // video has been used.
    ASSERT_TRUE(adverts().RewardedVideoAvailability());
    EXPECT_FALSE(Offered("Video")) << "one video a level";
    // Called past the hidden button to show that the session keeps the rule too: no routine starts
    // and no moves are added.
    session().AddExtraVideoMoves();
    EXPECT_FALSE(session().ExtraVideoRunning());
    EXPECT_EQ(session().movesCount, 0);
}

TEST_F(ExtraMovesOffer, AVideoThatWasNotWatchedToItsEndGivesNothingAndTheOfferStaysOpen) {
    PlayToTheOffer();
    struct Case {
        const char* what;
        std::deque<Outcome> outcomes;  // of the video on offer, then of any asked for at the press
        RewardStatus status;
    };
    // The failed load needs two entries, because the video on offer fails and so does the one
    // asked for at the press. The other cases end with the first video.
    const Case cases[] = {{"closed early", {Outcome::ClosedEarly}, RewardStatus::CLOSED},
                          {"failed to show", {Outcome::FailToShow}, RewardStatus::FAIL},
                          {"failed to load", {Outcome::FailToLoad, Outcome::FailToLoad}, RewardStatus::FAIL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx->RunFrames(2);  // the video asked for after the last one has loaded
        // The script is set before the request, so that the new video ends as the case says.
        ads.rewardedScript = c.outcomes;
        adverts().RequestRewardedVideo(false);  // the video on offer is replaced by one that ends so
        fx->RunFrames(1);
        // Called directly because the button is hidden when no video is loaded, as in the last
        // case.
        session().AddExtraVideoMoves();
        ASSERT_TRUE(RunUntil([&] { return !session().ExtraVideoRunning(); }, 10));
        EXPECT_EQ(adverts().rewardStatus, c.status);
        EXPECT_EQ(session().movesCount, 0);
        // The level's one video is not used up by a failed try, which also lets the next case run
        // in the same level.
        EXPECT_FALSE(session().extraVideoDone);
        EXPECT_TRUE(session().wait);
        EXPECT_EQ(ui().CurrentPage, Pages::NoMoreMoves);
    }
}

TEST_F(ExtraMovesOffer, AVideoEndingAfterTheOfferWasDeclinedGivesNothing) {
    PlayToTheOffer();
    session().AddExtraVideoMoves();
    fx->RunFrames(2);
    session().Continue();  // "End level" while the video plays
    ASSERT_TRUE(RunUntil([&] { return !session().ExtraVideoRunning(); }, 10));
    // The advert itself reports a full view; the session gives no moves because the offer it was
    // meant for is gone.
    EXPECT_EQ(adverts().rewardStatus, RewardStatus::REWARED);
    EXPECT_EQ(session().movesCount, 0);
    EXPECT_FALSE(session().extraVideoDone);
}

TEST_F(ExtraMovesOffer, ThePanelFollowsTheSettingsAndTheVideo) {
    PlayToTheOffer();
    struct Case {
        // A setting of 0 takes its offer away. The last two fields are the buttons expected to
        // show.
        int onMoveVideo, onMoveExtra;
        bool videoLoaded, videoDone;
        bool video, coins;
    };
    // The coins depend on their own setting alone, while the video needs its setting, a loaded
    // video and an unused turn. In {3, 1, true, true, false, true} the video is loaded but already
    // used, so just the coins show.
    const Case cases[] = {
        {3, 1, true, false, true, true}, {0, 1, true, false, false, true}, {3, 0, true, false, true, false},
        {3, 1, false, false, false, true}, {3, 1, true, true, false, true}, {0, 0, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.onMoveVideo) + "/" + std::to_string(c.onMoveExtra) + (c.videoLoaded ? " loaded" : "") +
                     (c.videoDone ? " done" : ""));
        parameters().on_move_video = c.onMoveVideo;
        parameters().on_move_extra = c.onMoveExtra;
        session().extraVideoDone = c.videoDone;
        ads.rewardedScript = {c.videoLoaded ? Outcome::Rewarded : Outcome::FailToLoad};
        adverts().RequestRewardedVideo(false);
        fx->RunFrames(1);
        // The settings are written straight into their fields, so the panel is asked to read them
        // again.
        Panel().Refresh();
        EXPECT_EQ(Offered("Video"), c.video);
        EXPECT_EQ(Offered("Coins"), c.coins);
    }

    // The video button comes and goes with the video, without being asked.
    parameters().on_move_video = 3;
    session().extraVideoDone = false;
    // With half a second of loading the new request leaves no video at first, so the button goes;
    // after 0.6 seconds it is back with no Refresh() from the test.
    ads.loadSeconds = 0.5;
    adverts().RequestRewardedVideo(false);
    EXPECT_FALSE(Offered("Video"));
    fx->RunSeconds(0.6f);
    EXPECT_TRUE(Offered("Video"));

    // Once the level has ended the offers would act on nothing.
    session().isPlaying = false;
    Panel().Refresh();
    EXPECT_FALSE(Offered("Video"));
    EXPECT_FALSE(Offered("Coins"));
    session().isPlaying = true;
}

TEST_F(ExtraMovesOffer, ATimedLevelOffersFifteenSecondsForEachTimeItem) {
    profile()["time"] = 1;
    Kestrel::LevelDriver driver(fx->world, fx->scene);
    std::string error;
    ASSERT_TRUE(driver.Start(fx->Profile(kOneMove, {.limitation = Kestrel::Limitation::Time, .limit = 60}), &error)) << error;
    const std::string button = "Field/HudBottom/TimeOffer/ExtraTime/Button";
    ASSERT_TRUE(Visible(button));
    EXPECT_EQ(Label(button + "/Count/Label"), "1");
    // Read right before the press, with no frame run until the check, so the level's clock cannot
    // move and the exact comparison holds.
    const float left = session().timeLeft;
    Press(button);
    EXPECT_EQ(session().timeLeft, left + 15);
    EXPECT_EQ(profile().Count("time"), 0);
    EXPECT_FALSE(Visible(button)) << "none left";
    EXPECT_FALSE(Visible("Field/HudTop/LimitBox/MovesGroup/Value"));
}

}  // namespace
}  // namespace ShopTests
