/*
 * Checks how runs and squares of equal chips are found, rated and turned into points and special
 * pieces. MatchAnaliz and MatchSquareAnaliz look at the board from one cell, FindSolutions gathers
 * their results over the cells, and MatchSolutions takes the list, scores it, marks chips for
 * destruction and may place a new piece. Because the search starts from separate cells, one match
 * turns up several times in the list, and MatchSolutions has to take it once. Boards come from
 * text pictures whose last line is row y = 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/pieces/simple_chip.h"
#include "game/session/session_assistant.h"
#include "tests/session/session_test_kit.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;
using Solution = SessionAssistant::Solution;

namespace {
// Maps a solution's chips to their cells in list order, so that a test can compare the order as
// well as the contents.
std::vector<Utils::int2> Cells(const Solution& s) {
    std::vector<Utils::int2> out;
    for (Chip* c : s.chips) out.push_back(c->slot->coord);
    return out;
}
}  // namespace

TEST(LineAnalysis, RunsArmsHolesAndWalls) {
    struct Case {
        const char* what;
        const char* picture;
        Utils::int2 origin;
        int count;  // 0: no match
        bool h, v;
    };
    // A run is counted along the row and the column through the origin only. In the L, the corner
    // (0, 0) sees three across and three up with itself shared, 3 + 3 - 1 = 5, while the arm's end
    // (2, 0) sees just its row of 3. A hole takes up an x coordinate, so the run after it starts
    // at x = 3; a wall mark takes none, so "R | R R" is x = 0 to 2.
    const Case cases[] = {
        // The chip above the middle is a lone neighbour on the other axis: not part of the match.
        {"row with a bump", "G R G\nR R R", {1, 0}, 3, true, false},
        {"L from its corner", "R G B\nR B G\nR R R", {0, 0}, 5, true, true},
        {"L from an arm's end", "R G B\nR B G\nR R R", {2, 0}, 3, true, false},
        {"a hole cuts the run", "R R # R R R", {3, 0}, 3, true, false},
        {"an empty cell cuts the run", "R . R R", {0, 0}, 0, false, false},
        {"a wall does not", "R | R R", {0, 0}, 3, true, false},
        {"column", "R\nR\nR\nG", {0, 1}, 3, false, true},
        {"two in a row", "R R G", {0, 0}, 0, false, false},
    };
    for (const Case& c : cases) {
        BoardFixture f;
        ASSERT_TRUE(f.Build(c.picture)) << c.what;
        std::optional<Solution> s = f.scene.Get<Kestrel::SessionAssistant>()->MatchAnaliz(f.SlotAt(c.origin.x, c.origin.y));
        if (c.count == 0) {
            EXPECT_FALSE(s) << c.what;
            continue;
        }
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->count, c.count) << c.what;
        // The origin sits on both axes of an L but must be listed once, so the list length has to
        // agree with the count.
        EXPECT_EQ(static_cast<int>(s->chips.size()), c.count) << c.what;
        EXPECT_EQ(s->h, c.h) << c.what;
        EXPECT_EQ(s->v, c.v) << c.what;
        EXPECT_FALSE(s->q) << c.what;
        EXPECT_EQ(s->chips.front(), f.ChipAt(c.origin.x, c.origin.y)) << "origin first: " << c.what;
        EXPECT_EQ(s->x, c.origin.x);
        EXPECT_EQ(s->y, c.origin.y);
        EXPECT_EQ(s->id, f.ChipAt(c.origin.x, c.origin.y)->id);
        EXPECT_EQ(s->potential, 2 * c.count) << "a plain chip alone on a plain board rates 2: " << c.what;
    }
}

TEST(LineAnalysis, OrderIsOriginThenRightLeftTopBottom) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("G R G G\nR R R B\nG R G B"));
    std::optional<Solution> s = f.scene.Get<Kestrel::SessionAssistant>()->MatchAnaliz(f.SlotAt(1, 1));
    ASSERT_TRUE(s);
    // The picture is a plus around (1, 1) with arms one cell long, so each entry after the origin
    // stands for one direction.
    EXPECT_EQ(Cells(*s), (std::vector<Utils::int2>{{1, 1}, {2, 1}, {0, 1}, {1, 2}, {1, 0}}));
}

TEST(LineAnalysis, UniversalColourTakesTheBestColourAndKeepsItsId) {
    struct Case {
        const char* picture;
        int id;
        int count;
    };
    // Two reds and three blues: blue is worth more. Two and two: the lower colour wins the tie.
    for (const Case c : {Case{"R R Y B B B", 4, 4}, Case{"R R Y B B G", 0, 3}}) {
        BoardFixture f;
        ASSERT_TRUE(f.Build(c.picture));
        Chip* joker = f.ChipAt(2, 0);
        // The Y in the picture only puts a chip in the cell; its colour is overwritten before the
        // analysis.
        joker->id = Chip::universalColorId;
        std::optional<Solution> s = f.scene.Get<Kestrel::SessionAssistant>()->MatchAnaliz(f.SlotAt(2, 0));
        ASSERT_TRUE(s) << c.picture;
        EXPECT_EQ(s->id, c.id) << c.picture;
        EXPECT_EQ(s->count, c.count) << c.picture;
        EXPECT_EQ(joker->id, Chip::universalColorId) << "restored";
        // A universal chip next to a run joins it whatever the run's colour.
        std::optional<Solution> fromRun = f.scene.Get<Kestrel::SessionAssistant>()->MatchAnaliz(f.SlotAt(0, 0));
        ASSERT_TRUE(fromRun) << c.picture;
        // Seen from (0, 0) the colour is fixed as red, so the joker extends the run to 3 and the
        // blues beyond it stay out.
        EXPECT_EQ(fromRun->count, 3);
    }
}

TEST(SquareAnalysis, BlocksSharedChipsAndSwitches) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R R R G\nR R R B"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // (1, 0) belongs to the blocks over x = 0-1 and x = 1-2. Each has 4 chips and they share the 2
    // in column 1, so the count is 4 + 4 - 2 = 6. The corner (0, 0) belongs to one block and gets
    // 4.
    std::optional<Solution> middle = s.MatchSquareAnaliz(f.SlotAt(1, 0));
    ASSERT_TRUE(middle);
    EXPECT_TRUE(middle->q);
    // The same cell also lies in a row of three, but the square analysis leaves the line flags
    // unset.
    EXPECT_FALSE(middle->h || middle->v);
    EXPECT_EQ(middle->count, 6) << "two blocks, the shared chips once";
    std::optional<Solution> corner = s.MatchSquareAnaliz(f.SlotAt(0, 0));
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->count, 4);
    EXPECT_FALSE(s.MatchSquareAnaliz(f.SlotAt(3, 0)));

    s.squareCombination = false;
    EXPECT_FALSE(s.MatchSquareAnaliz(f.SlotAt(0, 0)));
    // Switched back on first, so that the next refusal can come only from the chip lock.
    s.squareCombination = true;
    LevelProfile::main->chipLock = "SimpleBomb,LadyBird";
    EXPECT_FALSE(s.MatchSquareAnaliz(f.SlotAt(0, 0))) << "squares are off on Ladybird-locked levels";
    EXPECT_TRUE(s.MatchAnaliz(f.SlotAt(0, 0))) << "lines are not";
}

TEST(FindSolutions, EveryCellLineBeforeSquare) {
    BoardFixture f;
    // No line of three exists here, so all four results must be squares.
    ASSERT_TRUE(f.Build("R R G\nR R B"));
    std::vector<Solution> all = f.scene.Get<Kestrel::SessionAssistant>()->FindSolutions();
    ASSERT_EQ(all.size(), 4u) << "the square from each of its cells";
    for (const Solution& s : all) EXPECT_TRUE(s.q);
    BoardFixture g;
    ASSERT_TRUE(g.Build("R R R\nR R B"));
    all = g.scene.Get<Kestrel::SessionAssistant>()->FindSolutions();
    // Cells in level order: (0,0) square; (1,0) square; (2,0) none; (0,1) line, square; ...
    ASSERT_GE(all.size(), 2u);
    // (0, 0) has only two reds in its row and two in its column, so its first result is the square
    // and not a line.
    EXPECT_TRUE(all[0].q);
    std::vector<bool> kinds;
    for (const Solution& s : all)
        if (s.x == 0 && s.y == 1) kinds.push_back(s.q);
    // `q` is false for a line and true for a square, so this reads as the line first, then the
    // square from the same cell.
    EXPECT_EQ(kinds, (std::vector<bool>{false, true}));
}

// Shape -> points, special piece, and where it is made: on the plain chip that moved last.
TEST(MatchSolutions, ShapesScoreAndMakeTheirPieceOnTheLastMovedChip) {
    Testing::UseBombMarkers();
    struct Case {
        const char* shape;
        const char* picture;
        Utils::int2 lastMoved;
        int points;
        int destroyed;
        const char* piece;  // "" for none
    };
    // The points double with each chip beyond three: 100 for 3, 200 for 4, 400 for 5, 800 for 6,
    // up to 100 * 2^6 = 6400 for the 9 chips of the three by three block. Squares follow the same
    // scale, so "two rows of three" gives 800 for one match of 6 and not 100 for each row.
    const Case cases[] = {
        {"three", "R R R G", {1, 0}, 100, 3, ""},
        {"four across", "R R R R G", {2, 0}, 200, 4, "VLineBomb"},
        {"four down", "R G\nR G\nR B\nR B", {0, 2}, 200, 4, "HLineBomb"},
        {"five across", "R R R R R G", {4, 0}, 400, 5, "UltraColorBomb"},
        {"L of five", "R G B\nR B G\nR R R", {0, 2}, 400, 5, "SimpleBomb"},
        {"L of six", "R G B G\nR B G B\nR R R R", {3, 0}, 800, 6, "CrossBomb"},
        {"L of seven", "R G B G\nR B G B\nR G B G\nR R R R", {0, 0}, 1600, 7, "ColorBomb"},
        {"square", "R R G\nR R B", {1, 1}, 200, 4, "Ladybird"},
        {"two rows of three: the square wins", "R R R\nR R R", {2, 1}, 800, 6, "Ladybird"},
        {"three by three", "R R R\nR R R\nR R R", {2, 2}, 6400, 9, "Ladybird"},
    };
    for (const Case& c : cases) {
        BoardFixture f;
        ASSERT_TRUE(f.Build(c.picture)) << c.shape;
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        // Held as Refs because MatchSolutions may remove chips; a Ref to a destroyed chip tests
        // false and can still be looked at below.
        std::vector<Engine::Ref<Chip>> reds;
        int stamp = 1;
        for (const auto& [position, cell] : Slot::all)
            if (Chip* chip = cell->chip()) {
                // Gives the chips distinct, rising stamps so that no tie decides where the piece
                // goes. The largest picture has 16 cells, so the 1000 set below is above all of
                // them.
                chip->movementID = stamp++;
                if (chip->id == 0) reds.push_back(chip);
            }
        f.ChipAt(c.lastMoved.x, c.lastMoved.y)->movementID = 1000;
        // Taken as a baseline, since the count is not zero at this point: starting the level
        // already adds to it.
        const int events = s.eventCount;
        std::vector<Solution> solutions = s.FindSolutions();
        s.MatchSolutions(solutions);
        EXPECT_EQ(s.score, c.points) << c.shape;
        EXPECT_EQ(s.eventCount, events + 1) << "one match taken: " << c.shape;
        int destroyed = 0;
        // Counts reds that still exist and are marked. The chip that gives way to the new piece is
        // among them, so four across expects 4 and not 3.
        for (const auto& r : reds) destroyed += r && r->destroying;
        EXPECT_EQ(destroyed, c.destroyed) << c.shape;
        // Looked up again after the match, because the cell may now hold the new piece in place of
        // the stamped chip.
        Chip* at = f.ChipAt(c.lastMoved.x, c.lastMoved.y);
        if (*c.piece) {
            ASSERT_TRUE(at) << c.shape;
            EXPECT_EQ(at->chipType, c.piece) << c.shape;
            if (std::string(c.piece) != "UltraColorBomb") {
                EXPECT_EQ(at->id, 0) << "the match's colour: " << c.shape;
            }
            // The rest of the plain chips fly to it.
            for (const auto& r : reds)
                if (r && r.get() != at && r->slot)
                    if (auto* plain = dynamic_cast<SimpleChip*>(r->GetLogic())) {
                        EXPECT_EQ(plain->target.get(), at->slot.get());
                    }
        } else {
            ASSERT_TRUE(at);
            // A match of three makes nothing, so the cell still holds its plain chip, now marked
            // for destruction.
            EXPECT_EQ(at->chipType, "SimpleChip") << c.shape;
        }
    }
}

TEST(MatchSolutions, RowOfFiveFoundFiveTimesIsTakenOnce) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R R R R R"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    std::vector<Solution> solutions = s.FindSolutions();
    // One solution for each of the five cells, all describing the same row. Taking them all would
    // give 5 * 400 = 2000 points instead of 400.
    EXPECT_EQ(solutions.size(), 5u);
    s.MatchSolutions(solutions);
    EXPECT_EQ(s.score, 400);
    EXPECT_EQ(s.eventCount, 2) << "level start + one match";
    EXPECT_DOUBLE_EQ(s.bombsCount, 4.0);
}

TEST(MatchSolutions, NoPieceFromBreakersUnknownPiecesOrWhileNotPlaying) {
    {
        // A chip that breaks bombs: destroyed and scored, no piece.
        BoardFixture f;
        // Has to come before Build, because the picture already uses the test piece's mark.
        SessionTests::UseTestPieces(f);
        ASSERT_TRUE(f.Build("R RN R R G"));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        // Makes x = 3 the last moved chip, the cell where a row of four would otherwise get its
        // piece.
        for (int x = 0; x < 4; ++x) f.ChipAt(x, 0)->movementID = x + 1;
        std::vector<Solution> solutions = s.FindSolutions();
        ASSERT_FALSE(solutions.empty());
        EXPECT_TRUE(solutions[0].b);
        s.MatchSolutions(solutions);
        EXPECT_EQ(s.score, 200);
        // Without the breaker at x = 1 this row would make a VLineBomb. Here the types stay as
        // built, though the match still scores 200.
        for (int x = 0; x < 4; ++x) EXPECT_EQ(f.ChipAt(x, 0)->chipType, x == 1 ? "TestPlain" : "SimpleChip");
        EXPECT_TRUE(f.ChipAt(3, 0)->destroying);
    }
    {
        BoardFixture f;
        ASSERT_TRUE(f.Build("R R R R G"));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        // The only rule loaded fits the row of four but names a piece that does not exist. The
        // match has to go through without a piece: 200 points and four plain chips.
        ASSERT_TRUE(s.LoadCombinations(R"([{"chip": "NoSuchPiece", "horizontal": true, "vertical": false, "minCount": 3}])"));
        std::vector<Solution> solutions = s.FindSolutions();
        s.MatchSolutions(solutions);
        EXPECT_EQ(s.score, 200);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(f.ChipAt(x, 0)->chipType, "SimpleChip");
    }
    {
        BoardFixture f;
        ASSERT_TRUE(f.Build("R R R"));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        // The search runs as usual; it is MatchSolutions that must do nothing, so there are no
        // points and no chip is marked.
        s.isPlaying = false;
        std::vector<Solution> solutions = s.FindSolutions();
        s.MatchSolutions(solutions);
        EXPECT_EQ(s.score, 0);
        EXPECT_FALSE(f.ChipAt(0, 0)->destroying);
    }
}

TEST(MatchSolutions, NeighbourHitsLayersAndJam) {
    Testing::UseElementMarkers();
    {
        BoardFixture f;
        BoardFixture::Level jam;
        jam.target = FieldTarget::Jam;
        ASSERT_TRUE(f.Build("Rm R R G", jam));
        std::optional<Solution> line = f.scene.Get<Kestrel::SessionAssistant>()->MatchAnaliz(f.SlotAt(0, 0));
        ASSERT_TRUE(line);
        // Each chip rates 2, and 100 more on a cell without jam; the match adds 10 for each chip
        // it would newly put jam under.
        EXPECT_EQ(line->potential, 2 * 3 + 2 * 100 + (3 - 1) * 10) << "two chips would newly get jam";
    }
    BoardFixture f;
    BoardFixture::Level level;
    level.target = FieldTarget::Jam | FieldTarget::Biscuit;
    // A Block above the match; its left chip stands on jam and on jelly.
    ASSERT_TRUE(f.Build("G .b0 B G\nRmj R R G", level));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    std::vector<Solution> solutions = s.FindSolutions();
    s.MatchSolutions(solutions);
    // Breaking and falling take frames, so the board is compared only once it has come to rest.
    f.RunUntilStill();
    // With the reds gone, G drops from (0, 1) to (0, 0) and B from (2, 1) to (2, 0). Column 1 had
    // only the Block above it, so its bottom cell ends empty, with jam. Nothing refills the top
    // row.
    EXPECT_EQ(f.BoardAscii(), BoardFixture::Normalize(". . . G\nGm .m Bm G"))
        << "the block took the hit, the jelly went, the match spread its jam";
}
