// How much destroying a piece is worth to the move search, by the level's goals: the hint, the
// bot, the duel opponent and the Ladybird all pick their moves by this rating.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/pieces/chip.h"
#include "tests/support/element_test.h"
#include "tests/support/bomb_markers.h"

using namespace Kestrel;
using ElementTests::ElementTest;

namespace {
struct Rated {
    int2 at;
    int potential;
    const char* why;
};

struct RatingCase {
    const char* name;
    const char* picture;
    FieldTarget target;
    std::function<void(SessionAssistant&)> setUp;
    std::vector<Rated> chips;
};
}  // namespace

TEST_F(ElementTest, APiecesRatingCountsWhatItsDestructionDoesForTheGoals) {
    Testing::UseBombMarkers();
    // An area bomb rates 7 per piece in its reach (itself and its eight neighbours).
    const std::vector<RatingCase> cases = {
        {"jam", "Rm G%\nB  Ym", FieldTarget::Jam, nullptr,
         {{{0, 1}, 2, "on jam already"},
          {{1, 0}, 2, "on jam already"},
          {{0, 0}, 1 + 1 + 100, "a plain chip on a jam-free cell"},
          {{1, 1}, 1 + 4 * 7 + 2 * 100, "two of the four cells in reach have no jam"}}},
        {"jam only counts on a jam level", "R G", FieldTarget::Score, nullptr, {{{0, 0}, 2, "no jam goal"}}},
        {"sugar walk", "D  D G\nR  Y O\nBs P R", FieldTarget::SugarDrop, nullptr,
         {{{0, 1}, 2 + 100 + 100, "a drop above, an exit below"},
          {{0, 0}, 2 + 100 + 100, "the walk starts on the exit itself"},
          {{1, 1}, 2 + 100, "a drop above, no exit below"},
          {{2, 2}, 2, "nothing above"},
          {{2, 1}, 2, "nothing above that is a drop"}}},
        {"stones", "S R% S", FieldTarget::Stone, [](SessionAssistant& s) { s.stoneCountRemain = 2; },
         {{{0, 0}, 1 + 5 + 100, "a stone the goal still wants"}, {{1, 0}, 1 + 3 * 7 + 2 * 100, "two stones in reach"}}},
        {"bunnies", "Ru R% Gu", FieldTarget::Bunny, [](SessionAssistant& s) { s.bunnyCountRemain = 2; },
         {{{0, 0}, 1 + 5 + 100, "a bunny the goal still wants"}, {{1, 0}, 1 + 3 * 7 + 2 * 100, "two bunnies in reach"}}},
    };
    for (const RatingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f->Build(c.picture, {.target = c.target}));
        if (c.setUp) c.setUp(session());
        for (const Rated& r : c.chips) {
            Chip* chip = f->ChipAt(r.at.x, r.at.y);
            ASSERT_TRUE(chip) << r.why;
            EXPECT_EQ(chip->GetPotencial(), r.potential) << r.why << " at " << r.at.x << "," << r.at.y;
        }
    }
}
