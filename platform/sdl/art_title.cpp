// Title art: the evening tide behind the title screen and the plum of the game's emblem.
#include <cairo.h>

#include <cmath>
#include <string>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

// One band of sea: a wavy top edge across the width at `y` (fractions of the height), filled to
// the bottom, with a foam line along its crest.
void WaveBand(cairo_t* cr, int w, int h, double y, double amplitude, double waves, double phase, Rgb top, Rgb bottom) {
    // Both values become pixels of height: at h = 1280 the first band has its base at 844.8 and
    // swings 10.24 either way.
    const double base = y * h, amp = amplitude * h;
    // `waves` counts full periods across the width, and fractions are fine: 2.5 ends half a period
    // on. A positive sine lowers the crest, since y grows downwards.
    auto crest = [&](double x) { return base + amp * std::sin(phase + waves * 2 * kPi * x / w); };
    cairo_move_to(cr, 0, crest(0));
    for (int x = 4; x <= w; x += 4) cairo_line_to(cr, x, crest(x));
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    // The gradient starts at the highest possible crest, base - amp, so no part of the band lies
    // above its first stop.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, base - amp, 0, h);
    AddStop(g, 0, top);
    AddStop(g, 1, bottom);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The crest is traced again because the fill cleared the path, and because stroking the closed
    // shape would also line the sides and bottom.
    cairo_move_to(cr, 0, crest(0));
    for (int x = 4; x <= w; x += 4) cairo_line_to(cr, x, crest(x));
    // Below h = 375 the minimum of 1.5 pixels takes over, which keeps the foam visible in small
    // images.
    cairo_set_line_width(cr, std::max(1.5, h * 0.004));
    Set(cr, kWhite, 0.35);
    cairo_stroke(cr);
}

void TitleBackgroundArt(cairo_t* cr, int w, int h) {
    // Below 0.7 of the height cairo extends the last colour, and the sea covers most of that part
    // anyway.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.7);
    AddStop(sky, 0, {0.08, 0.04, 0.2});
    AddStop(sky, 0.55, {0.29, 0.12, 0.42});
    AddStop(sky, 1, {0.72, 0.3, 0.5});
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);

    const double s = std::min(w, h);
    for (int k = 0; k < 60; ++k) {  // stars, denser towards the top
        // Multiplying two factors pulls the stars upwards: 0.5 and 0.5 give 0.1375 of the height,
        // where one alone would give 0.275.
        double x = w * Jitter(211, k), y = h * 0.55 * Jitter(223, k) * Jitter(227, k);
        CirclePath(cr, x, y, s * (0.002 + 0.004 * Jitter(229, k)));
        Set(cr, {1, 0.95, 0.85}, 0.4 + 0.5 * Jitter(233, k));
        cairo_fill(cr);
    }
    // The low sun over the water.
    const double sx = w * 0.5, sy = h * 0.66;
    cairo_pattern_t* glow = cairo_pattern_create_radial(sx, sy, 0, sx, sy, s * 0.75);
    AddStop(glow, 0, {1, 0.85, 0.6}, 0.75);
    AddStop(glow, 0.25, {1, 0.6, 0.55}, 0.35);
    // The glow reaches zero opacity at its outer radius, so filling the whole image leaves no
    // visible edge.
    AddStop(glow, 1, {1, 0.5, 0.6}, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // The centre sits at 0.66 of the height, the base of the first band, so the waves painted next
    // hide roughly the lower half.
    CirclePath(cr, sx, sy, s * 0.16);
    Set(cr, {1, 0.88, 0.66}, 0.9);
    cairo_fill(cr);

    // The bands go from far to near, each filled to the bottom and partly covered by the next.
    // Nearer ones have higher and longer waves. Changing the order would bury the front bands.
    WaveBand(cr, w, h, 0.66, 0.008, 3, 0.3, {0.55, 0.3, 0.55}, {0.3, 0.2, 0.45});
    WaveBand(cr, w, h, 0.71, 0.012, 2.5, 1.7, {0.25, 0.45, 0.65}, {0.12, 0.25, 0.45});
    WaveBand(cr, w, h, 0.78, 0.016, 2, 3.1, {0.15, 0.5, 0.62}, {0.07, 0.22, 0.38});
    WaveBand(cr, w, h, 0.87, 0.02, 1.5, 0.9, {0.1, 0.42, 0.55}, {0.04, 0.14, 0.27});
    // The sun's path on the water.
    for (int k = 0; k < 14; ++k) {
        // The streaks widen and fade as they approach: from k = 0 to 13, y goes from 0.68 to 0.94
        // of the height and opacity from 0.45 to 0.125. Opacity would reach zero at k = 18.
        double y = h * (0.68 + 0.02 * k), half = s * (0.03 + 0.012 * k) * (0.6 + 0.4 * Jitter(239, k));
        RoundedRect(cr, sx - half, y, half * 2, h * 0.004, h * 0.002);
        Set(cr, {1, 0.9, 0.7}, 0.45 - 0.025 * k);
        cairo_fill(cr);
    }
    for (int k = 0; k < 16; ++k) {  // bubbles rising from the sea
        double x = w * Jitter(241, k), y = h * (0.7 + 0.3 * Jitter(251, k)), r = s * (0.008 + 0.02 * Jitter(257, k));
        CirclePath(cr, x, y, r);
        Set(cr, kWhite, 0.12);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, std::max(1.0, r * 0.15));
        Set(cr, kWhite, 0.3);
        cairo_stroke(cr);
    }
}

void TitlePlumArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path fruit = [](cairo_t* c) { EllipsePath(c, 0.5, 0.57, 0.36, 0.38); };
    Gem(cr, w, h, fruit, {0.45, 0.16, 0.62});
    // The crease down the fruit.
    cairo_move_to(cr, 0.5, 0.22);
    // The crease bows to the left and stays within the fruit, which spans 0.19 to 0.95 in height.
    cairo_curve_to(cr, 0.4, 0.4, 0.42, 0.7, 0.5, 0.94);
    cairo_set_line_width(cr, 0.025);
    Set(cr, {0.25, 0.06, 0.36}, 0.55);
    cairo_stroke(cr);
    // Stem and leaf.
    cairo_move_to(cr, 0.5, 0.22);
    // The stem grows from the point where the crease begins, just inside the fruit, so no gap
    // opens between them.
    cairo_curve_to(cr, 0.5, 0.14, 0.53, 0.08, 0.58, 0.04);
    cairo_set_line_width(cr, 0.04);
    Set(cr, {0.35, 0.22, 0.1});
    cairo_stroke(cr);
    Path leaf = [](cairo_t* c) {
        cairo_move_to(c, 0.54, 0.13);
        cairo_curve_to(c, 0.62, 0.0, 0.82, 0.02, 0.9, 0.1);
        cairo_curve_to(c, 0.8, 0.22, 0.62, 0.22, 0.54, 0.13);
        cairo_close_path(c);
    };
    // Painted last, so the leaf lies over the stem where the two meet.
    Gem(cr, w, h, leaf, {0.35, 0.72, 0.3}, GemLook{0.6, 0.018, false, false});
}
}  // namespace

void RegisterTitleArt(ArtCatalog& c) {
    ArtInfo back;
    back.name = "TitleBackground";
    back.paint = TitleBackgroundArt;
    back.tile = true;
    // Width over height of an upright screen, 0.5625; the float literals avoid an integer division
    // that would yield 0.
    back.aspect = 720.f / 1280.f;
    back.group = "Title";
    c.Add(std::move(back));
    ArtInfo plum;
    plum.name = "TitlePlum";
    plum.paint = TitlePlumArt;
    plum.group = "Title";
    c.Add(std::move(plum));
}

}  // namespace Kestrel::Platform
