// Shop and advert art: the shop's cards, ribbon and lock, the player's portrait and the costumes
// worn over it, the icons of the offers, and the pictures of the house adverts.
//
// Costumes share the portrait's square: the face sits low (its top at a quarter of the height)
// and a costume covers the top of the head, so any costume can be laid over any portrait.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

constexpr Rgb kGold{1, 0.78, 0.2};
constexpr Rgb kPlum{0.55, 0.3, 0.75};

// Strokes the path the caller has laid and, as cairo_stroke does, clears it afterwards. Width,
// round ends, joins and colour stay set on the context, so later plain strokes inherit them.
void Stroke(cairo_t* cr, Rgb c, double width, double alpha = 1) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, c, alpha);
    cairo_stroke(cr);
}

// ---- shop furniture ----------------------------------------------------------------------------

void ShopCard(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path card = [](cairo_t* c) { RoundedRect(c, 0.05, 0.05, 0.9, 0.9, 0.16); };
    SoftShadow(cr, w, h, card, 0, 0.02, 0.03, 0.35);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0.05, 0, 0.95);
    AddStop(g, 0, {1, 1, 0.97});
    AddStop(g, 1, {0.97, 0.9, 0.96});
    card(cr);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, {0.7, 0.5, 0.78}, 0.035);
}

void Ribbon(cairo_t* cr, int w, int h) {
    // Like the card of the reward pages this is drawn in pixels, sized by the height. At 400 by
    // 100 the tail is 55 and the fold 18: the left tail covers x 0 to 55 and y 18 to 100, and the
    // notches end at 19.25 and 380.75.
    const double tail = h * 0.55, fold = h * 0.18;
    // The tails behind the band, folded down at its ends.
    for (int side : {0, 1}) {
        const double x0 = side == 0 ? 0 : w - tail;
        const double inner = side == 0 ? tail : w - tail;
        cairo_move_to(cr, side == 0 ? x0 : x0 + tail, fold);
        cairo_line_to(cr, inner, fold);
        cairo_line_to(cr, inner, h);
        cairo_line_to(cr, side == 0 ? x0 : x0 + tail, h);
        cairo_line_to(cr, side == 0 ? x0 + tail * 0.35 : x0 + tail * 0.65, (fold + h) / 2);
        cairo_close_path(cr);
        Set(cr, {0.68, 0.12, 0.22});
        cairo_fill(cr);
    }
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h - fold);
    AddStop(g, 0, {1, 0.42, 0.45});
    AddStop(g, 0.55, {0.9, 0.22, 0.32});
    AddStop(g, 1, {0.78, 0.16, 0.26});
    // At 400 by 100 the band runs from 33 to 367 and hides the inner 22 of either tail, so it must
    // be painted after them.
    cairo_rectangle(cr, tail * 0.6, 0, w - 1.2 * tail, h - fold);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_rectangle(cr, tail * 0.6, h * 0.1, w - 1.2 * tail, h * 0.1);
    Set(cr, kWhite, 0.3);
    cairo_fill(cr);
}

void Lock(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // The arc goes over the top from (0.3, 0.42) to (0.7, 0.42) and runs on into the right leg;
    // the left leg is a piece of its own. The body starts at 0.46 and hides the ends of both legs.
    cairo_arc(cr, 0.5, 0.42, 0.2, kPi, 2 * kPi);
    cairo_line_to(cr, 0.7, 0.5);
    cairo_move_to(cr, 0.3, 0.5);
    cairo_line_to(cr, 0.3, 0.42);
    Stroke(cr, {0.85, 0.85, 0.9}, 0.09);
    Path body = [](cairo_t* c) { RoundedRect(c, 0.18, 0.46, 0.64, 0.46, 0.1); };
    Gem(cr, w, h, body, kGold, {0.7, 0.03, true, false});
    CirclePath(cr, 0.5, 0.64, 0.06);
    cairo_move_to(cr, 0.5, 0.66);
    cairo_line_to(cr, 0.5, 0.8);
    Stroke(cr, {0.45, 0.3, 0.1}, 0.05);
}

// ---- the portrait and its costumes ---------------------------------------------------------------

void Avatar(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path face = [](cairo_t* c) { CirclePath(c, 0.5, 0.61, 0.36); };
    Gem(cr, w, h, face, kPlum, {0.6, 0.03, true, false});
    CirclePath(cr, 0.39, 0.57, 0.065);
    CirclePath(cr, 0.61, 0.57, 0.065);
    Set(cr, kWhite);
    cairo_fill(cr);
    // The pupils sit 0.01 right of and below the centres of the whites, which gives the face its
    // glance.
    CirclePath(cr, 0.4, 0.58, 0.032);
    CirclePath(cr, 0.62, 0.58, 0.032);
    Set(cr, kInk);
    cairo_fill(cr);
    // With y pointing down, angles between 0 and pi lie below the centre, so this arc curves into
    // a smile.
    cairo_arc(cr, 0.5, 0.68, 0.11, 0.15 * kPi, 0.85 * kPi);
    Stroke(cr, kInk, 0.045);
    EllipsePath(cr, 0.3, 0.7, 0.05, 0.03);
    EllipsePath(cr, 0.7, 0.7, 0.05, 0.03);
    Set(cr, {1, 0.5, 0.65}, 0.55);
    cairo_fill(cr);
}

void Crown(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path crown = [](cairo_t* c) {
        RoundedPolygon(c, {{0.26, 0.36}, {0.22, 0.12}, {0.36, 0.22}, {0.5, 0.05}, {0.64, 0.22}, {0.78, 0.12}, {0.74, 0.36}}, 0.02);
    };
    Gem(cr, w, h, crown, kGold, {0.8, 0.02, true, true});
    RoundedRect(cr, 0.25, 0.31, 0.5, 0.07, 0.03);
    Set(cr, {0.85, 0.55, 0.1});
    cairo_fill(cr);
    const Rgb jewels[] = {{0.9, 0.15, 0.25}, {0.2, 0.5, 0.95}, {0.9, 0.15, 0.25}};
    for (int i = 0; i < 3; ++i) {
        // Three jewels at x 0.36, 0.5 and 0.64. The index is captured by value, as the path
        // function is handed on to Gem.
        Path jewel = [i](cairo_t* c) { DiamondPath(c, 0.36 + 0.14 * i, 0.25, 0.08); };
        Gem(cr, w, h, jewel, jewels[i], {0.9, 0.01, false, false});
    }
    for (double x : {0.22, 0.5, 0.78}) {
        // The knobs sit on the three spikes of the polygon above: (0.22, 0.12), (0.5, 0.05) and
        // (0.78, 0.12). Comparing with 0.5 is exact because x comes from the same literal; moving
        // a spike means changing these numbers as well.
        CirclePath(cr, x, x == 0.5 ? 0.05 : 0.12, 0.03);
        Set(cr, {1, 0.95, 0.7});
        cairo_fill(cr);
    }
}

void WizardHat(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    const Rgb blue{0.25, 0.3, 0.8};
    Path cone = [](cairo_t* c) {
        cairo_move_to(c, 0.3, 0.33);
        cairo_curve_to(c, 0.4, 0.25, 0.5, 0.1, 0.72, 0.02);
        cairo_curve_to(c, 0.64, 0.12, 0.66, 0.25, 0.7, 0.33);
        cairo_close_path(c);
    };
    Gem(cr, w, h, cone, blue, {0.6, 0.02, true, false});
    // The brim covers 0.275 to 0.405 and is painted after the cone to hide its lower edge at 0.33.
    Path brim = [](cairo_t* c) { EllipsePath(c, 0.5, 0.34, 0.34, 0.065); };
    Gem(cr, w, h, brim, blue.Darker(0.15), {0.5, 0.02, false, false});
    cairo_move_to(cr, 0.33, 0.3);
    cairo_curve_to(cr, 0.45, 0.27, 0.58, 0.27, 0.68, 0.3);
    Stroke(cr, kGold, 0.035);
    // The list takes its element type from the first item, so that one has to name the tuple and
    // hold doubles; the bare braces after it are converted.
    for (auto [x, y, r] : {std::tuple{0.5, 0.2, 0.045}, {0.6, 0.12, 0.03}, {0.42, 0.27, 0.025}}) {
        StarPath(cr, x, y, r, r * 0.45, 5, 0.004);
        Set(cr, {1, 0.92, 0.4});
        cairo_fill(cr);
    }
}

void PirateHat(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    const Rgb black{0.16, 0.14, 0.2};
    Path hat = [](cairo_t* c) {
        cairo_move_to(c, 0.1, 0.3);
        cairo_curve_to(c, 0.2, 0.1, 0.36, 0.06, 0.5, 0.08);
        cairo_curve_to(c, 0.64, 0.06, 0.8, 0.1, 0.9, 0.3);
        cairo_curve_to(c, 0.7, 0.4, 0.3, 0.4, 0.1, 0.3);
        cairo_close_path(c);
    };
    Gem(cr, w, h, hat, black, {0.45, 0.02, true, false});
    cairo_move_to(cr, 0.14, 0.3);
    // The trim dips to about 0.353 in the middle and the hat's lower edge to 0.375, so the gold
    // stays just inside the brim.
    cairo_curve_to(cr, 0.32, 0.37, 0.68, 0.37, 0.86, 0.3);
    Stroke(cr, kGold, 0.03);
    // A friendly skull and its bones.
    cairo_move_to(cr, 0.4, 0.29);
    cairo_line_to(cr, 0.6, 0.15);
    cairo_move_to(cr, 0.4, 0.15);
    cairo_line_to(cr, 0.6, 0.29);
    // The bones are stroked before the skull is laid, so its disc covers the point (0.5, 0.22)
    // where they cross.
    Stroke(cr, kWhite, 0.035);
    CirclePath(cr, 0.5, 0.2, 0.065);
    Set(cr, kWhite);
    cairo_fill(cr);
    CirclePath(cr, 0.475, 0.195, 0.017);
    CirclePath(cr, 0.525, 0.195, 0.017);
    Set(cr, black);
    cairo_fill(cr);
}

void BunnyEars(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    for (int side : {-1, 1}) {
        cairo_save(cr);
        // The origin moves to the ear before the turn, so the ear leans about its own foot and not
        // about the corner of the picture. `side` mirrors both the place and the 0.25 radians of
        // tilt.
        cairo_translate(cr, 0.5 + side * 0.13, 0.22);
        cairo_rotate(cr, side * 0.25);
        Path ear = [](cairo_t* c) { EllipsePath(c, 0, -0.04, 0.075, 0.19); };
        Gem(cr, w, h, ear, {0.97, 0.95, 0.97}, {0.5, 0.02, true, false});
        EllipsePath(cr, 0, -0.02, 0.038, 0.13);
        Set(cr, {1, 0.62, 0.75});
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The headband runs over the top, as 1.5 pi points upwards. Its centre (0.5, 0.62) and radius
    // 0.37 follow the portrait's face at (0.5, 0.61) with 0.36, so a change to the face has to be
    // repeated here.
    cairo_arc(cr, 0.5, 0.62, 0.37, 1.18 * kPi, 1.82 * kPi);
    Stroke(cr, {1, 0.45, 0.62}, 0.06);
}

// ---- icons -----------------------------------------------------------------------------------------

void VideoIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path screen = [](cairo_t* c) { RoundedRect(c, 0.08, 0.2, 0.84, 0.6, 0.14); };
    Gem(cr, w, h, screen, {0.92, 0.3, 0.35}, {0.6, 0.03, true, false});
    // The corners average to x 0.5, so the arrow looks centred although it spans 0.42 to 0.66.
    RoundedPolygon(cr, {{0.42, 0.36}, {0.66, 0.5}, {0.42, 0.64}}, 0.03);
    Set(cr, kWhite);
    cairo_fill(cr);
}

void CloseIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Path disc = [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.42); };
    Gem(cr, w, h, disc, {0.92, 0.3, 0.35}, {0.6, 0.03, true, false});
    cairo_move_to(cr, 0.35, 0.35);
    cairo_line_to(cr, 0.65, 0.65);
    cairo_move_to(cr, 0.65, 0.35);
    cairo_line_to(cr, 0.35, 0.65);
    Stroke(cr, kWhite, 0.1);
}

void ShopIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // The handle ends at 0.34, level with the top of the bag. The bag is painted after it and
    // hides the round ends.
    cairo_arc(cr, 0.5, 0.34, 0.16, kPi, 2 * kPi);
    Stroke(cr, {0.4, 0.2, 0.5}, 0.06);
    Path bag = [](cairo_t* c) { RoundedPolygon(c, {{0.18, 0.34}, {0.82, 0.34}, {0.88, 0.9}, {0.12, 0.9}}, 0.07); };
    Gem(cr, w, h, bag, kPlum, {0.7, 0.03, true, false});
    StarPath(cr, 0.5, 0.62, 0.16, 0.07, 5, 0.02);
    Set(cr, kGold);
    cairo_fill(cr);
}

// ---- house adverts ---------------------------------------------------------------------------------

// A picture's backdrop: a soft vertical gradient with rays from behind the motif.
void Backdrop(cairo_t* cr, int w, int h, Rgb top, Rgb bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(g, 0, top);
    AddStop(g, 1, bottom);
    RoundedRect(cr, 0, 0, w, h, std::min(w, h) * 0.06);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    // cairo_fill has used up the path, so the same outline is laid again for the clip, which keeps
    // the rays inside the rounded corners.
    RoundedRect(cr, 0, 0, w, h, std::min(w, h) * 0.06);
    cairo_clip(cr);
    // The rays are as long as the picture's diagonal, so they pass the corners from any point
    // inside. Twelve of them start 30 degrees apart and are 0.22 radians, about 13 degrees, wide,
    // which leaves gaps between them.
    const double cx = w * 0.5, cy = h * 0.55, r = std::hypot(w, h);
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        cairo_line_to(cr, cx + r * std::cos(a + 0.22), cy + r * std::sin(a + 0.22));
        cairo_close_path(cr);
    }
    Set(cr, kWhite, 0.12);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Paints `motif` in a square of the picture: centred at (cx, cy) as fractions, `size` of its height.
void Motif(cairo_t* cr, int w, int h, double cx, double cy, double size, void (*motif)(cairo_t*, int, int)) {
    // Motifs take whole pixels, so the size is cut down to an int, and the division by 2.0 keeps
    // the half pixel of an odd size. In a 500 by 400 picture, size 0.42 at (0.2, 0.66) gives a
    // square of 168 with its corner at (16, 180).
    const int s = int(h * size);
    cairo_save(cr);
    cairo_translate(cr, w * cx - s / 2.0, h * cy - s / 2.0);
    motif(cr, s, s);
    cairo_restore(cr);
}

void AdCostumes(cairo_t* cr, int w, int h) {
    Backdrop(cr, w, h, {1, 0.85, 0.55}, {1, 0.55, 0.6});
    // A portrait and its costume must get the same place and size, or the hat no longer fits the
    // head. The larger middle pair is painted last because it overlaps its neighbours: at 500 by
    // 400 it begins at x 114, while the left pair reaches 184.
    Motif(cr, w, h, 0.2, 0.66, 0.42, Avatar);
    Motif(cr, w, h, 0.2, 0.66, 0.42, WizardHat);
    Motif(cr, w, h, 0.8, 0.66, 0.42, Avatar);
    Motif(cr, w, h, 0.8, 0.66, 0.42, BunnyEars);
    Motif(cr, w, h, 0.5, 0.55, 0.68, Avatar);
    Motif(cr, w, h, 0.5, 0.55, 0.68, Crown);
    Sparkle(cr, w * 0.34, h * 0.2, h * 0.05);
    Sparkle(cr, w * 0.7, h * 0.16, h * 0.04);
}

void Wheel(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    const Rgb slices[] = {{0.95, 0.3, 0.35}, {1, 0.75, 0.2}, {0.35, 0.75, 0.35}, {0.3, 0.55, 0.95},
                          {0.6, 0.35, 0.8},  {1, 0.55, 0.25}, {0.2, 0.7, 0.7},   {0.95, 0.45, 0.7}};
    Path rim = [](cairo_t* c) { CirclePath(c, 0.5, 0.52, 0.44); };
    Gem(cr, w, h, rim, kGold, {0.6, 0.03, true, false});
    for (int i = 0; i < 8; ++i) {
        cairo_move_to(cr, 0.5, 0.52);
        // The slices end at 0.38 and the disc beneath at 0.44, which leaves a golden ring of 0.06.
        // Slice 0 starts at the right-hand side, where cairo's angles begin.
        cairo_arc(cr, 0.5, 0.52, 0.38, i * kPi / 4, (i + 1) * kPi / 4);
        cairo_close_path(cr);
        Set(cr, slices[i]);
        cairo_fill(cr);
    }
    CirclePath(cr, 0.5, 0.52, 0.08);
    Set(cr, kGold);
    cairo_fill(cr);
    // The pointer is painted last, as its tip at 0.18 reaches past the slices' upper edge at 0.14.
    RoundedPolygon(cr, {{0.42, 0.02}, {0.58, 0.02}, {0.5, 0.18}}, 0.02);
    Set(cr, {0.9, 0.2, 0.3});
    cairo_fill(cr);
}

void AdSpin(cairo_t* cr, int w, int h) {
    Backdrop(cr, w, h, {0.55, 0.75, 1}, {0.55, 0.4, 0.85});
    Motif(cr, w, h, 0.5, 0.55, 0.86, Wheel);
    for (auto [x, y] : {std::pair{0.15, 0.3}, {0.85, 0.25}, {0.12, 0.78}, {0.88, 0.8}}) Sparkle(cr, w * x, h * y, h * 0.05);
}

void AdBoosters(cairo_t* cr, int w, int h) {
    Backdrop(cr, w, h, {0.6, 0.9, 0.7}, {0.25, 0.6, 0.55});
    // The catalogue is searched each time the advert is painted, not at registration, so the order
    // in which the art is registered does not matter here. A name that is not found is left out of
    // the picture.
    const ArtCatalog& art = ArtCatalog::Get();
    auto draw = [&](const char* name, double cx, double cy, double size) {
        const ArtInfo* a = art.Find(name);
        if (!a) return;
        // This repeats the placing done by Motif, which takes a plain function pointer and cannot
        // be given a painter held in the catalogue.
        const int s = int(h * size);
        cairo_save(cr);
        cairo_translate(cr, w * cx - s / 2.0, h * cy - s / 2.0);
        a->paint(cr, s, s);
        cairo_restore(cr);
    };
    draw("SimpleChipRed", 0.2, 0.72, 0.3);
    draw("SimpleChipBlue", 0.8, 0.74, 0.3);
    draw("SimpleChipYellow", 0.66, 0.3, 0.24);
    draw("Icon_spoon", 0.45, 0.55, 0.7);
    draw("Icon_finger", 0.74, 0.5, 0.42);
}

void Trophy(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // The handles go first so that the cup covers their inner halves: they are centred on x 0.24
    // and 0.76, close to the cup's sides at 0.26 and 0.74.
    for (int side : {-1, 1}) {
        cairo_arc(cr, 0.5 + side * 0.26, 0.3, 0.1, 0, 2 * kPi);
        Stroke(cr, kGold.Darker(0.15), 0.05);
    }
    Path cup = [](cairo_t* c) {
        cairo_move_to(c, 0.26, 0.14);
        cairo_line_to(c, 0.74, 0.14);
        cairo_curve_to(c, 0.74, 0.45, 0.62, 0.56, 0.5, 0.58);
        cairo_curve_to(c, 0.38, 0.56, 0.26, 0.45, 0.26, 0.14);
        cairo_close_path(c);
    };
    Gem(cr, w, h, cup, kGold, {0.85, 0.02, true, true});
    Path stem = [](cairo_t* c) {
        RoundedRect(c, 0.45, 0.56, 0.1, 0.16, 0.02);
        RoundedRect(c, 0.3, 0.72, 0.4, 0.12, 0.04);
    };
    Gem(cr, w, h, stem, kGold.Darker(0.1), {0.6, 0.02, false, false});
    StarPath(cr, 0.5, 0.32, 0.1, 0.045, 5, 0.01);
    Set(cr, kWhite, 0.9);
    cairo_fill(cr);
}

void AdTournament(cairo_t* cr, int w, int h) {
    Backdrop(cr, w, h, {0.5, 0.35, 0.8}, {0.2, 0.15, 0.45});
    Motif(cr, w, h, 0.5, 0.52, 0.82, Trophy);
    for (auto [x, y, s] : {std::tuple{0.16, 0.3, 0.08}, {0.84, 0.34, 0.07}, {0.22, 0.8, 0.05}, {0.8, 0.78, 0.06}}) {
        // The star's radii hang on the height, so a wider picture spreads the stars without
        // enlarging them.
        StarPath(cr, w * x, h * y, h * s, h * s * 0.45, 5, h * 0.005);
        Set(cr, kGold);
        cairo_fill(cr);
    }
}

}  // namespace

void RegisterShopArt(ArtCatalog& c) {
    // An entry may leave out its last fields and is then square with a slice of 0. Fields are
    // filled in order, so an entry with its own aspect must give the slice too.
    struct Entry {
        const char* name;
        ArtPainter paint;
        float slice = 0, aspect = 1;
    };
    const Entry entries[] = {
        {"ShopCard", ShopCard, 0.3f},
        {"ShopRibbon", Ribbon, 0, 4},
        {"ShopLock", Lock},
        {"ShopAvatar", Avatar},
        {"Costume_m_crown", Crown},
        {"Costume_m_wizard", WizardHat},
        {"Costume_m_pirate", PirateHat},
        {"Costume_m_bunny", BunnyEars},
        {"IconVideo", VideoIcon},
        {"IconClose", CloseIcon},
        {"Icon_shop", ShopIcon},
        {"HouseAd_Costumes", AdCostumes, 0, 1.25f},
        {"HouseAd_Spin", AdSpin, 0, 1.25f},
        {"HouseAd_Boosters", AdBoosters, 0, 1.25f},
        {"HouseAd_Tournament", AdTournament, 0, 1.25f},
    };
    for (const Entry& e : entries) {
        // A fresh record per entry, because the catalogue is handed it with std::move and its old
        // contents cannot be relied on afterwards.
        ArtInfo art;
        art.name = e.name;
        art.paint = e.paint;
        art.slice = e.slice;
        art.aspect = e.aspect;
        art.group = "Shop";
        c.Add(std::move(art));
    }
}

}  // namespace Kestrel::Platform
