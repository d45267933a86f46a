// The procedural art: every name paints something, the same way every time, and the six chip
// colours stay apart by shape alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/art_library.h"

using namespace Kestrel::Platform;

namespace {
const char* const kColours[6] = {"Red", "Orange", "Yellow", "Green", "Blue", "Purple"};

// The share of pixels with an alpha above 32 of 255, so a faint haze does not count as a picture.
double Coverage(const Raster& r) {
    size_t lit = 0;
    for (uint32_t p : r.pixels) lit += (p >> 24) > 32;
    return double(lit) / double(r.pixels.size());
}

TEST(Art, EveryNamePaintsAVisiblePictureTheSameWayEachTime) {
    for (const std::string& name : ArtCatalog::Get().Names()) {
        const ArtInfo* art = ArtCatalog::Get().Find(name);
        ASSERT_NE(art, nullptr) << name;
        Raster a = Rasterize(*art, 64, 64), b = Rasterize(*art, 64, 64);
        // At 64 by 64 there are 4096 pixels, so at least 123 must be lit.
        EXPECT_GT(Coverage(a), 0.03) << name << " is (nearly) empty";
        EXPECT_TRUE(a.pixels == b.pixels) << name << " paints differently from run to run";
    }
}

TEST(Art, TheNamesTheBoardAsksForAllExist) {
    std::vector<std::string> names = {"UltraColorBomb", "Stone", "Stone#basic", "Stone#basic_bomb", "Sugar", "SlotEmpty0",
                                      "SlotEmpty1", "Wall", "Warp", "SugarDrop", "GameCursor", "Block", "Bag", "Chocolate",
                                      "Candle", "Candle#lit", "KeyBox", "KeyBox#open", "Lollipop", "Thorn", "Weed", "Biscuit",
                                      "Glass", "Jam A", "Jam B", "HLineEffect", "VLineEffect", "RLineEffect", "CrossMixEffect",
                                      "RVHLineMixEffect", "RRLineMixEffect", "PuzzleEffect", "Lightning", "CoinBubble",
                                      "BoosterBubble", "Hale"};
    // Chip names are a kind followed directly by a colour, such as "HLineBombRed"; variants come
    // after a "#".
    for (const char* c : kColours)
        for (const char* kind : {"SimpleChip", "CrossBomb", "HLineBomb", "VLineBomb", "SimpleBomb", "ColorBomb", "Ladybird", "BunnyChip"})
            names.push_back(std::string(kind) + c);
    for (const char* c : kColours)
        for (const char* wing : {"#wing_vertical", "#wing_horizontal", "#wing_rhombus"}) names.push_back(std::string("Ladybird") + c + wing);
    for (int level = 1; level <= 5; ++level) {
        names.push_back("Block#" + std::to_string(level));
        names.push_back("Biscuit#" + std::to_string(level));
    }
    // EXPECT rather than ASSERT, so one run lists every missing name.
    for (const std::string& n : names) EXPECT_NE(ArtCatalog::Get().Find(n), nullptr) << n;
}

// Colour-blind players tell the chips apart by outline: the silhouettes of any two colours
// must differ clearly (overlap well below that of a shape with itself).
TEST(Art, EachChipColourHasItsOwnSilhouette) {
    std::vector<std::vector<bool>> masks;
    for (const char* c : kColours) {
        Raster r = Rasterize(*ArtCatalog::Get().Find(std::string("SimpleChip") + c), 48, 48);
        std::vector<bool> m;
        // Only nearly opaque pixels count as the shape, which leaves soft edges and glows out of
        // the comparison.
        for (uint32_t p : r.pixels) m.push_back((p >> 24) > 200);
        masks.push_back(m);
    }
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b) {
            // Pixels in both shapes divided by pixels in either: 1 for identical outlines, 0 for
            // separate ones. With 900 shared of 1200 in all the result is 0.75, which passes.
            size_t both = 0, either = 0;
            for (size_t i = 0; i < masks[a].size(); ++i) {
                both += masks[a][i] && masks[b][i];
                either += masks[a][i] || masks[b][i];
            }
            EXPECT_LT(double(both) / double(either), 0.85) << kColours[a] << " and " << kColours[b] << " look alike";
        }
}

TEST(Art, RastersAreStraightAlphaWithoutDarkFringes) {
    // Each colour is divided by its alpha and rounded. In the last pixel alpha is 0x40, so red
    // 0x20 becomes 32 * 255 / 64 = 127.5, rounded to 0x80. Opaque pixels stay as they are.
    uint32_t px[4] = {0x80800000u, 0x00000000u, 0xff00ff00u, 0x40201008u};  // premultiplied
    UnpremultiplyAndBleed(px, 4, 1, 4);
    EXPECT_EQ(px[0], 0x80ff0000u);
    EXPECT_EQ(px[2], 0xff00ff00u);
    EXPECT_EQ(px[3], 0x40804020u);
    // The transparent pixel takes its neighbours' colour, so filtering does not darken edges.
    EXPECT_EQ(px[1] >> 24, 0u);
    // Only a change from black is required, not a particular colour; alpha must remain 0 so the
    // pixel stays invisible.
    EXPECT_NE(px[1] & 0xffffff, 0u);
}

TEST(Art, QuarterTurnsAndMirrorsRotateThePicture) {
    const ArtInfo& wall = *ArtCatalog::Get().Find("Wall");
    Raster flat = Rasterize(wall, 60, 10), upright = Rasterize(wall, 60, 10, 1);
    // The size passed in is that of the unturned picture, so a quarter turn swaps width and height
    // in the result.
    ASSERT_EQ(upright.w, 10);
    ASSERT_EQ(upright.h, 60);
    // A clockwise quarter turn moves the pixel at (x, y) to (h - 1 - y, x).
    const ArtInfo& chip = *ArtCatalog::Get().Find("SimpleChipRed");
    // The same chip drawn plain, turned once clockwise, and mirrored without a turn.
    Raster a = Rasterize(chip, 40, 40), b = Rasterize(chip, 40, 40, 1), m = Rasterize(chip, 40, 40, 0, true);
    int differ = 0, mirrored = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint32_t pa = a.pixels[size_t(y * 40 + x)] >> 24;
            // The pixel at (5, 0) is looked up at (39, 5) in the turned picture, which is index
            // 239. Alpha may differ by up to 8, since edges are smoothed slightly differently.
            differ += std::abs(int(pa) - int(b.pixels[size_t(x * 40 + (39 - y))] >> 24)) > 8;
            // The mirror swaps top and bottom: row y is compared with row 39 - y, and x stays the
            // same.
            mirrored += std::abs(int(pa) - int(m.pixels[size_t((39 - y) * 40 + x)] >> 24)) > 8;
        }
    // Fewer than 40 of the 1600 pixels may be off, which allows for edge pixels but not for a
    // wrong direction on a shape that lacks that symmetry.
    EXPECT_LT(differ, 40);
    EXPECT_LT(mirrored, 40);
}

}  // namespace
