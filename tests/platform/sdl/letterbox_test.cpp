// Where the portrait frame lies in windows of every shape, and how pointer positions map into it.
#include <gtest/gtest.h>

#include "platform/sdl/letterbox.h"

using Kestrel::Platform::Letterbox;

TEST(Letterbox, TheLargestCentredPortraitAreaOfAnyOutput) {
    struct Case {
        int outW, outH;
        int x, y, w, h;
    };
    const Case cases[] = {
        {720, 1280, 0, 0, 720, 1280},     // the reference frame itself: no bars
        {1440, 2560, 0, 0, 1440, 2560},   // the same shape, twice the pixels
        {1280, 720, 437, 0, 405, 720},    // landscape: bars left and right
        {400, 1200, 0, 244, 400, 711},    // narrow: bars above and below
        {1920, 1080, 656, 0, 608, 1080},
        {721, 1280, 0, 0, 720, 1280},     // a pixel too wide: the spare column goes to the right
        {720, 1281, 0, 0, 720, 1280},
        {100, 100, 22, 0, 56, 100},       // very small
        {9, 16, 0, 0, 9, 16},
        {1, 1, 0, 0, 1, 1},               // degenerate outputs still give an area to draw into
        {0, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const Letterbox b = Letterbox::Fit(c.outW, c.outH);
        const std::string at = std::to_string(c.outW) + "x" + std::to_string(c.outH);
        EXPECT_EQ(b.x, c.x) << at;
        EXPECT_EQ(b.y, c.y) << at;
        EXPECT_EQ(b.w, c.w) << at;
        EXPECT_EQ(b.h, c.h) << at;
        EXPECT_EQ(b.full(), c.x == 0 && c.y == 0 && c.w == std::max(c.outW, 1) && c.h == std::max(c.outH, 1)) << at;
        // Within a pixel of the pages' shape, and never larger than the output.
        EXPECT_LE(b.x + b.w, std::max(c.outW, 1)) << at;
        EXPECT_LE(b.y + b.h, std::max(c.outH, 1)) << at;
        if (c.w > 16) {
            EXPECT_NEAR(double(b.w) / b.h, 9.0 / 16.0, 1.0 / b.h) << at;
        }
    }
}

TEST(Letterbox, PointerPositionsMapIntoTheAreaAndThoseOnTheBarsFallOutside) {
    const Letterbox b = Letterbox::Fit(1280, 720);  // the area is 405 x 720 at x = 437
    struct Case {
        float px, py;  // output pixels, top-left origin
        bool inside;
        float sx, sy;  // the game's screen: pixels from the area's bottom left
    };
    const Case cases[] = {
        {437.5f, 719.5f, true, 0.5f, 0.5f},       // the area's bottom-left pixel
        {841.5f, 0.5f, true, 404.5f, 719.5f},     // its top-right pixel
        {640.f, 360.f, true, 203.f, 360.f},
        {436.5f, 360.f, false, -0.5f, 360.f},     // the bar's pixel next to it
        {842.5f, 360.f, false, 405.5f, 360.f},
        {10.f, 10.f, false, -427.f, 710.f},
    };
    for (const Case& c : cases) {
        const auto s = b.ToScreen(c.px, c.py);
        EXPECT_FLOAT_EQ(s.x, c.sx) << c.px << "," << c.py;
        EXPECT_FLOAT_EQ(s.y, c.sy) << c.px << "," << c.py;
        EXPECT_EQ(b.Contains(s), c.inside) << c.px << "," << c.py;
        EXPECT_EQ(b.ScreenIfInside(c.px, c.py).has_value(), c.inside) << c.px << "," << c.py;
    }
    // Narrow windows: bars above and below.
    const Letterbox n = Letterbox::Fit(400, 1200);
    EXPECT_FALSE(n.ScreenIfInside(200, 100));
    EXPECT_FALSE(n.ScreenIfInside(200, 1100));
    ASSERT_TRUE(n.ScreenIfInside(200, 244.5f));
    EXPECT_FLOAT_EQ(n.ScreenIfInside(200, 244.5f)->y, 710.5f);
}
