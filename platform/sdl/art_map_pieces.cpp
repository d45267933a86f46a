// The pieces placed over the level map: level buttons and their stars, lock and hard-level
// marker, the players' map icons, the treasure chest, gateway arrows, the drifting clouds, the
// cover over locations not reached yet, and the small animated decorations.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

// Paints in a box 1 unit wide and 1 / aspect high, fitted into the w x h area (y down).
class Box {
public:
    // Fits the box by its width in pixels: the smaller of the full width and the width whose
    // height would fill h. For 200 x 100 pixels at aspect 0.8, s is min(200, 80) = 80, the box is
    // 80 x 100 pixels, and it starts 60 pixels in from the left.
    Box(cairo_t* cr, int w, int h, double aspect) : cr_(cr) {
        double s = std::min(double(w), h * aspect);
        cairo_save(cr);
        cairo_translate(cr, (w - s) / 2, (h - s / aspect) / 2);
        // One factor for both axes keeps circles round. It also means line widths and y
        // coordinates count in box widths, so the lower edge of the box lies at y = 1 / aspect,
        // not at 1.
        cairo_scale(cr, s, s);
    }
    // Undoes the save of the constructor, and with it whatever clip, line cap, fill rule or source
    // was set while the box was alive.
    ~Box() { cairo_restore(cr_); }
    // A copy would call cairo_restore a second time for a single cairo_save, so copying is ruled
    // out.
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

private:
    cairo_t* cr_;
};

// Uses up the current path: to outline the same shape afterwards, it has to be built again or
// filled with a preserving call.
void FillWith(cairo_t* cr, Rgb c, double a = 1) {
    Set(cr, c, a);
    cairo_fill(cr);
}
// The width is in the units of the current scale, and the path is gone afterwards. Cap style is
// left as the caller set it.
void StrokeWith(cairo_t* cr, Rgb c, double width, double a = 1) {
    cairo_set_line_width(cr, width);
    Set(cr, c, a);
    cairo_stroke(cr);
}
// Fills the current path from `top` at y0 to `bottom` at y1; beyond these heights the end colours
// simply continue. With `preserve` the path stays, ready for a StrokeWith that outlines the very
// same shape.
void LinearFill(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom, bool preserve = false) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    AddStop(g, 0, top);
    AddStop(g, 1, bottom);
    cairo_set_source(cr, g);
    if (preserve) cairo_fill_preserve(cr);
    else cairo_fill(cr);
    // The context holds its own reference to the pattern, so ours can be dropped as soon as the
    // fill is done.
    cairo_pattern_destroy(g);
}

// ---- level buttons -----------------------------------------------------------------------------
enum class ButtonState { Plain, Locked, Current };

// A round candy button in a rim; the game writes the level number across its middle, so the
// face stays calm there.
void LevelButton(cairo_t* cr, int w, int h, ButtonState state) {
    Unit u(cr, w, h);
    const Rgb face = state == ButtonState::Plain ? Rgb{0.58, 0.3, 0.86}
                     : state == ButtonState::Current ? Rgb{0.98, 0.33, 0.56}
                                                     : Rgb{0.6, 0.6, 0.68};
    const Rgb rimTop = state == ButtonState::Locked ? Rgb{0.93, 0.93, 0.96} : Rgb{1, 0.95, 0.62};
    const Rgb rimBottom = state == ButtonState::Locked ? Rgb{0.56, 0.56, 0.64} : Rgb{0.88, 0.55, 0.14};
    Path rim = [](cairo_t* c) { CirclePath(c, 0.5, 0.49, 0.43); };
    SoftShadow(cr, w, h, rim, 0.0, 0.035, 0.04, 0.5);
    if (state == ButtonState::Current) SoftGlow(cr, w, h, rim, {1, 0.95, 0.7}, 0.05, 0.9);
    // The rim's side, then its top.
    CirclePath(cr, 0.5, 0.52, 0.43);
    // This circle sits 0.03 lower than the rim's top, which is painted over it next, so just a
    // thin crescent stays visible below and gives the button its thickness.
    FillWith(cr, rimBottom.Darker(0.35));
    rim(cr);
    // The gradient runs exactly from the rim's upper edge (0.49 - 0.43 = 0.06) to its lower edge
    // (0.49 + 0.43 = 0.92). The path is kept for the outline.
    LinearFill(cr, 0.06, rimTop, 0.92, rimBottom, true);
    StrokeWith(cr, rimBottom.Darker(0.55), 0.022);
    // With a radius of 0.34 against the rim's 0.43, a band 0.09 wide of the rim stays visible
    // around the face.
    Path disc = [](cairo_t* c) { CirclePath(c, 0.5, 0.49, 0.34); };
    GemLook look;
    look.highlight = state == ButtonState::Locked ? 0.5 : 0.85;
    look.shadow = false;
    look.sparkle = state != ButtonState::Locked;
    look.outline = 0.02;
    Gem(cr, w, h, disc, face, look);
    if (state == ButtonState::Current) {
        // A bright ring of light inside the rim.
        CirclePath(cr, 0.5, 0.49, 0.365);
        // The line covers radii 0.3525 to 0.3775, so it lies on the rim just outside the face
        // (0.34) and must be drawn after both.
        StrokeWith(cr, {1, 1, 0.9}, 0.025, 0.95);
        for (int k = 0; k < 3; ++k) {
            // With y downwards, negative angles lie above the centre: -2.3, -1.85 and -1.4 radians
            // step from the upper left to just past the top, while the sparkles shrink from 0.07
            // to 0.04.
            double a = -2.3 + k * 0.45;
            Sparkle(cr, 0.5 + 0.43 * std::cos(a), 0.49 + 0.43 * std::sin(a), 0.07 - 0.015 * k, 1);
        }
    }
}

void MapStar(cairo_t* cr, int w, int h, bool on) {
    Unit u(cr, w, h);
    Path star = [](cairo_t* c) { StarPath(c, 0.5, 0.54, 0.46, 0.23, 5, 0.06); };
    // An earned star is one gem and done; the rest of the function paints the empty slot, a
    // translucent dark star with a pale outline and a smaller, lighter star within.
    if (on) {
        GemLook look;
        look.outline = 0.045;
        look.sparkle = false;
        Gem(cr, w, h, star, {1, 0.8, 0.12}, look);
        return;
    }
    SoftShadow(cr, w, h, star, 0, 0.03, 0.03, 0.35);
    star(cr);
    FillWith(cr, {0.3, 0.22, 0.4}, 0.85);
    // The fill has used up the path, so the star is built again for its outline.
    star(cr);
    StrokeWith(cr, {0.95, 0.9, 1}, 0.05, 0.95);
    StarPath(cr, 0.5, 0.56, 0.25, 0.12, 5, 0.03);
    FillWith(cr, {0.5, 0.42, 0.6}, 0.6);
}

void MapLock(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // From pi to 2 pi is the upper half circle when y points down, running from (0.3, 0.42) to
    // (0.7, 0.42). The right leg continues it, while the left leg is a separate piece that meets
    // the arc's start.
    cairo_arc(cr, 0.5, 0.42, 0.2, kPi, 2 * kPi);
    cairo_line_to(cr, 0.7, 0.55);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 0.3, 0.55);
    cairo_line_to(cr, 0.3, 0.42);
    StrokeWith(cr, {0.3, 0.3, 0.38}, 0.15);
    // The same shackle again in a lighter, thinner line: 0.09 over 0.15 leaves a dark edge of 0.03
    // on either side.
    cairo_arc(cr, 0.5, 0.42, 0.2, kPi, 2 * kPi);
    cairo_line_to(cr, 0.7, 0.55);
    cairo_move_to(cr, 0.3, 0.55);
    cairo_line_to(cr, 0.3, 0.42);
    StrokeWith(cr, {0.86, 0.88, 0.94}, 0.09);
    // Painted after the shackle, so that the body, whose top is at 0.46, hides the rounded ends of
    // the legs at 0.55.
    Path body = [](cairo_t* c) { RoundedRect(c, 0.17, 0.46, 0.66, 0.46, 0.1); };
    Gem(cr, w, h, body, {1, 0.74, 0.2}, {0.75, 0.03, true, false});
    CirclePath(cr, 0.5, 0.64, 0.065);
    FillWith(cr, {0.35, 0.2, 0.08});
    cairo_move_to(cr, 0.5, 0.66);
    cairo_line_to(cr, 0.5, 0.8);
    StrokeWith(cr, {0.35, 0.2, 0.08}, 0.06);
}

// A ring of flames, drawn centred on a button (about a third larger than it) to mark a hard level.
void MapHard(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    std::vector<Pt> pts;
    const int n = 14;
    // Even points are flame tips and odd ones the valleys between them, 28 points for 14 flames,
    // starting with a tip straight up.
    for (int i = 0; i < 2 * n; ++i) {
        double a = -kPi / 2 + i * kPi / n;
        bool tip = i % 2 == 0;
        // Flames grow towards the top of the ring.
        double up = 0.5 + 0.5 * -std::sin(a);
        double r = tip ? 0.38 + 0.1 * up : 0.34;
        // Shifting the tips, but not the valleys, by 0.12 radians makes all flames lean clockwise.
        // That is about half the step of pi / 14 between points, so a tip still falls before the
        // next valley.
        double bend = tip ? 0.12 : 0;
        pts.push_back({0.5 + r * std::cos(a + bend), 0.52 + r * std::sin(a + bend)});
    }
    // The points are captured by value, so the path function owns them and can be called
    // repeatedly, here for the glow and for the fill.
    Path flames = [pts](cairo_t* c) { RoundedPolygon(c, pts, 0.02); };
    SoftGlow(cr, w, h, flames, {1, 0.45, 0.1}, 0.04, 0.8);
    flames(cr);
    // The colours span radii 0.3 to 0.5, the part of the flames that shows: the orange stop at
    // 0.35, for example, falls at 0.3 + 0.35 * 0.2 = 0.37, just beyond the valleys.
    cairo_pattern_t* g = cairo_pattern_create_radial(0.5, 0.52, 0.3, 0.5, 0.52, 0.5);
    AddStop(g, 0, {1, 0.95, 0.4});
    AddStop(g, 0.35, {1, 0.55, 0.1});
    AddStop(g, 1, {0.85, 0.1, 0.1});
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    StrokeWith(cr, {0.55, 0.05, 0.05}, 0.018);
    // A dark band where the button sits, so the flames read as a ring even around pale buttons.
    CirclePath(cr, 0.5, 0.52, 0.335);
    // The radius of 0.335 stays just inside the valleys at 0.34, so the disc does not cut into the
    // gaps between flames. It is a full disc, and the button hides its middle.
    FillWith(cr, {0.6, 0.08, 0.1});
    // Two small horns on top: the genre's sign for a tough one.
    for (int s = -1; s <= 1; s += 2) {
        // `s` mirrors every x about 0.5, so one outline gives the left horn (-1) and the right one
        // (+1).
        cairo_move_to(cr, 0.5 + s * 0.16, 0.2);
        cairo_curve_to(cr, 0.5 + s * 0.2, 0.1, 0.5 + s * 0.28, 0.05, 0.5 + s * 0.33, 0.04);
        cairo_curve_to(cr, 0.5 + s * 0.3, 0.12, 0.5 + s * 0.3, 0.2, 0.5 + s * 0.27, 0.26);
        cairo_close_path(cr);
        LinearFill(cr, 0.04, {1, 1, 0.95}, 0.26, {0.8, 0.78, 0.7}, true);
        StrokeWith(cr, {0.35, 0.1, 0.1}, 0.018);
    }
}

// ---- the players' icons --------------------------------------------------------------------------
// A map pin with a round window: the game draws the player's picture as a square of side
// 2 x kHoleR (of the width) centred on the hole, then this frame over it; the rim covers the
// square's corners.
constexpr double kIconAspect = 0.8, kHoleX = 0.5, kHoleY = 0.56, kHoleR = 0.29, kRimR = 0.44;

void PinFrame(cairo_t* cr, int w, int h, Rgb rimTop, Rgb rimBottom, bool crown) {
    // At aspect 0.8 the box is 1.25 high, which leaves a little room under the pin's point at y =
    // 1.22.
    Box b(cr, w, h, kIconAspect);
    auto pin = [](cairo_t* c) {
        cairo_new_sub_path(c);
        // The arc goes over the top from lower left to lower right and leaves the bottom open; the
        // two curves then run down to the point and back up to where the arc began.
        cairo_arc(c, kHoleX, kHoleY, kRimR, kPi * 0.78, kPi * 2.22);
        cairo_curve_to(c, 0.8, 0.98, 0.6, 1.08, kHoleX, 1.22);
        cairo_curve_to(c, 0.4, 1.08, 0.2, 0.98, kHoleX + kRimR * std::cos(kPi * 0.78), kHoleY + kRimR * std::sin(kPi * 0.78));
        cairo_close_path(c);
    };
    auto frame = [pin](cairo_t* c) {
        pin(c);
        // The window is a second outline inside the pin. The picture's corners lie 0.29 * 1.414 =
        // 0.41 from the centre, under a rim that reaches 0.44, so kHoleR and kRimR have to be
        // changed together.
        CirclePath(c, kHoleX, kHoleY, kHoleR);
    };
    SoftShadow(cr, w, h, pin, 0.01, 0.03, 0.03, 0.5);
    // Even-odd makes the inner circle a hole whichever way round it is drawn; the picture under
    // the frame shows through it.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    frame(cr);
    // The kept path holds both outlines, so the stroke that follows edges the window as well as
    // the outside of the pin.
    LinearFill(cr, 0.1, rimTop, 1.2, rimBottom, true);
    StrokeWith(cr, rimBottom.Darker(0.55), 0.022);
    // Back to the normal rule before the other shapes: with even-odd, overlapping parts of one
    // path would cut holes in each other.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // An inner bevel round the window, and the gloss on the rim's upper left.
    CirclePath(cr, kHoleX, kHoleY, kHoleR + 0.025);
    StrokeWith(cr, rimBottom.Darker(0.3), 0.03);
    // Runs along the middle of the rim, at (0.29 + 0.44) / 2 = 0.365, from just above the left
    // side to just short of the top.
    cairo_arc(cr, kHoleX, kHoleY, (kHoleR + kRimR) / 2, kPi * 1.05, kPi * 1.45);
    StrokeWith(cr, kWhite, 0.05, 0.6);
    if (crown) {
        std::vector<Pt> c = {{0.3, 0.2}, {0.28, 0.04}, {0.4, 0.12}, {0.5, 0.0}, {0.6, 0.12}, {0.72, 0.04}, {0.7, 0.2}};
        Path crownPath = [c](cairo_t* x) { RoundedPolygon(x, c, 0.015); };
        Gem(cr, w, h, crownPath, {1, 0.78, 0.15}, {0.7, 0.015, true, false});
        for (double x : {0.28, 0.5, 0.72}) {
            // One jewel for each crown point. The middle point is the tallest, at y = 0, so its
            // jewel sits higher; the comparison is exact because x comes straight from the list
            // above.
            CirclePath(cr, x, x == 0.5 ? 0.01 : 0.05, 0.025);
            FillWith(cr, {0.95, 0.25, 0.4});
        }
    }
}

void Silhouette(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    RoundedRect(cr, 0, 0, 1, 1, 0.04);
    LinearFill(cr, 0, {0.78, 0.88, 1}, 1, {0.52, 0.68, 0.92});
    // The shoulders run down to y = 1.05, past the tile, so they are clipped to its rounded
    // corners. The rectangle is built a second time because the fill used up the first, and the
    // restore lifts the clip.
    cairo_save(cr);
    RoundedRect(cr, 0, 0, 1, 1, 0.04);
    cairo_clip(cr);
    CirclePath(cr, 0.5, 0.4, 0.2);
    // Head and shoulders are separate outlines in one path, so a single gradient runs through
    // both.
    cairo_move_to(cr, 0.1, 1.05);
    cairo_curve_to(cr, 0.12, 0.7, 0.3, 0.64, 0.5, 0.64);
    cairo_curve_to(cr, 0.7, 0.64, 0.88, 0.7, 0.9, 1.05);
    cairo_close_path(cr);
    LinearFill(cr, 0.2, {0.98, 0.98, 1}, 1, {0.85, 0.88, 0.96});
    cairo_restore(cr);
}

void Treasure(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path glowShape = [](cairo_t* c) { EllipsePath(c, 0.5, 0.55, 0.42, 0.34); };
    SoftGlow(cr, w, h, glowShape, {1, 0.9, 0.45}, 0.08, 0.85);
    Path body = [](cairo_t* c) { RoundedRect(c, 0.14, 0.46, 0.72, 0.38, 0.06); };
    // The lid's edge at 0.48 overlaps the body's top at 0.46, so no gap opens between them. The
    // curve does not reach its control points at 0.22: its highest point is 0.48 - 0.75 * 0.26 =
    // 0.285.
    Path lid = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0.14, 0.48);
        cairo_curve_to(c, 0.14, 0.22, 0.86, 0.22, 0.86, 0.48);
        cairo_close_path(c);
    };
    SoftShadow(cr, w, h, body, 0.01, 0.04, 0.03, 0.5);
    Gem(cr, w, h, body, {0.72, 0.42, 0.22}, {0.4, 0.025, false, false});
    Gem(cr, w, h, lid, {0.8, 0.48, 0.25}, {0.6, 0.025, false, false});
    // Gold bands and the clasp.
    for (double x : {0.26, 0.74}) {
        // The bands end at 0.84, the body's lower edge (0.46 + 0.38). They are painted over both
        // body and lid, and the crosswise band and the clasp come on top of them.
        RoundedRect(cr, x - 0.04, 0.3, 0.08, 0.54, 0.02);
        LinearFill(cr, 0.3, {1, 0.92, 0.5}, 0.84, {0.85, 0.55, 0.12}, true);
        StrokeWith(cr, {0.5, 0.3, 0.08}, 0.014);
    }
    cairo_rectangle(cr, 0.14, 0.46, 0.72, 0.05);
    LinearFill(cr, 0.46, {1, 0.9, 0.45}, 0.51, {0.85, 0.55, 0.12}, true);
    StrokeWith(cr, {0.5, 0.3, 0.08}, 0.012);
    Path clasp = [](cairo_t* c) { RoundedRect(c, 0.43, 0.44, 0.14, 0.16, 0.03); };
    Gem(cr, w, h, clasp, {1, 0.8, 0.25}, {0.8, 0.015, false, false});
    CirclePath(cr, 0.5, 0.51, 0.02);
    FillWith(cr, {0.35, 0.2, 0.05});
    // Coins peeking out under the lid.
    for (int k = 0; k < 4; ++k) {
        EllipsePath(cr, 0.3 + k * 0.13, 0.455, 0.055, 0.022);
        cairo_set_source_rgb(cr, 1, 0.85, 0.3);
        cairo_fill_preserve(cr);
        StrokeWith(cr, {0.7, 0.45, 0.05}, 0.01);
    }
    Sparkle(cr, 0.22, 0.26, 0.08);
    Sparkle(cr, 0.8, 0.2, 0.06);
    Sparkle(cr, 0.66, 0.66, 0.05);
}

void Arrow(cairo_t* cr, int w, int h, bool up) {
    Unit u(cr, w, h);
    if (!up) {
        // Together these two calls map y to 1 - y, so the one upward outline serves both arrows:
        // its tip at 0.06 lands at 0.94. The shift has to come before the flip, or the arrow would
        // leave the box.
        cairo_translate(cr, 0, 1);
        cairo_scale(cr, 1, -1);
    }
    Path arrow = [](cairo_t* c) {
        RoundedPolygon(c, {{0.5, 0.06}, {0.92, 0.5}, {0.66, 0.5}, {0.66, 0.92}, {0.34, 0.92}, {0.34, 0.5}, {0.08, 0.5}}, 0.05);
    };
    SoftGlow(cr, w, h, arrow, kWhite, 0.05, 0.9);
    Gem(cr, w, h, arrow, {0.3, 0.82, 0.3}, {0.85, 0.03, false, true});
}

// ---- clouds ------------------------------------------------------------------------------------
// Puffs of one cloud, in a box 1 wide and 0.5 high.
void Puffs(cairo_t* cr, unsigned seed, int n, double top, double bottom, double alpha) {
    std::vector<Pt> centres;
    std::vector<double> radii;
    for (int k = 0; k < n; ++k) {
        // Puffs sit at the middles of n equal slices, for n = 5 at 0.1, 0.3, 0.5, 0.7 and 0.9. The
        // sine then makes the middle puffs larger and higher than those at the ends.
        double t = (k + 0.5) / n;
        double bulge = std::sin(t * kPi);
        // The offsets 20 and 40 give position, height and size their own jitter values. They would
        // start to share values with more than 20 puffs.
        centres.push_back({0.1 + 0.8 * t + (Jitter(seed, k) - 0.5) * 0.06, bottom - (0.06 + 0.14 * bulge) - 0.04 * Jitter(seed, k + 20)});
        radii.push_back((0.07 + 0.12 * bulge) * (0.85 + 0.3 * Jitter(seed, k + 40)));
    }
    auto shape = [&](cairo_t* c) {
        for (size_t k = 0; k < centres.size(); ++k) CirclePath(c, centres[k].x, centres[k].y, radii[k]);
        // A flat bar along the foot joins the puffs and fills the notches between them.
        RoundedRect(c, 0.1, bottom - 0.12, 0.8, 0.1, 0.05);
    };
    // Shade below, light above: the whole cloud in one gradient.
    shape(cr);
    // The outline goes first and the fill over it: the inner half of the line and all the
    // crossings inside the cloud vanish, leaving a rim of 0.015 around the whole mass.
    cairo_set_line_width(cr, 0.03);
    Set(cr, {0.62, 0.7, 0.9}, 0.45 * alpha);
    cairo_stroke(cr);
    shape(cr);
    LinearFill(cr, top, {1, 1, 1}, bottom, {0.8, 0.86, 0.98});
    // Every second puff gets a highlight towards its upper left, sized by its radius.
    for (size_t k = 0; k < centres.size(); k += 2) {
        EllipsePath(cr, centres[k].x - radii[k] * 0.25, centres[k].y - radii[k] * 0.35, radii[k] * 0.45, radii[k] * 0.25);
        FillWith(cr, kWhite, 0.7);
    }
}

void Cloud(cairo_t* cr, int w, int h, unsigned seed) {
    Box b(cr, w, h, 2.0);
    // The cloud is painted opaque into a group and then faded as a whole. Fading each piece by
    // itself would let the outlines and overlaps inside show through.
    cairo_push_group(cr);
    Puffs(cr, seed, 5 + int(seed % 3), 0.05, 0.46, 1);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.92);
}

// The cover over a location the player has not reached: a deep bank of cloud, fluffy along
// its top and bottom so that the landscape below shows where it ends. Stretched over the whole
// location, it lays itself out for the shape it is painted at (1 : 2 for an episode, square
// for the shorter special locations), so its puffs stay round.
void Cover(cairo_t* cr, int w, int h) {
    // The height in units of the width: 2 for a 1 : 2 picture, 1 for a square. The box takes the
    // matching aspect and so fills the area without margins; the lower bounds of 1 prevent a
    // division by zero.
    const double H = double(std::max(1, h)) / std::max(1, w);
    Box b(cr, w, h, 1 / H);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);  // as the landscapes it covers
    // The number of rows follows the height, 34 for H = 2 and 17 for a square, so the rows stay
    // close enough to overlap in either shape.
    const int across = 9, deep = int(std::lround(17 * H));
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    AddStop(g, 0, {0.94, 0.95, 1});
    AddStop(g, 0.5, {0.86, 0.88, 0.98});
    AddStop(g, 1, {0.94, 0.95, 1});
    // Works out a puff of the top (0) or bottom (1) edge from its number alone. It is called once
    // for the body and again for the rims, and the rims fit because the same seeds give the same
    // puffs both times.
    auto edgePuff = [&](int edge, int k, double* x, double* y, double* r) {
        *x = -0.02 + k * 0.13 + (Jitter(71 + unsigned(edge), k) - 0.5) * 0.04;
        *r = 0.08 + 0.05 * Jitter(73 + unsigned(edge), k);
        *y = edge ? H - 0.12 - *r * 0.2 : 0.12 + *r * 0.2;
    };
    // The body, with scalloped edges made of overlapping puffs.
    cairo_rectangle(cr, -0.05, 0.12, 1.1, H - 0.24);
    for (int edge = 0; edge < 2; ++edge)
        for (int k = 0; k < across; ++k) {
            double x, y, r;
            edgePuff(edge, k, &x, &y, &r);
            CirclePath(cr, x, y, r);
        }
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Billows inside the bank, row over row: each row's puffs shaded below and lit on top, the
    // rows further down drawn later so they overlap the ones above like heaped cloud.
    for (int row = 0; row < deep; ++row) {
        // Rows are spread evenly between 0.2 and H - 0.2, which keeps their centres away from the
        // scalloped edges.
        const double y = 0.2 + (H - 0.4) * (row + 0.5) / deep;
        std::vector<Pt> puffs;
        std::vector<double> radii;
        for (int k = 0; k < 8; ++k) {
            // Odd rows move right by 0.07, about half the spacing of 0.155, so puffs sit over the
            // gaps of the row above as in brickwork. The index row * 8 + k is unique as long as
            // the 8 matches the number of puffs in a row.
            puffs.push_back({-0.04 + k * 0.155 + (row % 2) * 0.07 + (Jitter(87, row * 8 + k) - 0.5) * 0.05, y + (Jitter(89, row * 8 + k) - 0.5) * 0.04});
            radii.push_back(0.085 + 0.04 * Jitter(91, row * 8 + k));
        }
        // Each pass covers the whole row: all shades, then all bodies, then all lit patches.
        // Painting puff by puff instead would lay the shade of one over the body of its neighbour.
        for (int pass = 0; pass < 3; ++pass) {
            cairo_new_path(cr);
            for (size_t k = 0; k < puffs.size(); ++k) {
                double r = radii[k];
                if (pass == 0) CirclePath(cr, puffs[k].x + 0.01, puffs[k].y + 0.02, r);
                else if (pass == 1) CirclePath(cr, puffs[k].x, puffs[k].y, r * 0.94);
                else CirclePath(cr, puffs[k].x - r * 0.25, puffs[k].y - r * 0.3, r * 0.5);
            }
            FillWith(cr, pass == 0 ? Rgb{0.74, 0.78, 0.94} : pass == 1 ? Rgb{0.93, 0.94, 1} : kWhite, pass == 2 ? 0.85 : 1);
        }
    }
    // The rims come last, since the billows may have covered the edges of the bank.
    for (int edge = 0; edge < 2; ++edge) {
        cairo_new_path(cr);
        for (int k = 0; k < across; ++k) {
            double x, y, r;
            edgePuff(edge, k, &x, &y, &r);
            // Without a new sub-path, cairo would join each arc to the end of the one before with
            // a straight line.
            cairo_new_sub_path(cr);
            // The upper half of the puff for the top edge, the lower half for the bottom one, each
            // shortened by 0.2 radians at both ends.
            cairo_arc(cr, x, y, r, edge ? 0.2 : kPi + 0.2, edge ? kPi - 0.2 : 2 * kPi - 0.2);
        }
        StrokeWith(cr, edge ? Rgb{0.72, 0.76, 0.92} : kWhite, 0.012, 0.8);
    }
}

// ---- decorations -------------------------------------------------------------------------------
void Balloon(cairo_t* cr, int w, int h) {
    Box b(cr, w, h, 1.1 / 1.5);
    Path envelope = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0.5, 0.96);
        cairo_curve_to(c, 0.3, 0.86, 0.04, 0.66, 0.04, 0.42);
        cairo_curve_to(c, 0.04, 0.16, 0.26, 0.03, 0.5, 0.03);
        cairo_curve_to(c, 0.74, 0.03, 0.96, 0.16, 0.96, 0.42);
        cairo_curve_to(c, 0.96, 0.66, 0.7, 0.86, 0.5, 0.96);
        cairo_close_path(c);
    };
    // Ropes and basket.
    cairo_move_to(cr, 0.38, 0.92);
    cairo_line_to(cr, 0.42, 1.14);
    cairo_move_to(cr, 0.62, 0.92);
    cairo_line_to(cr, 0.58, 1.14);
    StrokeWith(cr, {0.45, 0.3, 0.2}, 0.015);
    RoundedRect(cr, 0.38, 1.12, 0.24, 0.16, 0.03);
    LinearFill(cr, 1.12, {0.85, 0.6, 0.35}, 1.28, {0.6, 0.38, 0.2}, true);
    StrokeWith(cr, {0.4, 0.24, 0.12}, 0.016);
    envelope(cr);
    LinearFill(cr, 0, {1, 0.45, 0.55}, 1, {0.85, 0.2, 0.35});
    // Everything up to the restore is cut to the envelope: the gores are taller than the balloon,
    // and the shading is painted over the whole clip. The outline waits until the clip is gone, as
    // otherwise its outer half would be lost.
    cairo_save(cr);
    envelope(cr);
    cairo_clip(cr);
    for (int k = 0; k < 3; ++k) {  // gores in a second colour
        double x = 0.5 + (k - 1) * 0.3;
        EllipsePath(cr, x, 0.45, 0.07, 0.6);
        FillWith(cr, k == 1 ? Rgb{1, 0.9, 0.35} : Rgb{1, 1, 1}, 0.95);
    }
    // A translucent layer across the width, lighter on the left and darker on the right, that
    // shades the base colour and the gores alike.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0.04, 0, 0.96, 0);
    AddStop(shade, 0, kWhite, 0.25);
    AddStop(shade, 0.4, kWhite, 0);
    AddStop(shade, 1, {0, 0, 0.1}, 0.25);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
    envelope(cr);
    StrokeWith(cr, {0.5, 0.1, 0.2}, 0.022);
    EllipsePath(cr, 0.3, 0.24, 0.1, 0.05, -0.7);
    FillWith(cr, kWhite, 0.6);
}

void Boat(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    EllipsePath(cr, 0.5, 0.86, 0.42, 0.06);
    FillWith(cr, {0.1, 0.3, 0.5}, 0.25);
    cairo_move_to(cr, 0.5, 0.1);
    cairo_line_to(cr, 0.5, 0.74);
    StrokeWith(cr, {0.45, 0.3, 0.18}, 0.03);
    Path sail = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0.53, 0.12);
        cairo_curve_to(c, 0.72, 0.3, 0.82, 0.5, 0.84, 0.66);
        cairo_line_to(c, 0.53, 0.66);
        cairo_close_path(c);
    };
    sail(cr);
    LinearFill(cr, 0.1, kWhite, 0.66, {0.86, 0.9, 0.98}, true);
    StrokeWith(cr, {0.45, 0.5, 0.65}, 0.015);
    // The stripes are plain rectangles wider than the sail; the clip gives them its curved edge.
    cairo_save(cr);
    sail(cr);
    cairo_clip(cr);
    for (int k = 0; k < 3; ++k) {
        cairo_rectangle(cr, 0.5, 0.24 + k * 0.16, 0.4, 0.07);
        FillWith(cr, {0.95, 0.35, 0.45});
    }
    cairo_restore(cr);
    cairo_move_to(cr, 0.47, 0.2);
    cairo_curve_to(cr, 0.36, 0.36, 0.28, 0.52, 0.26, 0.66);
    cairo_line_to(cr, 0.47, 0.66);
    cairo_close_path(cr);
    LinearFill(cr, 0.2, {1, 0.95, 0.6}, 0.66, {1, 0.75, 0.3}, true);
    StrokeWith(cr, {0.6, 0.4, 0.1}, 0.015);
    // Drawn after the mast and sails, so that the hull, which starts at 0.7, hides the foot of the
    // mast at 0.74.
    Path hull = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0.1, 0.7);
        cairo_line_to(c, 0.92, 0.7);
        cairo_curve_to(c, 0.84, 0.84, 0.74, 0.88, 0.62, 0.88);
        cairo_line_to(c, 0.3, 0.88);
        cairo_curve_to(c, 0.2, 0.86, 0.14, 0.8, 0.1, 0.7);
        cairo_close_path(c);
    };
    Gem(cr, w, h, hull, {0.25, 0.5, 0.9}, {0.6, 0.02, false, false});
    cairo_move_to(cr, 0.16, 0.76);
    cairo_line_to(cr, 0.88, 0.76);
    StrokeWith(cr, kWhite, 0.025, 0.9);
}

void Butterfly(cairo_t* cr, int w, int h) {
    Box b(cr, w, h, 1.2);
    // The height of the box in widths. The y positions given as shares of H follow it, whereas
    // radii and gradient heights are plain box units.
    const double H = 1 / 1.2;
    for (int s = -1; s <= 1; s += 2) {
        // The tilt changes sign together with the side, which makes the two wings mirror images;
        // the lower wings tilt the opposite way.
        EllipsePath(cr, 0.5 + s * 0.22, H * 0.35, 0.22, 0.18, s * 0.5);
        LinearFill(cr, 0.1, {1, 0.6, 0.8}, 0.5, {0.85, 0.3, 0.65}, true);
        StrokeWith(cr, {0.45, 0.1, 0.35}, 0.02);
        EllipsePath(cr, 0.5 + s * 0.16, H * 0.68, 0.13, 0.11, -s * 0.4);
        LinearFill(cr, 0.45, {1, 0.85, 0.4}, 0.8, {1, 0.6, 0.2}, true);
        StrokeWith(cr, {0.5, 0.25, 0.1}, 0.02);
        CirclePath(cr, 0.5 + s * 0.24, H * 0.33, 0.05);
        FillWith(cr, kWhite, 0.9);
    }
    // The body comes after the wings to cover the place where they meet.
    RoundedRect(cr, 0.47, H * 0.2, 0.06, H * 0.62, 0.03);
    FillWith(cr, {0.3, 0.15, 0.25});
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, 0.5, H * 0.22);
        cairo_curve_to(cr, 0.5 + s * 0.04, H * 0.1, 0.5 + s * 0.08, H * 0.05, 0.5 + s * 0.12, H * 0.04);
        StrokeWith(cr, {0.3, 0.15, 0.25}, 0.015);
    }
}

void Bird(cairo_t* cr, int w, int h) {
    Box b(cr, w, h, 1.6);
    const double H = 1 / 1.6;
    Path body = [H](cairo_t* c) { EllipsePath(c, 0.5, H * 0.6, 0.2, 0.14); };
    // Both wings are one path, painted as a single gem. They meet at (0.5, H * 0.62), which the
    // body painted next covers.
    Path wing = [H](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0.42, H * 0.55);
        cairo_curve_to(c, 0.3, H * 0.2, 0.12, H * 0.08, 0.02, H * 0.12);
        cairo_curve_to(c, 0.16, H * 0.3, 0.28, H * 0.52, 0.5, H * 0.62);
        cairo_close_path(c);
        cairo_new_sub_path(c);
        cairo_move_to(c, 0.58, H * 0.55);
        cairo_curve_to(c, 0.7, H * 0.2, 0.88, H * 0.06, 0.98, H * 0.1);
        cairo_curve_to(c, 0.84, H * 0.3, 0.72, H * 0.52, 0.5, H * 0.62);
        cairo_close_path(c);
    };
    Gem(cr, w, h, wing, {0.35, 0.62, 0.98}, {0.5, 0.02, false, false});
    Gem(cr, w, h, body, {0.4, 0.68, 1}, {0.6, 0.02, false, false});
    EllipsePath(cr, 0.5, H * 0.66, 0.12, 0.07);
    FillWith(cr, {1, 0.95, 0.9});
    CirclePath(cr, 0.62, H * 0.54, 0.025);
    FillWith(cr, kInk);
    cairo_move_to(cr, 0.69, H * 0.58);
    cairo_line_to(cr, 0.78, H * 0.61);
    cairo_line_to(cr, 0.69, H * 0.64);
    cairo_close_path(cr);
    FillWith(cr, {1, 0.7, 0.15});
}

void Trophy(cairo_t* cr, int w, int h) {
    Box b(cr, w, h, 1.6 / 1.9);
    const Rgb gold{1, 0.78, 0.18};
    Path glowShape = [](cairo_t* c) { EllipsePath(c, 0.5, 0.5, 0.4, 0.45); };
    SoftGlow(cr, w, h, glowShape, {1, 0.95, 0.6}, 0.1, 0.8);
    // Handles, then the cup over them.
    for (int s = -1; s <= 1; s += 2) {
        // Starts from an empty path, since cairo_arc would otherwise draw a line from any point
        // left over. Each handle is a full ring whose inner part disappears behind the cup.
        cairo_new_path(cr);
        cairo_arc(cr, 0.5 + s * 0.3, 0.36, 0.12, 0, 2 * kPi);
        StrokeWith(cr, gold.Darker(0.5), 0.07);
        cairo_arc(cr, 0.5 + s * 0.3, 0.36, 0.12, 0, 2 * kPi);
        // Gold at 0.045 over dark at 0.07 leaves a dark edge of 0.0125 on both sides of the ring.
        StrokeWith(cr, gold, 0.045);
    }
    Path cup = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0.2, 0.16);
        cairo_line_to(c, 0.8, 0.16);
        cairo_curve_to(c, 0.8, 0.5, 0.66, 0.64, 0.55, 0.68);
        cairo_line_to(c, 0.55, 0.8);
        cairo_line_to(c, 0.45, 0.8);
        cairo_line_to(c, 0.45, 0.68);
        cairo_curve_to(c, 0.34, 0.64, 0.2, 0.5, 0.2, 0.16);
        cairo_close_path(c);
    };
    Gem(cr, w, h, cup, gold, {0.9, 0.02, true, true});
    Path base = [](cairo_t* c) {
        RoundedRect(c, 0.3, 0.8, 0.4, 0.08, 0.02);
        RoundedRect(c, 0.24, 0.88, 0.52, 0.13, 0.03);
    };
    Gem(cr, w, h, base, {0.5, 0.3, 0.75}, {0.6, 0.02, false, false});
    RoundedRect(cr, 0.36, 0.915, 0.28, 0.06, 0.015);
    FillWith(cr, {1, 0.85, 0.35});
    Path star = [](cairo_t* c) { StarPath(c, 0.5, 0.38, 0.13, 0.06, 5, 0.015); };
    Gem(cr, w, h, star, {1, 0.95, 0.7}, {0.6, 0.015, false, false});
    // The mouth of the cup: a dark ellipse exactly as wide as the cup's top edge, from 0.2 to 0.8,
    // painted over the gem so that the cup looks hollow.
    EllipsePath(cr, 0.5, 0.16, 0.3, 0.04);
    FillWith(cr, gold.Darker(0.35));
    Sparkle(cr, 0.28, 0.22, 0.07);
    Sparkle(cr, 0.76, 0.62, 0.05);
}

void Firework(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    static const Rgb colors[4] = {{1, 0.4, 0.55}, {1, 0.85, 0.3}, {0.5, 0.8, 1}, {0.7, 0.5, 1}};
    for (int k = 0; k < 16; ++k) {
        double a = k * 2 * kPi / 16;
        Rgb c = colors[k % 4];
        // Odd rays are longer, 0.44 against 0.36. Since the colours repeat every four rays, the
        // long ones are the second and fourth colours.
        double r0 = 0.1, r1 = 0.36 + 0.08 * (k % 2);
        cairo_move_to(cr, 0.5 + r0 * std::cos(a), 0.5 + r0 * std::sin(a));
        cairo_line_to(cr, 0.5 + r1 * std::cos(a), 0.5 + r1 * std::sin(a));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        StrokeWith(cr, c, 0.035, 0.9);
        CirclePath(cr, 0.5 + (r1 + 0.05) * std::cos(a), 0.5 + (r1 + 0.05) * std::sin(a), 0.028);
        FillWith(cr, c.Lighter(0.4));
    }
    Sparkle(cr, 0.5, 0.5, 0.14);
}

// Wraps a painter as a catalogue entry. `aspect` is width over height, and the default of 1 is for
// pieces laid out in a square.
void Add(ArtCatalog& c, std::string name, ArtPainter p, float aspect = 1) {
    ArtInfo a;
    a.name = std::move(name);
    a.paint = std::move(p);
    a.aspect = aspect;
    a.group = "Map pieces";
    c.Add(std::move(a));
}
}  // namespace

void RegisterMapPieceArt(ArtCatalog& c) {
    Add(c, "MapButton", [](cairo_t* cr, int w, int h) { LevelButton(cr, w, h, ButtonState::Plain); });
    Add(c, "MapButtonLocked", [](cairo_t* cr, int w, int h) { LevelButton(cr, w, h, ButtonState::Locked); });
    Add(c, "MapButtonCurrent", [](cairo_t* cr, int w, int h) { LevelButton(cr, w, h, ButtonState::Current); });
    Add(c, "MapStar", [](cairo_t* cr, int w, int h) { MapStar(cr, w, h, true); });
    Add(c, "MapStarSlot", [](cairo_t* cr, int w, int h) { MapStar(cr, w, h, false); });
    Add(c, "MapLock", MapLock);
    Add(c, "MapHard", MapHard);
    // Registered with the same constant that PinFrame gives its box, so a picture made at this
    // aspect has no empty margins. The balloon, butterfly, bird and trophy likewise repeat the
    // aspect of their boxes, and both places must change together.
    Add(c, "MapIconMe", [](cairo_t* cr, int w, int h) { PinFrame(cr, w, h, {1, 0.93, 0.5}, {0.9, 0.5, 0.1}, true); }, float(kIconAspect));
    Add(c, "MapIconFriend", [](cairo_t* cr, int w, int h) { PinFrame(cr, w, h, {1, 1, 1}, {0.55, 0.72, 0.95}, false); }, float(kIconAspect));
    Add(c, "MapSilhouette", Silhouette);
    Add(c, "MapTreasure", Treasure);
    Add(c, "MapArrowUp", [](cairo_t* cr, int w, int h) { Arrow(cr, w, h, true); });
    Add(c, "MapArrowDown", [](cairo_t* cr, int w, int h) { Arrow(cr, w, h, false); });
    // The seeds are 31, 48 and 65, which give clouds of 6, 5 and 7 puffs. `k` is captured by
    // value, so each painter keeps its own number after the loop has moved on.
    for (int k = 0; k < 3; ++k) Add(c, "MapCloud" + std::to_string(k), [k](cairo_t* cr, int w, int h) { Cloud(cr, w, h, 31u + unsigned(k) * 17u); }, 2);
    // The entry has the 1 : 2 shape of an episode, but Cover derives its layout from the size it
    // is given and works for a square as well.
    Add(c, "MapCover", Cover, 0.5f);
    Add(c, "MapBalloon", Balloon, float(1.1 / 1.5));
    Add(c, "MapBoat", Boat);
    Add(c, "MapButterfly", Butterfly, 1.2f);
    Add(c, "MapBird", Bird, 1.6f);
    Add(c, "MapTrophy", Trophy, float(1.6 / 1.9));
    Add(c, "MapFirework", Firework);
}

}  // namespace Kestrel::Platform
