// What play reports where it happens: a level won, a level lost after a move, a booster used,
// a weed destroyed and plain pieces collected count toward the achievements and today's quests.
#include <gtest/gtest.h>

#include <string>

#include "game/rewards/achievements_assistant.h"
#include "game/rewards/quests_assistant.h"
#include "tests/pieces/booster_fixture.h"
#include "tests/session/goals_kit.h"

namespace {
using GoalTests::BoardFixture;
using GoalTests::FieldTarget;
using GoalTests::SessionAssistant;
using Result = Kestrel::SessionAssistant::Result;

int Count(const BoardFixture& f, const char* counter) {
    return f.scene.Get<Kestrel::AchievementsAssistant>()->GetCurrentCount(counter);
}

// Makes `quest` one of today's quests, with no progress.
void QuestToday(BoardFixture& f, const char* quest) {
    Kestrel::UserProfile& p = *f.scene.Get<Kestrel::ProfileAssistant>()->local_profile;
    p.quests = {{quest, 0}};
    p.next_quest_time = Kestrel::Engine::DateTime::Now().AddDays(1);
}

TEST(PlayEvents, AWonLevelCountsAWin) {
    GoalTests::UseNotation();
    BoardFixture f;
    QuestToday(f, "game_win");
    std::shared_ptr<Kestrel::LevelProfile> level = f.Profile(R"(
        Bg Yg Rg
        Y  G  B
        B  Y  G
        R  R  G)",
                                                             {.target = FieldTarget::Color, .limit = 1});
    *level->countOfEachTargetCount = {3, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GoalTests::Start(f, level));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    EXPECT_EQ(Count(f, "game_win"), 0);
    s.SwapByPlayer(f.ChipAt(1, 2), f.ChipAt(2, 2), false);
    ASSERT_TRUE(GoalTests::RunUntil(f, [&] { return s.result != Result::None; }, 60, "the result"));
    ASSERT_EQ(s.result, Result::Win);
    EXPECT_EQ(Count(f, "game_win"), 1);
    EXPECT_EQ(f.scene.Get<Kestrel::QuestsAssistant>()->GetQuestCount("game_win"), 1);
    EXPECT_EQ(Count(f, "game_lose"), 0);
}

TEST(PlayEvents, ALossCountsOnlyOnceAMoveWasMade) {
    GoalTests::UseNotation();
    for (bool moved : {false, true}) {
        BoardFixture f;
        ASSERT_TRUE(GoalTests::Start(f, f.Profile("R G B\nG B R\nB R G", {.target = FieldTarget::None})));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        s.isReduceLife = moved;
        s.ShowLosePopup();
        EXPECT_EQ(Count(f, "game_lose"), moved ? 1 : 0);
    }
}

TEST(PlayEvents, AWeedDestroyedAndThePlainPiecesCollectedAreCounted) {
    GoalTests::UseNotation();
    BoardFixture f;
    // Three reds meet at the bottom beside the weed; nothing falls into a new match.
    ASSERT_TRUE(f.Play(R"(
        B .w G O
        R R  B R)"));
    ASSERT_TRUE(f.PlayerSwap({2, 0}, {3, 0}));
    f.RunUntilStill();
    f.RunSeconds(1);
    EXPECT_EQ(Count(f, "collect_cupcake"), 1);
    EXPECT_EQ(Count(f, "collect_bonbon"), 3);
}

TEST(PlayEvents, EveryBoosterUsedCountsInTheLevelAndBeforeIt) {
    BoosterTests::BoosterBoard b;
    // The booster board brings a profile of its own; the rewards bind to it as to any new one.
    b.f.scene.Get<Kestrel::AchievementsAssistant>()->Initialize();
    b.profile()["shaker"] = 1;
    b.profile()["move"] = 1;
    Kestrel::SUBoosterButton::bag = {"move"};
    ASSERT_TRUE(b.Play(BoosterTests::kBoard));
    b.f.RunSeconds(1);
    EXPECT_EQ(Count(b.f, "use_booster"), 1) << "the one before the level";
    b.Button("shaker")->OnClick();
    Kestrel::BoosterUse::UseItem();
    b.Settle();
    EXPECT_EQ(b.profile().Count("shaker"), 0);
    EXPECT_EQ(Count(b.f, "use_booster"), 2);
}

}  // namespace
