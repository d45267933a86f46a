// Bombs set off on their own: timing of the rays, the birth rule, colour bombs, rainbows,
// Ladybirds, the values they report for move rating and what they endanger.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/pieces/effects/lightning.h"
#include "game/pieces/ladybird.h"
#include "tests/pieces/bomb_test_support.h"
#include "tests/support/bomb_markers.h"
#include "tests/support/element_markers.h"

namespace BombTests {
namespace {
using Kestrel::FieldTarget;
using Kestrel::Ladybird;
using Kestrel::Lightning;

// The bolts now on the board, found as children of the slot folder, where CreateLightning parents
// them. With no folder there is no board, so the list is empty.
std::vector<Lightning*> Bolts() {
    std::vector<Lightning*> out;
    if (Slot::folder) Slot::folder->GetComponentsInChildren(out);
    return out;
}

// Counts only the entries of the shared target stack that still point at something. A reference
// that has been released or whose object is gone tests false, so dead entries left in the stack do
// not count.
int LiveTargets() {
    return static_cast<int>(std::count_if(Ladybird::targetStack.begin(), Ladybird::targetStack.end(),
                                          [](const auto& r) { return bool(r); }));
}

// Both marker sets are switched on in SetUp because each test builds its board in its own body,
// from pictures that use tokens such as "R-", "R@" and "Rj".
class Bombs : public testing::Test {
protected:
    void SetUp() override {
        Kestrel::Testing::UseBombMarkers();
        Kestrel::Testing::UseElementMarkers();
    }
};

// The bomb stands at column 2 of a single row, so the left ray has two cells to cross and the
// right ray six. The bomb must wait for the longer one before it goes.
TEST_F(Bombs, LineRaysAdvanceTogetherOneCellPerStepAndEndOneStepAfterLeaving) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(9, 1, {{{2, 0}, "R-"}})));
    BlastRecorder blast(f);
    // Held by Ref, not by a raw pointer: the reference turns false once the chip is destroyed,
    // which the end of the test checks.
    Kestrel::Engine::Ref<Chip> bomb = f.ChipAt(2, 0);
    bomb->DestroyChip();
    // No frame has run yet, so whatever is already going is noted under frame 0.
    blast.Now();
    EXPECT_TRUE(bomb->busy());
    // 24 frames end between the last ray step at frame 21 and the bomb's end about 6 frames later,
    // at 27. The checks below need the bomb in that gap.
    blast.Frames(24);
    // Left ray: 1, 0; right ray: 3 .. 8, in the same steps.
    EXPECT_EQ(blast.HitFrame({1, 0}), blast.HitFrame({3, 0}));
    EXPECT_EQ(blast.HitFrame({0, 0}), blast.HitFrame({4, 0}));
    EXPECT_EQ(blast.HitFrame({3, 0}), 3) << "the first ring 0.05 s after the bomb goes";
    // One step is 0.05 s, or 3 frames at 60 a second: column 3 goes at frame 3, column 4 at 6, and
    // so on to column 8 at frame 18.
    for (int x = 4; x <= 8; ++x) EXPECT_EQ(blast.HitFrame({x, 0}) - blast.HitFrame({x - 1, 0}), 3) << "column " << x;
    // Both rays are out at the seventh step (frame 21); the bomb holds the board 0.1 s more.
    ASSERT_TRUE(bomb);
    EXPECT_TRUE(bomb->busy());
    EXPECT_FALSE(bomb->slot) << "it leaves its cell once the rays are out";
    // This brings the count to frame 30, just past the expected end at 27.
    blast.Frames(6);
    EXPECT_FALSE(bomb) << "gone 0.1 s after the last step";
}

// The birth rule is tested by hitting the same bomb twice, with the session's event counter moved
// on in between.
TEST_F(Bombs, ABombMadeInThisEventSurvivesItThenGoesOffInTheNext) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(5, 3)));
    // A match takes three chips and leaves a line bomb in the same event.
    Kestrel::Engine::Ref<Chip> bomb = f.scene.Get<Kestrel::FieldAssistant>()->AddPowerup({2, 1}, "HLineBomb");
    ASSERT_TRUE(bomb);
    // Created after the bomb is placed, so the bomb counts as the original piece of its cell.
    BlastRecorder blast(f);
    // Column 2 is the new bomb itself, so it is told to go in the very event that made it.
    for (int x = 1; x <= 3; ++x) f.ChipAt(x, 1)->DestroyChip();
    blast.Now();
    EXPECT_FALSE(bomb->destroying) << "the bomb calls its destruction off";
    EXPECT_FALSE(bomb->busy());
    ASSERT_TRUE(blast.UntilStill());
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->slot.get(), f.SlotAt(2, 1));
    EXPECT_EQ(blast.Mask(), BoardFixture::Normalize(". . . . .\n"
                                                     ". X . X .\n"
                                                     ". . . . ."));

    // Moves on to the next event. Without this the bomb would still be in its birth event and
    // would call off its destruction again.
    f.scene.Get<Kestrel::SessionAssistant>()->EventCounter();
    bomb->DestroyChip();
    ASSERT_TRUE(blast.UntilStill());
    EXPECT_FALSE(bomb);
    // The recorder adds up both blasts: columns 1 and 3 were noted in the first event, and columns
    // 0, 2 and 4 join them now.
    EXPECT_EQ(blast.Mask(), BoardFixture::Normalize(". . . . .\n"
                                                     "X X X X X\n"
                                                     ". . . . ."));
}

// The other reds stand at (0,2), (3,2) and (2,0), which gives three targets and so three bolts.
TEST_F(Bombs, ColourBombStrikesItsColourAfterItsLightning) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R G B R\n"
                        "G R@ G B\n"
                        "B G R G"));
    BlastRecorder blast(f);
    f.ChipAt(1, 1)->DestroyChip();
    // Three bolts, 0.03 s apart, before anything is destroyed.
    while (blast.HitFrame({0, 2}) < 0 && blast.frame() < 60) {
        // Stepping one frame at a time stops the loop on the very frame of the first strike, while
        // the bolts can still be counted. The cap of 60 frames ends it if no strike comes.
        blast.Frame();
        if (blast.HitFrame({0, 2}) < 0) {
            EXPECT_LE(Bolts().size(), 3u);
        }
    }
    // All three bolts are out at the moment the first red is hit, so the strikes wait for the
    // whole volley.
    EXPECT_EQ(Bolts().size(), 3u);
    EXPECT_EQ(Chip::gravityBlockers.size(), 1u) << "generators wait while it works";
    ASSERT_TRUE(blast.UntilStill());
    EXPECT_EQ(blast.Mask(), BoardFixture::Normalize("X . . X\n"
                                                     ". X . .\n"
                                                     ". . X ."));
    EXPECT_TRUE(Chip::gravityBlockers.empty());
}

TEST_F(Bombs, BombsWithNothingToStrikeOrNoCellStillPlayOutAndGo) {
    struct Case {
        const char* bomb;
        bool inCell;
    };
    // The first case has a cell but no other red to strike; the other two are bombs taken out of
    // their cell before they are set off.
    for (const Case c : {Case{"R@", true}, Case{"R@", false}, Case{"R%", false}}) {
        const bool inCell = c.inCell;
        SCOPED_TRACE(std::string(c.bomb) + (inCell ? " in its cell" : " out of its cell"));
        BoardFixture f;
        ASSERT_TRUE(f.Build(std::string("G B G\nB ") + c.bomb + " B\nG B G"));
        // Must come before ParentRemove: the recorder remembers the last cell of each piece, so
        // even a bomb without a slot is marked at (1,1) in the mask.
        BlastRecorder blast(f);
        Kestrel::Engine::Ref<Chip> bomb = f.ChipAt(1, 1);
        if (!inCell) bomb->ParentRemove();
        bomb->DestroyChip();
        // Nine frames are 0.15 s, early enough that the bomb must still be there, playing its
        // death animation.
        blast.Frames(9);
        ASSERT_TRUE(bomb) << "it waits out its delays and its animation";
        EXPECT_TRUE(bomb->IsPlaying(Chip::ani_death));
        ASSERT_TRUE(blast.UntilStill());
        EXPECT_FALSE(bomb);
        EXPECT_EQ(blast.Mask(), BoardFixture::Normalize(". . .\n"
                                                         ". X .\n"
                                                         ". . ."));
        EXPECT_TRUE(Bolts().empty());
        EXPECT_TRUE(Chip::gravityBlockers.empty());
    }
}

// The green count is the whole board less the rainbow and the orange bomb, 7 chips, so green is
// the only colour the rainbow can take from a plain chip.
TEST_F(Bombs, RainbowOnItsOwnTakesTheColourOfAPlainChip) {
    // The only plain chips are green; the orange bomb is of another colour.
    BoardFixture f;
    ASSERT_TRUE(f.Build("G G G\n"
                        "U O@ G\n"
                        "G G G"));
    // References are gathered before the blast, since the chips cannot be found through their
    // slots afterwards.
    std::vector<Kestrel::Engine::Ref<Chip>> greens;
    for (auto& [p, s] : Slot::all)
        if (s->chip()->chipType == "SimpleChip") greens.emplace_back(s->chip());
    Kestrel::Engine::Ref<Chip> rainbow = f.ChipAt(0, 1);
    Kestrel::Engine::Ref<Chip> orange = f.ChipAt(1, 1);
    rainbow->DestroyChip();
    // Ids follow the palette order R, O, Y, G, B, P from 0, so 3 is green. No frame has run, so
    // the colour is picked inside DestroyChip itself.
    EXPECT_EQ(rainbow->id, 3);
    ASSERT_TRUE(f.RunUntilStill());
    f.RunSeconds(1);
    EXPECT_FALSE(rainbow);
    for (const auto& g : greens) EXPECT_FALSE(g);
    EXPECT_TRUE(orange);
}

// Only (2,1) has jelly, so one bird must settle for another cell. Eight seeds repeat the launch
// with different random choices.
TEST_F(Bombs, TwoLadybirdsLaunchedTogetherNeverShareATarget) {
    Kestrel::Testing::BoardFixture::Level jelly;
    jelly.target = FieldTarget::Biscuit;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BoardFixture f(seed);
        ASSERT_TRUE(f.Build("R~ G B R\n"
                            "G B Rj G\n"
                            "B~ R G B",
                            jelly));
        Ladybird* a = f.ChipAt(0, 2)->GetComponent<Ladybird>();
        Ladybird* b = f.ChipAt(0, 0)->GetComponent<Ladybird>();
        a->chip()->DestroyChip();
        b->chip()->DestroyChip();
        // Both birds are launched before any frame runs, and two frames give them time to choose.
        f.RunFrames(2);
        ASSERT_TRUE(a->target && b->target);
        EXPECT_NE(a->target.get(), b->target.get());
        EXPECT_TRUE(a->target.get() == f.SlotAt(2, 1) || b->target.get() == f.SlotAt(2, 1)) << "one takes the jelly";
        EXPECT_EQ(LiveTargets(), 2);
        ASSERT_TRUE(f.RunUntilStill());
        EXPECT_EQ(LiveTargets(), 0) << "released on arrival";
    }
}

TEST_F(Bombs, LadybirdTargetsOnlyJellyCellsWhileAnyRemain) {
    Kestrel::Testing::BoardFixture::Level jelly;
    jelly.target = FieldTarget::Biscuit;
    BoardFixture f;
    ASSERT_TRUE(f.Build("R~ G B R O\n"
                        "G B Rj G Y\n"
                        "B G O Bj G\n"
                        "O Y B G Oj",
                        jelly));
    // Rows are written top down while y counts up from the bottom, so the "Rj" in the second of
    // four lines is at y = 2.
    const std::set<Slot*> jellyCells{f.SlotAt(2, 2), f.SlotAt(3, 1), f.SlotAt(4, 0)};
    std::vector<Ladybird*> flock;
    for (int x = 0; x < 3; ++x) {
        Chip* c = f.scene.Get<Kestrel::FieldAssistant>()->AddPowerup({x, 3}, "Ladybird");
        ASSERT_TRUE(c);
        flock.push_back(c->GetComponent<Ladybird>());
    }
    // The birds were made in the current event. Moving on first is the same step that lets a newly
    // made line bomb go off in the birth rule test.
    f.scene.Get<Kestrel::SessionAssistant>()->EventCounter();
    for (Ladybird* l : flock) l->chip()->DestroyChip();
    f.RunFrames(2);
    std::set<Slot*> chosen;
    for (Ladybird* l : flock) {
        ASSERT_TRUE(l->target);
        EXPECT_TRUE(jellyCells.count(l->target.get())) << l->target->coord.ToString();
        chosen.insert(l->target.get());
    }
    // Three birds and three distinct cells: equal sets mean that each jelly cell was picked
    // exactly once.
    EXPECT_EQ(chosen, jellyCells);
    ASSERT_TRUE(f.RunUntilStill());
}

// The bird is the only piece on the board, so there is nothing to aim at; it must still finish and
// stop holding the board.
TEST_F(Bombs, LadybirdWithNoTargetLandsWhereItIs) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(". .\n"
                        "R~ ."));
    Kestrel::Engine::Ref<Chip> bird = f.ChipAt(0, 0);
    bird->DestroyChip();
    f.RunFrames(2);
    EXPECT_FALSE(bird->GetComponent<Ladybird>()->target);
    f.RunSeconds(1);
    EXPECT_FALSE(bird);
    EXPECT_TRUE(Chip::busyList.empty());
    EXPECT_EQ(LiveTargets(), 0);
}

TEST_F(Bombs, LightningFadesAsSoonAsItsTargetIsGone) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R G"));
    // The 3 passed in gives a line of five points: the first and last sit on the two chips, which
    // leaves three between them.
    Lightning* bolt = Lightning::CreateLightning(3, f.ChipAt(0, 0)->transform, f.ChipAt(1, 0)->transform,
                                                 Chip::colors[0]);
    ASSERT_TRUE(bolt);
    f.RunFrames(1);
    const auto* line = bolt->GetComponent<Kestrel::Engine::LineRenderer>();
    ASSERT_EQ(line->positionCount(), 5);
    EXPECT_EQ(line->positions.front(), f.ChipAt(0, 0)->transform->position());
    EXPECT_EQ(line->positions.back(), f.ChipAt(1, 0)->transform->position());
    EXPECT_EQ(bolt->transform->parent(), Slot::folder->transform) << "bolts live on the board";
    // Destroy takes effect at the end of a frame, so the bolt still sees its target during the
    // next frame and starts to fade only in the one after.
    f.world.Destroy(f.ChipAt(1, 0)->gameObject);
    f.RunFrames(1);
    EXPECT_FALSE(bolt->destroing) << "the target goes at the end of that frame";
    f.RunFrames(1);
    EXPECT_TRUE(bolt->destroing);
    // Taken while the bolt still exists; the raw pointer must not be used once the fade is over.
    Kestrel::Engine::Ref<Lightning> ref = bolt;
    f.RunSeconds(0.5f);
    EXPECT_FALSE(ref);
}

// A board picture, the cell of the piece to rate, and the value that piece should report for
// itself.
struct PotentialCase {
    const char* picture;
    int2 at;
    int kindValue;
};

TEST_F(Bombs, ValuesForMoveRating) {
    const PotentialCase cases[] = {
        {"R R R R R R R\nR R R- R R R R\nR R R R R R R", {2, 1}, 9},  // height + width - 1
        {"R R R R R R R\nR R R| R R R R\nR R R R R R R", {2, 1}, 9},
        {"R R R\nR R% R\nR R R", {1, 1}, 7},
        {"R R R\nR R~ R", {1, 0}, 5},
        {"R R R\nR R@ R\nR R R", {1, 1}, 2},     // 9 cells / 6 colours = 1.5: halves to even
        {"R R R R R\nR R@ R R R\nR R R R R", {1, 1}, 2},  // 15 / 6 = 2.5
        {"R R R\nR U R\nR R R", {1, 1}, 1},      // 9 / 6 in integer division
    };
    for (const PotentialCase& c : cases) {
        SCOPED_TRACE(c.picture);
        BoardFixture f;
        ASSERT_TRUE(f.Build(c.picture));
        // Passing 0 asks for the piece's own value alone. The two tests after this one call it
        // without an argument and get the sum over the chips it would take.
        EXPECT_EQ(f.ChipAt(c.at.x, c.at.y)->GetPotencial(0), c.kindValue);
    }
}

TEST_F(Bombs, ColourBombRatesEveryChipOfItsColourAtItsOwnValue) {
    // 12 reds and the bomb on 64 cells of 6 colours: 1 + 13 x round(64 / 6).
    std::vector<std::pair<int2, std::string>> cells;
    // Fills row 0 with eight reds and the first four cells of row 1 with the rest.
    for (int i = 0; i < 12; ++i) cells.push_back({{i % 8, i / 8}, "R"});
    cells.push_back({{7, 7}, "R@"});
    BoardFixture f;
    // The palette leaves out R, so the only reds are the twelve placed above and the bomb.
    ASSERT_TRUE(f.Build(Painted(8, 8, cells, "OYGBP")));
    int reds = 0;
    for (auto& [p, s] : Slot::all)
        if (s->chip()->id == 0) ++reds;
    ASSERT_EQ(reds, 13) << f.BoardAscii();
    // 64 / 6 is about 10.67 and rounds to 11, so the total is 1 + 143 = 144. The bomb counts
    // itself among the 13.
    EXPECT_EQ(f.ChipAt(7, 7)->GetPotencial(), 1 + 13 * 11);
}

TEST_F(Bombs, RainbowIsRatedByEveryChipItWouldTake) {
    // The rainbow answers with a list of its own (every chip on the board): 9 chips at its own
    // value of 9 cells / 6 colours = 1 each.
    BoardFixture f;
    ASSERT_TRUE(f.Build("R G B\nO U Y\nP R G"));
    // The rainbow is one of the nine chips it counts, which gives 10.
    EXPECT_EQ(f.ChipAt(1, 1)->GetPotencial(), 1 + 9 * 1);
}

// The line bomb at (0,2) reaches the area bomb at (4,2) along the row, and the area bomb then adds
// its own neighbours: 8 cells in the row and 6 beside it, 14 in all.
TEST_F(Bombs, DangerChainsThroughBombsInTheWay) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(8, 5, {{{0, 2}, "R-"}, {{4, 2}, "G%"}})));
    std::vector<Chip*> stack;
    f.ChipAt(0, 2)->GetDangeredChips(stack);
    // A set hides repeats, so the size of the raw stack is compared separately at the end.
    std::set<std::pair<int, int>> cells;
    for (Chip* c : stack) cells.insert({c->slot->coord.x, c->slot->coord.y});
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x < 8; ++x) expected.insert({x, 2});
    for (int x = 3; x <= 5; ++x) {
        expected.insert({x, 1});
        expected.insert({x, 3});
    }
    EXPECT_EQ(cells, expected) << "the area's ring, not the cells two steps away";
    EXPECT_EQ(stack.size(), expected.size()) << "each chip once";
}

}  // namespace
}  // namespace BombTests
