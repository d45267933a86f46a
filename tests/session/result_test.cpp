// How a level ends: the moves and the clock running out, the offer of extra moves, the win
// sequence that burns what is left into bombs, and what the result writes to the profile.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/object.h"
#include "engine/time.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/pieces/piece_tools.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "tests/session/goals_kit.h"

namespace GoalTests {
namespace {
using Kestrel::Chip;
using Kestrel::UserProfile;
using Result = SessionAssistant::Result;

// Adds one for each chip whose type is the horizontal or the vertical line bomb: the comparison
// gives a bool, which += turns into 0 or 1. Bombs of other types are left out of the count.
int LineBombs() {
    int n = 0;
    for (Chip* c : Kestrel::PieceTools::BoardChips())
        n += c->chipType == "HLineBomb" || c->chipType == "VLineBomb";
    return n;
}

// Starts a swap as a player would and checks at once that it was accepted, since an accepted
// SwapByPlayer has raised swaping by the time it returns. The caller still has to run the frames
// that carry the swap out. A failed ASSERT here leaves this helper but not the calling test, which
// goes on to its own waits.
void Swap(BoardFixture& f, Kestrel::int2 a, Kestrel::int2 b) {
    f.scene.Get<Kestrel::SessionAssistant>()->SwapByPlayer(f.ChipAt(a.x, a.y), f.ChipAt(b.x, b.y), false);
    ASSERT_TRUE(f.scene.Get<Kestrel::SessionAssistant>()->swaping) << "the swap was refused";
}

// Watches the win sequence's burn frame by frame: each bomb it places takes one move (or 3 s)
// and is credited 500 points, in a frame of its own on a still board.
struct BurnWatch {
    // Bombs seen so far and, below, how many of them came without exactly one new line bomb and
    // 500 points in the same frame.
    int placed = 0;
    int wrongCredit = 0;
    int prevMoves, prevScore, prevBombs;
    float prevTime;
    explicit BurnWatch(const SessionAssistant& s)
        : prevMoves(s.movesCount), prevScore(s.score), prevBombs(LineBombs()), prevTime(s.timeLeft) {}
    // Call this after every single frame. It compares the session with the values kept from the
    // previous call, so two bombs placed between calls would count as one with a wrong credit. A
    // fall in the moves, or in the seconds when timed is set, marks a frame that placed a bomb.
    void Frame(const SessionAssistant& s, bool timed) {
        const bool placing = timed ? s.timeLeft < prevTime : s.movesCount < prevMoves;
        if (placing) {
            ++placed;
            if (s.score - prevScore != 500 || LineBombs() != prevBombs + 1) ++wrongCredit;
        }
        // The kept values move on in quiet frames too, so points scored between two placements are
        // not mistaken for part of the next bomb's 500.
        prevMoves = s.movesCount;
        prevScore = s.score;
        prevBombs = LineBombs();
        prevTime = s.timeLeft;
    }
};

class Results : public testing::Test {
protected:
    void SetUp() override { UseNotation(); }
};

TEST_F(Results, GoalsMetByTheLastMovesCascadeWinWithoutTheExtraMovesOffer) {
    BoardFixture f;
    // The swap makes three greens in the right column; the red above them drops beside the two
    // reds at the bottom, and that cascade completes the red goal with no move left.
    std::shared_ptr<LevelProfile> profile = f.Profile(R"(
        Bg Yg Rg
        Y  G  B
        B  Y  G
        R  R  G)",
                                                      {.target = FieldTarget::Color, .limit = 1});
    *profile->countOfEachTargetCount = {3, 0, 0, 0, 0, 0};
    ASSERT_TRUE(Start(f, profile));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    auto pages = RecordPages();
    // The green of (1, 2) goes to (2, 2), on top of the greens at (2, 1) and (2, 0). When those
    // three are gone the red of (2, 3) falls to (2, 0) and completes the bottom row. The limit of
    // 1 is spent by then, so the win has to come from the cascade.
    Swap(f, {1, 2}, {2, 2});
    ASSERT_TRUE(RunUntil(f, [&] { return s.result != Result::None; }, 60, "the result"));
    EXPECT_EQ(s.result, Result::Win);
    EXPECT_EQ(s.movesCount, 0);
    EXPECT_EQ(s.countOfEachTargetCount[0], 0);
    EXPECT_FALSE(Shown(*pages, "NoMoreMoves"));
    EXPECT_TRUE(Shown(*pages, "TargetIsReached"));
    EXPECT_EQ(pages->back(), "YouWin");
}

TEST_F(Results, SevenMovesLeftBurnIntoSevenLineBombsOf500PointsEach) {
    BoardFixture f;
    Kestrel::ProfileAssistant* profiles = AddProfile(f);
    UserProfile& profile = *profiles->local_profile;
    profile.current_level = 20;
    profile.movesPoint = UserProfile::minMovesPoint;
    // With a score of 1 on record, the comparison after the win shows that a better score replaces
    // the old one.
    profile.SetScore(20, 1);
    std::shared_ptr<LevelProfile> level = f.Profile(kOneMove, {.number = 20, .target = FieldTarget::Score, .limit = 7});
    level->firstStarScore = 10;
    ASSERT_TRUE(Start(f, level));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    ASSERT_EQ(s.movesCount, 8) << "one more than the limit for a player who keeps losing";
    // This must be false beforehand, or the same query at the end of the test would prove nothing
    // about the win.
    ASSERT_FALSE(Kestrel::SyncAssistant::IsSyncDone()) << "nothing has been synchronised in this run";
    // Spends one of the 8 moves and passes the goal of 10 points, which leaves 7 moves to burn.
    Swap(f, {2, 0}, {2, 1});
    ASSERT_TRUE(RunUntil(f, [&] { return s.isBurstTime; }, 10, "the burn"));
    EXPECT_EQ(s.remainMoves, 7);
    // Read before the result is written, so the later lives + 1 measures what the win itself
    // gives.
    const int lives = profile["life"];
    BurnWatch watch(s);
    int frames = 0;
    bool cleared = false;
    // The cap of 7200 frames, 120 s at 60 frames a second, stops a sequence that hangs; the ASSERT
    // on the result then fails.
    while (s.result == Result::None && frames++ < 60 * 120) {
        f.RunFrames(1);
        watch.Frame(s, false);
        // When the burn is over every bomb has gone off.
        if (!cleared && !s.isBurstTime) {
            // Set once, so the two checks run in the first frame after the burn, while the board
            // can still be inspected.
            cleared = true;
            EXPECT_TRUE(s.FindPowerups().empty());
            EXPECT_EQ(LineBombs(), 0);
        }
    }
    ASSERT_EQ(s.result, Result::Win);
    // If the result had come while isBurstTime was still set, the loop would have ended without
    // making the checks inside it.
    EXPECT_TRUE(cleared);
    EXPECT_EQ(watch.placed, 7);
    EXPECT_EQ(watch.wrongCredit, 0);
    EXPECT_EQ(s.movesCount, 0);
    // remainMoves keeps the number taken at the start of the burn while movesCount is counted down
    // to 0. The difficulty is fed from that kept number, which is why the profile gains 7 times
    // movesPointMagni.
    EXPECT_EQ(s.remainMoves, 7);
    // The result: the life back, the next level open, the score kept, the moves left fed to the
    // difficulty.
    EXPECT_EQ(profile["life"], lives + 1);
    EXPECT_EQ(profile.current_level, 21);
    EXPECT_EQ(profile.GetScore(20), s.score);
    EXPECT_EQ(profile.movesPoint, UserProfile::minMovesPoint + UserProfile::movesPointMagni * 7);
    EXPECT_EQ(f.scene.Get<Kestrel::UIAssistant>()->CurrentPage, "YouWin");
    EXPECT_FALSE(Kestrel::Slot::folder) << "the board is gone";
    EXPECT_EQ(s.stars, 3) << "the score bar has counted the stars";
    // And a cloud save (without a backend here: done at once).
    EXPECT_TRUE(Kestrel::SyncAssistant::IsSyncDone());
}

TEST_F(Results, TenSecondsLeftOnATimedLevelMakeFourBombs) {
    BoardFixture f;
    std::shared_ptr<LevelProfile> level =
        f.Profile(kOneMove, {.target = FieldTarget::Score, .limitation = Limitation::Time, .limit = 60});
    level->firstStarScore = 10;
    ASSERT_TRUE(Start(f, level));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    Swap(f, {2, 0}, {2, 1});
    ASSERT_TRUE(RunUntil(f, [&] { return s.targetRoutineIsOver; }, 10, "the goal"));
    // Set only after the goal routine is over. BurnWatch takes any fall of timeLeft for a bomb, so
    // the level's own clock must have stopped before the watch begins.
    s.timeLeft = 10;
    BurnWatch watch(s);
    int frames = 0;
    while (s.result == Result::None && frames++ < 60 * 120) {
        f.RunFrames(1);
        watch.Frame(s, true);
    }
    EXPECT_EQ(s.result, Result::Win);
    // The seconds go 10, 7, 4, 1, 0: three full steps of 3 s and a last one that takes the
    // remaining second and stops at 0.
    EXPECT_EQ(watch.placed, 4) << "one bomb for every 3 s or part of them";
    EXPECT_EQ(watch.wrongCredit, 0);
    EXPECT_EQ(s.timeLeft, 0);
}

TEST_F(Results, ALevelWithoutGoalsEndsOnlyThroughItsLimit) {
    {
        SCOPED_TRACE("moves: lost once they are used up");
        BoardFixture f;
        ASSERT_TRUE(Start(f, f.Profile(kOneMove, {.target = FieldTarget::None, .limit = 2})));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        auto pages = RecordPages();
        Kestrel::LevelDriver driver(f.world, f.scene);
        std::string error;
        EXPECT_EQ(driver.PlayToEnd(&error), 2) << error;
        EXPECT_EQ(s.result, Result::Lose);
        EXPECT_TRUE(s.reachedTheTargets.empty());
        EXPECT_EQ(s.score > 0, true) << "it scored, and that counts for nothing";
        // Stops the test before back() could be called on an empty list, which is undefined.
        ASSERT_GE(pages->size(), 2u);
        EXPECT_TRUE(Shown(*pages, "NoMoreMoves")) << "extra moves are offered first";
        EXPECT_EQ(pages->back(), "YouLose");
    }
    {
        SCOPED_TRACE("seconds: a timed level is won when its time is up");
        BoardFixture f;
        ASSERT_TRUE(Start(f, f.Profile(kOneMove, {.target = FieldTarget::None, .limitation = Limitation::Time})));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        // Shortens the wait for the clock; the wait below allows 10 s.
        s.timeLeft = 4;
        ASSERT_TRUE(RunUntil(f, [&] { return s.limitationRoutineIsOver; }, 10, "the end of the clock"));
        EXPECT_TRUE(s.outOfLimit);
        ASSERT_TRUE(RunUntil(f, [&] { return s.result != Result::None; }, 30, "the result"));
        EXPECT_EQ(s.result, Result::Win);
        EXPECT_TRUE(s.reachedTheTargets.empty());
    }
}

TEST_F(Results, ExtraMovesFromTheOfferKeepTheLevelGoing) {
    BoardFixture f;
    ASSERT_TRUE(Start(f, f.Profile(kOneMove, {.target = FieldTarget::None, .limit = 1})));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // Uses up the single move, so the session makes its offer and holds with wait set.
    ASSERT_TRUE(f.PlayerSwap({2, 0}, {2, 1}));
    ASSERT_TRUE(RunUntil(f, [&] { return s.wait; }, 10, "the offer"));
    EXPECT_EQ(f.scene.Get<Kestrel::UIAssistant>()->CurrentPage, "NoMoreMoves");
    f.RunSeconds(3);
    EXPECT_TRUE(s.wait) << "the offer stays open until it is answered";
    EXPECT_FALSE(s.limitationRoutineIsOver);
    // Continue() does not hand out moves, so they are added before it ends the wait. The next 3 s
    // show that the limit routine carries on instead of finishing.
    s.movesCount += 2;
    s.Continue();
    EXPECT_FALSE(s.wait);
    EXPECT_EQ(f.scene.Get<Kestrel::UIAssistant>()->CurrentPage, "Field");
    f.RunSeconds(3);
    EXPECT_FALSE(s.limitationRoutineIsOver);
    EXPECT_FALSE(s.outOfLimit);
    EXPECT_TRUE(s.isPlaying);
    Kestrel::LevelDriver driver(f.world, f.scene);
    std::string error;
    // Counts the moves the driver made itself: the two extra ones, without the swap made above.
    EXPECT_EQ(driver.PlayToEnd(&error), 2) << error;
    EXPECT_EQ(s.result, Result::Lose);
}

TEST_F(Results, TheClockStandsWhileAnotherPageCoversTheBoardAndExtraTimeAddsFifteenSeconds) {
    BoardFixture f;
    Kestrel::ProfileAssistant* profiles = AddProfile(f);
    ASSERT_TRUE(Start(f, f.Profile(kOneMove, {.target = FieldTarget::None, .limitation = Limitation::Time})));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    const float before = s.timeLeft;
    f.RunSeconds(3);
    EXPECT_NEAR(s.timeLeft, before - 3, 1);
    f.scene.Get<Kestrel::UIAssistant>()->ShowPage("Pause");
    // Read after the page has changed, so the comparison below can be exact: the clock must not
    // move at all in 4 s.
    const float paused = s.timeLeft;
    f.RunSeconds(4);
    EXPECT_EQ(s.timeLeft, paused);
    f.scene.Get<Kestrel::UIAssistant>()->ShowPage("Field");
    f.RunSeconds(3);
    EXPECT_LT(s.timeLeft, paused);

    (*profiles->local_profile)["time"] = 1;
    const float left = s.timeLeft;
    s.AddExtraTime();
    // No frame runs between reading left and this check, so the clock cannot take anything off and
    // the sum is exact.
    EXPECT_EQ(s.timeLeft, left + 15);
    EXPECT_EQ((*profiles->local_profile)["time"], 0);
    s.AddExtraTime();
    EXPECT_EQ(s.timeLeft, left + 15) << "no item, no time";
}

TEST_F(Results, ALossCountsAgainstTheDifficultyOnlyOnceAMoveWasMade) {
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "after a move" : "before any move");
        BoardFixture f;
        Kestrel::ProfileAssistant* profiles = AddProfile(f);
        profiles->local_profile->current_level = 20;
        ASSERT_TRUE(Start(f, f.Profile(kOneMove, {.number = 20, .target = FieldTarget::None})));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        // Stands in for a real swap: this flag is what the first attempt at a swap sets, and the
        // loss reads it to decide whether movesPoint drops by movesMagni or stays at 0.
        s.isReduceLife = moved;
        s.ShowLosePopup();
        EXPECT_FALSE(s.isPlaying);
        EXPECT_EQ(s.result, Result::Lose);
        EXPECT_EQ(f.scene.Get<Kestrel::UIAssistant>()->CurrentPage, "YouLose");
        EXPECT_EQ(profiles->local_profile->movesPoint, moved ? -UserProfile::movesMagni : 0);
        EXPECT_EQ(profiles->local_profile->current_level, 20);
    }
}

TEST_F(Results, ATimedWinKeepsTheBestScoreAndChangesNoProgress) {
    BoardFixture f;
    Kestrel::ProfileAssistant* profiles = AddProfile(f);
    UserProfile& profile = *profiles->local_profile;
    profile.current_level = 5;
    profile.SetScore(5, 99999);
    ASSERT_TRUE(Start(f, f.Profile(kOneMove, {.number = 5, .target = FieldTarget::None, .limitation = Limitation::Time})));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    const int lives = profile["life"];
    // Far below the 99999 on record, so a win that simply stored its score would be caught.
    s.score = 500;
    s.StartCoroutine(s.YouWinTime());
    ASSERT_TRUE(RunUntil(f, [&] { return s.result != Result::None; }, 5, "the result"));
    EXPECT_EQ(profile.GetScore(5), 99999);
    // The level played is the player's current one, yet it does not go up to 6, and no life is
    // added below; a win on a moves level does both.
    EXPECT_EQ(profile.current_level, 5);
    EXPECT_EQ(profile["life"], lives);
    EXPECT_EQ(f.scene.Get<Kestrel::UIAssistant>()->CurrentPage, "YouWin");
}

TEST_F(Results, RestartingFromTheResultOpensTheLevelAgain) {
    BoardFixture f;
    ASSERT_TRUE(Start(f, f.Profile(kOneMove, {.target = FieldTarget::None})));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    s.ShowLosePopup();
    f.RunSeconds(1);
    s.RestartLevel();
    // Checked with no frame run in between: RestartLevel() has to remove the board and stop the
    // session's routines before it returns.
    EXPECT_FALSE(Kestrel::Slot::folder);
    EXPECT_EQ(s.RunningRoutineCount(), 0u);
    EXPECT_EQ(f.scene.Get<Kestrel::UIAssistant>()->CurrentPage, "LevelSelectedPopup") << "a moves level starts from its preview";
}

}  // namespace
}  // namespace GoalTests
