// The daily quests: three different quests a day, kept until local midnight and drawn again
// after it (also while the page is open), counted only for today's quests, and one reward when
// all three are complete, which stops the map icon sparkling.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/random.h"
#include "game/profile/user_profile_utils.h"
#include "game/rewards/quest_icon.h"
#include "game/rewards/quest_tab.h"
#include "game/rewards/quests.h"
#include "game/shell/page_names.h"
#include "tests/rewards/rewards_fixture.h"

namespace RewardsTests {
namespace {

// The helpers work straight on the profile's quests, a table from quest name to progress, so a
// test can set up a finished day without playing levels or sending events.
class Quests : public RewardsTest {
protected:
    // Binding each entry by reference writes the target into the profile itself. The claim flag is
    // left alone, so afterwards the day is complete but its reward is still to be taken.
    void CompleteToday() {
        for (auto& [name, progress] : profile().quests) progress = quests().GetQuestTargetCount(name);
    }
    // Progress is dropped on purpose: two lists compare equal when the same quests stand in the
    // same order, however far each has been played.
    std::vector<std::string> Today() {
        std::vector<std::string> names;
        for (const auto& [name, progress] : profile().quests) names.push_back(name);
        return names;
    }
};

TEST_F(Quests, ThreeDifferentConfiguredQuestsAreDrawnDueAtTheNextLocalMidnight) {
    // A set drops the order of the names, so it can be compared directly with the names collected
    // from the draws.
    const std::set<std::string> configured(quests().QuestNames().begin(), quests().QuestNames().end());
    ASSERT_GE(configured.size(), 6u);
    std::set<std::string> seen;
    // Forty fixed seeds make 120 draws that come out the same on each run, so the check that every
    // name turns up cannot fail by chance from one run to the next.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Kestrel::Engine::Random::InitState(seed);
        // Without quests Initialize has to draw. The claim flag is raised first so that finding it
        // false afterwards shows that the draw lowered it, not that it was false from the start.
        profile().quests.clear();
        profile().done_quest = true;
        quests().Initialize();
        ASSERT_EQ(profile().quests.size(), 3u);
        for (const auto& [name, progress] : profile().quests) {
            EXPECT_TRUE(configured.count(name)) << name;
            EXPECT_EQ(progress, 0);
            seen.insert(name);
        }
        EXPECT_FALSE(profile().done_quest);
        // The fixture's clock stands at noon on 10 March, so the next local midnight is 00:00 on
        // 11 March.
        EXPECT_EQ(profile().next_quest_time, Local(2026, 3, 11, 0));
    }
    EXPECT_EQ(seen, configured) << "every quest can be drawn";
}

TEST_F(Quests, BeforeMidnightTheQuestsStayAfterItThreeNewOnesCanBeClaimedAgain) {
    // One minute before midnight the quests drawn here are due at 00:00 on 11 March, so opening
    // the page still falls inside their day.
    SetLocalNow(Local(2026, 3, 10, 23, 59, 0));
    profile().quests.clear();
    quests().Initialize();
    const std::vector<std::string> today = Today();
    quests().RegisterEvent(today[0], 1);
    CompleteToday();
    // Raising the flag by hand stands for a reward already claimed. With it the page offers the
    // close button in place of the claim button, and the draw after midnight must swap the two
    // back.
    profile().done_quest = true;

    Show(Kestrel::Pages::DailyQuest);
    Kestrel::QuestTab* tab = OnPanel<Kestrel::QuestTab>(Kestrel::Pages::DailyQuest);
    ASSERT_TRUE(tab);
    EXPECT_EQ(Today(), today) << "opening the page before midnight keeps the day's quests";
    EXPECT_TRUE(profile().done_quest);
    EXPECT_FALSE(tab->bntClaim->activeSelf());
    EXPECT_TRUE(tab->bntClose->activeSelf());

    // Midnight passes while the page is open: the next check draws again.
    SetLocalNow(Local(2026, 3, 11, 0, 0, 1));
    // Moving the clock does nothing until frames run. The 1.1 seconds are frame time, enough for a
    // check made once a second, while the test clock itself stays at one second past midnight.
    fx->RunSeconds(1.1f);
    EXPECT_FALSE(profile().done_quest);
    EXPECT_EQ(profile().next_quest_time, Local(2026, 3, 12, 0));
    // Zero progress and the lowered flag are what show a new draw. The names are not compared with
    // yesterday's here.
    for (const auto& [name, progress] : profile().quests) EXPECT_EQ(progress, 0) << name;
    EXPECT_TRUE(tab->bntClaim->activeSelf()) << "tomorrow's reward can be claimed";
    EXPECT_FALSE(tab->bntClose->activeSelf());
}

TEST_F(Quests, OnlyTodaysQuestsCountAndAForcedEventSetsTheProgress) {
    // Naming the quests by hand makes the test independent of the draw, and a due time two hours
    // ahead keeps them from being replaced while the test runs.
    profile().quests = {{"game_win", 1}, {"use_booster", 0}, {"collect_bonbon", 0}};
    profile().next_quest_time = Now().AddHours(2);
    // An ordinary event adds to the progress: 1 + 2 gives the 3 expected below.
    quests().RegisterEvent("game_win", 2);
    quests().RegisterEvent("collect_cupcake", 5);
    // The third argument makes the event set the progress instead of adding to it. After 40 and
    // then 7 the count is 7, not 47, so a forced value may also lower it.
    quests().RegisterEvent("collect_bonbon", 40, true);
    quests().RegisterEvent("collect_bonbon", 7, true);
    EXPECT_EQ(quests().GetQuestCount("game_win"), 3);
    EXPECT_EQ(quests().GetQuestCount("collect_cupcake"), 0);
    // Checked after both the event and the read above, so neither of them may leave an entry
    // behind for a quest that was not drawn.
    EXPECT_EQ(profile().quests.count("collect_cupcake"), 0u) << "not one of today's";
    EXPECT_EQ(quests().GetQuestCount("collect_bonbon"), 7);
    EXPECT_TRUE(quests().IsQuestComplete("game_win"));
    EXPECT_FALSE(quests().IsQuestComplete("collect_cupcake"));
    EXPECT_EQ(quests().GetQuestTargetCount("facebook_login"), 0) << "not configured";
}

TEST_F(Quests, ClaimingPaysOnceAndStopsTheMapIconSparklingUntilTheNextDraw) {
    Show(Kestrel::Pages::LevelList);
    Kestrel::QuestIcon* icon = OnPanel<Kestrel::QuestIcon>("MapQuest");
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->particle->activeSelf());
    CompleteToday();
    // The icon follows the profile from its own periodic check, so it needs a little over a second
    // of frames after the progress was changed behind its back.
    fx->RunSeconds(1.1f);
    EXPECT_TRUE(quests().IsQuestAllComplete());
    EXPECT_TRUE(icon->particle->activeSelf()) << "the reward is waiting";

    Show(Kestrel::Pages::DailyQuest);
    Kestrel::QuestTab* tab = OnPanel<Kestrel::QuestTab>(Kestrel::Pages::DailyQuest);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->price->text, std::to_string(params().quest_coins));
    // The claim button shows the first sprite when the reward can be taken and the second while
    // quests are still open, as the test of an early press checks.
    EXPECT_EQ(tab->bntClaim->GetComponent<Kestrel::Engine::Image>()->sprite, tab->bntSprite[0]);
    const int coins = profile().Count("coins");
    Press("QuestClaim");
    EXPECT_EQ(profile().Count("coins"), coins + params().quest_coins);
    EXPECT_TRUE(profile().done_quest);
    // The progress was brought to its targets, yet the answer turns false once the reward is
    // taken. It therefore means that a reward is waiting, which is what the icon's sparkle shows.
    EXPECT_FALSE(quests().IsQuestAllComplete());
    EXPECT_EQ(achievements().GetCurrentCount("quest_dailyquest"), 1);
    EXPECT_TRUE(Kestrel::UserProfileUtils::ReadProfileFromDevice().done_quest) << "written to the device";
    ASSERT_EQ(Tracked("c_item_get").size(), 1u);
    EXPECT_EQ(Options(Tracked("c_item_get")[0]),
              (std::vector<std::string>{"dailyquest", "level0001", "coins", std::to_string(params().quest_coins)}));
    // Press runs the action by its name, so the refusal of a second payment has to come from the
    // action and cannot rest on the button being out of reach.
    Press("QuestClaim");
    EXPECT_EQ(profile().Count("coins"), coins + params().quest_coins) << "paid once";

    Show(Kestrel::Pages::LevelList);
    fx->RunSeconds(1.1f);
    EXPECT_FALSE(icon->particle->activeSelf());
}

TEST_F(Quests, PressingClaimBeforeAllAreCompleteOnlyGoesBack) {
    // The map is opened first so that the quest page has a page to go back to.
    Show(Kestrel::Pages::LevelList);
    Show(Kestrel::Pages::DailyQuest);
    Kestrel::QuestTab* tab = OnPanel<Kestrel::QuestTab>(Kestrel::Pages::DailyQuest);
    ASSERT_TRUE(tab);
    // Freshly drawn quests stand at zero, so the button carries the sprite for an unfinished day.
    EXPECT_EQ(tab->bntClaim->GetComponent<Kestrel::Engine::Image>()->sprite, tab->bntSprite[1]);
    const int coins = profile().Count("coins");
    Press("QuestClaim");
    Settle();
    EXPECT_EQ(ui().CurrentPage, Kestrel::Pages::LevelList);
    EXPECT_EQ(profile().Count("coins"), coins);
    EXPECT_FALSE(profile().done_quest);
}

TEST_F(Quests, ThePageShowsTodaysQuestsInOrderAndHidesOneItCannotName) {
    // The last name has no configured quest behind it. It still takes up the third entry, which
    // must be hidden while the two before it are shown.
    profile().quests = {{"collect_bonbon", 100}, {"game_win", 1}, {"no_such_quest", 0}};
    profile().next_quest_time = Now().AddHours(2);
    Show(Kestrel::Pages::DailyQuest);
    const auto entries = AllOnPanel<Kestrel::Quests>(Kestrel::Pages::DailyQuest);
    // The search includes inactive objects, so the hidden entry is counted too.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->qType, "collect_bonbon");
    EXPECT_TRUE(entries[0]->gameObject->activeSelf());
    // The expected texts are built from the configured target, so a change of the target in the
    // content does not break the test.
    EXPECT_EQ(entries[0]->text->text, std::to_string(100) + "/" + std::to_string(quests().GetQuestTargetCount("collect_bonbon")));
    EXPECT_EQ(entries[0]->desc->text, "Collect " + std::to_string(quests().GetQuestTargetCount("collect_bonbon")) + " sweets.");
    EXPECT_EQ(entries[1]->qType, "game_win");
    EXPECT_FALSE(entries[2]->gameObject->activeSelf()) << "a name that is no quest stays hidden";
}

}  // namespace
}  // namespace RewardsTests
