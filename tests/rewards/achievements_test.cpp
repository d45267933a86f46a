// The achievement counters: events counted (added, forced, saturating), the ladder of tiers
// claimed one at a time on the achievements page, the stars, the badge, the report of a
// completed ladder to the game services, and tables and records that cannot be trusted.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/profile/achievement_events.h"
#include "game/profile/user_profile_utils.h"
#include "game/rewards/achievement_badge.h"
#include "game/rewards/achievements.h"
#include "game/rewards/achievements_tab.h"
#include "game/rewards/achievement_type.h"
#include "game/shell/page_names.h"
#include "tests/rewards/rewards_fixture.h"

namespace RewardsTests {
namespace {
using Kestrel::AchievementsAssistant;

// Three tiers for wins; losses are counted but have no ladder.
constexpr const char* kTable = R"({"aItems": [
    {"category": "game_win", "countToUnlock": 2, "coins": 10},
    {"category": "game_win", "countToUnlock": 5, "coins": 20},
    {"category": "game_win", "countToUnlock": 9, "coins": 40, "achID": "ach.win"},
    {"category": "use_booster", "countToUnlock": 1, "coins": 5}]})";

// The fixture shares its name with Kestrel::Achievements, so the game's class has to be written
// with its namespace inside these tests; the bare name would mean the fixture.
class Achievements : public RewardsTest {
protected:
    // The base set-up runs first because achievements() comes from it. The table is loaded with a
    // fatal assertion, so if it is refused the test body is skipped instead of running against
    // other tiers.
    void SetUp() override {
        RewardsTest::SetUp();
        std::string error;
        ASSERT_TRUE(achievements().LoadTable(kTable, &error)) << error;
    }
    // Looks an entry up on the achievements page by its counter's name. The result is null when no
    // entry carries that name, so a caller that goes on to use the entry asserts it first.
    Kestrel::Achievements* Entry(const std::string& counter) {
        for (Kestrel::Achievements* a : AllOnPanel<Kestrel::Achievements>(Kestrel::Pages::Achievements))
            if (a->achType == counter) return a;
        return nullptr;
    }
};

TEST_F(Achievements, EveryCounterGetsAnEmptyKeeperAndTheTiersFollowTheTable) {
    // Walking the enum's own members means that a counter added later is checked here without a
    // change to the test.
    for (const auto& [name, type] : Kestrel::Utils::EnumTraits<Kestrel::AchievementType>::members)
        EXPECT_EQ(profile().achievements.count(name), 1u) << name;
    ASSERT_EQ(achievements().achieves_base.at("game_win").size(), 3u);
    EXPECT_EQ(achievements().achieves_base.at("game_win")[1].countToUnlock, 5);
    // With nothing claimed yet, the target and the reward are those of the first row for wins: 2
    // wins for 10 coins.
    EXPECT_EQ(achievements().GetTargetCount("game_win"), 2);
    EXPECT_EQ(achievements().GetRewardCount("game_win"), 10);
}

// Nine wins pass the counts 2, 5 and 9 in a single event. A claim still moves up one tier only, so
// three presses are needed, and the reward read before a press is the one that press pays.
TEST_F(Achievements, SeveralTiersPassedAtOnceAreClaimedOneAtATimeEachForItsOwnCoins) {
    // Set before the claims, because the report checked at the end is made while they are pressed.
    gameServices.signedIn = true;
    achievements().RegisterEvent(Kestrel::AchievementType::game_win, 9);
    Show(Kestrel::Pages::Achievements);
    Kestrel::Achievements* entry = Entry("game_win");
    ASSERT_TRUE(entry);
    const int coins = profile().Count("coins");

    struct Step {
        int paid, stars;
    };
    // The stars go 1, 2 and then 5, not 3: a completed ladder shows all five stars however few
    // tiers it has.
    for (const Step& step : {Step{10, 1}, Step{20, 2}, Step{40, 5}}) {
        ASSERT_TRUE(achievements().CanClaim("game_win"));
        EXPECT_EQ(achievements().GetRewardCount("game_win"), step.paid);
        // Read again in every round, so each press is measured alone and a press that paid two
        // tiers together would be caught.
        const int before = profile().Count("coins");
        entry->PressClaim();
        EXPECT_EQ(profile().Count("coins") - before, step.paid);
        EXPECT_EQ(achievements().GetStarCount("game_win"), step.stars);
    }
    EXPECT_TRUE(achievements().IsComplete("game_win"));
    EXPECT_EQ(achievements().GetRewardCount("game_win"), 0);
    EXPECT_EQ(achievements().GetTargetCount("game_win"), 9) << "the last tier's count once complete";
    // A fourth press, after the ladder is complete. The total stays at 10 + 20 + 40 = 70 coins
    // above the start.
    entry->PressClaim();
    EXPECT_EQ(profile().Count("coins"), coins + 70) << "a complete ladder pays nothing more";

    // The completed ladder is reported once, with its id.
    ASSERT_EQ(gameServices.reports.size(), 1u);
    // The id is the achID of the last row for wins; the two rows before it have none.
    EXPECT_EQ(gameServices.reports[0].id, "ach.win");
    EXPECT_EQ(gameServices.reports[0].value, 100);
    // Each claim is tracked, and the tier is saved with the coins.
    const auto claims = Tracked("c_item_get");
    // Three, although the button was pressed four times: the press on the complete ladder is not
    // tracked either.
    ASSERT_EQ(claims.size(), 3u);
    EXPECT_EQ(Options(claims[0]), (std::vector<std::string>{"achievements", "level0001", "coins", "10"}));
    // Read back from the device and not from the profile in memory, so a claim that paid without
    // saving would fail here.
    const Kestrel::UserProfile stored = Kestrel::UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(stored.achievements.at("game_win").unlockLevel, 3);
    EXPECT_EQ(stored.Count("coins"), coins + 70);
}

TEST_F(Achievements, TheEntryShowsItsCounterTheStarsTheProgressAndTheStampWhenComplete) {
    achievements().RegisterEvent("game_win", 3);
    // The first tier is marked as claimed by writing the record directly, which pays no coins. The
    // entry should then show the second tier: 3 wins of 5, a bar at 3 / 5 = 0.6 and a prize of 20
    // coins.
    profile().achievements["game_win"].unlockLevel = 1;
    Show(Kestrel::Pages::Achievements);
    Kestrel::Achievements* entry = Entry("game_win");
    ASSERT_TRUE(entry);
    int shownIcons = 0;
    // An entry holds icons as children and picks its own by switching it on, so both the number of
    // active icons and the name are checked.
    for (Kestrel::Engine::Transform* icon : entry->icons->children())
        if (icon->gameObject->activeSelf()) {
            ++shownIcons;
            EXPECT_EQ(icon->gameObject->name, "game_win");
        }
    EXPECT_EQ(shownIcons, 1);
    EXPECT_EQ(entry->text->text, "3/5");
    EXPECT_FLOAT_EQ(entry->bar->fillAmount, 0.6f);
    EXPECT_EQ(entry->coins->text, "20");
    EXPECT_EQ(entry->title->text, "Winner");
    EXPECT_EQ(entry->desc->text, "Win 5 levels.");
    // Three wins are short of the five needed, so the button is there but cannot be pressed. Once
    // the ladder is complete it is hidden altogether.
    EXPECT_FALSE(entry->bntClaim->interactable);
    EXPECT_FALSE(entry->imgGreat->activeSelf());
    int stars = 0;
    for (Kestrel::Engine::Transform* s : entry->starsOn->children()) stars += s->gameObject->activeSelf();
    EXPECT_EQ(stars, 1);

    // The record is the count followed by the number of tiers claimed: 9 wins and all 3 tiers. It
    // is written behind the entry's back, hence the Refresh by hand on the next line.
    profile().achievements["game_win"] = {9, 3};
    entry->Refresh();
    EXPECT_FALSE(entry->bntClaim->gameObject->activeSelf());
    ASSERT_TRUE(entry->imgGreat->activeSelf());
    EXPECT_FLOAT_EQ(entry->imgGreat->transform->localScale.x, 3.f) << "the stamp starts large";
    // Long enough for the stamp to shrink from three times its size to its normal size and to
    // finish its turn.
    fx->RunSeconds(1.1f);
    EXPECT_NEAR(entry->imgGreat->transform->localScale.x, 1.f, 1e-4);
    EXPECT_NEAR(entry->imgGreat->transform->localEulerAngles.y, 0.f, 1e-3);
    stars = 0;
    for (Kestrel::Engine::Transform* s : entry->starsOn->children()) stars += s->gameObject->activeSelf();
    EXPECT_EQ(stars, 5);
}

// The cases run in order on one profile and build on each other: 2 wins, then 3 more make 5, then
// a forced 1 replaces the 5. Moving a row changes what the later rows should expect.
TEST_F(Achievements, EventsAddOrSetTheCounterSaturateAndAlwaysReachTheQuests) {
    // Today's quests are replaced as a whole, so game_lose is certain not to be among them and its
    // row can expect no quest.
    profile().quests = {{"game_win", 0}, {"facebook_newfreinds", 0}, {"use_booster", 0}};
    // The next change of quests lies an hour ahead, so those set above remain today's while the
    // cases run.
    profile().next_quest_time = Now().AddHours(1);
    struct Case {
        const char* name;
        int count;
        bool force;
        int counter;  // afterwards (-1: no counter)
        int quest;    // today's progress afterwards (-1: not a quest of today)
    };
    const Case cases[] = {
        {"game_win", 2, false, 2, 2},
        {"game_win", 3, false, 5, 5},
        {"game_win", 1, true, 1, 1},                     // a total: set, not added
        {"facebook_newfreinds", 4, false, -1, 4},        // no such counter, but a quest
        {"game_lose", 2, false, 2, -1},                  // counted without a ladder
        {"use_booster", std::numeric_limits<int>::max(), false, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {"use_booster", 5, false, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        Kestrel::AchievementEvents::Register(c.name, c.count, c.force);
        // A missing counter is checked with count(), because indexing the map would create the
        // very record that should not exist.
        if (c.counter >= 0) EXPECT_EQ(achievements().GetCurrentCount(c.name), c.counter) << c.name;
        else EXPECT_EQ(profile().achievements.count(c.name), 0u) << c.name;
        if (c.quest >= 0) EXPECT_EQ(quests().GetQuestCount(c.name), c.quest) << c.name;
        else EXPECT_EQ(profile().quests.count(c.name), 0u) << c.name;
    }
    // The two losses counted above must not be mistaken for a reached target, even though the
    // target of a counter without tiers reads as 0.
    EXPECT_FALSE(achievements().CanClaim("game_lose")) << "a counter without tiers is never claimable";
    EXPECT_EQ(achievements().GetTargetCount("game_lose"), 0);
    EXPECT_EQ(achievements().GetStarCount("game_lose"), 0);
    EXPECT_FALSE(achievements().IsComplete("game_lose"));
}

TEST_F(Achievements, TheTabsShowOneGroupOfCountersAtATime) {
    Show(Kestrel::Pages::Achievements);
    Kestrel::AchievementsTab* tab = OnPanel<Kestrel::AchievementsTab>(Kestrel::Pages::Achievements);
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->groups.size(), 3u);
    // The order ends on tab 0 on purpose: the press on a tab that does not exist, further down,
    // expects group 0 to be still showing.
    for (int chosen : {2, 1, 0}) {
        Press("AchievementsGroup", std::to_string(chosen));
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(tab->groups[size_t(g)]->activeSelf(), g == chosen);
            EXPECT_EQ(tab->tabs[size_t(g)]->activeSelf(), g == chosen);
        }
    }
    Press("AchievementsGroup", "7");
    EXPECT_TRUE(tab->groups[0]->activeSelf()) << "no such tab: the page stays";
    // This counter has no row in the test's table, so entries do not depend on a ladder.
    EXPECT_TRUE(Entry("facebook_gamefreinds")) << "every counter has its entry";
}

TEST_F(Achievements, ASaveOnAnotherDayCountsADayPlayed) {
    Kestrel::ProfileAssistant* profiles = fx->scene.Get<Kestrel::ProfileAssistant>();
    // Later counts are compared with this starting value, so a day already counted during set-up
    // does no harm.
    const int days = achievements().GetCurrentCount("quest_attendance");
    // Moving the last save back a day makes the next save the first of a new day. The second save
    // adds nothing, which requires the first one to have brought lastSave up to today.
    profile().lastSave = Now().AddDays(-1);
    profiles->SaveUserInventory();
    EXPECT_EQ(achievements().GetCurrentCount("quest_attendance"), days + 1);
    profiles->SaveUserInventory();
    EXPECT_EQ(achievements().GetCurrentCount("quest_attendance"), days + 1) << "the same day again";
}

TEST_F(Achievements, TheMapBadgeCountsTheCountersWithATierToClaim) {
    Show(Kestrel::Pages::LevelList);
    Kestrel::AchievementBadge* badge = OnPanel<Kestrel::AchievementBadge>("MapRewards");
    ASSERT_TRUE(badge);
    EXPECT_EQ(achievements().GetCountCanClaim(), 0);
    EXPECT_FALSE(badge->badge->activeSelf());
    achievements().RegisterEvent("game_win", 2);
    achievements().RegisterEvent("use_booster", 1);
    // Fifty losses add nothing to the badge, since losses have no tier to claim. The 2 comes from
    // wins, at their first count of 2, and boosters, at their count of 1.
    achievements().RegisterEvent("game_lose", 50);
    EXPECT_EQ(achievements().GetCountCanClaim(), 2);
    // The badge is read only after a second or so of play, as it need not change in the frame of
    // the event.
    fx->RunSeconds(1.1f);
    EXPECT_TRUE(badge->badge->activeSelf());
    EXPECT_EQ(badge->label->text, "2");
}

TEST_F(Achievements, ADamagedRecordIsReadWithinTheLadder) {
    // Both levels lie outside the ladder's range of 0 to 3. With 7 wins, -4 reads as no tier
    // claimed, so the first tier (2 wins) can be claimed; 99 reads as complete.
    for (int level : {-4, 99}) {
        profile().achievements["game_win"] = {7, level};
        // The value does not matter here; the call has to return without using the damaged level
        // as an index into the tiers.
        EXPECT_NO_FATAL_FAILURE(achievements().GetTargetCount("game_win"));
        EXPECT_EQ(achievements().IsComplete("game_win"), level >= 3);
        EXPECT_GE(achievements().GetStarCount("game_win"), 0);
        EXPECT_EQ(achievements().CanClaim("game_win"), level < 0) << "a negative tier counts as the first";
        // Moving on also repairs the record: whichever side it was off, the level ends between 1
        // and 3.
        achievements().Next("game_win");
        EXPECT_GE(profile().achievements["game_win"].unlockLevel, 1);
        EXPECT_LE(profile().achievements["game_win"].unlockLevel, 3);
    }
}

TEST_F(Achievements, ATableThatCannotBeReadIsRefusedAndTheTiersStay) {
    // Each text breaks one rule: the outer object, the list, a missing category, an unknown
    // category, a negative count, fractional coins and an id that is not a string.
    const char* bad[] = {
        "[]",
        R"({"aItems": {}})",
        R"({"aItems": [{"countToUnlock": 1, "coins": 1}]})",
        R"({"aItems": [{"category": "game_wins", "countToUnlock": 1, "coins": 1}]})",
        R"({"aItems": [{"category": "game_win", "countToUnlock": -1, "coins": 1}]})",
        R"({"aItems": [{"category": "game_win", "countToUnlock": 1, "coins": 1.5}]})",
        R"({"aItems": [{"category": "game_win", "countToUnlock": 1, "coins": 1, "achID": 3}]})",
    };
    for (const char* text : bad) {
        // A fresh string for each text, so a message left by the previous one cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(achievements().LoadTable(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // No text here has more than one row for wins, so a table applied in part before being
        // refused would not leave three tiers.
        EXPECT_EQ(achievements().achieves_base.at("game_win").size(), 3u) << text;
    }
}

// A plain TEST and not the fixture, whose set-up would replace the scene's own table with the
// small one above.
TEST(AchievementsTable, TheShippedLadderRisesForEveryCounter) {
    Kestrel::Testing::BoardFixture f;
    const auto* service = f.scene.Get<Kestrel::AchievementsAssistant>();
    ASSERT_TRUE(service);
    for (const auto& [name, type] : Kestrel::Utils::EnumTraits<Kestrel::AchievementType>::members) {
        auto it = service->achieves_base.find(name);
        ASSERT_NE(it, service->achieves_base.end()) << name << " has no ladder";
        const auto& tiers = it->second;
        EXPECT_TRUE(tiers.size() == 5 || std::string(name) == "facebook_login")
            << name << ": five tiers (a sign-in counts only once)";
        // Starts at the second tier, because each is compared with the one before it. Equal
        // neighbours fail too: both the count and the coins must strictly rise.
        for (size_t i = 1; i < tiers.size(); ++i) {
            EXPECT_GT(tiers[i].countToUnlock, tiers[i - 1].countToUnlock) << name;
            EXPECT_GT(tiers[i].coins, tiers[i - 1].coins) << name;
        }
        // The last tier's id is the one reported when a ladder is completed, so every ladder needs
        // it there.
        EXPECT_FALSE(tiers.back().achID.empty()) << name;
    }
}

}  // namespace
}  // namespace RewardsTests
