// Art of the rewards outside play: the prize wheel with its rim, hub and pointer, the gift box,
// the treasure chest and its sparkle, the stamps, the cards and banners of the reward pages, the
// map's reward buttons and one medallion per achievement counter and daily quest.
#include <cairo.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

// The unnamed namespace keeps these colours to this file. The shop art has its own kGold and kPlum
// with slightly different blue parts, so a change here does not reach it.
constexpr Rgb kGold{1, 0.78, 0.22};
constexpr Rgb kPlum{0.55, 0.3, 0.72};
constexpr Rgb kRed{0.9, 0.22, 0.3};
constexpr Rgb kMint{0.3, 0.78, 0.62};

// Another painter's art in the square (x, y, size) of the unit square.
void Inset(cairo_t* cr, const ArtPainter& paint, double x, double y, double size) {
    // An empty painter arrives here when PainterOf found no such name. Returning leaves out this
    // picture alone, and the medallion around it is still drawn.
    if (!paint) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Painters take whole-number sizes, so the art is painted as if on 256 by 256 and then shrunk:
    // with size 0.56 one of its steps becomes 0.56 / 256, about 0.0022 of the square.
    cairo_scale(cr, size / 256, size / 256);
    paint(cr, 256, 256);
    cairo_restore(cr);
}

void Triangle(cairo_t* cr, Pt a, Pt b, Pt c, Rgb colour) {
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_line_to(cr, c.x, c.y);
    cairo_close_path(cr);
    Set(cr, colour);
    cairo_fill(cr);
}

// ---- the prize wheel -----------------------------------------------------------------------
// A point at `r` from the centre, `deg` degrees clockwise from the top.
Pt Polar(double r, double deg) {
    // The y axis points down, hence sine for x and minus cosine for y: 0 degrees gives (0.5, 0.5 -
    // r), the top, and 90 degrees gives (0.5 + r, 0.5), the right.
    const double a = deg * kPi / 180;
    return {0.5 + r * std::sin(a), 0.5 - r * std::cos(a)};
}

void WheelFace(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    static const Rgb slices[8] = {{0.96, 0.36, 0.5},  {1, 0.8, 0.3},    {0.5, 0.32, 0.78}, {0.35, 0.78, 0.6},
                                  {0.98, 0.55, 0.25}, {0.4, 0.62, 0.95}, {0.9, 0.4, 0.75}, {0.55, 0.85, 0.35}};
    const double r = 0.485;
    // cairo counts angles from the positive x axis, clockwise here because y points down, so 90 is
    // taken off to start at the top. Slot 0 runs from -112.5 to -67.5 degrees, slot 1 from -67.5
    // to -22.5.
    for (int i = 0; i < 8; ++i) {
        // Slot i is centred on i x 45 degrees clockwise from the top.
        const double a0 = (i * 45 - 22.5 - 90) * kPi / 180, a1 = (i * 45 + 22.5 - 90) * kPi / 180;
        cairo_move_to(cr, 0.5, 0.5);
        cairo_arc(cr, 0.5, 0.5, r, a0, a1);
        cairo_close_path(cr);
        const Pt mid = Polar(r * 0.55, i * 45);
        // The inner circle sits in the middle of the slot and the outer one is the whole disc, so
        // the light spot lies inside the slice and the colour darkens towards the rim.
        cairo_pattern_t* g = cairo_pattern_create_radial(mid.x, mid.y, 0.02, 0.5, 0.5, r);
        AddStop(g, 0, slices[i].Lighter(0.35));
        AddStop(g, 0.7, slices[i]);
        AddStop(g, 1, slices[i].Darker(0.25));
        cairo_set_source(cr, g);
        cairo_fill(cr);
        // cairo_set_source took a reference of its own, so this gives up ours; without it one
        // pattern would leak per slice.
        cairo_pattern_destroy(g);
    }
    // Thin white spokes between the slots.
    cairo_set_line_width(cr, 0.012);
    Set(cr, kWhite, 0.9);
    for (int i = 0; i < 8; ++i) {
        const Pt p = Polar(r, i * 45 + 22.5);
        cairo_move_to(cr, 0.5, 0.5);
        cairo_line_to(cr, p.x, p.y);
    }
    // The eight spokes share one stroke, so the translucent white is laid down once where they
    // meet. Stroking inside the loop would build up a brighter spot at the centre.
    cairo_stroke(cr);
    // Inner ring and a soft sheen over the upper half.
    CirclePath(cr, 0.5, 0.5, 0.16);
    cairo_set_line_width(cr, 0.01);
    Set(cr, kWhite, 0.5);
    cairo_stroke(cr);
    // Past its last stop a gradient keeps that stop's colour, here fully clear, so the half below
    // 0.5 stays untouched.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, 0, 1);
    AddStop(sheen, 0, kWhite, 0.22);
    AddStop(sheen, 0.5, kWhite, 0);
    CirclePath(cr, 0.5, 0.5, r);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    // Golden pegs on the slot boundaries: the pointer catches on them.
    for (int i = 0; i < 8; ++i) {
        // Radius 0.485 - 0.025 = 0.46 plus the peg's own 0.018 ends at 0.478, just inside the edge
        // of the face. The angles must match those of the spokes.
        const Pt p = Polar(r - 0.025, i * 45 + 22.5);
        Gem(cr, w, h, [p](cairo_t* c) { CirclePath(c, p.x, p.y, 0.018); }, kGold, {0.9, 0.004, false, false});
    }
}

void WheelRim(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // The circles run in opposite directions, so under cairo's default winding rule they cancel
    // out inside 0.44 and the band from 0.44 to 0.495 is what gets filled. cairo_new_sub_path
    // stops a line being drawn from one circle to the next.
    Path ring = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_arc(c, 0.5, 0.5, 0.495, 0, 2 * kPi);
        cairo_new_sub_path(c);
        cairo_arc_negative(c, 0.5, 0.5, 0.44, 2 * kPi, 0);
    };
    SoftShadow(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.495); }, 0, 0.015, 0.02, 0.5);
    ring(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 1);
    AddStop(g, 0, {0.62, 0.36, 0.78});
    AddStop(g, 1, {0.32, 0.14, 0.45});
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // With a width of 0.008 these lines cover 0.488 to 0.496 and 0.439 to 0.447, hiding both edges
    // of the band.
    for (double rr : {0.492, 0.443}) {
        CirclePath(cr, 0.5, 0.5, rr);
        cairo_set_line_width(cr, 0.008);
        Set(cr, kGold);
        cairo_stroke(cr);
    }
    // Bulbs all round, every other one lit brighter.
    for (int i = 0; i < 24; ++i) {
        const Pt p = Polar(0.468, i * 15);
        // The number of bulbs has to be even for the pattern to close: dim bulb 23 then meets lit
        // bulb 0.
        const bool lit = i % 2 == 0;
        SoftGlow(cr, w, h, [p](cairo_t* c) { CirclePath(c, p.x, p.y, 0.02); }, {1, 0.95, 0.6}, 0.02, lit ? 0.8 : 0.35);
        CirclePath(cr, p.x, p.y, 0.013);
        Set(cr, lit ? Rgb{1, 0.97, 0.8} : Rgb{1, 0.85, 0.45});
        cairo_fill(cr);
    }
}

void WheelHub(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.42); }, kGold, {0.9, 0.03, true, true});
    CirclePath(cr, 0.5, 0.5, 0.3);
    Set(cr, {0.85, 0.55, 0.12}, 0.7);
    cairo_set_line_width(cr, 0.03);
    cairo_stroke(cr);
    Path star = [](cairo_t* c) { StarPath(c, 0.5, 0.52, 0.24, 0.11, 5, 0.03); };
    Gem(cr, w, h, star, {1, 0.95, 0.7}, {0.8, 0.02, false, true});
}

// Hangs from its knob at the top; the tip points down into the wheel.
void Pointer(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // Traced from the tip up the left side, over the round head and down the mirrored right side.
    // The arc begins at (0.24, 0.26), exactly where the first curve ends; changing its centre or
    // radius without that point would put a straight step in the outline.
    Path drop = [](cairo_t* c) {
        cairo_move_to(c, 0.5, 0.96);
        cairo_curve_to(c, 0.36, 0.7, 0.2, 0.46, 0.24, 0.26);
        cairo_arc(c, 0.5, 0.26, 0.26, kPi, 2 * kPi);
        cairo_curve_to(c, 0.8, 0.46, 0.64, 0.7, 0.5, 0.96);
        cairo_close_path(c);
    };
    Gem(cr, w, h, drop, kRed, {0.85, 0.03, true, true});
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.26, 0.1); }, kGold, {0.9, 0.015, false, false});
}

// ---- boxes and chests ----------------------------------------------------------------------
void GiftBox(cairo_t* cr, int w, int h, bool open) {
    Unit u(cr, w, h);
    if (open) {
        // A little smaller, so that the lid thrown up stays in the picture.
        cairo_translate(cr, 0.5, 0.95);
        // Together the three calls scale about (0.5, 0.95), so the foot of the box hardly moves:
        // its bottom edge goes from 0.92 to about 0.925. The scale stays in force to the end of
        // the function, and rays, box, lid and sparkles shrink together.
        cairo_scale(cr, 0.84, 0.84);
        cairo_translate(cr, -0.5, -0.95);
        // Light pouring out of the open box.
        cairo_save(cr);
        cairo_translate(cr, 0.5, 0.5);
        for (int k = 0; k < 9; ++k) {
            cairo_save(cr);
            // k - 4 runs from -4 to 4, so the fan opens from -0.8 to 0.8 radians, about 46 degrees
            // to either side, with the fifth ray straight up.
            cairo_rotate(cr, (k - 4) * 0.2);
            cairo_move_to(cr, -0.03, 0);
            cairo_line_to(cr, -0.09, -0.5);
            cairo_line_to(cr, 0.09, -0.5);
            cairo_line_to(cr, 0.03, 0);
            cairo_close_path(cr);
            // The gradient is set in the ray's rotated coordinates, so it fades along the ray
            // whatever its angle, from 0.8 opaque at the box to nothing at the tip.
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, -0.5);
            AddStop(g, 0, {1, 0.95, 0.7}, 0.8);
            AddStop(g, 1, {1, 0.9, 0.5}, 0);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    }
    const Rgb body{0.92, 0.3, 0.5};
    Path box = [](cairo_t* c) { RoundedRect(c, 0.16, 0.46, 0.68, 0.46, 0.05); };
    Gem(cr, w, h, box, body, {0.5, 0.02, true, false});
    // Ribbon down the front.
    RoundedRect(cr, 0.44, 0.46, 0.12, 0.46, 0.01);
    Set(cr, kGold);
    cairo_fill(cr);
    cairo_save(cr);
    if (open) {
        // cairo applies the last of these calls first: the lid is shifted by (-0.02, -0.07), then
        // turned 0.35 radians anticlockwise about (0.12, 0.45), near its lower left corner. Its
        // lower right corner goes from (0.89, 0.49) to about (0.81, 0.16), before the overall
        // shrinking.
        cairo_translate(cr, 0.12, 0.45);
        cairo_rotate(cr, -0.35);
        cairo_translate(cr, -0.12, -0.45);
        cairo_translate(cr, -0.02, -0.07);
    }
    Path lid = [](cairo_t* c) { RoundedRect(c, 0.11, 0.33, 0.78, 0.16, 0.04); };
    Gem(cr, w, h, lid, body.Lighter(0.12), {0.6, 0.02, true, false});
    RoundedRect(cr, 0.44, 0.33, 0.12, 0.16, 0.01);
    Set(cr, kGold.Lighter(0.1));
    cairo_fill(cr);
    // The bow.
    for (int side : {-1, 1}) {
        EllipsePath(cr, 0.5 + side * 0.11, 0.26, 0.11, 0.07, side * 0.5);
        Set(cr, kGold);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.015);
        Set(cr, {0.75, 0.5, 0.1});
        cairo_stroke(cr);
    }
    CirclePath(cr, 0.5, 0.3, 0.045);
    Set(cr, kGold.Darker(0.1));
    cairo_fill(cr);
    cairo_restore(cr);
    if (open) {
        Sparkle(cr, 0.3, 0.2, 0.06);
        Sparkle(cr, 0.72, 0.14, 0.05);
        Sparkle(cr, 0.62, 0.3, 0.04);
    }
}

void Chest(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    const Rgb wood{0.62, 0.36, 0.18};
    Path base = [](cairo_t* c) { RoundedRect(c, 0.12, 0.48, 0.76, 0.4, 0.05); };
    Gem(cr, w, h, base, wood, {0.4, 0.025, true, false});
    // The sides stand at 0.12 and 0.88 like those of the base, and the lid reaches down to 0.5,
    // past the base's top at 0.48, so no gap shows between them.
    Path lid = [](cairo_t* c) {
        cairo_move_to(c, 0.12, 0.5);
        cairo_line_to(c, 0.12, 0.38);
        cairo_curve_to(c, 0.12, 0.16, 0.88, 0.16, 0.88, 0.38);
        cairo_line_to(c, 0.88, 0.5);
        cairo_close_path(c);
    };
    Gem(cr, w, h, lid, wood.Lighter(0.12), {0.5, 0.025, false, false});
    // Gold bands and the lock.
    for (double x : {0.22, 0.72}) {
        RoundedRect(cr, x, 0.24, 0.07, 0.64, 0.02);
        Set(cr, kGold);
        cairo_fill(cr);
    }
    // This strip covers 0.47 to 0.52 and with it the seam between lid and base, so both must
    // already be painted.
    RoundedRect(cr, 0.12, 0.47, 0.76, 0.05, 0.02);
    Set(cr, kGold.Darker(0.1));
    cairo_fill(cr);
    Gem(cr, w, h, [](cairo_t* c) { RoundedRect(c, 0.43, 0.44, 0.14, 0.16, 0.03); }, kGold, {0.9, 0.015, false, false});
    CirclePath(cr, 0.5, 0.51, 0.022);
    Set(cr, kInk);
    cairo_fill(cr);
    Sparkle(cr, 0.8, 0.26, 0.05);
}

void ChestSparkle(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // The opacity reaches zero at radius 0.5, so the glow has faded out where it meets the sides
    // of the square, and the corners stay clear although cairo_paint covers everything.
    cairo_pattern_t* g = cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, 0.5);
    AddStop(g, 0, {1, 0.95, 0.6}, 0.55);
    AddStop(g, 1, {1, 0.85, 0.4}, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    for (int k = 0; k < 6; ++k) {
        // Odd stars sit further out and are smaller: radius 0.40 and size 0.05, against 0.34 and
        // 0.075 for the even ones.
        const Pt p = Polar(0.34 + 0.06 * (k % 2), k * 60 + 15);
        Sparkle(cr, p.x, p.y, k % 2 ? 0.05 : 0.075, 0.95, {1, 0.97, 0.8});
    }
}

// ---- stamps, cards and banners -------------------------------------------------------------
void StampGreat(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.5);
    cairo_rotate(cr, -0.25);
    cairo_translate(cr, -0.5, -0.5);
    const Rgb ink{0.86, 0.16, 0.24};
    CirclePath(cr, 0.5, 0.5, 0.44);
    cairo_set_line_width(cr, 0.05);
    Set(cr, ink, 0.9);
    cairo_stroke(cr);
    CirclePath(cr, 0.5, 0.5, 0.35);
    cairo_set_line_width(cr, 0.02);
    cairo_stroke(cr);
    for (int k = 0; k < 12; ++k) {
        // The dots sit in the gap between the rings: they cover radii 0.379 to 0.411, while the
        // inner ring ends at 0.36 and the outer one begins at 0.415.
        const Pt p = Polar(0.395, k * 30);
        CirclePath(cr, p.x, p.y, 0.016);
        cairo_fill(cr);
    }
    StarPath(cr, 0.5, 0.52, 0.26, 0.11, 5, 0.03);
    Set(cr, ink, 0.92);
    cairo_fill(cr);
    // Worn ink: a few pale flecks.
    for (int k = 0; k < 14; ++k) {
        CirclePath(cr, 0.15 + 0.7 * Jitter(31, k), 0.15 + 0.7 * Jitter(57, k), 0.008 + 0.012 * Jitter(83, k));
        Set(cr, kWhite, 0.5);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void StampClaimed(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    const Rgb ink{0.2, 0.65, 0.3};
    CirclePath(cr, 0.5, 0.5, 0.42);
    Set(cr, ink, 0.25);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.045);
    Set(cr, ink, 0.9);
    cairo_stroke(cr);
    // The tick sets no colour of its own and takes over the ink of the ring, so it has to come
    // after that stroke.
    cairo_move_to(cr, 0.3, 0.52);
    cairo_line_to(cr, 0.45, 0.67);
    cairo_line_to(cr, 0.72, 0.35);
    cairo_set_line_width(cr, 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void Card(cairo_t* cr, int w, int h, Rgb top, Rgb bottom, Rgb edge) {
    // Card works in pixels instead of the unit square, so its corners stay round when the card is
    // not square. At 200 by 250 the radius is 32 and the margin 6. The floor of 1 keeps margin and
    // outline from vanishing at tiny sizes.
    const double r = std::min(w, h) * 0.16, m = std::max(1.0, std::min(w, h) * 0.03);
    RoundedRect(cr, m, m, w - 2 * m, h - 2 * m, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(g, 0, top);
    AddStop(g, 1, bottom);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // The outline is centred on the card's edge, so 0.6 m of it lies outside. That is less than
    // the margin m, and the border of the picture does not cut it off.
    cairo_set_line_width(cr, m * 1.2);
    Set(cr, edge);
    cairo_stroke(cr);
}

// A calendar day: a coloured header for the day's name over a light card.
void DayCard(cairo_t* cr, int w, int h) {
    Card(cr, w, h, {1, 0.97, 0.92}, {0.97, 0.88, 0.82}, {0.62, 0.38, 0.7});
    // These two formulas repeat those in Card. They must change together, or the header's corners
    // stop following the card's.
    const double m = std::max(1.0, std::min(w, h) * 0.03), r = std::min(w, h) * 0.16;
    cairo_save(cr);
    RoundedRect(cr, m, m, w - 2 * m, h - 2 * m, r);
    // The header is a plain rectangle, and the clip rounds its top corners. It runs along the
    // middle of the card's outline, so the outer half of the outline stays visible round the
    // header.
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, w, h * 0.2);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h * 0.2);
    AddStop(g, 0, kPlum.Lighter(0.2));
    AddStop(g, 1, kPlum);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// A ribbon with folded ends, for page titles.
void Ribbon(cairo_t* cr, int w, int h) {
    // Both sizes hang on the height, so the ends keep their shape at any width. At 500 by 100 the
    // fold is 35 and the tail 55: the left end spans 0 to 90 and the band, painted over it, 55 to
    // 445. The width must exceed 1.3 times the height, or the highlight has no width left.
    const double fold = h * 0.35, tail = h * 0.55;
    const Rgb face{0.9, 0.3, 0.45};
    for (int side : {-1, 1}) {
        const double x0 = side < 0 ? 0 : w, x1 = side < 0 ? tail + fold : w - tail - fold;
        cairo_move_to(cr, x0, h * 0.3);
        cairo_line_to(cr, x1, h * 0.3);
        cairo_line_to(cr, x1, h * 0.95);
        cairo_line_to(cr, x0, h * 0.95);
        cairo_line_to(cr, x0 + side * -1 * tail * 0.45, h * 0.625);
        cairo_close_path(cr);
        Set(cr, face.Darker(0.3));
        cairo_fill(cr);
    }
    RoundedRect(cr, tail, h * 0.06, w - 2 * tail, h * 0.7, h * 0.08);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, h * 0.06, 0, h * 0.76);
    AddStop(g, 0, face.Lighter(0.25));
    AddStop(g, 1, face.Darker(0.1));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, std::max(1.5, h * 0.03));
    Set(cr, face.Darker(0.45));
    cairo_stroke(cr);
    RoundedRect(cr, tail + h * 0.1, h * 0.12, w - 2 * tail - h * 0.2, h * 0.18, h * 0.08);
    Set(cr, kWhite, 0.3);
    cairo_fill(cr);
}

// ---- symbols (drawn in white on a medallion) ------------------------------------------------
using Symbol = std::function<void(cairo_t*, int, int)>;

// Paints in whatever source colour is set, so a caller can put a paler figure behind a white one.
// `s` scales about (cx, cy): at 1.1 about (0.5, 0.5) the head is centred on y 0.357 and the
// shoulders end at 0.72.
void Person(cairo_t* cr, double cx, double cy, double s) {
    CirclePath(cr, cx, cy - 0.13 * s, 0.11 * s);
    cairo_fill(cr);
    cairo_move_to(cr, cx - 0.2 * s, cy + 0.2 * s);
    cairo_curve_to(cr, cx - 0.2 * s, cy - 0.03 * s, cx + 0.2 * s, cy - 0.03 * s, cx + 0.2 * s, cy + 0.2 * s);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Arrow(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    // The two points must differ, since the direction comes from dividing by their distance.
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy), ux = dx / len, uy = dy / len;
    cairo_move_to(cr, x0, y0);
    // The shaft stops 1.2 widths short, so its round cap lies inside the head and the point stays
    // sharp. At width 0.05 that is 0.06 before the tip, with a head 0.12 long and 0.16 across.
    cairo_line_to(cr, x1 - ux * width * 1.2, y1 - uy * width * 1.2);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x1 - ux * width * 2.4 - uy * width * 1.6, y1 - uy * width * 2.4 + ux * width * 1.6);
    cairo_line_to(cr, x1 - ux * width * 2.4 + uy * width * 1.6, y1 - uy * width * 2.4 - ux * width * 1.6);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void CalendarSymbol(cairo_t* cr) {
    RoundedRect(cr, 0.27, 0.3, 0.46, 0.42, 0.05);
    Set(cr, kWhite);
    cairo_fill(cr);
    RoundedRect(cr, 0.27, 0.3, 0.46, 0.12, 0.04);
    Set(cr, kRed);
    cairo_fill(cr);
    Set(cr, kInk, 0.75);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k) {
            RoundedRect(cr, 0.33 + k * 0.12, 0.48 + r * 0.11, 0.08, 0.07, 0.015);
            cairo_fill(cr);
        }
    Set(cr, kWhite);
    for (double x : {0.36, 0.64}) {
        RoundedRect(cr, x - 0.02, 0.25, 0.04, 0.1, 0.02);
        cairo_fill(cr);
    }
}

void TrophySymbol(cairo_t* cr, int w, int h) {
    // Bowl, stem and foot overlap by 0.02 and go to Gem as one path, so the cup is treated as a
    // single shape.
    Path cup = [](cairo_t* c) {
        cairo_move_to(c, 0.32, 0.28);
        cairo_line_to(c, 0.68, 0.28);
        cairo_curve_to(c, 0.68, 0.5, 0.6, 0.58, 0.5, 0.6);
        cairo_curve_to(c, 0.4, 0.58, 0.32, 0.5, 0.32, 0.28);
        cairo_close_path(c);
        RoundedRect(c, 0.46, 0.58, 0.08, 0.1, 0.01);
        RoundedRect(c, 0.36, 0.66, 0.28, 0.07, 0.02);
    };
    cairo_set_line_width(cr, 0.035);
    Set(cr, kGold.Darker(0.15));
    for (int side : {-1, 1}) {
        // cairo_arc joins onto a current point with a straight line, so the path is emptied first.
        // The handles come before the cup, which covers their inner parts.
        cairo_new_path(cr);
        cairo_arc(cr, 0.5 + side * 0.2, 0.38, 0.07, 0, 2 * kPi);
        cairo_stroke(cr);
    }
    Gem(cr, w, h, cup, kGold, {0.9, 0.015, false, true});
    StarPath(cr, 0.5, 0.42, 0.07, 0.03, 5, 0.01);
    Set(cr, kWhite, 0.9);
    cairo_fill(cr);
}

void WheelSymbol(cairo_t* cr) {
    for (int i = 0; i < 8; ++i) {
        // These are the angles of WheelFace worked out in one step. The centre lies at 0.52 to
        // leave room on top for the pointer, whose tip at 0.34 reaches 0.04 into the wheel.
        const double a0 = (i * 45 - 112.5) * kPi / 180, a1 = (i * 45 - 67.5) * kPi / 180;
        cairo_move_to(cr, 0.5, 0.52);
        cairo_arc(cr, 0.5, 0.52, 0.22, a0, a1);
        cairo_close_path(cr);
        Set(cr, i % 2 ? kWhite : Rgb{1, 0.85, 0.4});
        cairo_fill(cr);
    }
    CirclePath(cr, 0.5, 0.52, 0.05);
    Set(cr, kGold.Darker(0.2));
    cairo_fill(cr);
    Triangle(cr, {0.45, 0.24}, {0.55, 0.24}, {0.5, 0.34}, kRed);
}

void ScrollSymbol(cairo_t* cr) {
    RoundedRect(cr, 0.3, 0.26, 0.4, 0.48, 0.04);
    Set(cr, {1, 0.95, 0.82});
    cairo_fill(cr);
    for (double y : {0.26, 0.74}) {
        RoundedRect(cr, 0.26, y - 0.04, 0.48, 0.08, 0.04);
        Set(cr, {0.85, 0.65, 0.4});
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 0.03);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int k = 0; k < 3; ++k) {
        const double y = 0.38 + k * 0.11;
        cairo_move_to(cr, 0.35, y);
        cairo_line_to(cr, 0.39, y + 0.03);
        cairo_line_to(cr, 0.44, y - 0.03);
        Set(cr, kMint.Darker(0.2));
        cairo_stroke(cr);
        cairo_move_to(cr, 0.48, y);
        cairo_line_to(cr, 0.64, y);
        Set(cr, kInk, 0.5);
        cairo_stroke(cr);
    }
}

void ShareSymbol(cairo_t* cr) {
    const Pt a{0.35, 0.52}, b{0.64, 0.34}, c{0.64, 0.7};
    cairo_set_line_width(cr, 0.045);
    cairo_move_to(cr, b.x, b.y);
    cairo_line_to(cr, a.x, a.y);
    cairo_line_to(cr, c.x, c.y);
    cairo_stroke(cr);
    for (Pt p : {a, b, c}) {
        CirclePath(cr, p.x, p.y, 0.08);
        cairo_fill(cr);
    }
}

void GearSymbol(cairo_t* cr) {
    // Eight flat teeth round a ring, the hole showing the medallion through.
    const double cx = 0.5, cy = 0.5, inner = 0.17, outer = 0.245;
    for (int k = 0; k < 8; ++k) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The tooth is laid out above the origin and then turned by k x 45 degrees. It starts
        // 0.145 from the centre, well inside the disc of radius 0.19 filled below, so no gap opens
        // between them.
        cairo_rotate(cr, k * 3.14159265358979 / 4);
        RoundedRect(cr, -0.045, -outer, 0.09, 0.1, 0.02);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Under the even-odd rule the second circle cuts a hole in the first, whichever way the two
    // run.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    CirclePath(cr, cx, cy, inner + 0.02);
    CirclePath(cr, cx, cy, 0.075);
    cairo_fill(cr);
    // The fill rule belongs to the context and would carry over to later fills.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// A medallion in `base` with a symbol; `art` paints a picture of another painter instead.
void Medallion(cairo_t* cr, int w, int h, Rgb base, const std::function<void(cairo_t*, int, int)>& symbol) {
    Unit u(cr, w, h);
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.44); }, base, {0.55, 0.025, true, false});
    CirclePath(cr, 0.5, 0.5, 0.37);
    cairo_set_line_width(cr, 0.018);
    Set(cr, kWhite, 0.55);
    cairo_stroke(cr);
    // Person, Arrow, ShareSymbol and GearSymbol set no colour and rely on the source they find, by
    // default this white. The symbol draws in the same unit square; w and h are passed on for
    // those that call Gem.
    Set(cr, kWhite);
    symbol(cr, w, h);
}

// The defaults describe a plain square picture. `slice` comes before `aspect`, so an entry with
// its own aspect has to spell out the slice as well, as SpinPointer does with 0.
void Add(ArtCatalog& c, std::string name, ArtPainter p, float slice = 0, float aspect = 1, bool additive = false) {
    ArtInfo a;
    a.name = std::move(name);
    a.paint = std::move(p);
    a.slice = slice;
    a.aspect = aspect;
    a.additive = additive;
    a.group = "Rewards";
    c.Add(std::move(a));
}

ArtPainter PainterOf(const ArtCatalog& c, const char* name) {
    const ArtInfo* art = c.Find(name);
    return art ? art->paint : ArtPainter{};
}
}  // namespace

void RegisterRewardArt(ArtCatalog& c) {
    Add(c, "SpinWheel", WheelFace);
    Add(c, "SpinWheelRim", WheelRim);
    Add(c, "SpinHub", WheelHub);
    Add(c, "SpinPointer", Pointer, 0, 0.72f);
    Add(c, "GiftBox", [](cairo_t* cr, int w, int h) { GiftBox(cr, w, h, false); });
    Add(c, "GiftBoxOpen", [](cairo_t* cr, int w, int h) { GiftBox(cr, w, h, true); });
    Add(c, "TreasureChest", Chest);
    Add(c, "TreasureSparkle", ChestSparkle, 0, 1, true);
    Add(c, "StampGreat", StampGreat);
    Add(c, "StampClaimed", StampClaimed);
    Add(c, "RewardCard", [](cairo_t* cr, int w, int h) { Card(cr, w, h, {1, 0.99, 0.96}, {0.98, 0.93, 0.88}, {0.8, 0.66, 0.84}); }, 0.3f);
    Add(c, "DayCard", DayCard, 0, 0.8f);
    Add(c, "RibbonBanner", Ribbon, 0, 5);
    Add(c, "MapButtonBack", [](cairo_t* cr, int w, int h) {
        Unit u(cr, w, h);
        Gem(cr, w, h, [](cairo_t* k) { CirclePath(k, 0.5, 0.44, 0.4); }, kPlum, {0.6, 0.025, true, false});
    });
    Add(c, "BadgeDot", [](cairo_t* cr, int w, int h) {
        Unit u(cr, w, h);
        Gem(cr, w, h, [](cairo_t* k) { CirclePath(k, 0.5, 0.5, 0.42); }, kRed, {0.7, 0.04, true, false});
    });

    // The art under these four names has to be in the catalogue before this function runs. The
    // medallions keep the painter found here, so one registered later would not reach them.
    const ArtPainter heart = PainterOf(c, "Icon_life");
    const ArtPainter wand = PainterOf(c, "Icon_finger");
    const ArtPainter candy = PainterOf(c, "SimpleChipPurple");
    const ArtPainter cupcake = PainterOf(c, "Weed");
    auto inset = [](ArtPainter p, double x, double y, double s) {
        // The painter is captured by value because the closure is still called after this function
        // has returned.
        return [p, x, y, s](cairo_t* cr, int, int) { Inset(cr, p, x, y, s); };
    };
    Add(c, "SpinIcon", [](cairo_t* cr, int w, int h) { Medallion(cr, w, h, {0.95, 0.5, 0.3}, [](cairo_t* k, int, int) { WheelSymbol(k); }); });
    Add(c, "CalendarIcon", [](cairo_t* cr, int w, int h) { Medallion(cr, w, h, kMint, [](cairo_t* k, int, int) { CalendarSymbol(k); }); });
    Add(c, "TrophyIcon", [](cairo_t* cr, int w, int h) { Medallion(cr, w, h, {0.4, 0.55, 0.95}, TrophySymbol); });
    Add(c, "QuestScroll", [](cairo_t* cr, int w, int h) { Medallion(cr, w, h, {0.95, 0.6, 0.25}, [](cairo_t* k, int, int) { ScrollSymbol(k); }); });
    Add(c, "SettingsIcon", [](cairo_t* cr, int w, int h) { Medallion(cr, w, h, {0.55, 0.45, 0.75}, [](cairo_t* k, int, int) { GearSymbol(k); }); });

    // The names enter the catalogue exactly as spelt here: facebook_recievelife becomes
    // AchIcon_facebook_recievelife. Changing a spelling changes the name that a lookup has to use.
    const std::vector<std::pair<const char*, std::pair<Rgb, Symbol>>> medals = {
        {"use_booster", {{0.55, 0.35, 0.85}, inset(wand, 0.22, 0.22, 0.56)}},
        {"quest_attendance", {kMint, [](cairo_t* k, int, int) { CalendarSymbol(k); }}},
        {"quest_giftbox", {{0.98, 0.7, 0.3}, [](cairo_t* k, int, int) { Inset(k, [](cairo_t* q, int w, int h) { GiftBox(q, w, h, false); }, 0.22, 0.2, 0.56); }}},
        {"quest_spin", {{0.95, 0.5, 0.3}, [](cairo_t* k, int, int) { WheelSymbol(k); }}},
        {"quest_dailyquest", {{0.95, 0.6, 0.25}, [](cairo_t* k, int, int) { ScrollSymbol(k); }}},
        {"game_win", {{0.4, 0.55, 0.95}, TrophySymbol}},
        {"game_lose", {{0.45, 0.5, 0.65}, [heart](cairo_t* k, int, int) {
             Inset(k, heart, 0.24, 0.22, 0.52);
             // A plaster across the heart: hurt, but still going.
             cairo_save(k);
             // (0.5, 0.48) is the middle of the heart: 0.24 + 0.26 across and 0.22 + 0.26 down.
             // Moving the heart means moving this point too.
             cairo_translate(k, 0.5, 0.48);
             cairo_rotate(k, -0.6);
             RoundedRect(k, -0.2, -0.05, 0.4, 0.1, 0.04);
             Set(k, {1, 0.9, 0.75});
             cairo_fill(k);
             cairo_restore(k);
         }}},
        {"video_getlife", {{0.95, 0.35, 0.45}, [heart](cairo_t* k, int w, int h) {
             Inset(k, heart, 0.2, 0.2, 0.5);
             Gem(k, w, h, [](cairo_t* q) { CirclePath(q, 0.66, 0.66, 0.14); }, {0.25, 0.7, 0.95}, {0.6, 0.01, false, false});
             Triangle(k, {0.62, 0.6}, {0.73, 0.66}, {0.62, 0.72}, kWhite);
         }}},
        {"collect_bonbon", {{0.95, 0.45, 0.65}, inset(candy, 0.22, 0.22, 0.56)}},
        {"collect_cupcake", {{0.45, 0.75, 0.4}, inset(cupcake, 0.2, 0.2, 0.6)}},
        {"facebook_login", {{0.3, 0.45, 0.85}, [](cairo_t* k, int, int) {
             Person(k, 0.5, 0.5, 1.1);
         }}},
        {"facebook_share", {{0.3, 0.45, 0.85}, [](cairo_t* k, int, int) { ShareSymbol(k); }}},
        {"facebook_sendlife", {{0.3, 0.45, 0.85}, [heart](cairo_t* k, int, int) {
             Inset(k, heart, 0.18, 0.26, 0.44);
             Set(k, kWhite);
             // The arrow starts on the heart, which ends at x 0.62, and leaves it to the upper
             // right: a life sent away.
             Arrow(k, 0.52, 0.62, 0.8, 0.34, 0.05);
         }}},
        {"facebook_recievelife", {{0.3, 0.45, 0.85}, [heart](cairo_t* k, int, int) {
             Inset(k, heart, 0.38, 0.3, 0.44);
             Set(k, kWhite);
             // Here the tip ends inside the heart, which begins at x 0.38: a life coming in.
             Arrow(k, 0.2, 0.3, 0.44, 0.52, 0.05);
         }}},
        {"facebook_gamefreinds", {{0.3, 0.45, 0.85}, [](cairo_t* k, int, int) {
             Set(k, kWhite, 0.75);
             Person(k, 0.36, 0.52, 0.8);
             Set(k, kWhite);
             Person(k, 0.6, 0.5, 0.95);
         }}},
        {"facebook_newfreinds", {{0.3, 0.45, 0.85}, [](cairo_t* k, int, int) {
             Person(k, 0.44, 0.52, 0.95);
             // The two bars make a plus sign. Both are centred on (0.665, 0.37), so they have to
             // be moved together.
             RoundedRect(k, 0.64, 0.28, 0.05, 0.18, 0.02);
             RoundedRect(k, 0.575, 0.345, 0.18, 0.05, 0.02);
             cairo_fill(k);
         }}},
    };
    for (const auto& [name, medal] : medals) {
        // Copies for the closure to own: the table is local and is gone once registration ends,
        // while the painters live on.
        const Rgb base = medal.first;
        const Symbol symbol = medal.second;
        Add(c, std::string("AchIcon_") + name, [base, symbol](cairo_t* cr, int w, int h) { Medallion(cr, w, h, base, symbol); });
    }
}

}  // namespace Kestrel::Platform
