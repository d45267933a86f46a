// Pieces: plain chips (each colour also its own shape, for colour-blind players), bombs, the
// rainbow heart, Ladybirds, bunnies, stones and sugar drops.
#include <cairo.h>

#include <cmath>
#include <string>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;
// Indexed by the colour id, 0 to 5, that ShapePath and ChipArtColor also take. The words become
// part of the registered art names, so renaming one renames its art.
const char* const kColourNames[6] = {"Red", "Orange", "Yellow", "Green", "Blue", "Purple"};

// The one place where a colour id turns into paint; bodies, glows and the rainbow gradient derive
// from it. Alpha is dropped because Rgb has none.
Rgb Base(int id) {
    Engine::Color c = ChipArtColor(id);
    return {c.r, c.g, c.b};
}

Engine::Color GlowOf(int id) {
    // Moves each channel 45% of the way to white: 0.2 becomes 0.2 + 0.8 * 0.45 = 0.56.
    Rgb b = Base(id).Lighter(0.45);
    return {float(b.r), float(b.g), float(b.b), 1};
}

// The identity shape of a colour, centred on (cx, cy), about `s` across.
void ShapePath(cairo_t* cr, int id, double cx, double cy, double s) {
    // The small vertical shifts centre shapes whose outline is uneven around their own middle. The
    // star reaches 0.54 * s up but only about 0.44 * s down, hence the 0.05 * s. Ids outside 0 to
    // 4 get the diamond.
    switch (id) {
        case 0: HeartPath(cr, cx, cy + 0.02 * s, s); break;
        case 1: CirclePath(cr, cx, cy, 0.46 * s); break;
        case 2: StarPath(cr, cx, cy + 0.05 * s, 0.54 * s, 0.27 * s, 5, 0.08 * s); break;
        case 3: SquarePath(cr, cx, cy, s); break;
        case 4: DropPath(cr, cx, cy, s); break;
        default: DiamondPath(cr, cx, cy, s); break;
    }
}

// Captures by value, so the returned Path stays valid after this call and can rebuild the outline
// as often as a finish needs it. At the default size the heart spans 0.07 to 0.93, which leaves a
// margin for outline and shadow.
Path ChipShape(int id, double s = 0.86, double cx = 0.5, double cy = 0.5) {
    return [=](cairo_t* cr) { ShapePath(cr, id, cx, cy, s); };
}

// A white copy of the colour's shape with a dark edge: tells specials apart without colour.
void Emblem(cairo_t* cr, int id, double cx, double cy, double s, Rgb ink = kInk, double alpha = 1) {
    ShapePath(cr, id, cx, cy, s);
    Set(cr, kWhite, alpha);
    // Preserving the path lets the same outline be stroked next without building it again.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.018);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, ink, 0.55 * alpha);
    cairo_stroke(cr);
}

// Marks drawn over the finished body of a plain chip. The positions are fixed to a chip of size
// 0.86 centred at 0.5, so they fit only ChipShape's defaults and have to change along with them.
void ShapeDetails(cairo_t* cr, int id, Rgb base) {
    switch (id) {
        case 5: {  // cut facets of the gem
            cairo_set_line_width(cr, 0.014);
            Set(cr, base.Lighter(0.6), 0.55);
            double s = 0.86;
            // The heights of the diamond's top edge, its widest corners and its lower tip, with
            // the same factors as DiamondPath: about 0.173, 0.414 and 0.913. The lines below stop
            // 0.01 to 0.03 short of them to stay inside the rounded outline.
            double ty = 0.5 - 0.38 * s, my = 0.5 - 0.10 * s, by = 0.5 + 0.48 * s;
            cairo_move_to(cr, 0.5 - 0.48 * s + 0.03, my);
            cairo_line_to(cr, 0.5 + 0.48 * s - 0.03, my);
            cairo_move_to(cr, 0.5 - 0.12 * s, ty + 0.01);
            cairo_line_to(cr, 0.5 - 0.2 * s, my);
            cairo_line_to(cr, 0.5, by - 0.03);
            cairo_line_to(cr, 0.5 + 0.2 * s, my);
            cairo_line_to(cr, 0.5 + 0.12 * s, ty + 0.01);
            cairo_stroke(cr);
            break;
        }
        case 3: {  // a soft inner bevel on the square
            // The square's sides run from 0.113 to 0.887, so this frame from 0.22 to 0.78 sits
            // about 0.107 inside them.
            RoundedRect(cr, 0.5 - 0.28, 0.5 - 0.28, 0.56, 0.56, 0.12);
            cairo_set_line_width(cr, 0.02);
            Set(cr, base.Lighter(0.5), 0.35);
            cairo_stroke(cr);
            break;
        }
        case 2: {  // a lighter heart of the star
            // The chip's star is centred at 0.5 + 0.05 * 0.86 = 0.543, so the 0.04 makes the small
            // star nearly concentric with it.
            StarPath(cr, 0.5, 0.5 + 0.04, 0.22, 0.11, 5, 0.03);
            Set(cr, base.Lighter(0.35), 0.45);
            cairo_fill(cr);
            break;
        }
        default: break;
    }
}

void SimpleChip(cairo_t* cr, int w, int h, int id) {
    Unit u(cr, w, h);
    Rgb base = Base(id);
    Path shape = ChipShape(id);
    GemLook look;
    // Gem's gloss and sparkle are off because ShapeDetails would paint over them; both follow at
    // the end instead.
    look.highlight = 0;
    look.sparkle = false;
    Gem(cr, w, h, shape, base, look);
    ShapeDetails(cr, id, base);
    Gloss(cr, shape, 0.9);
    Sparkle(cr, 0.29, 0.25, 0.075, 0.95);
}

// Draws a triangle pointing along (dirX, dirY), which must have length 1 for `s` to be the true
// distance to the tip. For x = 0.93, direction (1, 0) and s = 0.06 the tip is at 0.99 and the back
// corners at (0.906, 0.5 ± 0.048), so the outline still fits inside the unit square.
void Chevron(cairo_t* cr, double x, double y, double dirX, double dirY, double s) {
    double px = -dirY, py = dirX;  // perpendicular
    cairo_move_to(cr, x + dirX * s, y + dirY * s);
    cairo_line_to(cr, x - dirX * s * 0.4 + px * s * 0.8, y - dirY * s * 0.4 + py * s * 0.8);
    cairo_line_to(cr, x - dirX * s * 0.4 - px * s * 0.8, y - dirY * s * 0.4 - py * s * 0.8);
    cairo_close_path(cr);
    Set(cr, kWhite);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.016);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, kInk, 0.7);
    cairo_stroke(cr);
}

// Line bombs: candy stripes across the shape in the direction they blast, arrows at the ends.
void LineBomb(cairo_t* cr, int w, int h, int id, bool horizontal, bool vertical) {
    Unit u(cr, w, h);
    Rgb base = Base(id);
    // Smaller than a plain chip, to make room for the arrows: the widest shape, the heart, ends at
    // 0.9, and the back of the right arrow is at 0.906.
    Path shape = ChipShape(id, 0.80);
    GemLook look;
    look.highlight = 0;
    look.sparkle = false;
    Gem(cr, w, h, shape, base, look);
    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    // Fills one stripe of width `thick` centred on `at`. It spans the whole unit square and relies
    // on the clip to cut it to the shape; the gradient runs across the stripe, not along it.
    auto band = [&](bool horiz, double at, double thick) {
        if (horiz)
            cairo_rectangle(cr, 0, at - thick / 2, 1, thick);
        else
            cairo_rectangle(cr, at - thick / 2, 0, thick, 1);
        cairo_pattern_t* g = horiz ? cairo_pattern_create_linear(0, at - thick / 2, 0, at + thick / 2)
                                   : cairo_pattern_create_linear(at - thick / 2, 0, at + thick / 2, 0);
        AddStop(g, 0, kWhite, 0.95);
        AddStop(g, 1, base.Lighter(0.7), 0.9);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    };
    // A bomb with both directions gets one wide band each way, forming a cross.
    if (horizontal && vertical) {
        band(true, 0.5, 0.14);
        band(false, 0.5, 0.14);
    } else {
        // Stripes centred on 0.3, 0.5 and 0.7. For a vertical bomb `horizontal` is false, which
        // makes the bands upright.
        for (int k = -1; k <= 1; ++k) band(horizontal, 0.5 + k * 0.2, 0.085);
    }
    cairo_restore(cr);
    // The bands covered the inner half of Gem's outline, so it is stroked again, with the round
    // join Gem left set.
    shape(cr);
    cairo_set_line_width(cr, 0.022);
    Set(cr, base.Darker(0.6), 0.9);
    cairo_stroke(cr);
    Gloss(cr, shape, 0.85);
    Sparkle(cr, 0.3, 0.27, 0.07, 0.95);
    // The arrows come after the restore because they lie outside the shape, where the clip would
    // have cut them off.
    if (horizontal) {
        Chevron(cr, 0.93, 0.5, 1, 0, 0.06);
        Chevron(cr, 0.07, 0.5, -1, 0, 0.06);
    }
    if (vertical) {
        Chevron(cr, 0.5, 0.07, 0, -1, 0.06);
        Chevron(cr, 0.5, 0.93, 0, 1, 0.06);
    }
}

// Area bomb: a round bomb of the colour with a lit fuse, the colour's shape on its belly.
void AreaBomb(cairo_t* cr, int w, int h, int id) {
    Unit u(cr, w, h);
    Rgb base = Base(id);
    // Set left of and below the centre so that the top right corner stays free for the fuse.
    Path body = [](cairo_t* c) { CirclePath(c, 0.47, 0.56, 0.37); };
    // Fuse cap and fuse first, so the body overlaps their base.
    cairo_save(cr);
    // The cap's centre is about 0.361 from the body's centre, just inside the radius of 0.37, so
    // roughly half of the cap disappears under the body. The turn of 0.75 radians points it away
    // from the body.
    cairo_translate(cr, 0.72, 0.3);
    cairo_rotate(cr, 0.75);
    RoundedRect(cr, -0.09, -0.07, 0.18, 0.14, 0.03);
    cairo_pattern_t* metal = cairo_pattern_create_linear(0, -0.07, 0, 0.07);
    AddStop(metal, 0, {0.75, 0.76, 0.8});
    AddStop(metal, 1, {0.32, 0.33, 0.38});
    cairo_set_source(cr, metal);
    cairo_fill(cr);
    cairo_pattern_destroy(metal);
    cairo_restore(cr);
    // The fuse starts within the cap and ends at (0.86, 0.09), the point that the glow and sparkle
    // below use as their centre. Moving the end means moving all three.
    cairo_move_to(cr, 0.76, 0.25);
    cairo_curve_to(cr, 0.8, 0.15, 0.88, 0.16, 0.86, 0.09);
    cairo_set_line_width(cr, 0.035);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Set(cr, {0.55, 0.42, 0.3});
    cairo_stroke(cr);
    Gem(cr, w, h, body, base);
    // Painted after Gem so that neither the body nor its gloss hides the shape that identifies the
    // colour.
    Emblem(cr, id, 0.47, 0.58, 0.32);
    SoftGlow(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.86, 0.09, 0.05); }, {1, 0.8, 0.3}, 0.06, 0.9);
    Sparkle(cr, 0.86, 0.09, 0.09, 1, {1, 0.95, 0.6});
}

// Colour bomb: a shining orb of the colour with light rays and the colour's shape inside.
void ColorBombArt(cairo_t* cr, int w, int h, int id) {
    Unit u(cr, w, h);
    Rgb base = Base(id);
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.5);
    for (int k = 0; k < 12; ++k) {
        // Each ray is turned from the upright position, so the rotation is undone after each one;
        // otherwise the angles would add up. The rays are about 14 degrees wide and 30 degrees
        // apart.
        cairo_save(cr);
        cairo_rotate(cr, k * kPi / 6);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, -0.06, -0.49);
        cairo_line_to(cr, 0.06, -0.49);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, -0.49);
        // Full strength holds up to half the ray, radius 0.245, and then fades to nothing at the
        // rim. The orb of radius 0.35 hides the inner part, so the visible ray starts at an alpha
        // of about 0.46.
        AddStop(g, 0.5, base.Lighter(0.6), 0.8);
        AddStop(g, 1, base.Lighter(0.6), 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    Path orb = [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.35); };
    Gem(cr, w, h, orb, base);
    // Laid over the orb but under the emblem, and slightly larger than it, so a light halo shows
    // around the edge.
    SoftGlow(cr, w, h, ChipShape(id, 0.36, 0.5, 0.52), kWhite, 0.06, 0.8);
    Emblem(cr, id, 0.5, 0.52, 0.34, base.Darker(0.5));
    for (int k = 0; k < 6; ++k) {
        // Six sparkles 60 degrees apart. Distance 0.25 plus size 0.035 keeps them inside the orb's
        // radius of 0.35.
        double a = k * kPi / 3 + 0.4;
        Sparkle(cr, 0.5 + 0.25 * std::cos(a), 0.5 + 0.25 * std::sin(a), 0.035, 0.9);
    }
}

// The rainbow heart: every colour at once.
void RainbowHeart(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // Gem builds its body from a single base colour, so the same kinds of layers are painted by
    // hand here, with a gradient for the body.
    Path heart = [](cairo_t* c) { HeartPath(c, 0.5, 0.52, 0.9); };
    SoftGlow(cr, w, h, heart, {1, 0.95, 1}, 0.08, 0.7);
    SoftShadow(cr, w, h, heart, 0.02, 0.04, 0.05, 0.45);
    cairo_pattern_t* g = cairo_pattern_create_linear(0.12, 0.12, 0.88, 0.9);
    for (int k = 0; k < 6; ++k) {
        Rgb c = Base(k).Lighter(0.1);
        // Dividing by 5.0 spreads the six colours over 0, 0.2 and so on up to 1; an integer
        // division would put the first five on 0.
        AddStop(g, k / 5.0, c);
    }
    heart(cr);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    heart(cr);
    cairo_clip(cr);
    // The clip consumed the path, so it is built again for the inner rim. Only the inner half of
    // the stroke, 0.05, shows.
    heart(cr);
    cairo_set_line_width(cr, 0.1);
    Set(cr, {0.3, 0.1, 0.35}, 0.25);
    cairo_stroke(cr);
    cairo_restore(cr);
    heart(cr);
    cairo_set_line_width(cr, 0.024);
    Set(cr, {0.35, 0.12, 0.4}, 0.9);
    cairo_stroke(cr);
    Gloss(cr, heart, 1.0, 0.36, 0.3, 0.2, 0.12);
    Sparkle(cr, 0.28, 0.24, 0.08);
    Sparkle(cr, 0.76, 0.7, 0.06, 0.9);
    Sparkle(cr, 0.62, 0.32, 0.045, 0.8);
}

// Selects the markings on a ladybird's shell: the two directions add a pair of white stripes under
// the usual spots, while Rhombus replaces the spots with white rhombi.
enum class Wing { None, Vertical, Horizontal, Rhombus };

// Ladybird from above: its shell in the colour, spots in the colour's shape.
void LadybirdArt(cairo_t* cr, int w, int h, int id, Wing wing) {
    Unit u(cr, w, h);
    Rgb base = Base(id);
    // One shadow for the whole insect. Head and shell turn theirs off below, so the shell casts
    // none onto the head.
    SoftShadow(cr, w, h, [](cairo_t* c) { EllipsePath(c, 0.5, 0.55, 0.36, 0.4); }, 0.02, 0.04, 0.05, 0.45);
    // Legs and antennae.
    cairo_set_line_width(cr, 0.03);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Set(cr, kInk);
    for (int side : {-1, 1})
        for (int k = 0; k < 3; ++k) {
            // Legs at heights 0.48, 0.62 and 0.76. The front pair slopes up by 0.03 and the others
            // down by 0.03. The inner ends lie under the shell, which is painted later and hides
            // them.
            double y = 0.48 + k * 0.14;
            cairo_move_to(cr, 0.5 + side * 0.3, y);
            cairo_line_to(cr, 0.5 + side * 0.43, y + 0.03 - (k == 0 ? 0.06 : 0));
        }
    cairo_stroke(cr);
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 0.5 + side * 0.06, 0.14);
        cairo_curve_to(cr, 0.5 + side * 0.1, 0.07, 0.5 + side * 0.16, 0.05, 0.5 + side * 0.2, 0.05);
    }
    cairo_set_line_width(cr, 0.022);
    cairo_stroke(cr);
    for (int side : {-1, 1}) CirclePath(cr, 0.5 + side * 0.2, 0.05, 0.03);
    cairo_fill(cr);
    // Head.
    Path head = [](cairo_t* c) { EllipsePath(c, 0.5, 0.22, 0.16, 0.12); };
    GemLook dark;
    dark.shadow = false;
    dark.sparkle = false;
    dark.highlight = 0.5;
    Gem(cr, w, h, head, {0.16, 0.14, 0.2}, dark);
    for (int side : {-1, 1}) {
        CirclePath(cr, 0.5 + side * 0.07, 0.18, 0.038);
        Set(cr, kWhite);
        cairo_fill(cr);
        CirclePath(cr, 0.5 + side * 0.065, 0.185, 0.019);
        Set(cr, kInk);
        cairo_fill(cr);
    }
    // Shell.
    Path shell = [](cairo_t* c) { EllipsePath(c, 0.5, 0.6, 0.35, 0.34); };
    GemLook look;
    look.shadow = false;
    // The highlight waits until stripes, spots and seam are in place.
    look.highlight = 0;
    look.sparkle = false;
    Gem(cr, w, h, shell, base, look);
    cairo_save(cr);
    shell(cr);
    cairo_clip(cr);
    if (wing == Wing::Vertical || wing == Wing::Horizontal) {
        // Stepping by 2 skips the middle, leaving room between the stripes for the seam. Vertical
        // stripes centre on x 0.33 and 0.67, horizontal ones on y 0.47 and 0.73, evenly around the
        // shell's centre at 0.6.
        for (int k = -1; k <= 1; k += 2) {
            if (wing == Wing::Vertical)
                cairo_rectangle(cr, 0.5 + k * 0.17 - 0.035, 0, 0.07, 1);
            else
                cairo_rectangle(cr, 0, 0.6 + k * 0.13 - 0.035, 1, 0.07);
        }
        Set(cr, kWhite, 0.92);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Spots in the colour's own shape.
    const double spots[][3] = {{0.34, 0.5, 0.13}, {0.66, 0.5, 0.13}, {0.31, 0.71, 0.11}, {0.69, 0.71, 0.11}};
    for (const auto& s : spots) {
        if (wing == Wing::Rhombus) {
            // Four corners around the centre, taller than wide: the first spot runs from 0.422 to
            // 0.578 in y and from 0.275 to 0.405 in x.
            RoundedPolygon(cr, {{s[0], s[1] - s[2] * 0.6}, {s[0] + s[2] * 0.5, s[1]}, {s[0], s[1] + s[2] * 0.6}, {s[0] - s[2] * 0.5, s[1]}},
                           0.01);
            Set(cr, kWhite, 0.95);
            cairo_fill_preserve(cr);
            Set(cr, kInk, 0.7);
            cairo_set_line_width(cr, 0.014);
            cairo_stroke(cr);
        } else {
            ShapePath(cr, id, s[0], s[1], s[2]);
            Set(cr, kInk, 0.88);
            cairo_fill(cr);
        }
    }
    // The seam between the wing cases.
    cairo_move_to(cr, 0.5, 0.27);
    cairo_line_to(cr, 0.5, 0.93);
    cairo_set_line_width(cr, 0.022);
    Set(cr, kInk, 0.85);
    cairo_stroke(cr);
    // Strokes the outline again where the white stripes painted over its inner half.
    shell(cr);
    cairo_set_line_width(cr, 0.022);
    Set(cr, base.Darker(0.6), 0.9);
    cairo_stroke(cr);
    Gloss(cr, shell, 0.85, 0.37, 0.42, 0.15, 0.08);
    Sparkle(cr, 0.3, 0.42, 0.06, 0.9);
}

// Bunny: a round face in the colour with long ears.
void BunnyArt(cairo_t* cr, int w, int h, int id) {
    Unit u(cr, w, h);
    Rgb base = Base(id);
    // Two ellipses in one path, tilted in opposite directions so that the tips lean outward. Their
    // lower ends reach into the face, which is painted later and covers them.
    Path ears = [](cairo_t* c) {
        EllipsePath(c, 0.35, 0.27, 0.085, 0.22, -0.22);
        EllipsePath(c, 0.65, 0.27, 0.085, 0.22, 0.22);
    };
    Path face = [](cairo_t* c) { EllipsePath(c, 0.5, 0.62, 0.34, 0.3); };
    // Ears and face share one mask, so the shadow doesn't darken twice where they overlap.
    // Capturing by reference works because SoftShadow runs the shape before it returns.
    SoftShadow(cr, w, h, [&](cairo_t* c) { ears(c); face(c); }, 0.02, 0.04, 0.05, 0.45);
    GemLook look;
    look.shadow = false;
    look.sparkle = false;
    Gem(cr, w, h, ears, base, look);
    EllipsePath(cr, 0.35, 0.29, 0.042, 0.15, -0.22);
    EllipsePath(cr, 0.65, 0.29, 0.042, 0.15, 0.22);
    Set(cr, {1, 0.72, 0.8}, 0.95);
    cairo_fill(cr);
    // The ears keep Gem's highlight; the face gets its own after the features are drawn.
    look.highlight = 0;
    Gem(cr, w, h, face, base, look);
    EllipsePath(cr, 0.5, 0.72, 0.17, 0.11);
    Set(cr, kWhite, 0.92);
    cairo_fill(cr);
    for (int side : {-1, 1}) {
        CirclePath(cr, 0.5 + side * 0.13, 0.58, 0.05);
        Set(cr, kInk);
        cairo_fill(cr);
        // The shift of -0.015 isn't multiplied by `side`, so the glint sits at the top left of
        // both eyes, matching the common light.
        CirclePath(cr, 0.5 + side * 0.13 - 0.015, 0.565, 0.018);
        Set(cr, kWhite);
        cairo_fill(cr);
        EllipsePath(cr, 0.5 + side * 0.22, 0.68, 0.05, 0.03);
        Set(cr, {1, 0.55, 0.65}, 0.5);
        cairo_fill(cr);
    }
    HeartPath(cr, 0.5, 0.68, 0.07);
    Set(cr, {0.95, 0.45, 0.55});
    cairo_fill(cr);
    cairo_move_to(cr, 0.5, 0.7);
    cairo_line_to(cr, 0.5, 0.75);
    // A new move starts the mouth without a line from the nose. The two curves meet at (0.5,
    // 0.75), where the line from the nose ends.
    cairo_move_to(cr, 0.45, 0.77);
    cairo_curve_to(cr, 0.47, 0.79, 0.5, 0.78, 0.5, 0.75);
    cairo_curve_to(cr, 0.5, 0.78, 0.53, 0.79, 0.55, 0.77);
    cairo_set_line_width(cr, 0.014);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Set(cr, kInk, 0.8);
    cairo_stroke(cr);
    Gloss(cr, face, 0.8, 0.38, 0.46, 0.14, 0.07);
    // Colour badge: the colour's shape on a white button, bottom right.
    CirclePath(cr, 0.8, 0.84, 0.1);
    Set(cr, kWhite);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.016);
    Set(cr, base.Darker(0.5));
    cairo_stroke(cr);
    ShapePath(cr, id, 0.8, 0.845, 0.14);
    Set(cr, base);
    cairo_fill(cr);
}

// Stone: a rounded boulder; the reinforced kind is darker and banded with iron.
void StoneArt(cairo_t* cr, int w, int h, bool reinforced) {
    Unit u(cr, w, h);
    // A fixed seed per kind gives the same boulder each time it is painted, while the two kinds
    // differ in outline and speckles.
    unsigned seed = reinforced ? 77 : 41;
    std::vector<Pt> pts;
    for (int i = 0; i < 9; ++i) {
        double a = -kPi / 2 + i * 2 * kPi / 9;
        // Nine corners 40 degrees apart. Jitter moves the radius between 0.375 and 0.425, and the
        // factor 0.93 below flattens the rock a little.
        double r = 0.4 + 0.05 * (Jitter(seed, i) - 0.5);
        pts.push_back({0.5 + r * std::cos(a), 0.53 + r * 0.93 * std::sin(a)});
    }
    Path rock = [pts](cairo_t* c) { RoundedPolygon(c, pts, 0.09); };
    Rgb base = reinforced ? Rgb{0.45, 0.46, 0.52} : Rgb{0.66, 0.64, 0.62};
    // The look is filled in by position: highlight, outline, shadow, sparkle. Reordering the
    // fields of GemLook would change its meaning here.
    Gem(cr, w, h, rock, base, {0.55, 0.024, true, false});
    cairo_save(cr);
    rock(cr);
    cairo_clip(cr);
    for (int i = 0; i < 14; ++i) {  // speckles
        // Separate seeds for x and y keep the speckles from lining up along a diagonal. The index
        // i + 40 stays clear of 0 to 8, which shaped the outline from the same seed.
        CirclePath(cr, 0.2 + 0.6 * Jitter(seed + 5, i), 0.25 + 0.6 * Jitter(seed + 9, i), 0.012 + 0.012 * Jitter(seed, i + 40));
        Set(cr, base.Darker(0.35), 0.45);
        cairo_fill(cr);
    }
    cairo_move_to(cr, 0.62, 0.2);
    cairo_line_to(cr, 0.56, 0.33);
    cairo_line_to(cr, 0.63, 0.4);
    cairo_line_to(cr, 0.58, 0.5);
    cairo_move_to(cr, 0.28, 0.62);
    cairo_line_to(cr, 0.37, 0.68);
    cairo_line_to(cr, 0.35, 0.78);
    cairo_set_line_width(cr, 0.018);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, base.Darker(0.55), 0.8);
    cairo_stroke(cr);
    // The band spans the full width and is cut to the rock by the clip still in force. It covers
    // the lower end of the right crack, and its rivets sit on the middle line, 0.46 + 0.13 / 2 =
    // 0.525.
    if (reinforced) {
        cairo_rectangle(cr, 0, 0.46, 1, 0.13);
        cairo_pattern_t* iron = cairo_pattern_create_linear(0, 0.46, 0, 0.59);
        AddStop(iron, 0, {0.82, 0.8, 0.72});
        AddStop(iron, 0.5, {0.55, 0.5, 0.42});
        AddStop(iron, 1, {0.32, 0.28, 0.24});
        cairo_set_source(cr, iron);
        cairo_fill(cr);
        cairo_pattern_destroy(iron);
        for (double x : {0.2, 0.4, 0.6, 0.8}) {
            CirclePath(cr, x, 0.525, 0.022);
            Set(cr, {0.9, 0.85, 0.7});
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    // Adds to the weaker shine from Gem, this time above the speckles, cracks and iron band.
    Gloss(cr, rock, 0.5);
}

// Sugar drop: a pearly candy drop with a pink swirl.
void SugarArt(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path drop = [](cairo_t* c) { DropPath(c, 0.5, 0.52, 0.84); };
    SoftGlow(cr, w, h, drop, {1, 0.8, 0.9}, 0.07, 0.6);
    GemLook look;
    look.highlight = 0;
    look.sparkle = false;
    Gem(cr, w, h, drop, {0.98, 0.9, 0.95}, look);
    cairo_save(cr);
    drop(cr);
    cairo_clip(cr);
    cairo_set_line_width(cr, 0.07);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Set(cr, {0.96, 0.42, 0.62}, 0.85);
    // Three waves, one 0.17 below the other. They begin and end at 0.15 and 0.85, just beyond the
    // drop's widest extent of 0.164 to 0.836, so the clip hides their round ends.
    for (int k = 0; k < 3; ++k) {
        double y = 0.36 + k * 0.17;
        cairo_move_to(cr, 0.15, y + 0.08);
        cairo_curve_to(cr, 0.35, y - 0.06, 0.65, y + 0.12, 0.85, y - 0.02);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // The swirl ran over the inner half of the outline, so it is drawn again in a darker pink.
    drop(cr);
    cairo_set_line_width(cr, 0.022);
    Set(cr, {0.75, 0.35, 0.5}, 0.9);
    cairo_stroke(cr);
    Gloss(cr, drop, 1.0, 0.4, 0.36, 0.12, 0.1);
    Sparkle(cr, 0.36, 0.28, 0.08);
    Sparkle(cr, 0.7, 0.72, 0.05, 0.8);
}

// Puts an entry into the catalog under the group shared by all pieces. Callers that give no glow,
// here the stones, get the warm default.
void Add(ArtCatalog& c, std::string name, ArtPainter p, Engine::Color glow = {1, 0.95f, 0.7f, 1}) {
    ArtInfo a;
    a.name = std::move(name);
    a.paint = std::move(p);
    a.glow = glow;
    a.group = "Pieces";
    c.Add(std::move(a));
}
}  // namespace

// Only registers painters; nothing is drawn until one is called with a context and a size. Each
// painter sets up its own Unit, so it needs no prepared coordinates.
void RegisterPieceArt(ArtCatalog& c) {
    for (int id = 0; id < 6; ++id) {
        std::string col = kColourNames[id];
        Engine::Color glow = GlowOf(id);
        // The id is captured by value because the stored painter outlives the loop variable.
        Add(c, "SimpleChip" + col, [id](cairo_t* cr, int w, int h) { SimpleChip(cr, w, h, id); }, glow);
        Add(c, "HLineBomb" + col, [id](cairo_t* cr, int w, int h) { LineBomb(cr, w, h, id, true, false); }, glow);
        Add(c, "VLineBomb" + col, [id](cairo_t* cr, int w, int h) { LineBomb(cr, w, h, id, false, true); }, glow);
        Add(c, "CrossBomb" + col, [id](cairo_t* cr, int w, int h) { LineBomb(cr, w, h, id, true, true); }, glow);
        Add(c, "SimpleBomb" + col, [id](cairo_t* cr, int w, int h) { AreaBomb(cr, w, h, id); }, glow);
        Add(c, "ColorBomb" + col, [id](cairo_t* cr, int w, int h) { ColorBombArt(cr, w, h, id); }, glow);
        // The plain ladybird's name is the stem of its wing variants, which add a suffix after
        // `#`.
        std::string lady = "Ladybird" + col;
        Add(c, lady, [id](cairo_t* cr, int w, int h) { LadybirdArt(cr, w, h, id, Wing::None); }, glow);
        Add(c, lady + "#wing_vertical", [id](cairo_t* cr, int w, int h) { LadybirdArt(cr, w, h, id, Wing::Vertical); }, glow);
        Add(c, lady + "#wing_horizontal", [id](cairo_t* cr, int w, int h) { LadybirdArt(cr, w, h, id, Wing::Horizontal); }, glow);
        Add(c, lady + "#wing_rhombus", [id](cairo_t* cr, int w, int h) { LadybirdArt(cr, w, h, id, Wing::Rhombus); }, glow);
        Add(c, "BunnyChip" + col, [id](cairo_t* cr, int w, int h) { BunnyArt(cr, w, h, id); }, glow);
    }
    Add(c, "UltraColorBomb", RainbowHeart, {1, 0.9f, 1, 1});
    Add(c, "Stone", [](cairo_t* cr, int w, int h) { StoneArt(cr, w, h, false); });
    // Paints the same as "Stone"; the "#basic_bomb" entry below selects the darker rock with the
    // iron band.
    Add(c, "Stone#basic", [](cairo_t* cr, int w, int h) { StoneArt(cr, w, h, false); });
    Add(c, "Stone#basic_bomb", [](cairo_t* cr, int w, int h) { StoneArt(cr, w, h, true); });
    Add(c, "Sugar", SugarArt, {1, 0.8f, 0.9f, 1});
}

}  // namespace Kestrel::Platform
