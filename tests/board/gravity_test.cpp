/*
 * Builds small boards from text pictures, runs them until nothing moves and compares the result
 * with another picture. The tests cover falling, sliding, walls, teleports and the cells
 * generators feed, then how generators choose and count colours, and last that a still board
 * allocates no memory. Row 0 is the bottom line of a picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "game/board/field.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/board/slot_gravity.h"
#include "game/board/slot_teleport.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "tests/board/test_kinds.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

namespace {
std::string Picture(std::string_view text) { return BoardFixture::Normalize(text); }

// The board with every chip shown as 'o', for boards whose colours the generators choose.
std::string Occupancy(const BoardFixture& f) {
    std::string a = f.BoardAscii();
    for (char& ch : a)
        if (ch != '#' && ch != '.' && ch != ' ' && ch != '\n') ch = 'o';
    return a;
}

// 'S' for a cell no generator feeds, '-' for a fed cell, '#' for no cell.
std::string ShadowMap(const BoardFixture& f) {
    // Takes the size from the main level profile, so a board must have been built before this is
    // called.
    const LevelProfile& level = *LevelProfile::main;
    std::string out;
    // Counts down from the top row, so the text lines up with the pictures in the tests.
    for (int y = level.height - 1; y >= 0; --y) {
        for (int x = 0; x < level.width; ++x) {
            const Slot* s = f.SlotAt(x, y);
            out += x ? " " : "";
            out += !s ? '#' : s->GetShadow() ? 'S' : '-';
        }
        if (y) out += "\n";
    }
    return out;
}
}  // namespace

// A piece falls straight down for as long as it can and tries a diagonal only when the cell below
// is taken. A wall on one side of a corner leaves that diagonal open, and walls on both sides
// close it, which sends the piece to the other side.
TEST(Gravity, FallingAndSlidingTakeTheLinksThatRemain) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"falls through empty cells even with a free diagonal", R"(
            R . .
            . G .
            . . B
            . . .)",
         R"(
            . . .
            . . .
            . . .
            R G B)"},
        {"slides when the cell below holds a resting piece", R"(
            . G .
            . R .)",
         R"(
            . . .
            . R G)"},
        {"a wall on one side of the corner leaves the way round the other", R"(
            . G .
            . R | .)",
         R"(
            . . .
            . R G)"},
        {"walls on both sides of the corner close it; the other side is taken", R"(
            . G ._
            . R | .)",
         R"(
            . . .
            G R .)"},
        {"a wall under a cell stops its piece", R"(
            . G_ .
            . R .)",
         R"(
            . G .
            . R .)"},
        {"gravity arrows send pieces up and sideways", R"(
            .^ . . .
            R^ . B> .>
            . . . .)",
         R"(
            R . . .
            . . . B
            . . . .)"},
    };
    for (const Case& c : cases) {
        BoardFixture f;
        ASSERT_TRUE(f.Build(c.before)) << c.name;
        // A board that never comes to rest fails here, before its picture is compared.
        EXPECT_TRUE(f.RunUntilStill()) << c.name;
        EXPECT_EQ(f.BoardAscii(), Picture(c.after)) << c.name;
    }
}

TEST(Gravity, BlockedPiecesSlideTowardsTheMiddleOfTheBoard) {
    // On a 9-wide board columns 0..4 try the right slide first, columns 5..8 the left.
    const std::map<int, int> landing = {{0, 1}, {3, 4}, {4, 5}, {5, 4}, {8, 7}};
    for (auto [column, expected] : landing) {
        // G stands right above R in the same column. R already rests on the bottom row, so G can
        // only slide, and the cell it lands in shows which side was tried first.
        std::string top, bottom;
        for (int x = 0; x < 9; ++x) {
            top += x == column ? "G " : ". ";
            bottom += x == column ? "R " : ". ";
        }
        BoardFixture f;
        ASSERT_TRUE(f.Build(top + "\n" + bottom));
        EXPECT_TRUE(f.RunUntilStill());
        ASSERT_TRUE(f.ChipAt(expected, 0)) << "column " << column << "\n" << f.BoardAscii();
        // Id 3 is the G piece, which tells it from the R that was in the bottom row from the
        // start.
        EXPECT_EQ(f.ChipAt(expected, 0)->id, 3) << "column " << column;
    }
}

TEST(Gravity, WallsCutStraightLinksAndCornersOnlyWhenBothSidesAreWalled) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(R"(
        . . .
        . . .
        | . . .
    )"));
    Slot* centre = f.SlotAt(1, 1);
    EXPECT_TRUE((*centre)[Side::BottomLeft]);
    // The wall between two cells is set on both of them, and the link is gone from either side.
    centre->SetWall(Side::Left);
    f.SlotAt(0, 1)->SetWall(Side::Right);
    EXPECT_FALSE((*centre)[Side::Left]);
    EXPECT_FALSE((*f.SlotAt(0, 1))[Side::Right]);
    EXPECT_TRUE((*centre)[Side::BottomLeft]) << "one wall keeps the corner";
    // The centre now has walls on its left and bottom, the two sides of that corner. The top left
    // and bottom right corners touch just one wall each and stay open.
    centre->SetWall(Side::Bottom);
    EXPECT_FALSE((*centre)[Side::BottomLeft]);
    EXPECT_FALSE((*f.SlotAt(0, 0))[Side::TopRight]) << "the corner is cut both ways";
    EXPECT_TRUE((*centre)[Side::TopLeft]);
    EXPECT_TRUE((*centre)[Side::BottomRight]);
    // The wall listed on the left edge of column 0 has nothing to cut.
    EXPECT_TRUE((*f.SlotAt(0, 0))[Side::Right]);
}

TEST(Gravity, ShadowMapFollowsGeneratorChainsThroughTeleports) {
    BoardFixture f;
    f.scene.Get<Kestrel::SessionAssistant>()->isPlaying = false;
    ASSERT_TRUE(f.Build(R"(
        .g   #  .
        .t1  #  .T1
        #    #  .
        #    #  .
    )"));
    // Feeding goes down column 0 into the teleport and goes on below its target in column 2. The
    // target itself and the cell above it are reached by no straight fall, so they count as
    // shadowed.
    EXPECT_EQ(ShadowMap(f), Picture(R"(
        - # S
        - # S
        # # -
        # # -)"));
    EXPECT_TRUE(f.SlotAt(2, 2)->teleportTarget);
    EXPECT_TRUE(f.RunUntilStill());
    // Pieces come out at the target and fall from there, so the one cell left empty is the one
    // above it.
    EXPECT_EQ(Occupancy(f), Picture(R"(
        o # .
        o # o
        # # o
        # # o)"));
}

TEST(Gravity, ShadowUnderABlockerIsFilledByDiagonalSlides) {
    BoardFixture f;
    // The pictures below use k, so its kind must be registered before the board is built.
    BoardTests::RegisterTestKinds(*f.scene.Get<Kestrel::Engine::ContentAssistant>());
    ASSERT_TRUE(f.Build(R"(
        .g .g .g  .g .g
        .  .  .k  .  .
        .  .  .   .  .
        .  .  .   .  .
    )"));
    EXPECT_EQ(ShadowMap(f), Picture(R"(
        - - - - -
        - - S - -
        - - S - -
        - - S - -)"));
    EXPECT_TRUE(f.RunUntilStill());
    // The blocker's own cell holds no chip and stays a dot. The shadowed cells under it fill up
    // from the neighbouring columns.
    EXPECT_EQ(Occupancy(f), Picture(R"(
        o o o o o
        o o . o o
        o o o o o
        o o o o o)"));
}

// R rests on O with a free cell at its lower right. When a generator feeds that column the slide
// is refused even though the cell is empty; without the generator R takes it.
TEST(Gravity, NoDiagonalSlideIntoACellAGeneratorFeeds) {
    for (bool fed : {true, false}) {
        BoardFixture f;
        ASSERT_TRUE(f.Build(fed ? ". .g .\nR . .\nO . ." : ". . .\nR . .\nO . ."));
        // One chip holding its gravity is enough to stop generators, yet the other pieces still
        // move, as R does in the second round.
        f.ChipAt(0, 0)->SetGravity(false);  // the generator makes nothing; the feeding stays
        EXPECT_TRUE(f.RunUntilStill());
        EXPECT_EQ(f.BoardAscii(), fed ? Picture(". . .\nR . .\nO . .") : Picture(". . .\n. . .\nO R .")) << fed;
    }
}

TEST(Gravity, TeleportsMoveRestingPiecesAndATeleportIntoNoCellDoesNothing) {
    BoardFixture f;
    // The walls under R and B hold both up, so R can leave its cell only through the teleport, and
    // B, whose teleport leads nowhere, stays put.
    ASSERT_TRUE(f.Build(R"(
        R_t1  .  B_t2
        .     .T1 .
        .     .   #T2
    )"));
    Slot* broken = f.SlotAt(2, 2);
    EXPECT_FALSE(broken->slotTeleport) << "a teleport into no cell is removed";
    EXPECT_TRUE(broken->transform->Find("Teleport")) << "its marker stays";
    ASSERT_TRUE(f.SlotAt(0, 2)->slotTeleport);
    EXPECT_EQ(f.SlotAt(0, 2)->slotTeleport->target.get(), f.SlotAt(1, 1));
    EXPECT_TRUE(f.SlotAt(1, 1)->transform->Find("TTarget"));

    Chip* red = f.ChipAt(0, 2);
    ASSERT_TRUE(red) << f.BoardAscii();
    f.RunFrames(2);
    // The slot changes hands at the start of the move, before the animation ends, so no other
    // piece can take the target meanwhile.
    EXPECT_EQ(red->slot.get(), f.SlotAt(1, 1)) << "the target holds the piece at once";
    EXPECT_TRUE(red->busy()) << "busy while it shrinks and grows back";
    EXPECT_TRUE(f.RunUntilStill());
    EXPECT_EQ(f.BoardAscii(), Picture(R"(
        . . B
        . . .
        . R #)"));
    // Back at its resting scale, so the growing has finished and not merely been cut short.
    EXPECT_FLOAT_EQ(red->transform->localScale.x, 0.89f);
}

TEST(Generators, RefillCountsEveryColourItMakes) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(R"(
        .g .g .g .g .g .g
        .  .  .  .  .  .
        .  .  .  .  .  .
        .  .  .  .  .  .
        .  .  .  .  .  .
        .  .  .  .  .  .
    )", {.colorCount = 3}));
    // The counts belong to the field that Build has just made, so the reference is taken only
    // after it.
    Field& field = *f.scene.Get<Kestrel::FieldAssistant>()->field;
    // Every cell of the level counts once at the start, chip or not.
    const std::array<int32_t, 6> atStart = field.chipsCount;
    EXPECT_EQ(atStart[0] + atStart[1] + atStart[2], 36);
    EXPECT_TRUE(f.RunUntilStill());
    std::array<int, 6> onBoard{};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            Chip* c = f.ChipAt(x, y);
            ASSERT_TRUE(c) << f.BoardAscii();
            ASSERT_TRUE(c->IsColored());
            ++onBoard[static_cast<size_t>(c->id)];
        }
    for (size_t colour = 0; colour < 6; ++colour) {
        // Subtracting the counts from the start leaves just what the generators added: the 36
        // cells were counted once when the board was built, before any piece existed.
        EXPECT_EQ(field.chipsCount[colour] - atStart[colour], onBoard[colour]) << colour;
        if (colour < 3) {
            EXPECT_GT(onBoard[colour], 0) << colour;
        }
    }
}

TEST(Generators, ColourWeightsFavourRareColoursAndSkipTheLastOne) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(". . .", {.colorCount = 3}));
    Field& field = *f.scene.Get<Kestrel::FieldAssistant>()->field;
    // The sum is 9, so colour 0 weighs 9 - 6 = 3, colour 1 weighs 6 and colour 2 weighs 9, out of
    // 18. The colour seen least is drawn most.
    field.chipsCount = {6, 3, 0, 0, 0, 0};
    // With this many draws the standard deviation of a share is below 0.007, so the margin of 0.02
    // is about three of them or more.
    constexpr int kDraws = 6000;
    std::array<int, 3> any{}, notTwo{};
    for (int i = 0; i < kDraws; ++i) {
        // The argument is a colour to leave out, and -1 leaves out none.
        ++any[static_cast<size_t>(field.GetNewChipId(-1))];
        ++notTwo[static_cast<size_t>(field.GetNewChipId(2))];
    }
    // Weights are (sum - own count): 3, 6, 9 and, without colour 2, 3 and 6.
    EXPECT_NEAR(any[0] / double(kDraws), 1 / 6.0, 0.02);
    EXPECT_NEAR(any[1] / double(kDraws), 2 / 6.0, 0.02);
    EXPECT_NEAR(any[2] / double(kDraws), 3 / 6.0, 0.02);
    EXPECT_NEAR(notTwo[0] / double(kDraws), 1 / 3.0, 0.02);
    EXPECT_EQ(notTwo[2], 0);
    // A single candidate has no weight at all and is still chosen.
    field.colorCount = 1;
    // The only colour left weighs 6 - 6 = 0, so a draw by weight alone would have nothing to pick.
    EXPECT_EQ(field.GetNewChipId(-1), 0);
}

TEST(Generators, ProduceNothingWhileBlockedHeldOrDisabled) {
    struct Case {
        const char* name;
        const char* picture;
        void (*setUp)(BoardFixture&);
    } cases[] = {
        {"blocker on the generator", ".gk", [](BoardFixture&) {}},
        {"session disabled", ".g", [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->SetEnabled(false); }},
        {"a chip holds gravity", ".g R", [](BoardFixture& f) { f.ChipAt(1, 0)->SetGravity(false); }},
        {"session not playing", ".g", [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->isPlaying = false; }},
    };
    for (const Case& c : cases) {
        BoardFixture f;
        BoardTests::RegisterTestKinds(*f.scene.Get<Kestrel::Engine::ContentAssistant>());
        ASSERT_TRUE(f.Build(c.picture)) << c.name;
        // Applied after the build and before the first frame of the run, so the generator has no
        // chance to make a piece beforehand.
        c.setUp(f);
        f.RunSeconds(1);
        Chip* made = f.ChipAt(0, 0);
        // Not playing: the generator makes its piece, but nothing falls or rests.
        if (std::string_view(c.name) == "session not playing") {
            // A piece away from the zero position of its slot has been made but has not come to
            // rest there.
            EXPECT_TRUE(made && made->transform->localPosition != Engine::Vector3::zero()) << c.name;
        } else {
            EXPECT_FALSE(made) << c.name;
        }
    }
}

// ---- allocation count ------------------------------------------------------------------------
namespace {
// Switched on just around the frames being measured, so building the board and the test
// framework's own work stay out of the count.
bool countAllocations = false;
long allocations = 0;
}  // namespace

// Replacement allocation functions pair malloc with free by design. The address sanitizer
// brings its own, so the count is taken only without it.
#ifndef __SANITIZE_ADDRESS__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (countAllocations) ++allocations;
    // malloc may return null for a size of zero, but operator new must return a real pointer, so
    // one byte is asked for instead.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The compiler may call the sized form, so it has to be replaced together with the plain one, or
// memory from malloc would go to the wrong deallocator.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

TEST(Gravity, AStillBoardAllocatesNothing) {
#ifdef __SANITIZE_ADDRESS__
    // Under the sanitizer the counting operators above are not compiled in, so the count would
    // stay at 0 and prove nothing.
    GTEST_SKIP() << "allocations are counted in builds without the address sanitizer";
#endif
    BoardFixture f;
    ASSERT_TRUE(f.Build(R"(
        .g .g .g .g .g .g .g .g .g
        .  ?  ?  ?  .  ?  ?  ?  ?
        ?  ?  .  ?  ?  ?  .  ?  ?
        ?  ?  ?  ?  ?  ?  ?  ?  ?
        ?  .  ?  ?  ?  ?  ?  .  ?
        ?  ?  ?  ?  ?  ?  ?  ?  ?
    )"));
    EXPECT_TRUE(f.RunUntilStill());
    // A still board: resting pieces keep their falling routines, cells with nothing to move sleep.
    countAllocations = true;
    allocations = 0;
    f.RunFrames(30);
    // Switched off before the check, since a failing check builds its message with allocations of
    // its own.
    countAllocations = false;
    EXPECT_EQ(allocations, 0);
    // The count sees allocations: a refill makes pieces.
    f.world.DestroyImmediate(f.ChipAt(4, 5)->gameObject);
    // Switched on only after the chip is destroyed, so what is counted comes from the refill. The
    // chip was in the top row, in a generator's own cell, which can therefore make a new piece at
    // once.
    countAllocations = true;
    f.RunFrames(30);
    countAllocations = false;
    EXPECT_GT(allocations, 0);
}
