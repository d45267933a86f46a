// The reward page and the map treasures: a prize paid once (twice after an advert), unlimited
// lives that last as long as the prize says, the counters each kind of prize feeds, and a
// treasure that is pressed on the map, offered on the way to its level, claimed and removed.
#include <gtest/gtest.h>

#include <string>

#include "engine/content_assistant.h"
#include "engine/world.h"
#include "game/flow/game_flow.h"
#include "game/session/session_assistant.h"
#include "game/profile/user_profile_utils.h"
#include "game/rewards/bonus.h"
#include "game/rewards/bonus_tab.h"
#include "game/shell/page_names.h"
#include "tests/rewards/rewards_fixture.h"

namespace RewardsTests {
namespace {
using Kestrel::BonusTab;
using Kestrel::RewardType;

// BonusTab::loadLevel is static and outlives a test. Some tests replace it with a lambda that
// refers to their local variables, so the original is kept here and put back afterwards; otherwise
// a later test could call into variables that are gone.
class Bonuses : public RewardsTest {
protected:
    void TearDown() override {
        BonusTab::loadLevel = loadLevel_;
        RewardsTest::TearDown();
    }
    void SetUp() override {
        RewardsTest::SetUp();
        loadLevel_ = BonusTab::loadLevel;
    }
    // A chest on the map, made as the map makes it.
    Kestrel::Bonus* Chest(int level, const char* item, int count) {
        // Null when the content has no such item, so the caller asserts the chest before using it.
        Kestrel::Bonus* chest = fx->scene.Get<Kestrel::Engine::ContentAssistant>()->GetItem<Kestrel::Bonus>("Reward");
        if (!chest) return nullptr;
        chest->reward = {level, item, count, RewardType::Level};
        return chest;
    }

private:
    std::function<bool(int)> loadLevel_;
};

TEST_F(Bonuses, APrizeIsPaidOnceAndThePageGoesBackToTheMap) {
    Show(Kestrel::Pages::LevelList);
    // The prize is set before the page is shown, because the page fills in its count and picture
    // from it.
    BonusTab::SetReward("spoon", 2, RewardType::Daily);
    Show(Kestrel::Pages::Reward);
    BonusTab* tab = OnPanel<BonusTab>(Kestrel::Pages::Reward);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->count->text, "x 2");
    int shown = 0;
    for (Kestrel::Engine::Transform* item : tab->items->children())
        if (item->gameObject->activeSelf()) {
            ++shown;
            EXPECT_EQ(item->gameObject->name, "spoon");
        }
    EXPECT_EQ(shown, 1);
    const int spoons = profile().Count("spoon");
    Press("BonusClaim");
    // Pressed again before Settle, while the page has not yet had time to leave.
    Press("BonusClaim");
    EXPECT_EQ(profile().Count("spoon"), spoons + 2) << "a second press pays nothing";
    EXPECT_EQ(Kestrel::UserProfileUtils::ReadProfileFromDevice().Count("spoon"), spoons + 2) << "saved at once";
    Settle();
    EXPECT_EQ(ui().CurrentPage, Kestrel::Pages::LevelList);
    // One record for two presses: the second is neither paid nor tracked.
    ASSERT_EQ(Tracked("c_item_get").size(), 1u);
    EXPECT_EQ(Options(Tracked("c_item_get")[0]), (std::vector<std::string>{"reward", "level0001", "spoon", "2"}));
}

TEST_F(Bonuses, UnlimitedLivesLastAsLongAsThePrizeDoubledByAnAdvert) {
    const int hours = params().limit_life_time;
    for (int multiplier : {1, 2}) {
        // Both the item and its end time are cleared in each round, so the doubled claim is
        // measured from now and is not added to the time won in the round before.
        profile()["limitlife"] = 0;
        profile().end_limit_life_time = DateTime::MinValue();
        BonusTab::SetReward("limitlife", 1, RewardType::Daily);
        Show(Kestrel::Pages::Reward);
        OnPanel<BonusTab>(Kestrel::Pages::Reward)->ClaimReward(multiplier);
        EXPECT_EQ(profile().Count("limitlife"), multiplier);
        // An exact comparison: the claim made with multiplier 2 ends at twice the hours from now.
        // It relies on the clock standing still between the claim and this line.
        EXPECT_EQ(profile().end_limit_life_time, Now().AddHours(double(multiplier * hours))) << multiplier;
        // The claim also fills the ordinary lives up to their limit.
        EXPECT_EQ(profile().Count("life"), params().lifes_limit);
        Settle();
    }
    // The loop claims twice, but only the round with multiplier 2 is tracked this way.
    EXPECT_EQ(Tracked("c_ad_reward").size(), 1u) << "the doubled claim is tracked as an advert's reward";
    EXPECT_EQ(Options(Tracked("c_ad_reward")[0]).back(), "2");
}

TEST_F(Bonuses, EachKindOfPrizeFeedsItsCounter) {
    struct Case {
        RewardType type;
        int spins, gifts;
    };
    // A daily prize counts as a spin, a free one and a map treasure count as a gift, and a
    // tournament prize feeds neither counter.
    for (const Case& c : {Case{RewardType::Daily, 1, 0}, Case{RewardType::Free, 0, 1}, Case{RewardType::Level, 0, 1},
                          Case{RewardType::Tournament, 0, 0}}) {
        // Zeroed in each round, so the expected 0 or 1 is what this prize alone added.
        profile().achievements["quest_spin"].count = 0;
        profile().achievements["quest_giftbox"].count = 0;
        BonusTab::SetReward("coins", 10, c.type, 40);
        Show(Kestrel::Pages::Reward);
        Press("BonusClaim");
        EXPECT_EQ(achievements().GetCurrentCount("quest_spin"), c.spins) << int(c.type);
        EXPECT_EQ(achievements().GetCurrentCount("quest_giftbox"), c.gifts) << int(c.type);
        Settle();
    }
}

TEST_F(Bonuses, NoDoubleClaimForATreasureNorOnTheDesktop) {
    for (RewardType type : {RewardType::Daily, RewardType::Free, RewardType::Level, RewardType::Tournament}) {
        BonusTab::SetReward("coins", 5, type);
        EXPECT_FALSE(BonusTab::DoubleOffered()) << int(type);
    }
}

TEST_F(Bonuses, APressedChestShowsItsPrizeOnceItsLevelIsReachedAndIsGoneWhenClaimed) {
    Show(Kestrel::Pages::LevelList);
    // The player is one level short of the chest on level 6, so the first press leads to the page
    // asking for more levels and not to the prize.
    profile().current_level = 5;
    // In mapReward, 0 stands for a treasure still to be collected and 1 for one already collected.
    profile().mapReward[6] = 0;
    Kestrel::Bonus* chest = Chest(6, "coins", 50);
    ASSERT_TRUE(chest);
    // A frame passes before the chest is looked for among all the chests on the map.
    fx->RunFrames(1);
    ASSERT_EQ(Kestrel::Bonus::All().size(), 1u);

    chest->Press();
    Settle();
    EXPECT_EQ(ui().CurrentPage, Kestrel::Pages::NeedMoreClear);
    Show(Kestrel::Pages::LevelList);

    profile().current_level = 6;
    int opened = 0;
    BonusTab::loadLevel = [&opened](int) { return ++opened, true; };
    chest->Press();
    Settle();
    ASSERT_EQ(ui().CurrentPage, Kestrel::Pages::Reward);
    EXPECT_EQ(BonusTab::currentReward.level, 6);
    EXPECT_EQ(BonusTab::currentReward.type, RewardType::Level);
    const int coins = profile().Count("coins");
    Press("BonusClaim");
    // The chest is removed in the frames after the claim, so they have to pass before the list of
    // chests is checked.
    fx->RunFrames(2);
    EXPECT_EQ(profile().Count("coins"), coins + 50);
    EXPECT_EQ(profile().mapReward[6], 1);
    EXPECT_EQ(Kestrel::UserProfileUtils::ReadProfileFromDevice().mapReward[6], 1);
    EXPECT_TRUE(Kestrel::Bonus::All().empty()) << "the chest leaves the map";
    EXPECT_EQ(opened, 0) << "pressed on the map: the player stays on the map";
    Settle();
    EXPECT_EQ(ui().CurrentPage, Kestrel::Pages::LevelList);
    EXPECT_FALSE(BonusTab::OfferMapTreasure(6)) << "a collected treasure is not offered again";
}

TEST_F(Bonuses, ATreasureOfferedOnTheWayToItsLevelOpensThatLevelWhenClaimed) {
    const int level = params().mapBonusRewards.at(0).level;
    profile().mapReward[level] = 0;
    // Starts at -1, which is no level, so a loader that was not called is told apart from one
    // called with a level.
    int opened = -1;
    BonusTab::loadLevel = [&opened](int l) { return opened = l, true; };
    // The offer starts from the page after a win and not from the map. That is the difference from
    // a pressed chest: claiming here goes on to the level.
    Show(Kestrel::Pages::YouWin);
    // True means that a treasure was found and its page is on the way; false, as checked at the
    // end, means there is nothing to wait for.
    ASSERT_TRUE(BonusTab::OfferMapTreasure(level));
    Settle();
    ASSERT_EQ(ui().CurrentPage, Kestrel::Pages::RewardBox);
    EXPECT_EQ(BonusTab::currentReward.itemid, params().mapBonusRewards.at(0).itemid);
    fx->RunSeconds(1.5f);  // the box opens
    Press("BonusClaim");
    EXPECT_EQ(opened, level);
    EXPECT_EQ(profile().mapReward[level], 1);
    EXPECT_FALSE(BonusTab::OfferMapTreasure(level));
    EXPECT_FALSE(BonusTab::OfferMapTreasure(level + 1000)) << "no treasure on that level";
}

// Runs the whole path with the real level loader, which this test leaves in place: a level is
// played, the next one is asked for, the treasure comes between, and the claim opens the level.
TEST_F(Bonuses, TheNextLevelWaitsForItsTreasure) {
    Kestrel::GameFlow* flow = fx->scene.Get<Kestrel::GameFlow>();
    ASSERT_TRUE(flow);
    const int treasure = params().mapBonusRewards.at(0).level;
    auto first = fx->Profile("R G B\nG B R\nB R G");
    auto second = fx->Profile("R G B\nG B R\nB R G");
    // The first level lies just before the treasure and the second on it, so the step from one to
    // the other is the one that must stop for the box.
    first->level = treasure - 1;
    second->level = treasure;
    std::string error;
    ASSERT_TRUE(flow->PlayLevels({first, second}, std::nullopt, &error)) << error;
    EXPECT_EQ(profile().mapReward.count(treasure), 1u) << "the treasures are prepared when play begins";
    fx->RunSeconds(3);
    Settle();
    fx->scene.Get<Kestrel::SessionAssistant>()->PlayNextLevel();
    Settle();
    ASSERT_EQ(ui().CurrentPage, Kestrel::Pages::RewardBox);
    EXPECT_EQ(Kestrel::LevelProfile::main->level, first->level) << "the level waits for the treasure";
    fx->RunSeconds(1.5f);
    // The claim alone must lead on; PlayNextLevel is not called a second time.
    Press("BonusClaim");
    Settle();
    EXPECT_EQ(Kestrel::LevelProfile::main->level, treasure);
    EXPECT_EQ(ui().CurrentPage, Kestrel::Pages::LevelSelectedPopup);
}

}  // namespace
}  // namespace RewardsTests
