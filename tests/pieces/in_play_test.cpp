// Bombs in a level being played: the match that makes a bomb, and a mix made by a player swap.
#include <gtest/gtest.h>

#include <vector>

#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "tests/pieces/bomb_test_support.h"
#include "tests/support/bomb_markers.h"

namespace BombTests {
namespace {
using Kestrel::Engine::Ref;

TEST(BombsInPlay, TheMatchThatMakesABombDoesNotSetItOffEvenWhenABombInTheMatchBlows) {
    Kestrel::Testing::UseBombMarkers();
    BoardFixture f;
    ASSERT_TRUE(f.Play("B G B B\n"
                       "G O R O\n"
                       "R R- G R"));
    Ref<Chip> oldLine = f.ChipAt(1, 0);
    // Four reds in the bottom row, the line bomb among them: the match sets the line bomb off,
    // whose ray reaches the new bomb's cell in the same event.
    EXPECT_TRUE(f.PlayerSwap({2, 1}, {2, 0}));
    ASSERT_TRUE(f.RunUntilStill());
    EXPECT_FALSE(oldLine);
    const Chip* made = f.ChipAt(2, 0);
    ASSERT_TRUE(made) << f.BoardAscii();
    EXPECT_EQ(made->chipType, "VLineBomb") << f.BoardAscii();
    EXPECT_FALSE(made->destroying);
}

TEST(BombsInPlay, SwappingTwoLinesFiresRowAndColumnFromTheCellSwappedInto) {
    Kestrel::Testing::UseBombMarkers();
    BoardFixture f;
    ASSERT_TRUE(f.Play("B G B G B\n"
                       "O Y O Y O\n"
                       "G R- B| G B\n"
                       "O Y O Y O\n"
                       "B G B G B"));
    std::vector<Ref<Chip>> row, column, elsewhere;
    for (int x = 0; x < 5; ++x) row.emplace_back(f.ChipAt(x, 2));
    for (int y = 0; y < 5; ++y)
        if (y != 2) column.emplace_back(f.ChipAt(2, y));
    elsewhere = {f.ChipAt(0, 0), f.ChipAt(4, 4), f.ChipAt(1, 3), f.ChipAt(3, 1)};
    // The player moves the horizontal line onto the vertical one: the moved piece leads and fires
    // from the cell it was swapped into.
    f.PlayerSwap({1, 2}, {2, 2});
    ASSERT_TRUE(f.RunUntilStill());
    for (const auto& c : row) EXPECT_FALSE(c);
    for (const auto& c : column) EXPECT_FALSE(c);
    for (const auto& c : elsewhere) EXPECT_TRUE(c);
}

}  // namespace
}  // namespace BombTests
