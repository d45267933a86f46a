// Interface art: panels, buttons and bars (sliced), stars and marks, coins, the booster bubble
// and its halo, and one icon per inventory item.
#include <cairo.h>

#include <cmath>
#include <string>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

// Paints the interface's panels, buttons, bars, marks and item icons, and registers them in the
// catalog under the group Interface. RegisterInterfaceArt gives each painter to Add, binding
// colours or variants with small lambdas so that one function such as ButtonArt serves several
// entries. Two icons borrow the painters of entries already in the catalog, so those must be
// registered earlier. Most painters switch to unit coordinates with Unit and build up from the
// back: shadow or body first, then outline, then details. The bars and CoinsIcon stay in pixels.
void Panel(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path panel = [](cairo_t* c) { RoundedRect(c, 0.04, 0.04, 0.92, 0.92, 0.2); };
    // The shadow has to come first, as the panel is painted over it.
    SoftShadow(cr, w, h, panel, 0.0, 0.02, 0.03, 0.4);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0.04, 0, 0.96);
    AddStop(g, 0, {1, 0.98, 0.94});
    AddStop(g, 1, {0.96, 0.88, 0.8});
    panel(cr);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the source, so the pattern can be released here while
    // still in use.
    cairo_pattern_destroy(g);
    // Half the line falls outside the shape: the border covers 0.015 to 0.065 and so stays within
    // the image.
    cairo_set_line_width(cr, 0.05);
    Set(cr, {0.55, 0.32, 0.62});
    cairo_stroke(cr);
    RoundedRect(cr, 0.1, 0.1, 0.8, 0.8, 0.15);
    cairo_set_line_width(cr, 0.012);
    Set(cr, {0.85, 0.7, 0.85}, 0.8);
    cairo_stroke(cr);
}

void ButtonArt(cairo_t* cr, int w, int h, Rgb base) {
    Unit u(cr, w, h);
    Path pill = [](cairo_t* c) { RoundedRect(c, 0.04, 0.06, 0.92, 0.86, 0.3); };
    SoftShadow(cr, w, h, pill, 0, 0.03, 0.03, 0.45);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0.06, 0, 0.92);
    // All shades derive from `base`, so a new button colour needs just one value.
    AddStop(g, 0, base.Lighter(0.35));
    AddStop(g, 0.5, base);
    AddStop(g, 1, base.Darker(0.3));
    pill(cr);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 0.04);
    Set(cr, base.Darker(0.55));
    cairo_stroke(cr);
    // The highlight covers y = 0.12 to 0.42, the upper part of the pill, and goes on after the
    // border.
    RoundedRect(cr, 0.14, 0.12, 0.72, 0.3, 0.14);
    Set(cr, kWhite, 0.35);
    cairo_fill(cr);
}

void BarFrame(cairo_t* cr, int w, int h) {
    double r = h * 0.5;
    // Pixels are used here so that the rounded ends are not stretched when the bar is much wider
    // than it is high.
    RoundedRect(cr, 1, 1, w - 2, h - 2, r);
    Set(cr, {0.16, 0.1, 0.28}, 0.85);
    cairo_fill_preserve(cr);
    // The minimum keeps the frame visible when the bar is less than 15 pixels high.
    cairo_set_line_width(cr, std::max(1.5, h * 0.1));
    Set(cr, {1, 0.95, 0.85});
    cairo_stroke(cr);
}

void BarFill(cairo_t* cr, int w, int h) {
    // The margin lets the fill sit inside a BarFrame of the same size: at h = 50 it starts at 8,
    // while the frame's line ends at 1 + 2.5 = 3.5.
    double m = h * 0.16;
    RoundedRect(cr, m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, m, 0, h - m);
    AddStop(g, 0, {1, 0.93, 0.55});
    AddStop(g, 0.5, {1, 0.7, 0.2});
    AddStop(g, 1, {0.9, 0.45, 0.1});
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A shine along the top, inset twice as far at the ends to clear the round caps. At h = 50 it
    // begins at (16, 11.2) and is 9.52 high.
    RoundedRect(cr, m * 2, m * 1.4, w - 4 * m, (h - 2 * m) * 0.28, (h - 2 * m) * 0.14);
    Set(cr, kWhite, 0.45);
    cairo_fill(cr);
}

void StarArt(cairo_t* cr, int w, int h, bool full) {
    Unit u(cr, w, h);
    // Both variants use the same outline, so a full star can replace an empty one without
    // shifting.
    Path star = [](cairo_t* c) { StarPath(c, 0.5, 0.54, 0.47, 0.22, 5, 0.05); };
    if (full) {
        Gem(cr, w, h, star, {1, 0.8, 0.15});
    } else {
        star(cr);
        Set(cr, {0.3, 0.25, 0.45}, 0.7);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.03);
        Set(cr, {0.75, 0.7, 0.85}, 0.9);
        cairo_stroke(cr);
    }
}

void CheckMark(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path disc = [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.42); };
    Gem(cr, w, h, disc, {0.3, 0.8, 0.35}, {0.6, 0.03, true, false});
    cairo_move_to(cr, 0.3, 0.52);
    cairo_line_to(cr, 0.45, 0.67);
    cairo_line_to(cr, 0.72, 0.36);
    cairo_set_line_width(cr, 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, kWhite);
    cairo_stroke(cr);
}

void CoinArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path coin = [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.42); };
    Gem(cr, w, h, coin, {1, 0.76, 0.2}, {0.8, 0.03, true, true});
    // An engraved ring between the coin's rim at 0.42 and the star, whose points reach 0.17.
    CirclePath(cr, 0.5, 0.5, 0.3);
    cairo_set_line_width(cr, 0.03);
    Set(cr, {0.8, 0.5, 0.1}, 0.8);
    cairo_stroke(cr);
    StarPath(cr, 0.5, 0.52, 0.17, 0.08, 5, 0.02);
    Set(cr, {1, 0.93, 0.6});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.015);
    Set(cr, {0.75, 0.45, 0.1});
    cairo_stroke(cr);
}

void BubbleArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // The inner circle is off centre, up and to the left, which makes the bubble look round.
    // Opacity is about 0.3 inside and 0.85 at the edge, so whatever lies behind shows through the
    // middle.
    cairo_pattern_t* g = cairo_pattern_create_radial(0.4, 0.35, 0.05, 0.5, 0.5, 0.46);
    AddStop(g, 0, {0.9, 0.97, 1}, 0.35);
    AddStop(g, 0.8, {0.6, 0.8, 1}, 0.3);
    AddStop(g, 1, {0.85, 0.95, 1}, 0.85);
    CirclePath(cr, 0.5, 0.5, 0.46);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The fill cleared the path, so the circle is built again for the outline.
    CirclePath(cr, 0.5, 0.5, 0.46);
    cairo_set_line_width(cr, 0.02);
    Set(cr, kWhite, 0.9);
    cairo_stroke(cr);
    Gloss(cr, [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.46); }, 0.9, 0.36, 0.26, 0.18, 0.09);
}

void HaleArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.5);
    for (int k = 0; k < 16; ++k) {
        cairo_save(cr);
        // Sixteen steps of pi / 8 make a full turn. The save and restore around each ray keep the
        // rotations from adding up.
        cairo_rotate(cr, k * kPi / 8);
        cairo_move_to(cr, 0, 0);
        // A ray spans about 11.4 degrees of its 22.5 degree step, so the gaps are about as wide as
        // the rays.
        cairo_line_to(cr, -0.05, -0.5);
        cairo_line_to(cr, 0.05, -0.5);
        cairo_close_path(cr);
        // The gradient is created in the rotated space and therefore runs along its own ray,
        // fading to nothing at the tip.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, -0.5);
        AddStop(g, 0, {1, 0.95, 0.7}, 0.9);
        AddStop(g, 1, {1, 0.85, 0.4}, 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    cairo_pattern_t* core = cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, 0.3);
    AddStop(core, 0, kWhite, 0.8);
    AddStop(core, 1, {1, 0.9, 0.5}, 0);
    cairo_set_source(cr, core);
    // Painting the whole area is harmless, since the core has zero opacity from radius 0.3
    // outwards.
    cairo_paint(cr);
    cairo_pattern_destroy(core);
}

void HeartIcon(cairo_t* cr, int w, int h, bool unlimited) {
    Unit u(cr, w, h);
    Path heart = [](cairo_t* c) { HeartPath(c, 0.5, 0.52, 0.86); };
    Gem(cr, w, h, heart, {0.95, 0.22, 0.35});
    if (unlimited) {  // an infinity sign across the heart
        cairo_save(cr);
        cairo_translate(cr, 0.5, 0.5);
        // Flattens the figure eight's height to 0.6 without touching its width.
        cairo_scale(cr, 1, 0.6);
        cairo_new_path(cr);
        // The last step lands at about 6.25, a little short of the full turn at 6.283. The gap of
        // less than 0.01 is small against the 0.06 line, so the path is left open.
        for (double t = 0; t <= 2 * kPi + 0.01; t += 0.05) {
            // A lemniscate: t = 0 gives the right tip (0.24, 0), t = pi / 2 gives the crossing at
            // the centre, and t = pi the left tip (-0.24, 0).
            double d = 1 + std::sin(t) * std::sin(t);
            double x = 0.24 * std::cos(t) / d, y = 0.24 * std::sin(t) * std::cos(t) / d;
            if (t == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        // Restoring before the stroke keeps the line evenly thick. The path survives the restore,
        // but the pen would otherwise be squashed by the 0.6 scale.
        cairo_restore(cr);
        cairo_set_line_width(cr, 0.06);
        Set(cr, kWhite);
        cairo_stroke(cr);
    }
}

void SpoonIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.5);
    // A positive angle turns clockwise, so the bowl leans to the upper right. The coordinates that
    // follow are relative to the image's centre.
    cairo_rotate(cr, 0.6);
    Path spoon = [](cairo_t* c) {
        EllipsePath(c, 0, -0.22, 0.15, 0.2);
        // The handle starts at -0.05, inside the bowl, which ends at -0.02, so the two join
        // without a gap.
        RoundedRect(c, -0.04, -0.05, 0.08, 0.48, 0.04);
    };
    Gem(cr, w, h, spoon, {0.8, 0.82, 0.88}, {0.8, 0.02, false, false});
    EllipsePath(cr, 0, -0.22, 0.09, 0.13);
    Set(cr, {0.6, 0.62, 0.7}, 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
}

void WandIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    cairo_move_to(cr, 0.22, 0.82);
    cairo_line_to(cr, 0.58, 0.42);
    cairo_set_line_width(cr, 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Set(cr, {0.35, 0.2, 0.45});
    cairo_stroke(cr);
    cairo_move_to(cr, 0.22, 0.82);
    // The white tip repaints the first stretch of the same line at the same width. The round cap
    // set above still applies.
    cairo_line_to(cr, 0.3, 0.73);
    cairo_set_line_width(cr, 0.09);
    Set(cr, kWhite);
    cairo_stroke(cr);
    Path star = [](cairo_t* c) { StarPath(c, 0.64, 0.34, 0.26, 0.12, 5, 0.03); };
    // The star comes after the stick to hide its upper end.
    Gem(cr, w, h, star, {1, 0.82, 0.2});
    Sparkle(cr, 0.86, 0.6, 0.07);
    Sparkle(cr, 0.36, 0.18, 0.06);
}

void ShakerIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.5);
    cairo_rotate(cr, -0.35);
    Path body = [](cairo_t* c) { RoundedRect(c, -0.2, -0.22, 0.4, 0.6, 0.12); };
    Gem(cr, w, h, body, {0.4, 0.75, 0.95}, {0.8, 0.02, false, false});
    // The lid reaches down to -0.2, overlapping the body's top at -0.22, and is painted later to
    // cover the seam.
    RoundedRect(cr, -0.17, -0.4, 0.34, 0.2, 0.08);
    Set(cr, {0.85, 0.85, 0.9});
    cairo_fill(cr);
    for (int k = -1; k <= 1; ++k) {
        CirclePath(cr, k * 0.08, -0.33, 0.022);
        Set(cr, {0.3, 0.3, 0.4});
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // These follow the restore, so they are placed in the upright image. k % 2 alternates their
    // height between 0.15 and 0.18.
    for (int k = 0; k < 5; ++k) Sparkle(cr, 0.15 + 0.08 * k, 0.15 + 0.03 * (k % 2), 0.03, 0.9);
}

void HandIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path hand = [](cairo_t* c) {
        RoundedRect(c, 0.28, 0.42, 0.44, 0.42, 0.14);
        // The outer two fingers sit 0.07 lower. They end at 0.59 and the inner ones at 0.52, all
        // below the palm's top at 0.42, so every finger is joined to the palm.
        for (int k = 0; k < 4; ++k) RoundedRect(c, 0.29 + k * 0.105, 0.16 + (k == 0 || k == 3 ? 0.07 : 0), 0.095, 0.36, 0.047);
        RoundedRect(c, 0.12, 0.5, 0.26, 0.1, 0.05);
    };
    Gem(cr, w, h, hand, {1, 1, 1}, {0.6, 0.025, true, false});
    RoundedRect(cr, 0.26, 0.8, 0.48, 0.12, 0.04);
    Set(cr, {0.95, 0.35, 0.45});
    cairo_fill(cr);
}

void BombIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // The fuse starts at the bomb's rim, about 0.344 from its centre against a radius of 0.34. The
    // body follows, covering the inner part of the line's end.
    cairo_move_to(cr, 0.66, 0.3);
    cairo_curve_to(cr, 0.72, 0.18, 0.82, 0.2, 0.82, 0.1);
    cairo_set_line_width(cr, 0.04);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Set(cr, {0.6, 0.45, 0.3});
    cairo_stroke(cr);
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.46, 0.58, 0.34); }, {0.28, 0.27, 0.36});
    Sparkle(cr, 0.82, 0.1, 0.1, 1, {1, 0.9, 0.5});
}

void ClockIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.52, 0.42); }, {0.35, 0.7, 0.95}, {0.7, 0.03, true, false});
    CirclePath(cr, 0.5, 0.52, 0.32);
    Set(cr, kWhite);
    cairo_fill(cr);
    for (int k = 0; k < 12; ++k) {
        double a = k * kPi / 6;
        // Each move_to begins a separate piece, so the twelve marks, 30 degrees apart, share one
        // stroke without being connected.
        cairo_move_to(cr, 0.5 + 0.26 * std::cos(a), 0.52 + 0.26 * std::sin(a));
        cairo_line_to(cr, 0.5 + 0.3 * std::cos(a), 0.52 + 0.3 * std::sin(a));
    }
    cairo_set_line_width(cr, 0.02);
    Set(cr, kInk);
    cairo_stroke(cr);
    cairo_move_to(cr, 0.5, 0.52);
    cairo_line_to(cr, 0.5, 0.32);
    cairo_move_to(cr, 0.5, 0.52);
    // The short hand points about 30 degrees below horizontal, which with the long hand upright
    // reads as four o'clock.
    cairo_line_to(cr, 0.64, 0.6);
    cairo_set_line_width(cr, 0.045);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void MovesIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.42); }, {0.55, 0.35, 0.85}, {0.7, 0.03, true, false});
    // Two arrows chasing each other: a swap.
    for (int k = 0; k < 2; ++k) {
        cairo_save(cr);
        cairo_translate(cr, 0.5, 0.5);
        // The second pass repeats the same arrow after a half turn, so one set of coordinates
        // draws both.
        cairo_rotate(cr, k * kPi);
        cairo_arc(cr, 0, 0, 0.24, 0.3, kPi - 0.3);
        cairo_set_line_width(cr, 0.07);
        Set(cr, kWhite);
        cairo_stroke(cr);
        // The end of the arc, about (-0.229, 0.071). The arc is moving upwards there, so the
        // head's tip is placed above this point, at ay - 0.12.
        double ax = 0.24 * std::cos(kPi - 0.3), ay = 0.24 * std::sin(kPi - 0.3);
        cairo_move_to(cr, ax - 0.1, ay + 0.02);
        cairo_line_to(cr, ax + 0.02, ay - 0.12);
        cairo_line_to(cr, ax + 0.08, ay + 0.05);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void CoinsIcon(cairo_t* cr, int w, int h) {
    for (int k = 0; k < 3; ++k) {
        cairo_save(cr);
        // Each coin stands further right and higher than the one before and overlaps it. Restoring
        // after each keeps the offsets measured from the image's corner.
        cairo_translate(cr, w * (0.08 + 0.12 * k), h * (0.2 - 0.1 * k));
        // CoinArt sets up its own unit square, so it needs the reduced pixel size rather than a
        // scale on the context.
        CoinArt(cr, int(w * 0.7), int(h * 0.7));
        cairo_restore(cr);
    }
}

void Add(ArtCatalog& c, std::string name, ArtPainter p, float slice = 0, float aspect = 1, bool additive = false) {
    ArtInfo a;
    a.name = std::move(name);
    a.paint = std::move(p);
    a.slice = slice;
    a.aspect = aspect;
    a.additive = additive;
    a.group = "Interface";
    c.Add(std::move(a));
}
}  // namespace

void RegisterInterfaceArt(ArtCatalog& c) {
    {
        // Filled in by hand because Add has no parameters for `tile` and `solid`.
        ArtInfo white;
        white.name = "White";
        white.paint = [](cairo_t* cr, int w, int h) {
            cairo_rectangle(cr, 0, 0, w, h);
            Set(cr, kWhite);
            cairo_fill(cr);
        };
        white.tile = true;
        white.solid = true;
        white.group = "Interface";
        c.Add(std::move(white));
    }
    Add(c, "Circle", [](cairo_t* cr, int w, int h) {
        Unit u(cr, w, h);
        CirclePath(cr, 0.5, 0.5, 0.5);
        Set(cr, kWhite);
        cairo_fill(cr);
    });
    Add(c, "UIPanel", Panel, 0.3f);
    Add(c, "UIButton", [](cairo_t* cr, int w, int h) { ButtonArt(cr, w, h, {0.3, 0.55, 0.95}); }, 0.4f);
    Add(c, "UIButtonGreen", [](cairo_t* cr, int w, int h) { ButtonArt(cr, w, h, {0.35, 0.78, 0.3}); }, 0.4f);
    Add(c, "UIButtonRed", [](cairo_t* cr, int w, int h) { ButtonArt(cr, w, h, {0.92, 0.3, 0.35}); }, 0.4f);
    Add(c, "UIButtonYellow", [](cairo_t* cr, int w, int h) { ButtonArt(cr, w, h, {1, 0.75, 0.2}); }, 0.4f);
    Add(c, "UIButtonGrey", [](cairo_t* cr, int w, int h) { ButtonArt(cr, w, h, {0.62, 0.6, 0.66}); }, 0.4f);
    Add(c, "UIBarFrame", BarFrame, 0.45f, 5);
    Add(c, "UIBarFill", BarFill, 0.45f, 5);
    Add(c, "Star", [](cairo_t* cr, int w, int h) { StarArt(cr, w, h, true); });
    Add(c, "StarEmpty", [](cairo_t* cr, int w, int h) { StarArt(cr, w, h, false); });
    Add(c, "CheckMark", CheckMark);
    Add(c, "Coin", CoinArt);
    Add(c, "CoinBubble", CoinArt);
    Add(c, "BoosterBubble", BubbleArt);
    // The only entry here that passes `additive`; slice and aspect are spelled out with their
    // default values to reach that parameter.
    Add(c, "Hale", HaleArt, 0, 1, true);
    Add(c, "Icon_spoon", SpoonIcon);
    Add(c, "Icon_finger", WandIcon);
    Add(c, "Icon_shaker", ShakerIcon);
    Add(c, "Icon_hand", HandIcon);
    Add(c, "Icon_bombs", BombIcon);
    // Find may return null, in which case the icon is left out. The painter is copied into the
    // argument before Add changes the catalog, so the pointer is not needed afterwards.
    if (const ArtInfo* heart = c.Find("UltraColorBomb")) Add(c, "Icon_rainbow", heart->paint);
    if (const ArtInfo* lady = c.Find("LadybirdRed")) Add(c, "Icon_ladybird", lady->paint);
    Add(c, "Icon_move", MovesIcon);
    Add(c, "Icon_time", ClockIcon);
    Add(c, "Icon_coins", CoinsIcon);
    Add(c, "Icon_life", [](cairo_t* cr, int w, int h) { HeartIcon(cr, w, h, false); });
    Add(c, "Icon_limitlife", [](cairo_t* cr, int w, int h) { HeartIcon(cr, w, h, true); });
}

}  // namespace Kestrel::Platform
