// Goal counters: what the goal routine counts when play starts, what its re-count finds and when
// it calls a goal reached; the colour mask, lollipops from key boxes and the Ladybird's goal cells.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "game/board/candle.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/pieces/ladybird.h"
#include "tests/session/goals_kit.h"

namespace GoalTests {
namespace {
using Kestrel::Chip;
using Kestrel::Ladybird;
using Kestrel::Slot;

struct CountCase;
// GoogleTest finds this overload through the namespace of the type and shows the case by its name.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CountCase& c, std::ostream* os);

// Each row follows one counter through two moments: right after the level is built, and after
// `play` and SetTargetReached. `level` and `play` may be null when there is nothing to adjust or
// to do.
struct CountCase {
    const char* name;
    const char* picture;
    FieldTarget goal;
    std::function<void(LevelProfile&)> level;        // level values the goal reads
    std::function<int(const SessionAssistant&)> counter;
    int atStart;
    std::function<void(BoardFixture&)> play;         // what happens before the re-count
    int recounted;
    bool reached;
    // A second goal is built into the same level, to show that each goal is judged separately.
    // Rows that leave it out have a single goal.
    FieldTarget also = FieldTarget::None;  // other goals of the level
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

// Strikes one cell directly, without a swap, after counting a new session event. The 1.5 seconds
// let the effects run before a counter is read. Rows count from the bottom, so in a picture of two
// rows y = 1 is the upper one.
void Hit(BoardFixture& f, int x, int y) {
    f.scene.Get<Kestrel::SessionAssistant>()->EventCounter();
    f.scene.Get<Kestrel::FieldAssistant>()->BlockCrush({x, y}, false, true);
    f.RunSeconds(1.5f);
}

// In the first row the hit at (2, 1) removes .b0 and leaves .b1, so 2 becomes 1. In the first jam
// row four of the six cells have no blocker, and the key box and the block each count in only one
// of the two passes: 4 + 1 = 5 at the start, then 4 + 1 less the jammed cell = 4. Rj2 counts as
// one cell, not as two layers. Collected sugar drops count upwards, from 0 to the 2 wanted, while
// blocks are reached at 0.
const CountCase kCases[] = {
    {"blocks", ".b1 R .b0\nG B Y", FieldTarget::Block, nullptr, [](auto& s) { return s.blockCountTotal; }, 2,
     [](BoardFixture& f) { Hit(f, 2, 1); }, 1, false},
    {"no block left", "R G B", FieldTarget::Block, nullptr, [](auto& s) { return s.blockCountTotal; }, 0, nullptr, 0, true},
    {"chocolate", "Rc G Bc\nG B R", FieldTarget::Chocolate, nullptr, [](auto& s) { return s.chocolateCountTotal; }, 2,
     [](BoardFixture& f) { Hit(f, 0, 1); }, 1, false},
    {"bags", "Ra G Ba\nG B R", FieldTarget::Bag, nullptr, [](auto& s) { return s.bagCountTotal; }, 2,
     [](BoardFixture& f) { Hit(f, 2, 1); }, 1, false},
    {"candles: lit ones no longer count", ".l R .l\nG B Y", FieldTarget::Candle, nullptr,
     [](auto& s) { return s.cakeCountTotal; }, 2, [](BoardFixture& f) { Hit(f, 0, 1); }, 1, false},
    {"weeds", ".w R .w\nG B Y", FieldTarget::Weed, nullptr, [](auto& s) { return s.weedCountTotal; }, 2,
     [](BoardFixture& f) { Hit(f, 0, 1); }, 1, false},
    {"jelly and glass are both under-chip layers", "Rj2 Gx B", FieldTarget::Biscuit, nullptr,
     [](auto& s) { return s.biscuitCountTotal; }, 2, nullptr, 2, false, FieldTarget::Glass},
    {"glass", "Rj Gx Bx", FieldTarget::Glass, nullptr, [](auto& s) { return s.glassCountTotal; }, 2, nullptr, 2, false},
    // At the start the jam goal counts cells with no blocker or one that cannot go; the re-count
    // takes those with no blocker or one that can, less the jammed ones.
    {"jam", "Rm G .y\n.b0 B Y", FieldTarget::Jam, nullptr, [](auto& s) { return s.jamCountRemain; }, 5, nullptr, 4,
     false},
    {"jam everywhere", "Rm Gm", FieldTarget::Jam, nullptr, [](auto& s) { return s.jamCountRemain; }, 2, nullptr, 0, true},
    {"stones counted on the board", "S S R", FieldTarget::Stone, [](LevelProfile& l) { l.targetStoneCount = 5; },
     [](auto& s) { return s.stoneCountRemain; }, 5, nullptr, 2, false},
    {"stones counted as they go", "S S R", FieldTarget::Stone,
     [](LevelProfile& l) {
         // With a portion set, the re-count leaves the 5 alone. The row above has the same board
         // without one, and there the re-count replaces 5 by the 2 stones it finds.
         l.targetStoneCount = 5;
         l.stonePortion = 0.2f;
     },
     [](auto& s) { return s.stoneCountRemain; }, 5, nullptr, 5, false},
    {"bunnies counted on the board", "Ru Gu B", FieldTarget::Bunny, [](LevelProfile& l) { l.targetBunnyCount = 4; },
     [](auto& s) { return s.bunnyCountRemain; }, 4, nullptr, 2, false},
    {"bunnies counted as they go", "Ru Gu B", FieldTarget::Bunny,
     [](LevelProfile& l) {
         // The same rule as for stones: with a portion the 4 stays, without one the re-count takes
         // the 2 bunnies on the board.
         l.targetBunnyCount = 4;
         l.bunnyPortion = 0.3f;
     },
     [](auto& s) { return s.bunnyCountRemain; }, 4, nullptr, 4, false},
    {"lollipops", ".y R", FieldTarget::Lollipop, [](LevelProfile& l) { l.targetLollipopCount = 3; },
     [](auto& s) { return s.lollipopCountTotal; }, 3, nullptr, 3, false},
    {"boss colours", "R G B", FieldTarget::Boss, [](LevelProfile& l) { l.targetBossCount = 4; },
     [](auto& s) { return s.bossCountRemain; }, 4, nullptr, 4, false},
    {"sugar drops still to make", "R G B", FieldTarget::SugarDrop, [](LevelProfile& l) { l.targetSugarDropsCount = 2; },
     [](auto& s) { return s.creatingSugarDropsCount; }, 2, nullptr, 2, false},
    {"sugar drops collected", "R G B", FieldTarget::SugarDrop, [](LevelProfile& l) { l.targetSugarDropsCount = 2; },
     [](auto& s) { return s.targetSugarDropsCount; }, 0, [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->targetSugarDropsCount = 2; },
     2, true},
};

class GoalCounts : public testing::TestWithParam<CountCase> {
protected:
    // The markers have to be registered before a picture is read, since the pictures use element
    // notation such as .b1 or Rc.
    void SetUp() override { UseNotation(); }
};

TEST_P(GoalCounts, AtTheStartAndInTheRecount) {
    const CountCase& c = GetParam();
    BoardFixture f;
    const FieldTarget goals = c.goal | c.also;
    std::shared_ptr<LevelProfile> profile = f.Profile(c.picture, {.target = goals});
    // The target amounts are set before the build, because the counters are already expected to
    // hold them once BuildProfile returns.
    if (c.level) c.level(*profile);
    ASSERT_TRUE(f.BuildProfile(profile)) << f.scene.Get<Kestrel::FieldAssistant>()->lastBuildError;
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // Has to be read before SetTargetReached, which may overwrite the same counter.
    EXPECT_EQ(c.counter(s), c.atStart) << "at the start";
    if (c.play) c.play(f);
    s.SetTargetReached(goals);
    EXPECT_EQ(c.counter(s), c.recounted) << "re-counted\n" << f.BoardAscii();
    // The size is checked before the lookup below, as looking up a missing goal with [] can add an
    // entry for it.
    EXPECT_EQ(s.reachedTheTargets.size(), c.also == FieldTarget::None ? 1u : 2u);
    EXPECT_EQ(s.reachedTheTargets[c.goal], c.reached);
    // With a second goal the overall answer depends on that one too, so only rows with a single
    // goal can be compared directly.
    if (c.also == FieldTarget::None) {
        EXPECT_EQ(s.CheckReachedTheTarget(), c.reached);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so "no block left"
// becomes "noblockleft". Names have to stay unique after the stripping as well. The cast is needed
// because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(EveryKind, GoalCounts, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

TEST(Goals, ColourGoalsAreCountedInBoardColoursAndReachedWhenNoneIsOpen) {
    UseNotation();
    BoardFixture f;
    // Level 1 shows level colour i as board colour i + 1.
    std::shared_ptr<LevelProfile> profile = f.Profile("R G B", {.number = 1, .target = FieldTarget::Color});
    *profile->countOfEachTargetCount = {5, 0, 3};
    ASSERT_TRUE(f.BuildProfile(profile));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // The 5 of level colour 0 lands at index 1 and the 3 of level colour 2 at index 3. Index 0 and
    // the colours not asked for stay at zero.
    EXPECT_EQ(s.countOfEachTargetCount, (std::array<int32_t, 6>{0, 5, 0, 3, 0, 0}));
    s.SetTargetReached(FieldTarget::Color);
    EXPECT_FALSE(s.CheckReachedTheTarget());
    s.countOfEachTargetCount[1] = 0;
    // Below zero means that more were collected than asked for, and that has to count as reached
    // just like zero.
    s.countOfEachTargetCount[3] = -1;
    s.SetTargetReached(FieldTarget::Color);
    EXPECT_TRUE(s.CheckReachedTheTarget());
}

TEST(Goals, EveryGoalMustBeReachedAndNoGoalNeverIs) {
    UseNotation();
    BoardFixture f;
    const FieldTarget goals = FieldTarget::Score | FieldTarget::Block;
    ASSERT_TRUE(f.Build(".b0 R G", {.target = goals}));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // Exactly the first star score is enough; the score need not exceed it.
    s.score = LevelProfile::main->firstStarScore;
    s.SetTargetReached(goals);
    EXPECT_TRUE(s.reachedTheTargets[FieldTarget::Score]) << "at the first star score";
    EXPECT_FALSE(s.reachedTheTargets[FieldTarget::Block]);
    EXPECT_FALSE(s.CheckReachedTheTarget());

    // The entries of the first half are removed, so that the empty result below shows that a level
    // without goals adds none.
    s.reachedTheTargets.clear();
    s.InitTargetCounts(FieldTarget::None);
    s.SetTargetReached(FieldTarget::None);
    EXPECT_TRUE(s.reachedTheTargets.empty());
    // An empty list would pass a plain "all goals reached" check, so this case needs its own
    // answer.
    EXPECT_FALSE(s.CheckReachedTheTarget()) << "a level without goals never reaches them";
}

TEST(Goals, CountersOfGoalsTheLevelDoesNotHaveStartAtZero) {
    UseNotation();
    BoardFixture f;
    ASSERT_TRUE(f.Build(".b0 .y Rc", {.target = FieldTarget::Block}));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // The sevens play the part of leftovers from an earlier level. The board does hold a key box
    // and chocolate, yet their counters must drop to zero because only blocks are a goal here.
    s.lollipopCountTotal = s.chocolateCountTotal = s.stoneCountRemain = 7;
    s.countOfEachTargetCount[2] = 7;
    s.InitTargetCounts(FieldTarget::Block);
    EXPECT_EQ(s.blockCountTotal, 1);
    EXPECT_EQ(s.lollipopCountTotal, 0);
    EXPECT_EQ(s.chocolateCountTotal, 0);
    EXPECT_EQ(s.stoneCountRemain, 0);
    EXPECT_EQ(s.countOfEachTargetCount[2], 0);
}

TEST(Goals, KeyBoxesDeliverLollipopsToTheGoalListWhileTheLevelWantsThem) {
    UseNotation();
    BoardFixture f;
    // Played as a player starts it: the goal list on the board page takes the lollipops in.
    // The block goal keeps the level going.
    std::shared_ptr<LevelProfile> profile = f.Profile(R"(
        Rg Gg Bg Yg Og
        G  B  Y  O  R
        .y Y  O  R  .b3
        Y  O  R  G  B
        R  R  G  B  Y)",
                                                      {.target = FieldTarget::Lollipop | FieldTarget::Block});
    profile->targetLollipopCount = 1;
    // BuildProfile alone would not do: Start goes through the LevelDriver, which brings up the
    // page the lollipop is delivered to.
    ASSERT_TRUE(Start(f, profile));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    ASSERT_EQ(s.lollipopCountTotal, 1);
    // The key box is at (0, 2), the left end of the middle row. The 1.5 seconds in Hit and the
    // second after it give the lollipop time to leave the box and arrive.
    Hit(f, 0, 2);
    f.RunSeconds(1);
    EXPECT_EQ(s.lollipopCountTotal, 0) << "the opened box gave its lollipop";
    EXPECT_FALSE(f.SlotAt(0, 2)->transform->Find("Lollipop")) << "delivered, not left on the board";
    f.RunSeconds(0.5f);
    EXPECT_TRUE(s.reachedTheTargets[FieldTarget::Lollipop]);
    // The block at the right end of the same row still stands, so one reached goal does not finish
    // the level.
    EXPECT_FALSE(s.CheckReachedTheTarget());
    // The box can be struck again after it has opened. The counter must then stay at 0 and not
    // fall to -1.
    Hit(f, 0, 2);
    EXPECT_FALSE(f.SlotAt(0, 2)->transform->Find("Lollipop")) << "none is released once all are delivered";
    EXPECT_EQ(s.lollipopCountTotal, 0);
}

TEST(Goals, ALadybirdAimsAtBlockersOnlyWhileTheSessionStillCountsThem) {
    UseNotation();
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "blocks to clear" : "the block goal is complete");
        BoardFixture f;
        ASSERT_TRUE(f.Build(".b0 R~ G B", {.target = FieldTarget::Block}));
        // The count is overwritten after the build while the block stays on the board in both
        // passes, so any difference in the target comes from the counter alone.
        f.scene.Get<Kestrel::SessionAssistant>()->blockCountTotal = open ? 1 : 0;
        Ladybird* bird = f.ChipAt(1, 0)->GetComponent<Ladybird>();
        ASSERT_TRUE(bird);
        Slot* target = bird->FindTarget();
        // A target is expected in both passes: with the block goal complete the bird picks another
        // cell and does not come back empty-handed.
        ASSERT_TRUE(target);
        if (open)
            EXPECT_EQ(target, f.SlotAt(0, 0));
        else
            EXPECT_NE(target, f.SlotAt(0, 0));
        // The stack is static and outlives the fixture, so it is emptied before the next pass
        // builds a new board.
        Ladybird::targetStack.clear();
    }
}

}  // namespace
}  // namespace GoalTests
