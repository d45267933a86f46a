// Blast shapes of every bomb and mix, as pictures of the pieces each one takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/pieces/chip.h"
#include "tests/pieces/bomb_test_support.h"
#include "tests/support/bomb_markers.h"

namespace BombTests {
namespace {

struct ShapeCase {
    const char* name;
    int width, height;
    std::vector<std::pair<int2, std::string>> cells;
    int2 fired;         // the bomb set off (or the primary of a mix)
    int2 partner;       // the other piece of a mix; Null for a single bomb
    const char* mix;    // routine sent to the primary; "" for a single bomb
    const char* shape;  // X: taken, .: left, #: no cell
};

const ShapeCase kShapes[] = {
    {"LineBombInColumn2Of9", 9, 3, {{{2, 1}, "R-"}}, {2, 1}, int2::Null, "",
     ". . . . . . . . .\n"
     "X X X X X X X X X\n"
     ". . . . . . . . ."},
    {"VerticalLine", 3, 5, {{{1, 2}, "R|"}}, {1, 2}, int2::Null, "",
     ". X .\n"
     ". X .\n"
     ". X .\n"
     ". X .\n"
     ". X ."},
    {"CrossReachesPastHoles", 7, 7, {{{3, 3}, "R+"}, {{3, 5}, "#"}, {{1, 3}, "#"}, {{5, 5}, "#"}}, {3, 3}, int2::Null, "",
     ". . . X . . .\n"
     ". . . # . # .\n"
     ". . . X . . .\n"
     "X # X X X X X\n"
     ". . . X . . .\n"
     ". . . X . . .\n"
     ". . . X . . ."},
    {"AreaBombTakes13", 7, 7, {{{3, 3}, "R%"}}, {3, 3}, int2::Null, "",
     ". . . . . . .\n"
     ". . . X . . .\n"
     ". . X X X . .\n"
     ". X X X X X .\n"
     ". . X X X . .\n"
     ". . . X . . .\n"
     ". . . . . . ."},
    {"TwoLinesFireRowAndColumn", 7, 5, {{{3, 2}, "R-"}, {{4, 2}, "G|"}}, {3, 2}, {4, 2}, "LineMix",
     ". . . X . . .\n"
     ". . . X . . .\n"
     "X X X X X X X\n"
     ". . . X . . .\n"
     ". . . X . . ."},
    {"TwoCrossesMakeAStar", 7, 7, {{{3, 3}, "R+"}, {{3, 4}, "G+"}}, {3, 3}, {3, 4}, "CrossMix",
     "X . . X . . X\n"
     ". X . X . X .\n"
     ". . X X X . .\n"
     "X X X X X X X\n"
     ". . X X X . .\n"
     ". X . X . X .\n"
     "X . . X . . X"},
    {"LineWithAreaBombMakesBands", 9, 7, {{{2, 3}, "R-"}, {{2, 4}, "G%"}}, {2, 3}, {2, 4}, "CrossSimpleMix",
     ". X X X . . . . .\n"
     ". X X X . . . . .\n"
     "X X X X X X X X X\n"
     "X X X X X X X X X\n"
     "X X X X X X X X X\n"
     ". X X X . . . . .\n"
     ". X X X . . . . ."},
    {"TwoAreaBombsAtACorner", 6, 6, {{{0, 0}, "R%"}, {{1, 0}, "G%"}}, {0, 0}, {1, 0}, "SimpleMix",
     ". . . . . .\n"
     ". . . . . .\n"
     "X . . . . .\n"
     "X X . . . .\n"
     "X X X . . .\n"
     "X X X X . ."},
};

class BlastShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(BlastShapes, TakeExactlyTheirCells) {
    const ShapeCase& c = GetParam();
    Kestrel::Testing::UseBombMarkers();
    BoardFixture f;
    // Generators keep pieces dropping straight, so nothing slides into a ray ahead of it.
    ASSERT_TRUE(f.Build(Painted(c.width, c.height, c.cells, "ROYGBP", true)));
    BlastRecorder blast(f);
    Chip* fired = f.ChipAt(c.fired.x, c.fired.y);
    ASSERT_TRUE(fired);
    if (c.partner == int2::Null) {
        fired->DestroyChip();
    } else {
        Chip* partner = f.ChipAt(c.partner.x, c.partner.y);
        ASSERT_TRUE(partner);
        ASSERT_TRUE(MixAsSession(f, partner, fired, fired, c.mix));
    }
    ASSERT_TRUE(blast.UntilStill());
    EXPECT_EQ(blast.Mask(), BoardFixture::Normalize(c.shape));
}

INSTANTIATE_TEST_SUITE_P(Bombs, BlastShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace BombTests
