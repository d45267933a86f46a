/*
 * These tests draw small levels as text, let the fixture turn each drawing into a level profile
 * and build it, then inspect the resulting cells, pieces, blockers and layers. Drawings list the
 * top row first, while coordinates count from the bottom-left corner, so the last line of a
 * drawing is y = 0. The built cells are reached through the static map Slot::all and the level
 * through LevelProfile::main, so each test makes its own fixture before it touches either. Exact
 * colour ids depend on the level number, because level colours pass through a mask that shifts
 * them. The last tests look at the content templates and at the tables and parameters loaded from
 * JSON text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/content_assistant.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "game/board/field.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/board/slot_generator.h"
#include "game/board/slot_gravity.h"
#include "game/board/slot_teleport.h"
#include "game/pieces/animation_assistant.h"
#include "game/pieces/chip.h"
#include "game/pieces/piece_kinds.h"
#include "game/pieces/simple_chip.h"
#include "game/profile/project_parameters.h"
#include "game/session/session_assistant.h"
#include "tests/board/test_kinds.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using BoardTests::TestBlock;
using BoardTests::TestLayer;
using Kestrel::Testing::BoardFixture;

namespace {
// Puts an expected drawing through the fixture's own normalisation, so that indented raw strings
// can be compared with what BoardAscii returns.
std::string Picture(std::string_view text) { return BoardFixture::Normalize(text); }

// Gives a drawing in which each cell asks for a random colour; width 2 and height 2 give two lines
// of "? ? ", each with a trailing space.
std::string AllRandom(int width, int height) {
    std::string row, out;
    for (int x = 0; x < width; ++x) row += "? ";
    for (int y = 0; y < height; ++y) out += row + "\n";
    return out;
}

// Looks at direct children only and matches the start of the name, so "Wall_" finds the walls on
// all sides while "Wall_Top" finds one side. The pointers are borrowed from the scene and last no
// longer than the objects do.
std::vector<Engine::GameObject*> ChildrenNamed(const Slot* s, std::string_view prefix) {
    std::vector<Engine::GameObject*> out;
    for (Engine::Transform* t : s->transform->children())
        if (t->gameObject->name.rfind(prefix, 0) == 0) out.push_back(t->gameObject);
    return out;
}
}  // namespace

// The drawing is 3 wide and 2 high with a hole at (1, 0). The letters after a piece mark its cell:
// g becomes a generator, s a sugar exit, t1 a teleport and T1 its target, while the bars stand for
// walls.
TEST(BoardBuild, CellsDecorationsAndTheirPlaces) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(R"(
        | Rg  | G    .t1
          Rs    #    .T1
    )", {.target = FieldTarget::SugarDrop}));
    EXPECT_EQ(f.BoardAscii(), Picture("R G .\nR # ."));
    ASSERT_TRUE(Slot::folder);
    EXPECT_EQ(Slot::folder->name, "Slots");
    // Six places less the hole leave five; a hole gets no cell object at all, not an empty one.
    EXPECT_EQ(Slot::all.size(), 5u);

    Slot* corner = f.SlotAt(0, 0);
    EXPECT_EQ(corner->gameObject->name, "Slot_0x0");
    EXPECT_EQ(f.SlotAt(2, 1)->gameObject->name, "Slot_2x1");
    // The cell at (0, 0) and the one above it take different background sprites.
    EXPECT_EQ(corner->GetComponent<Engine::SpriteRenderer>()->sprite, "SlotEmpty0");
    EXPECT_EQ(f.SlotAt(0, 1)->GetComponent<Engine::SpriteRenderer>()->sprite, "SlotEmpty1");
    // The board is centred on the origin.
    EXPECT_NEAR(corner->transform->position().x, -0.7f, 1e-5);
    // Cells are 0.7 apart, so with two rows the lower one lies half a step under the origin, at
    // -0.35; with three columns the left one lies a whole step out, at -0.7.
    EXPECT_NEAR(corner->transform->position().y, -0.35f, 1e-5);
    EXPECT_NEAR(f.ChipAt(0, 0)->transform->localScale.x, 0.89f, 1e-6);
    EXPECT_EQ(f.ChipAt(0, 0)->gameObject->name, "SimpleChipRed");
    // Pieces hang under their cell's transform, so the parent has to change whenever a piece
    // changes cells.
    EXPECT_EQ(f.ChipAt(0, 0)->transform->parent(), corner->transform);

    EXPECT_TRUE(f.SlotAt(0, 1)->generator);
    EXPECT_TRUE(f.SlotAt(0, 1)->GetComponent<SlotGenerator>());
    EXPECT_FALSE(f.SlotAt(1, 1)->GetComponent<SlotGenerator>());
    EXPECT_FALSE(f.SlotAt(1, 1)->GetComponent<SlotTeleport>()) << "only teleport cells keep the component";
    EXPECT_EQ(ChildrenNamed(f.SlotAt(2, 1), "Teleport").size(), 1u);
    EXPECT_EQ(ChildrenNamed(f.SlotAt(2, 0), "TTarget").size(), 1u);
    EXPECT_TRUE(corner->sugarDropSlot);
    EXPECT_EQ(ChildrenNamed(corner, "SugarDrop").size(), 1u);
    EXPECT_EQ(f.SlotAt(1, 1)->slotGravity->fallingDirection, Side::Null) << "nothing falls into the top row";
    // The direction names the side a piece arrives from, not the side it moves to: the corner is
    // fed by the cell above it and so reads Top.
    EXPECT_EQ(corner->slotGravity->fallingDirection, Side::Top);

    // One wall piece per open edge: 12 around the cells and the hole, one for the listed wall
    // between the two top-left cells; the wall on the left edge of column 0 adds none.
    size_t walls = 0;
    for (auto& [position, s] : Slot::all) walls += ChildrenNamed(s.get(), "Wall_").size();
    // Five cells have 20 sides, and the four neighbouring pairs hide two sides each, which leaves
    // 20 - 8 = 12 open edges. The listed wall makes 13; a wall placed once from each of its two
    // cells would give 14.
    EXPECT_EQ(walls, 13u);
    auto top = ChildrenNamed(f.SlotAt(1, 1), "Wall_Top");
    ASSERT_EQ(top.size(), 1u);
    // Half of the 0.7 cell size puts the piece exactly on the cell's upper edge.
    EXPECT_NEAR(top[0]->transform->localPosition.y, 0.35f, 1e-5);
    // The wall between two cells may hang under either of them, so finding it on one side is
    // enough; the total above already rules out a second copy.
    EXPECT_FALSE(ChildrenNamed(f.SlotAt(0, 1), "Wall_Right").empty() && ChildrenNamed(f.SlotAt(1, 1), "Wall_Left").empty());

    // A cell is picked by its collider on the physics layer "Slot".
    const Engine::Vector3 p = f.SlotAt(2, 0)->transform->position();
    // A ray with no direction and no length tests a single point. The offset of 0.2 is off centre
    // but still within the collider, which reaches 0.35 from the middle of the cell.
    Engine::RaycastHit2D hit = Engine::Physics2D::Raycast({p.x + 0.2f, p.y - 0.2f}, {}, 0, Engine::LayerMask::GetMask({"Slot"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.transform, f.SlotAt(2, 0)->transform);
}

// The same s mark that made an exit in the first test makes neither the flag nor the decoration
// here, because the level is built without the sugar goal.
TEST(BoardBuild, SugarExitsOnlyUnderTheSugarGoal) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("Rs"));
    EXPECT_FALSE(f.SlotAt(0, 0)->sugarDropSlot);
    EXPECT_TRUE(ChildrenNamed(f.SlotAt(0, 0), "SugarDrop").empty());
}

TEST(BoardBuild, StartingColoursNeverEndALineOfThree) {
    // Three colours leave the least room to avoid a line and six the most. Fifteen seeds for each
    // count give 45 boards, each in a fresh fixture.
    for (int colours : {3, 4, 6})
        for (uint64_t seed = 1; seed <= 15; ++seed) {
            BoardFixture f(seed);
            ASSERT_TRUE(f.Build(AllRandom(9, 9), {.colorCount = colours}));
            // Coloured row by row from the bottom, the last of any three in a line is an end of it.
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x) {
                    const int id = f.ChipAt(x, y)->id;
                    // Ids stay below the colour count only while the mask leaves level colours
                    // unshifted; on level 7, in a later test, four colours come out as 1 to 4.
                    ASSERT_LT(id, colours);
                    EXPECT_FALSE(x >= 2 && f.ChipAt(x - 1, y)->id == id && f.ChipAt(x - 2, y)->id == id);
                    EXPECT_FALSE(y >= 2 && f.ChipAt(x, y - 1)->id == id && f.ChipAt(x, y - 2)->id == id);
                }
            const auto& counts = f.scene.Get<Kestrel::FieldAssistant>()->field->chipsCount;
            int total = 0;
            for (int c : counts) total += c;
            // The counts per colour have to add up to the 9 x 9 cells, so each starting piece is
            // counted once, including those whose colour was drawn at random.
            EXPECT_EQ(total, 81);
        }
}

// With three colours in play, the pair on the left rules out 0, the pair on the right rules out 1
// and the pair below rules out 2. Nothing is left for the middle cell, so the choice has to fall
// back to the full range instead of failing.
TEST(BoardBuild, StartingColourFallsBackWhenEveryColourIsExcluded) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        BoardFixture f(seed);
        ASSERT_TRUE(f.Build(R"(
            R R ? O O
            . . Y . .
            . . Y . .
        )", {.colorCount = 3}));
        seen.insert(f.ChipAt(2, 2)->id);
        // Colours go into the board's own copies of the cell records, never the level's.
        EXPECT_EQ((*LevelProfile::main->slots)[12]->color_id, 0);
        // The records run row by row from the bottom, so on a board 5 wide index 12 is 2 * 5 + 2,
        // which is the random cell at (2, 2).
        EXPECT_EQ((*LevelProfile::main->slots)[12]->position, int2(2, 2));
    }
    // Seeing all three ids over the forty seeds shows that the fallback still draws at random and
    // does not settle on one fixed colour.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// Entry i of the mask is (i + level number) mod 6. For level 7 the shift is 1, so level colours 0
// to 3 become board colours 1 to 4 and level colour 5 wraps round to 0.
TEST(BoardBuild, ColourMaskShiftsLevelColoursByTheLevelNumber) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(AllRandom(6, 6), {.number = 7, .colorCount = 4}));
    std::set<int> ids;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) ids.insert(f.ChipAt(x, y)->id);
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4}));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    EXPECT_EQ(s.colorMask, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 0}));
    // This lookup goes the other way, from board colour to level colour: 1 was made from 0, and 0
    // from 5. A value that is not in the mask gives -1.
    EXPECT_EQ(s.GetRestoreColorMask(1), 0);
    EXPECT_EQ(s.GetRestoreColorMask(0), 5);
    EXPECT_EQ(s.GetRestoreColorMask(9), -1);
    // A preset level colour goes through the same mask: R is level colour 0, board colour 1.
    ASSERT_TRUE(f.Build("R", {.number = 7}));
    EXPECT_EQ(f.ChipAt(0, 0)->id, 1);
    EXPECT_EQ(SessionAssistant::ColorMaskFor(6), (std::array<int32_t, 6>{0, 1, 2, 3, 4, 5}));
    // A negative number still has to give valid indices: -1 shifts down by one and wraps, so level
    // colour 0 becomes 5, where a plain C++ remainder would give -1.
    EXPECT_EQ(SessionAssistant::ColorMaskFor(-1), (std::array<int32_t, 6>{5, 0, 1, 2, 3, 4}));
}

// Each case spoils one thing in an otherwise valid level, so the reason found in the error can
// only come from that change. The spoilers capture nothing, which is what lets them be stored as
// plain function pointers.
TEST(BoardBuild, UnsoundLevelsAreRefusedAndTheBoardStays) {
    struct Case {
        const char* name;
        void (*spoil)(LevelProfile&);
        const char* reason;
    } cases[] = {
        {"no width", [](LevelProfile& p) { p.width = 0; }, "width 0 is outside 1..12"},
        {"too high", [](LevelProfile& p) { p.height = 13; }, "height 13 is outside 1..12"},
        {"seven colours", [](LevelProfile& p) { p.colorCount = 7; }, "colour count 7"},
        {"cell off the board", [](LevelProfile& p) { p.slots->push_back(std::make_shared<SlotSettings>(int2(3, 0))); },
         "cell (3, 0) lies outside the 3 x 1 board"},
        {"cell below the board",
         [](LevelProfile& p) { p.slots->push_back(std::make_shared<SlotSettings>(int2(0, -2))); }, "cell (0, -2)"},
        {"no cells", [](LevelProfile& p) { p.slots->clear(); }, "the level has no cells"},
        {"the lowest limit", [](LevelProfile& p) { p.limit = INT32_MIN; }, "limit -2147483648 is outside 1..9999"},
        {"no moves", [](LevelProfile& p) { p.limit = 0; }, "limit 0 is outside"},
        {"no seconds",
         [](LevelProfile& p) {
             // The range check on the limit covers timed levels as well as those counted in moves.
             p.limitation = Limitation::Time;
             p.limit = -5;
         },
         "limit -5 is outside"},
        {"a limit without end", [](LevelProfile& p) { p.limit = INT32_MAX; }, "limit 2147483647 is outside"},
    };
    for (const Case& c : cases) {
        BoardFixture f;
        // A good board stands first, so that a refused build has something to lose. The refused
        // level uses other colours, which lets the check at the end tell the two boards apart.
        ASSERT_TRUE(f.Build("R G B"));
        auto bad = f.Profile("O O Y");
        c.spoil(*bad);
        std::vector<std::string> errors;
        // The sink captures a local vector by reference, so it must be taken out before that
        // vector goes out of scope.
        auto previous = Engine::Log::SetSink([&](Engine::LogLevel level, std::string_view line) {
            if (level == Engine::LogLevel::Error) errors.emplace_back(line);
        });
        EXPECT_FALSE(f.BuildProfile(bad)) << c.name;
        // The old sink goes back before the first ASSERT, since a failing ASSERT returns from the
        // test at once and would leave the log calling into dead locals.
        Engine::Log::SetSink(previous);
        EXPECT_NE(f.scene.Get<Kestrel::FieldAssistant>()->lastBuildError.find(c.reason), std::string::npos) << c.name << ": " << f.scene.Get<Kestrel::FieldAssistant>()->lastBuildError;
        // A refused level logs exactly one error, even though the reason is also kept in
        // lastBuildError.
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find("board not built"), std::string::npos) << errors[0];
        EXPECT_EQ(Slot::all.size(), 3u) << c.name;
        // Blue is 4, while the refused level has yellow, 2, in this cell; a build that swapped
        // pieces before checking the level would show here.
        EXPECT_EQ(f.ChipAt(2, 0)->id, 4) << c.name << ": the previous board stays";
    }
}

// Unknown names do not make a level unsound: the build succeeds, and only the part with the
// unknown name is left out of its cell.
TEST(BoardBuild, WhatTheGameDoesNotHaveIsSkippedWithAWarningNamingTheKey) {
    BoardFixture f;
    auto level = f.Profile("R G B", {.number = 6, .target = FieldTarget::Jam});
    (*level->slots)[0]->chip = "Dragon";
    (*level->slots)[1]->block_type = "Moat";
    (*level->slots)[2]->jam = "Jam \x1b[2JC";
    std::vector<std::string> warnings;
    auto previous = Engine::Log::SetSink([&](Engine::LogLevel level, std::string_view line) {
        if (level == Engine::LogLevel::Warning) warnings.emplace_back(line);
    });
    const bool built = f.BuildProfile(level);
    Engine::Log::SetSink(previous);
    ASSERT_TRUE(built) << "a level that can be played is played";
    EXPECT_EQ(f.BoardAscii(), ". G B");
    EXPECT_EQ(f.SlotAt(1, 0)->block.get(), nullptr);
    // Comparing the whole list fixes the order of the cells and fails on extra warnings too. The
    // raw string holds a backslash followed by x1b, so the control character in the name has to
    // reach the log as visible text, not as a raw byte.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            R"(level 6: cell (0, 0) "chip": no piece kind "Dragon"; the cell starts empty)",
                            R"(level 6: cell (1, 0) "block": no blocker "Moat"; the cell has none)",
                            R"(level 6: cell (2, 0) "jam": no jam "Jam \x1b[2JC"; the cell has none)",
                        }));
}

TEST(BoardBuild, BlockersLayersAndTheHitsRoutedToThem) {
    BoardFixture f;
    // The kinds have to be registered before Build, because the board looks up blockers and layers
    // by name while it is being made.
    BoardTests::RegisterTestKinds(*f.scene.Get<Kestrel::Engine::ContentAssistant>());
    ASSERT_TRUE(f.Build(R"(
        .   Rk  Gu
        Bc  Yj2 Oj1x1
        .   Pk  .j1
    )", {.target = FieldTarget::Biscuit | FieldTarget::Glass}));
    // A blocker that holds no piece suppresses the starting piece; the others keep theirs.
    EXPECT_EQ(f.BoardAscii(), Picture(". . G\nB Y O\n. . ."));
    // The crate stands in the middle of the top row, where the drawing also asks for a red piece;
    // the cast shows that the registered test kind was used.
    auto* crate = dynamic_cast<TestBlock*>(f.SlotAt(1, 2)->block.get());
    ASSERT_TRUE(crate);
    EXPECT_TRUE(crate->initialized);
    EXPECT_EQ(crate->slot.get(), f.SlotAt(1, 2));
    EXPECT_EQ(crate->gameObject->name, "Crate_1x2");
    EXPECT_EQ(crate->transform->parent(), f.SlotAt(1, 2)->transform);

    // Glass takes the layer slot; the jelly object exists but is not the cell's layer.
    Slot* both = f.SlotAt(2, 1);
    EXPECT_EQ(both->biscuit->gameObject->name, "Glass_2x1");
    EXPECT_EQ(both->biscuit->slot.get(), both);
    EXPECT_TRUE(dynamic_cast<TestLayer*>(both->biscuit.get())->initialized);
    EXPECT_EQ(ChildrenNamed(both, "Biscuit_2x1").size(), 1u);
    // The digit after j becomes the level of the layer.
    EXPECT_EQ(f.SlotAt(1, 1)->biscuit->level, 2);
    EXPECT_NEAR(f.SlotAt(1, 1)->biscuit->transform->localScale.x, 0.82f, 1e-6);

    // A match hit (radius) reaches the neighbours that accept it; the cell's own blocker always.
    auto* sack = dynamic_cast<TestBlock*>(f.SlotAt(0, 1)->block.get());
    auto* cover = dynamic_cast<TestBlock*>(f.SlotAt(2, 2)->block.get());
    auto* lower = dynamic_cast<TestBlock*>(f.SlotAt(1, 0)->block.get());
    // The hit is centred on (1, 1), so it reaches the crate above, the sack to the left and the
    // blocker below. The cover at (2, 2) touches that cell only at a corner and is left alone.
    f.scene.Get<Kestrel::FieldAssistant>()->BlockCrush({1, 1}, true, false);
    EXPECT_EQ(crate->hits, (std::vector<bool>{false}));
    EXPECT_EQ(sack->hits, (std::vector<bool>{false}));
    EXPECT_EQ(lower->hits, (std::vector<bool>{false}));
    EXPECT_TRUE(cover->hits.empty());
    // Without the radius only the cell's own blocker is hit: the crate next to it stays at one
    // hit. The last argument is the value each blocker records, hence true here and false before.
    f.scene.Get<Kestrel::FieldAssistant>()->BlockCrush({2, 2}, false, true);
    EXPECT_EQ(cover->hits, (std::vector<bool>{true}));
    EXPECT_EQ(crate->hits.size(), 1u);

    // Layers are hit only where no blocker stands.
    f.scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({1, 1});
    f.scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({2, 1});
    // No cell exists at (9, 9), so this call must pass without effect.
    f.scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({9, 9});
    EXPECT_EQ(dynamic_cast<TestLayer*>(f.SlotAt(1, 1)->biscuit.get())->hits, 1);
    EXPECT_EQ(dynamic_cast<TestLayer*>(both->biscuit.get())->hits, 1);

    // Nothing falls into or slides out over a blocker's cell (these stand-ins leave their own
    // cell's gravity on, so their pieces fall out).
    EXPECT_TRUE(f.RunUntilStill());
    // In the right column the orange piece drops to the bottom and the green one follows it by one
    // cell; on the left the blue piece drops too. The yellow piece stays at (1, 1) because the
    // cell below it holds a blocker.
    EXPECT_EQ(f.BoardAscii(), Picture(". . .\n. Y G\nB . O"));
}

// With only the glass goal set, j marks are ignored: the first cell gets its glass and no jelly
// object, and the second, which has nothing but a j mark, gets no layer.
TEST(BoardBuild, LayersNeedTheirGoal) {
    BoardFixture f;
    BoardTests::RegisterTestKinds(*f.scene.Get<Kestrel::Engine::ContentAssistant>());
    ASSERT_TRUE(f.Build("Rj2x1 Gj1", {.target = FieldTarget::Glass}));
    EXPECT_EQ(f.SlotAt(0, 0)->biscuit->gameObject->name, "Glass_0x0");
    EXPECT_TRUE(ChildrenNamed(f.SlotAt(0, 0), "Biscuit").empty());
    EXPECT_FALSE(f.SlotAt(1, 0)->biscuit);
}

TEST(BoardBuild, PieceFactoriesAndPowerups) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(R"(
        . .
        R G
    )"));
    FieldAssistant& fa = *f.scene.Get<Kestrel::FieldAssistant>();
    Chip* red = f.ChipAt(0, 0);
    // The position is copied before the piece is replaced, so the later comparison does not depend
    // on where the old piece ends up.
    const Engine::Vector3 redAt = red->transform->position();

    // A factory on an occupied cell puts the new piece where the old one is and only unlinks it.
    Chip* blue = fa.GetNewSimpleChip({0, 0}, {5, 5, 0}, 4);
    ASSERT_TRUE(blue);
    EXPECT_EQ(f.ChipAt(0, 0), blue);
    EXPECT_EQ(blue->gameObject->name, "Chip_Blue");
    EXPECT_EQ(blue->id, 4);
    EXPECT_EQ(blue->transform->position(), redAt);
    EXPECT_FALSE(red->slot);
    EXPECT_FALSE(red->destroying);

    // A powerup replaces the piece at once, keeping its colour.
    Engine::Ref<Chip> green = f.ChipAt(1, 0);
    Chip* special = fa.AddPowerup({1, 0}, "SimpleChip");
    ASSERT_TRUE(special);
    EXPECT_FALSE(green) << "the old piece is gone at once";
    EXPECT_EQ(f.ChipAt(1, 0), special);
    EXPECT_EQ(special->id, 3);
    EXPECT_EQ(special->gameObject->name, "SimpleChipGreen");
    // A powerup is drawn a tenth larger than an ordinary piece: 1.1 * 0.89 = 0.979.
    EXPECT_NEAR(special->transform->localScale.x, 1.1f * 0.89f, 1e-6);

    // Names without a chip-info row make nothing and take nothing.
    EXPECT_FALSE(fa.GetNewBomb({0, 0}, "Fireworks", {}, 0));
    EXPECT_FALSE(fa.AddPowerup({0, 0}, "Fireworks"));
    EXPECT_EQ(f.ChipAt(0, 0), blue);
    EXPECT_FALSE(fa.GetNewSimpleChip({7, 7}, {}, 0)) << "no cell";

    // The random form picks a free simple piece; with none it returns none.
    EXPECT_TRUE(fa.AddPowerup("SimpleChip"));
    // The pieces are destroyed at once, so the next call already finds no piece to replace.
    for (auto& [position, s] : Slot::all)
        if (s->chip()) f.world.DestroyImmediate(s->chip()->gameObject);
    EXPECT_FALSE(fa.AddPowerup("SimpleChip"));
}

// The colour argument -1 leaves the choice to the factory. With one colour in play it can only
// draw level colour 0, which makes the result exact in spite of the random draw.
TEST(BoardBuild, GeneratedColourNamesGoThroughTheMask) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(". .", {.number = 1, .colorCount = 1}));
    Chip* c = f.scene.Get<Kestrel::FieldAssistant>()->GetNewSimpleGeneratorChip({0, 0}, {}, -1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, 1) << "level colour 0 of level 1 is board colour 1";
    EXPECT_EQ(c->gameObject->name, "Chip_Orange");
}

TEST(Templates, CellsDecorationsAndPiecesFollowTheContentTables) {
    BoardFixture f;
    Engine::ContentAssistant& content = *f.scene.Get<Kestrel::Engine::ContentAssistant>();
    for (const char* name : {"SlotEmpty0", "SlotEmpty1", "Warp", "SugarDrop", "Wall"}) EXPECT_TRUE(content.Has(name)) << name;
    // Template names are the kind followed by the colour name, so a renamed colour also changes
    // the key under which each coloured template is found.
    for (std::string_view colour : Chip::chipTypes) {
        EXPECT_TRUE(content.Has("SimpleChip" + std::string(colour)));
        EXPECT_TRUE(content.Has("CrossBomb" + std::string(colour)));
    }
    EXPECT_EQ(f.scene.Get<Kestrel::SessionAssistant>()->chipInfos.size(), 11u);
    const auto* ultra = f.scene.Get<Kestrel::SessionAssistant>()->FindChipInfo("UltraColorBomb");
    ASSERT_TRUE(ultra);
    EXPECT_FALSE(ultra->color);
    EXPECT_TRUE(f.scene.Get<Kestrel::SessionAssistant>()->FindChipInfo("Ladybird")->color);

    Chip* chip = content.GetItem<Chip>("SimpleChipPurple");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->id, 5);
    // The type leaves out the colour, while the skeleton name above carries it.
    EXPECT_EQ(chip->chipType, "SimpleChip");
    EXPECT_TRUE(chip->GetComponent<SimpleChip>());
    EXPECT_EQ(chip->anim->skeletonName, "SimpleChipPurple");
    EXPECT_EQ(chip->meshrend->sortingLayerName, "Chips");
    const Engine::SkeletonData* data = chip->anim->data();
    ASSERT_TRUE(data);
    EXPECT_FLOAT_EQ(data->size, 0.7f);
    for (std::string_view clip : {Chip::ani_drop, Chip::ani_hint, Chip::ani_basic, Chip::ani_basic2, Chip::ani_death,
                                  Chip::ani_collect, Chip::ani_wing, Chip::ani_hit})
        EXPECT_TRUE(data->FindClip(clip)) << clip;
    EXPECT_TRUE(Engine::SkeletonData::Find("Stone"));
    EXPECT_TRUE(Engine::SkeletonData::Find("LadybirdBlue"));
    EXPECT_FALSE(f.scene.Get<Kestrel::AnimationAssistant>()->skeletonDataAssets.empty());

    Engine::GameObject* cell = content.GetItem("SlotEmpty1");
    EXPECT_TRUE(cell->GetComponent<Slot>()->slotGravity);
    // Picking a cell by ray filters on this physics layer; a template on another layer would give
    // cells that can be seen but not picked.
    EXPECT_EQ(cell->layer, Engine::LayerMask::NameToLayer("Slot"));
    EXPECT_EQ(cell->GetComponent<Engine::SpriteRenderer>()->sortingLayerName, "Slots");
    EXPECT_FLOAT_EQ(cell->GetComponent<Engine::BoxCollider2D>()->size.x, 0.7f);
    EXPECT_EQ(content.GetItem("Wall")->GetComponent<Engine::SpriteRenderer>()->sprite, "Wall");
}

TEST(Templates, PieceTemplatesFollowTheRegisteredKinds) {
    // A chip-info row gets templates for every colour only while a kind is registered for it.
    BoardFixture f;
    EXPECT_TRUE(f.scene.Get<Kestrel::Engine::ContentAssistant>()->Has("HLineBombYellow"));
    ASSERT_TRUE(f.Build("R"));
    // The new piece takes its colour from the red one it replaces, which is why the template
    // HLineBombRed is chosen.
    Chip* bomb = f.scene.Get<Kestrel::FieldAssistant>()->AddPowerup({0, 0}, "HLineBomb");
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->gameObject->name, "HLineBombRed");
    EXPECT_NEAR(bomb->transform->localScale.x, 1.1f * 0.89f, 1e-6);
    std::vector<std::string> kinds = PieceKinds::Names();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "HLineBomb"), kinds.end());
}

// A table is replaced only when the whole text has loaded, so a bad row leaves the earlier entries
// in use, here the 11 chip rows.
TEST(SessionTables, LoadingValidatesAndSortsAndKeepsTheOldTableOnError) {
    BoardFixture f;
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    std::string error;
    EXPECT_FALSE(s.LoadChipInfos(R"([{"name": "A"}, {"contentName": "B"}])", &error));
    EXPECT_NE(error.find("row 1"), std::string::npos) << error;
    EXPECT_EQ(s.chipInfos.size(), 11u);
    // A JSON object is refused as well, because the table has to be a list of rows.
    EXPECT_FALSE(s.LoadChipInfos("{}", &error));

    // The rows arrive with priorities 3, 1, 2 and are kept in ascending order: ColorBomb,
    // HLineBomb, SimpleBomb. The indices below refer to that order, not to the order in the text.
    ASSERT_TRUE(s.LoadCombinations(R"([{"chip": "SimpleBomb", "priority": 3, "square": true},
        {"chip": "ColorBomb", "priority": 1, "minCount": 5}, {"chip": "HLineBomb", "priority": 2, "vertical": false}])"));
    ASSERT_EQ(s.combinations.size(), 3u);
    EXPECT_EQ(s.combinations[0].chip, "ColorBomb");
    EXPECT_EQ(s.combinations[0].minCount, 5);
    EXPECT_FALSE(s.combinations[1].vertical);
    EXPECT_TRUE(s.combinations[2].square);
    // A priority given as text is an error and is not read as zero; the three rows loaded before
    // stay.
    EXPECT_FALSE(s.LoadCombinations(R"([{"chip": "X", "priority": "high"}])", &error));
    EXPECT_EQ(s.combinations.size(), 3u);

    // Each call advances the counter, so the ids start at 1 and the order of these two lines
    // matters.
    EXPECT_EQ(s.GetMovementID(), 1);
    EXPECT_EQ(s.GetMovementID(), 2);
    EXPECT_FLOAT_EQ(SessionAssistant::GetDelayTime(0.25f), 0.25f);

    // The three values differ from one another, so a key stored in the wrong field would be
    // noticed.
    ASSERT_TRUE(f.scene.Get<Kestrel::ProjectParameters>()->Apply(R"({"block_scale": 0.5, "keybox_scale": 0.7, "wall_offset": 0.45})"));
    EXPECT_FLOAT_EQ(f.scene.Get<Kestrel::ProjectParameters>()->block_scale, 0.5f);
    EXPECT_FLOAT_EQ(f.scene.Get<Kestrel::ProjectParameters>()->keybox_scale, 0.7f);
    EXPECT_FLOAT_EQ(f.scene.Get<Kestrel::ProjectParameters>()->wall_offset, 0.45f);
}
