// The board: cells, walls, teleports, exits and the cursor; blockers and their levels; jelly,
// glass and jam layers; the field background.
#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

// ---- cells -------------------------------------------------------------------------------------
void Cell(cairo_t* cr, int w, int h, Rgb base) {
    // Works in pixels. The rectangle reaches the picture's edges, so cells laid side by side leave
    // no gap.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(g, 0, base.Lighter(0.08));
    AddStop(g, 1, base.Darker(0.1));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // cairo_set_source holds its own reference, so the creator gives up its own here. Every
    // gradient in these painters follows this pattern; without it each painting would leak one.
    cairo_pattern_destroy(g);
    // A faint inner well so the grid reads without hard lines.
    double m = std::max(1.0, std::min(w, h) * 0.06);
    // For a cell of 100 by 100 the margin is 6, the well 88 wide and its corner radius 16. Below
    // about 17 pixels the margin stays at 1, so the rim doesn't vanish.
    RoundedRect(cr, m, m, w - 2 * m, h - 2 * m, std::min(w, h) * 0.16);
    cairo_pattern_t* well = cairo_pattern_create_linear(0, 0, 0, h);
    // Dark at the top and light at the bottom, the reverse of the cell's own gradient, which makes
    // the well look sunken.
    AddStop(well, 0, base.Darker(0.18), 0.55);
    AddStop(well, 1, base.Lighter(0.05), 0.2);
    cairo_set_source(cr, well);
    cairo_fill(cr);
    cairo_pattern_destroy(well);
}

// A bar along the longer side of its rectangle (walls are turned by their transform).
void WallArt(cairo_t* cr, int w, int h) {
    // The bar is drawn once, as lying flat; an upright one only swaps the measures and turns the
    // axes.
    bool horiz = w >= h;
    double len = horiz ? w : h, thick = horiz ? h : w;
    cairo_save(cr);
    if (!horiz) {
        // Maps a point (x, y) of the flat bar to (w - y, x). With w = 20 and h = 120 the bar is
        // 120 long and 20 thick, and its far corner (120, 20) lands on (0, 120), inside the
        // picture. Without the shift the turned bar would lie left of the picture.
        cairo_translate(cr, w, 0);
        cairo_rotate(cr, kPi / 2);
    }
    double inset = thick * 0.1;
    Path bar = [=](cairo_t* c) { RoundedRect(c, inset, inset, len - 2 * inset, thick - 2 * inset, thick * 0.45); };
    // The size is given as length by thickness, to match the axes as they are turned now.
    SoftShadow(cr, horiz ? w : h, horiz ? h : w, bar, thick * 0.04, thick * 0.1, thick * 0.1, 0.5);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, inset, 0, thick - inset);
    AddStop(g, 0, {1.0, 0.97, 0.88});
    AddStop(g, 0.45, {0.98, 0.84, 0.6});
    AddStop(g, 1, {0.78, 0.52, 0.3});
    bar(cr);
    cairo_set_source(cr, g);
    // Keeps the path, so the outline below follows the same bar; a plain cairo_fill would clear
    // it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, std::max(1.0, thick * 0.08));
    Set(cr, {0.5, 0.3, 0.18}, 0.9);
    cairo_stroke(cr);
    // A thin highlight near the upper edge. For a thickness of 20 it starts 9 in from each end,
    // 4.8 down, and is 2.8 thick.
    RoundedRect(cr, thick * 0.45, thick * 0.24, len - thick * 0.9, thick * 0.14, thick * 0.07);
    Set(cr, kWhite, 0.7);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Teleport marker: a swirling portal at the cell's lower edge; the board turns it with gravity.
void WarpArt(cairo_t* cr, int w, int h) {
    // From here on positions and line widths are fractions of the picture, with y growing
    // downwards.
    Unit u(cr, w, h);
    // The ring reaches from 0.74 to 0.98 in height, which leaves the upper part of the cell to the
    // arrows and to whatever stands there.
    Path ring = [](cairo_t* c) { EllipsePath(c, 0.5, 0.86, 0.42, 0.12); };
    SoftGlow(cr, w, h, ring, {0.55, 0.85, 1}, 0.08, 0.9);
    // The gradient is round with radius 0.42 while the ring is only 0.12 high. The pale last
    // colour therefore shows just at the left and right ends; at the middle of the upper edge the
    // gradient is only about 0.29 of the way out and still dark.
    cairo_pattern_t* inner = cairo_pattern_create_radial(0.5, 0.86, 0, 0.5, 0.86, 0.42);
    AddStop(inner, 0, {0.1, 0.02, 0.25});
    AddStop(inner, 0.7, {0.35, 0.15, 0.65});
    AddStop(inner, 1, {0.6, 0.9, 1});
    ring(cr);
    cairo_set_source(cr, inner);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(inner);
    cairo_set_line_width(cr, 0.035);
    Set(cr, {0.75, 0.95, 1});
    cairo_stroke(cr);
    for (int k = 0; k < 3; ++k) {  // swirl arms
        cairo_save(cr);
        cairo_translate(cr, 0.5, 0.86);
        // Squashes the round arc to the ring's flat shape: the radius 0.26 becomes about 0.07 in
        // height, which keeps the arms within the ring. The turn comes after the scale in the
        // code, so the arms are spread round the circle first and flattened afterwards.
        cairo_scale(cr, 1, 0.28);
        cairo_rotate(cr, k * 2 * kPi / 3);
        cairo_arc(cr, 0, 0, 0.26, 0, 1.6);
        // Restored before the stroke on purpose. The path keeps its squashed shape, but the pen is
        // shaped by the transform at stroke time, so the line has an even width.
        cairo_restore(cr);
        cairo_set_line_width(cr, 0.02);
        Set(cr, {0.8, 0.95, 1}, 0.7);
        cairo_stroke(cr);
    }
    // Arrows flowing into the portal.
    for (int k = 0; k < 2; ++k) {
        // The two arrow tips come to 0.59 and 0.73, the second just above the ring's upper edge at
        // 0.74. The lower arrow is also the stronger one, 0.9 against 0.55 in opacity, which leads
        // the eye down.
        double y = 0.5 + k * 0.14;
        cairo_move_to(cr, 0.38, y);
        cairo_line_to(cr, 0.5, y + 0.09);
        cairo_line_to(cr, 0.62, y);
        cairo_set_line_width(cr, 0.045);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        Set(cr, {0.7, 0.95, 1}, 0.55 + 0.35 * k);
        cairo_stroke(cr);
    }
}

// Exit of sugar drops: a golden arrow at the lower edge pointing out of the board.
void DropExitArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path arrow = [](cairo_t* c) {
        RoundedPolygon(c, {{0.4, 0.7}, {0.6, 0.7}, {0.6, 0.8}, {0.72, 0.8}, {0.5, 0.98}, {0.28, 0.8}, {0.4, 0.8}}, 0.02);
    };
    // Drawn before the arrow, which then covers the middle of the glow and leaves a halo.
    SoftGlow(cr, w, h, arrow, {1, 0.85, 0.4}, 0.06, 0.9);
    // Spans just the arrow's height, so the tip gets the full last colour; a gradient from 0 to 1
    // would use only its lower part.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0.7, 0, 0.98);
    AddStop(g, 0, {1, 0.95, 0.6});
    AddStop(g, 1, {0.95, 0.6, 0.15});
    arrow(cr);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 0.02);
    Set(cr, {0.55, 0.3, 0.05});
    cairo_stroke(cr);
}

// Only outlines are drawn, so the piece under the cursor stays visible. The same frame is stroked
// twice, first wide and faint, then narrow and bright, which gives a soft edge.
void CursorArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path frame = [](cairo_t* c) { RoundedRect(c, 0.05, 0.05, 0.9, 0.9, 0.18); };
    cairo_save(cr);
    frame(cr);
    cairo_set_line_width(cr, 0.09);
    Set(cr, {1, 0.9, 0.45}, 0.35);
    cairo_stroke(cr);
    // The stroke above has used up the path, so it is laid again.
    frame(cr);
    cairo_set_line_width(cr, 0.035);
    Set(cr, {1, 0.98, 0.85});
    cairo_stroke(cr);
    cairo_restore(cr);
    for (int k = 0; k < 4; ++k) {  // corner brackets
        cairo_save(cr);
        cairo_translate(cr, 0.5, 0.5);
        // Turns about the centre, so one bracket described for the upper left corner serves all
        // four. Seen from the cell's corner it runs from (0.04, 0.28) up to (0.04, 0.12), round
        // the bend, and on to (0.28, 0.04).
        cairo_rotate(cr, k * kPi / 2);
        cairo_move_to(cr, -0.46, -0.22);
        cairo_line_to(cr, -0.46, -0.38);
        cairo_arc(cr, -0.38, -0.38, 0.08, kPi, 1.5 * kPi);
        cairo_line_to(cr, -0.22, -0.46);
        cairo_restore(cr);
        cairo_set_line_width(cr, 0.06);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        Set(cr, kWhite);
        cairo_stroke(cr);
    }
}

// ---- blockers ----------------------------------------------------------------------------------
// Layered caramel block: darker and more decorated with each level, pips show the hits left.
void BlockArt(cairo_t* cr, int w, int h, int level) {
    static const Rgb tones[5] = {{0.97, 0.83, 0.56}, {0.93, 0.64, 0.36}, {0.8, 0.45, 0.26}, {0.62, 0.32, 0.22}, {0.46, 0.22, 0.24}};
    // Only the colour is limited to the five tones; the pips below follow the level as given.
    // Level 0 would take the first tone and show no pips.
    Rgb base = tones[std::clamp(level - 1, 0, 4)];
    Unit u(cr, w, h);
    Path block = [](cairo_t* c) { RoundedRect(c, 0.07, 0.07, 0.86, 0.86, 0.14); };
    Gem(cr, w, h, block, base, {0.5, 0.024, true, false});
    // Top face bevel.
    RoundedRect(cr, 0.16, 0.14, 0.68, 0.62, 0.1);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 0.14, 0, 0.76);
    AddStop(face, 0, base.Lighter(0.3), 0.9);
    AddStop(face, 1, base.Darker(0.05), 0.9);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    // The clip keeps the drizzle and the ribbon on the top face. It has to end before the pips,
    // which lie at 0.84, below the face's lower edge at 0.76.
    cairo_save(cr);
    RoundedRect(cr, 0.16, 0.14, 0.68, 0.62, 0.1);
    cairo_clip(cr);
    if (level >= 2) {  // chocolate drizzle
        cairo_set_line_width(cr, 0.045);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        Set(cr, {0.35, 0.18, 0.1}, 0.85);
        // Level 2 gets two lines, at 0.24 and 0.37; levels 4 and 5 both get four, the last at
        // 0.63, so beyond level 4 only the tone and the pips tell levels apart.
        for (int k = 0; k < std::min(level, 4); ++k) {
            double y = 0.24 + k * 0.13;
            cairo_move_to(cr, 0.18, y);
            cairo_curve_to(cr, 0.35, y - 0.07, 0.5, y + 0.07, 0.82, y - 0.03);
        }
        // All lines are stroked as one path, so the translucent colour would not grow darker where
        // they overlap.
        cairo_stroke(cr);
    }
    if (level >= 4) {  // a ribbon round the block
        // As high as the whole cell; the clip trims it to the face.
        cairo_rectangle(cr, 0.44, 0, 0.12, 1);
        Set(cr, {0.95, 0.35, 0.5}, 0.95);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    for (int k = 0; k < level; ++k) {
        // Centres the row whatever its length: level 3 gives 0.37, 0.5 and 0.63, level 2 gives
        // 0.435 and 0.565. The divisor must stay 2.0, since whole-number division would push rows
        // of an even count off centre.
        double x = 0.5 + (k - (level - 1) / 2.0) * 0.13;
        CirclePath(cr, x, 0.84, 0.04);
        Set(cr, kWhite);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.014);
        Set(cr, base.Darker(0.6));
        cairo_stroke(cr);
    }
    Gloss(cr, block, 0.6, 0.36, 0.22, 0.22, 0.07);
}

// A net sack over the piece inside: the piece stays visible through the mesh.
void BagArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path sack = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0.36, 0.2);
        cairo_curve_to(c, 0.08, 0.3, 0.04, 0.62, 0.12, 0.8);
        cairo_curve_to(c, 0.2, 0.96, 0.8, 0.96, 0.88, 0.8);
        cairo_curve_to(c, 0.96, 0.62, 0.92, 0.3, 0.64, 0.2);
        cairo_close_path(c);
    };
    Rgb rope{0.82, 0.62, 0.36};
    sack(cr);
    // A thin tint only: a stronger fill would hide the piece inside.
    Set(cr, {0.9, 0.75, 0.5}, 0.22);
    cairo_fill(cr);
    cairo_save(cr);
    sack(cr);
    cairo_clip(cr);
    cairo_set_line_width(cr, 0.028);
    Set(cr, rope, 0.95);
    // Each k adds two crossing lines at 45 degrees; k = 0 gives both diagonals of the cell. Their
    // ends lie above and below the cell and the outermost pairs are shifted by 0.72, enough to
    // reach the sack's corners, and the clip cuts everything to its outline.
    for (int k = -6; k <= 6; ++k) {
        cairo_move_to(cr, 0.5 + k * 0.12 - 0.6, -0.1);
        cairo_line_to(cr, 0.5 + k * 0.12 + 0.6, 1.1);
        cairo_move_to(cr, 0.5 + k * 0.12 + 0.6, -0.1);
        cairo_line_to(cr, 0.5 + k * 0.12 - 0.6, 1.1);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // The outline comes after the clip has been lifted; inside it the outer half of the line would
    // be cut away.
    sack(cr);
    cairo_set_line_width(cr, 0.035);
    Set(cr, rope.Darker(0.35));
    cairo_stroke(cr);
    // Gathered neck and knot.
    EllipsePath(cr, 0.5, 0.18, 0.16, 0.06);
    Set(cr, rope);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.02);
    Set(cr, rope.Darker(0.45));
    cairo_stroke(cr);
    // The sign flips both the offset and the last argument, so the two loops of the bow mirror
    // each other. The knot is drawn later to cover their inner ends.
    for (int side : {-1, 1}) {
        EllipsePath(cr, 0.5 + side * 0.1, 0.09, 0.09, 0.05, side * 0.5);
        Set(cr, rope.Lighter(0.15));
        cairo_fill_preserve(cr);
        Set(cr, rope.Darker(0.45));
        cairo_stroke(cr);
    }
    CirclePath(cr, 0.5, 0.13, 0.04);
    Set(cr, rope.Darker(0.2));
    cairo_fill(cr);
}

void ChocolateArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Rgb choc{0.42, 0.24, 0.14};
    // Ends at 0.92, which leaves room below for the drips.
    Path slab = [](cairo_t* c) { RoundedRect(c, 0.04, 0.04, 0.92, 0.88, 0.1); };
    SoftShadow(cr, w, h, slab, 0.015, 0.03, 0.04, 0.5);
    slab(cr);
    Set(cr, choc.Darker(0.3));
    cairo_fill(cr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Squares start at 0.09 and 0.51 across and at 0.09 and 0.49 down, each 0.38 by 0.36.
            // That leaves gaps of 0.04 both ways, where the dark slab shows as grooves.
            double px = 0.09 + x * 0.42, py = 0.09 + y * 0.4;
            RoundedRect(cr, px, py, 0.38, 0.36, 0.06);
            // Anchored to its own square, so each one catches the light by itself instead of
            // sharing one gradient over the whole slab.
            cairo_pattern_t* g = cairo_pattern_create_linear(px, py, px + 0.38, py + 0.36);
            AddStop(g, 0, choc.Lighter(0.25));
            AddStop(g, 0.5, choc);
            AddStop(g, 1, choc.Darker(0.25));
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            RoundedRect(cr, px + 0.06, py + 0.05, 0.26, 0.25, 0.04);
            Set(cr, choc.Lighter(0.12));
            cairo_fill(cr);
            RoundedRect(cr, px + 0.07, py + 0.06, 0.18, 0.04, 0.02);
            Set(cr, kWhite, 0.35);
            cairo_fill(cr);
        }
    // Drips over the lower edge.
    for (int k = 0; k < 3; ++k) {
        // Drips hang at 0.22, 0.5 and 0.78. They begin at 0.88, inside the slab, and have its
        // colour, so no seam shows.
        double x = 0.22 + k * 0.28;
        cairo_move_to(cr, x - 0.06, 0.88);
        cairo_curve_to(cr, x - 0.05, 0.95, x - 0.03, 0.99, x, 0.99);
        cairo_curve_to(cr, x + 0.03, 0.99, x + 0.05, 0.95, x + 0.06, 0.88);
        cairo_close_path(cr);
    }
    Set(cr, choc.Darker(0.3));
    cairo_fill(cr);
}

// Only adds the outline to the path, with its tip at baseY - s; the caller sets the colour and
// fills. Used twice with different sizes it makes an outer and an inner flame.
void Flame(cairo_t* cr, double cx, double baseY, double s) {
    cairo_move_to(cr, cx, baseY - s);
    cairo_curve_to(cr, cx + 0.5 * s, baseY - 0.5 * s, cx + 0.45 * s, baseY, cx, baseY);
    cairo_curve_to(cr, cx - 0.45 * s, baseY, cx - 0.5 * s, baseY - 0.5 * s, cx, baseY - s);
    cairo_close_path(cr);
}

// Cake with a candle to be lit; lit, it carries its flame.
void CandleArt(cairo_t* cr, int w, int h, bool lit) {
    // The lit state matters only in the last step, so both pictures are the same up to the wick
    // and can be swapped without a jump.
    Unit u(cr, w, h);
    Path cake = [](cairo_t* c) { RoundedRect(c, 0.12, 0.52, 0.76, 0.4, 0.1); };
    SoftShadow(cr, w, h, cake, 0.015, 0.03, 0.04, 0.5);
    cairo_pattern_t* sponge = cairo_pattern_create_linear(0, 0.52, 0, 0.92);
    AddStop(sponge, 0, {0.98, 0.86, 0.62});
    AddStop(sponge, 1, {0.82, 0.6, 0.36});
    cake(cr);
    cairo_set_source(cr, sponge);
    cairo_fill(cr);
    cairo_pattern_destroy(sponge);
    // Frosting with drips.
    cairo_move_to(cr, 0.12, 0.62);
    // Five scallops of 0.152 add up to 0.76, the cake's width, and take the edge from 0.12 to
    // 0.88. A different number of scallops needs a different step, or the edge would miss the
    // side.
    for (int k = 0; k < 5; ++k) {
        double x = 0.12 + k * 0.152;
        cairo_curve_to(cr, x + 0.02, 0.72, x + 0.13, 0.72, x + 0.152, 0.62);
    }
    cairo_line_to(cr, 0.88, 0.58);
    // Rounds the upper right corner with the angle going down from 0 to a quarter turn back.
    // cairo_arc only goes upwards in angle and would take the long way round.
    cairo_arc_negative(cr, 0.78, 0.58, 0.1, 0, -kPi / 2);
    cairo_line_to(cr, 0.22, 0.48);
    cairo_arc_negative(cr, 0.22, 0.58, 0.1, -kPi / 2, -kPi);
    cairo_close_path(cr);
    Set(cr, {1, 0.6, 0.75});
    cairo_fill(cr);
    for (int k = 0; k < 7; ++k) {  // sprinkles
        // For Jitter values between 0 and 1 the sprinkles start between 0.2 and 0.8 across and
        // 0.51 and 0.58 down, which keeps them on the frosting and off its drips.
        double x = 0.2 + 0.6 * Jitter(7, k), y = 0.51 + 0.07 * Jitter(9, k);
        RoundedRect(cr, x, y, 0.04, 0.015, 0.007);
        static const Rgb sp[3] = {{1, 1, 1}, {0.4, 0.8, 1}, {1, 0.9, 0.3}};
        Set(cr, sp[k % 3]);
        cairo_fill(cr);
    }
    // Candle.
    RoundedRect(cr, 0.45, 0.26, 0.1, 0.28, 0.03);
    Set(cr, {0.98, 0.96, 0.92});
    cairo_fill(cr);
    // The slanted stripes run from 0.44 to 0.56, a little past the candle on both sides, so that
    // the clip gives them clean ends at its edges.
    cairo_save(cr);
    RoundedRect(cr, 0.45, 0.26, 0.1, 0.28, 0.03);
    cairo_clip(cr);
    for (int k = 0; k < 4; ++k) {
        cairo_move_to(cr, 0.44, 0.3 + k * 0.08);
        cairo_line_to(cr, 0.56, 0.24 + k * 0.08);
    }
    cairo_set_line_width(cr, 0.028);
    Set(cr, {0.9, 0.25, 0.35});
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_move_to(cr, 0.5, 0.26);
    cairo_line_to(cr, 0.5, 0.21);
    cairo_set_line_width(cr, 0.018);
    Set(cr, kInk);
    cairo_stroke(cr);
    if (lit) {
        // The glow goes under both flames. The outer flame then reaches from 0.22 up to 0.06 and
        // starts just below the wick's end at 0.21; the smaller inner one stops at 0.125, inside
        // it.
        SoftGlow(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.14, 0.09); }, {1, 0.75, 0.3}, 0.08, 1);
        Flame(cr, 0.5, 0.22, 0.16);
        Set(cr, {1, 0.62, 0.15});
        cairo_fill(cr);
        Flame(cr, 0.5, 0.215, 0.09);
        Set(cr, {1, 0.95, 0.6});
        cairo_fill(cr);
    }
}

void CandleFireArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    SoftGlow(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.55, 0.25); }, {1, 0.7, 0.25}, 0.15, 1);
    // The flames share a base near the bottom: the outer tip is at 0.15, the inner one at 0.42, so
    // the pale core sits low in the fire.
    Flame(cr, 0.5, 0.85, 0.7);
    Set(cr, {1, 0.55, 0.12});
    cairo_fill(cr);
    Flame(cr, 0.5, 0.84, 0.42);
    Set(cr, {1, 0.95, 0.65});
    cairo_fill(cr);
}

// Treasure box that releases lollipops; opened, light spills out.
void KeyBoxArt(cairo_t* cr, int w, int h, bool open) {
    Unit u(cr, w, h);
    Rgb wood{0.62, 0.36, 0.2}, gold{1, 0.8, 0.3};
    Path body = [](cairo_t* c) { RoundedRect(c, 0.1, 0.42, 0.8, 0.48, 0.06); };
    SoftShadow(cr, w, h, body, 0.015, 0.03, 0.04, 0.5);
    // Each branch ends by leaving the lid's outline as the current path, and the fill after the
    // branches paints it. The glow therefore comes before the lid: drawing placed after it could
    // use up or add to that path.
    if (open) {
        SoftGlow(cr, w, h, [](cairo_t* c) { EllipsePath(c, 0.5, 0.42, 0.34, 0.12); }, {1, 0.9, 0.5}, 0.12, 1);
        RoundedRect(cr, 0.12, 0.12, 0.76, 0.2, 0.08);  // lid thrown back
    } else {
        // The closed lid reaches down to 0.46 and the body, painted later, starts at 0.42, so they
        // overlap without a gap. The open lid ends at 0.32, which leaves a gap for the light.
        RoundedRect(cr, 0.1, 0.18, 0.8, 0.28, 0.12);
    }
    cairo_pattern_t* lid = cairo_pattern_create_linear(0, 0.12, 0, 0.46);
    AddStop(lid, 0, wood.Lighter(0.25));
    AddStop(lid, 1, wood.Darker(0.15));
    cairo_set_source(cr, lid);
    cairo_fill(cr);
    cairo_pattern_destroy(lid);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0.42, 0, 0.9);
    AddStop(g, 0, wood.Lighter(0.1));
    AddStop(g, 1, wood.Darker(0.3));
    body(cr);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (double x : {0.2, 0.74}) {  // gold bands
        // Both forms end at 0.9, the body's lower edge. On a closed box the bands start at 0.18
        // and run over the lid as well; on an open one they start with the body.
        cairo_rectangle(cr, x, open ? 0.42 : 0.18, 0.06, open ? 0.48 : 0.72);
        Set(cr, gold);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0.1, 0.42, 0.8, 0.05);
    Set(cr, gold.Darker(0.1));
    cairo_fill(cr);
    RoundedRect(cr, 0.41, 0.5, 0.18, 0.2, 0.04);
    Set(cr, gold);
    cairo_fill(cr);
    CirclePath(cr, 0.5, 0.57, 0.03);
    Set(cr, kInk);
    cairo_fill(cr);
    cairo_move_to(cr, 0.5, 0.58);
    cairo_line_to(cr, 0.5, 0.65);
    cairo_set_line_width(cr, 0.025);
    // The slot under the keyhole's circle is stroked in the ink colour still set from the circle.
    cairo_stroke(cr);
    body(cr);
    cairo_set_line_width(cr, 0.02);
    Set(cr, wood.Darker(0.55));
    cairo_stroke(cr);
    if (open) {
        Sparkle(cr, 0.35, 0.3, 0.07, 1, {1, 0.95, 0.7});
        Sparkle(cr, 0.64, 0.26, 0.05, 1, {1, 0.95, 0.7});
    }
}

void LollipopArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // The stick starts at 0.5, behind the disc, which is drawn over it and reaches down to 0.66,
    // so the two join without a gap.
    RoundedRect(cr, 0.47, 0.5, 0.06, 0.45, 0.03);
    Set(cr, {0.98, 0.96, 0.92});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.012);
    Set(cr, {0.6, 0.55, 0.5});
    cairo_stroke(cr);
    Path disc = [](cairo_t* c) { CirclePath(c, 0.5, 0.36, 0.3); };
    Gem(cr, w, h, disc, {0.98, 0.45, 0.62}, {0, 0.02, true, false});
    cairo_save(cr);
    disc(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    // Three full turns made of short straight pieces. The radius grows from 0.02 to about 0.3, the
    // disc's own radius, and neighbouring turns lie about 0.094 apart; with a line of 0.05 some
    // pink is left between them.
    for (double a = 0; a < 6 * kPi; a += 0.05) {
        double r = 0.02 + a * 0.015;
        double x = 0.5 + r * std::cos(a), y = 0.36 + r * std::sin(a);
        // The exact comparison is sound here: the first value is a literal 0 and the later ones
        // are greater.
        if (a == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_set_line_width(cr, 0.05);
    Set(cr, kWhite, 0.9);
    cairo_stroke(cr);
    cairo_restore(cr);
    Gloss(cr, disc, 0.8, 0.4, 0.22, 0.14, 0.07);
}

// Thorn: an indestructible spiky ball with a grumpy look.
void ThornArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Rgb body{0.36, 0.2, 0.42};
    Path spikes = [](cairo_t* c) { StarPath(c, 0.5, 0.52, 0.47, 0.3, 12, 0.02); };
    SoftShadow(cr, w, h, spikes, 0.02, 0.04, 0.05, 0.5);
    spikes(cr);
    Set(cr, body.Darker(0.25));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.02);
    Set(cr, body.Darker(0.6));
    cairo_stroke(cr);
    // At 0.31 the ball is slightly larger than the star's inner 0.3, so it hides the bottoms of
    // the notches and only the spikes stand out.
    Path ball = [](cairo_t* c) { CirclePath(c, 0.5, 0.52, 0.31); };
    Gem(cr, w, h, ball, body, {0.6, 0.02, false, false});
    for (int side : {-1, 1}) {
        EllipsePath(cr, 0.5 + side * 0.11, 0.5, 0.07, 0.06);
        Set(cr, kWhite);
        cairo_fill(cr);
        // The pupils sit 0.1 from the middle and the whites 0.11, which turns the look slightly
        // inwards. The brows are lower at their inner ends, 0.42 against 0.39, and that makes the
        // frown.
        CirclePath(cr, 0.5 + side * 0.1, 0.515, 0.03);
        Set(cr, kInk);
        cairo_fill(cr);
        cairo_move_to(cr, 0.5 + side * 0.04, 0.42);
        cairo_line_to(cr, 0.5 + side * 0.19, 0.39);
        cairo_set_line_width(cr, 0.03);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, 0.42, 0.66);
    // The control points lie above the ends, so the mouth bends upwards in the middle and its
    // corners hang.
    cairo_curve_to(cr, 0.46, 0.62, 0.54, 0.62, 0.58, 0.66);
    cairo_set_line_width(cr, 0.025);
    Set(cr, kInk);
    cairo_stroke(cr);
}

// Weed: cupcakes that spread onto neighbouring cells when left alone.
void WeedArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Rgb cup{0.45, 0.8, 0.75}, cream{0.99, 0.66, 0.8};
    Path wrapper = [](cairo_t* c) {
        RoundedPolygon(c, {{0.2, 0.55}, {0.8, 0.55}, {0.7, 0.92}, {0.3, 0.92}}, 0.04);
    };
    Path frosting = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0.14, 0.6);
        cairo_curve_to(c, 0.06, 0.5, 0.14, 0.36, 0.27, 0.38);
        cairo_curve_to(c, 0.28, 0.22, 0.46, 0.16, 0.55, 0.24);
        cairo_curve_to(c, 0.66, 0.16, 0.84, 0.26, 0.78, 0.4);
        cairo_curve_to(c, 0.92, 0.42, 0.94, 0.56, 0.86, 0.6);
        cairo_curve_to(c, 0.62, 0.66, 0.38, 0.66, 0.14, 0.6);
        cairo_close_path(c);
    };
    // Both shapes go into one path, so the cupcake casts a single shadow and the frosting throws
    // none onto the wrapper.
    SoftShadow(cr, w, h, [&](cairo_t* c) { wrapper(c); frosting(c); }, 0.02, 0.04, 0.05, 0.45);
    cairo_pattern_t* g = cairo_pattern_create_linear(0.2, 0, 0.8, 0);
    AddStop(g, 0, cup.Darker(0.15));
    AddStop(g, 0.35, cup.Lighter(0.3));
    AddStop(g, 1, cup.Darker(0.25));
    wrapper(cr);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    wrapper(cr);
    cairo_clip(cr);
    for (int k = 1; k < 6; ++k) {  // pleats
        // Divides the wrapper's upper edge, 0.2 to 0.8, and its lower edge, 0.3 to 0.7, into six
        // equal parts each, so the pleats draw together downwards like the sides. The first line
        // goes from 0.3 to 0.367; k = 0 and k = 6 would fall on the sides and are left out.
        double top = 0.2 + k * 0.1, bottom = 0.3 + k * 0.067;
        cairo_move_to(cr, top, 0.55);
        cairo_line_to(cr, bottom, 0.92);
    }
    cairo_set_line_width(cr, 0.018);
    Set(cr, cup.Darker(0.35), 0.6);
    cairo_stroke(cr);
    cairo_restore(cr);
    wrapper(cr);
    cairo_set_line_width(cr, 0.02);
    Set(cr, cup.Darker(0.55));
    cairo_stroke(cr);
    // Painted after the wrapper, because it hangs over the wrapper's upper edge at 0.55.
    Gem(cr, w, h, frosting, cream, {0.8, 0.022, false, false});
    static const Rgb sp[4] = {{1, 1, 1}, {0.4, 0.8, 1}, {1, 0.9, 0.3}, {0.5, 0.9, 0.5}};
    for (int k = 0; k < 10; ++k) {
        double x = 0.24 + 0.52 * Jitter(21, k), y = 0.32 + 0.24 * Jitter(23, k);
        cairo_save(cr);
        // Moved first and turned second, with the sprinkle centred on the origin, so each one
        // turns about its own middle and stays where it was placed.
        cairo_translate(cr, x, y);
        cairo_rotate(cr, Jitter(25, k) * kPi);
        RoundedRect(cr, -0.022, -0.008, 0.044, 0.016, 0.008);
        Set(cr, sp[k % 4]);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_move_to(cr, 0.52, 0.14);
    cairo_curve_to(cr, 0.54, 0.08, 0.6, 0.05, 0.64, 0.05);
    cairo_set_line_width(cr, 0.02);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Set(cr, {0.35, 0.55, 0.2});
    cairo_stroke(cr);
    // The cherry comes after the stem and hides its lower end.
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.19, 0.075); }, {0.9, 0.12, 0.2}, {0.9, 0.015, false, false});
}

// ---- layers ------------------------------------------------------------------------------------
// Jelly, here a biscuit under the pieces; each thickness adds a rim, so the level shows around a
// piece sitting on it.
void BiscuitArt(cairo_t* cr, int w, int h, int level) {
    static const Rgb tones[5] = {{0.98, 0.82, 0.5}, {0.95, 0.68, 0.36}, {0.85, 0.52, 0.28}, {0.7, 0.4, 0.22}, {0.55, 0.3, 0.2}};
    // As with the blocks, only the tone is limited to the table; the rims below are drawn for the
    // level as given.
    Rgb base = tones[std::clamp(level - 1, 0, 4)];
    Unit u(cr, w, h);
    Path tile = [](cairo_t* c) { RoundedRect(c, 0.03, 0.03, 0.94, 0.94, 0.14); };
    tile(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0.03, 0, 0.97);
    AddStop(g, 0, base.Lighter(0.2));
    AddStop(g, 1, base.Darker(0.12));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (int k = 0; k < level; ++k) {
        // Level 3 draws rims at 0.06, 0.105 and 0.15, dark, cream and dark; the alternation lets
        // them be counted. At level 5 the innermost lies at 0.24.
        double m = 0.06 + k * 0.045;
        RoundedRect(cr, m, m, 1 - 2 * m, 1 - 2 * m, 0.12);
        Set(cr, k % 2 ? Rgb{1, 0.95, 0.88} : base.Darker(0.3), 0.85);
        cairo_set_line_width(cr, 0.022);
        cairo_stroke(cr);
    }
    for (int y = 0; y < 3; ++y)  // docking holes
        for (int x = 0; x < 3; ++x) {
            // The outer holes are centred at 0.28 and 0.72, just inside the fifth rim, so that
            // they stay clear of it at the highest level.
            CirclePath(cr, 0.28 + x * 0.22, 0.28 + y * 0.22, 0.022);
            Set(cr, base.Darker(0.35), 0.8);
            cairo_fill(cr);
        }
    tile(cr);
    cairo_set_line_width(cr, 0.025);
    Set(cr, base.Darker(0.5));
    cairo_stroke(cr);
}

void GlassArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path pane = [](cairo_t* c) { RoundedRect(c, 0.03, 0.03, 0.94, 0.94, 0.1); };
    pane(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 1, 1);
    // Both ends are translucent, so what lies under the pane stays visible.
    AddStop(g, 0, {0.8, 0.95, 1}, 0.6);
    AddStop(g, 1, {0.45, 0.7, 0.95}, 0.45);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    pane(cr);
    cairo_clip(cr);
    for (int k = 0; k < 2; ++k) {  // shine streaks
        // The streaks lean to the left: the first runs from 0.1 to 0.24 at the top but from -0.19
        // to -0.05 at its lower end, outside the pane, so the clip is needed. The second lies 0.22
        // to the right and is fainter, 0.3 against 0.45.
        cairo_move_to(cr, 0.1 + k * 0.22, 0.0);
        cairo_line_to(cr, 0.24 + k * 0.22, 0.0);
        cairo_line_to(cr, -0.05 + k * 0.22, 0.45);
        cairo_line_to(cr, -0.19 + k * 0.22, 0.45);
        cairo_close_path(cr);
        Set(cr, kWhite, 0.45 - 0.15 * k);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    pane(cr);
    cairo_set_line_width(cr, 0.05);
    Set(cr, kWhite, 0.85);
    cairo_stroke(cr);
    pane(cr);
    // A narrow blue line along the middle of the wide white one, so the rim has white on both
    // sides.
    cairo_set_line_width(cr, 0.015);
    Set(cr, {0.3, 0.55, 0.85});
    cairo_stroke(cr);
    Sparkle(cr, 0.82, 0.2, 0.07, 0.9);
}

// A glossy splat of jam filling the cell under its piece.
void JamArt(cairo_t* cr, int w, int h, Rgb jam, unsigned seed) {
    Unit u(cr, w, h);
    std::vector<Pt> pts;
    for (int i = 0; i < 14; ++i) {
        double a = i * 2 * kPi / 14;
        // Points alternate between two radii, which gives the wavy edge. For Jitter values between
        // 0 and 1 the outer ones lie between 0.46 and 0.5 and the inner ones between 0.42 and
        // 0.46, so the corners stay within the cell.
        double r = (i % 2 ? 0.44 : 0.48) + 0.04 * (Jitter(seed, i) - 0.5);
        pts.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    Path splat = [pts](cairo_t* c) { RoundedPolygon(c, pts, 0.06); };
    splat(cr);
    // The inner centre is moved up and to the left of the outer one, which puts the bright spot
    // off the middle, as if lit from there.
    cairo_pattern_t* g = cairo_pattern_create_radial(0.4, 0.35, 0, 0.5, 0.5, 0.55);
    AddStop(g, 0, jam.Lighter(0.3), 0.95);
    AddStop(g, 0.6, jam, 0.92);
    AddStop(g, 1, jam.Darker(0.35), 0.92);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (int k = 0; k < 9; ++k) {  // seeds
        // Across, down and turn each use a seed of their own; sharing one would tie them together
        // and line the jam seeds up.
        EllipsePath(cr, 0.2 + 0.6 * Jitter(seed + 3, k), 0.2 + 0.6 * Jitter(seed + 4, k), 0.012, 0.02, Jitter(seed + 5, k) * 3);
        Set(cr, jam.Lighter(0.5), 0.8);
        cairo_fill(cr);
    }
    splat(cr);
    cairo_set_line_width(cr, 0.02);
    Set(cr, jam.Darker(0.5), 0.8);
    cairo_stroke(cr);
    Gloss(cr, splat, 0.6, 0.32, 0.24, 0.16, 0.06);
}

// The picture behind the board: a dusky candy sky with soft lights.
void FieldBackgroundArt(cairo_t* cr, int w, int h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(g, 0, {0.33, 0.22, 0.55});
    AddStop(g, 0.55, {0.2, 0.3, 0.6});
    AddStop(g, 1, {0.12, 0.42, 0.55});
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Stripes and lights are measured by the shorter side, so their look doesn't depend on the
    // picture's size.
    double s = std::min(w, h);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    // Each stripe moves right by half the height on its way down, so the count starts well left of
    // the picture to fill the lower left corner. At 720 by 1280 they are 129.6 apart, 57.6 wide
    // and lean by 640: the first starts at -1036.8 and the last at 1944, so both sides are
    // covered.
    for (int k = -8; k < 16; ++k) {  // soft diagonal candy stripes
        double x = k * s * 0.18;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + s * 0.08, 0);
        cairo_line_to(cr, x + s * 0.08 + h * 0.5, h);
        cairo_line_to(cr, x + h * 0.5, h);
        cairo_close_path(cr);
    }
    Set(cr, kWhite, 0.035);
    cairo_fill(cr);
    for (int k = 0; k < 22; ++k) {  // bokeh
        // For Jitter values between 0 and 1 the radius lies between 0.03 and 0.12 of the shorter
        // side. Lights near the border reach beyond it and are cut by the clip.
        double x = w * Jitter(101, k), y = h * Jitter(103, k), r = s * (0.03 + 0.09 * Jitter(107, k));
        cairo_pattern_t* b = cairo_pattern_create_radial(x, y, 0, x, y, r);
        Rgb c = k % 3 == 0 ? Rgb{1, 0.8, 0.9} : (k % 3 == 1 ? Rgb{0.7, 0.9, 1} : Rgb{1, 0.95, 0.7});
        AddStop(b, 0, c, 0.16);
        AddStop(b, 0.7, c, 0.08);
        // Fades to nothing at the radius where the circle ends, so no hard edge shows.
        AddStop(b, 1, c, 0);
        cairo_set_source(cr, b);
        CirclePath(cr, x, y, r);
        cairo_fill(cr);
        cairo_pattern_destroy(b);
    }
    cairo_restore(cr);
}

// Covers the usual entry: square and not a tile unless told otherwise. It has no parameter for the
// glow, so an entry that needs one is filled in by hand.
void Add(ArtCatalog& c, std::string name, ArtPainter p, std::string group, bool tile = false, float aspect = 1) {
    ArtInfo a;
    a.name = std::move(name);
    a.paint = std::move(p);
    a.group = std::move(group);
    a.tile = tile;
    a.aspect = aspect;
    c.Add(std::move(a));
}
}  // namespace

// Adds the board's pictures to the catalog. Painters that take more than the context and the size
// are wrapped in a lambda that fixes the rest, such as colour, level, state or seed.
void RegisterBoardArt(ArtCatalog& c) {
    Add(c, "SlotEmpty0", [](cairo_t* cr, int w, int h) { Cell(cr, w, h, {0.17, 0.2, 0.44}); }, "Board", true);
    Add(c, "SlotEmpty1", [](cairo_t* cr, int w, int h) { Cell(cr, w, h, {0.23, 0.27, 0.54}); }, "Board", true);
    Add(c, "Wall", WallArt, "Board", false, 6);
    Add(c, "Warp", WarpArt, "Board");
    Add(c, "SugarDrop", DropExitArt, "Board");
    Add(c, "GameCursor", CursorArt, "Board");
    // The division has to be in floating point; with whole numbers 720 / 1280 would be 0.
    Add(c, "FieldBackground", FieldBackgroundArt, "Board", true, 720.f / 1280.f);

    for (int level = 1; level <= 5; ++level) {
        // The level is captured by value, because the painter is kept after the loop variable is
        // gone.
        auto p = [level](cairo_t* cr, int w, int h) { BlockArt(cr, w, h, level); };
        // Level 1 is entered twice, under the plain name and as "Block#1", so both names give the
        // same picture.
        if (level == 1) Add(c, "Block", p, "Blockers");
        Add(c, "Block#" + std::to_string(level), p, "Blockers");
    }
    Add(c, "Bag", BagArt, "Blockers");
    Add(c, "Chocolate", ChocolateArt, "Blockers");
    Add(c, "Candle", [](cairo_t* cr, int w, int h) { CandleArt(cr, w, h, false); }, "Blockers");
    Add(c, "Candle#lit", [](cairo_t* cr, int w, int h) { CandleArt(cr, w, h, true); }, "Blockers");
    {
        ArtInfo fire;
        fire.name = "CandleFire";
        fire.paint = CandleFireArt;
        fire.group = "Blockers";
        fire.glow = {1, 0.7f, 0.3f, 1};
        c.Add(std::move(fire));
    }
    Add(c, "KeyBox", [](cairo_t* cr, int w, int h) { KeyBoxArt(cr, w, h, false); }, "Blockers");
    Add(c, "KeyBox#open", [](cairo_t* cr, int w, int h) { KeyBoxArt(cr, w, h, true); }, "Blockers");
    Add(c, "Lollipop", LollipopArt, "Blockers");
    Add(c, "Thorn", ThornArt, "Blockers");
    Add(c, "Weed", WeedArt, "Blockers");

    for (int level = 1; level <= 5; ++level) {
        auto p = [level](cairo_t* cr, int w, int h) { BiscuitArt(cr, w, h, level); };
        // As with the blocks, the plain name stands for level 1.
        if (level == 1) Add(c, "Biscuit", p, "Layers");
        Add(c, "Biscuit#" + std::to_string(level), p, "Layers");
    }
    Add(c, "Glass", GlassArt, "Layers");
    // The two jams differ in seed as well as in colour, so their outlines and seeds are placed
    // from different Jitter inputs.
    Add(c, "Jam A", [](cairo_t* cr, int w, int h) { JamArt(cr, w, h, {0.92, 0.2, 0.38}, 5); }, "Layers");
    Add(c, "Jam B", [](cairo_t* cr, int w, int h) { JamArt(cr, w, h, {0.3, 0.28, 0.85}, 9); }, "Layers");
}

}  // namespace Kestrel::Platform
