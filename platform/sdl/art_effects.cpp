// Light effects (drawn additively): line blasts, rings, bursts, the lightning core, and the
// internal glow and wing sprites the renderer layers over animated pieces.
#include <cairo.h>

#include <cmath>
#include <string>
#include <utility>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

// A bright beam through the middle of its rectangle, fading towards both ends.
void Beam(cairo_t* cr, double w, double h, bool horizontal, Rgb tint, double thickness) {
    cairo_save(cr);
    if (!horizontal) {
        // The quarter turn sends local (x, y) to (w - y, x), so the shift by w brings the result
        // back inside the rectangle. With the sides swapped, the code below can treat x as the
        // beam's length in both directions.
        cairo_translate(cr, w, 0);
        cairo_rotate(cr, kPi / 2);
        std::swap(w, h);
    }
    // A request wider than the rectangle is cut to its cross side: a 300 by 50 picture asking for
    // 117 gets 50.
    double t = std::min(h, thickness);
    double cy = h / 2;
    cairo_pattern_t* across = cairo_pattern_create_linear(0, cy - t / 2, 0, cy + t / 2);
    AddStop(across, 0, tint, 0);
    AddStop(across, 0.3, tint, 0.35);
    AddStop(across, 0.44, tint.Lighter(0.6), 0.9);
    AddStop(across, 0.5, kWhite, 1);
    AddStop(across, 0.56, tint.Lighter(0.6), 0.9);
    AddStop(across, 0.7, tint, 0.35);
    AddStop(across, 1, tint, 0);
    // The cross profile goes into a group so that the lengthwise fade can be applied to the
    // finished strip. Only the alpha of the second gradient counts in the mask, and it multiplies
    // the first.
    cairo_push_group(cr);
    cairo_rectangle(cr, 0, cy - t / 2, w, t);
    cairo_set_source(cr, across);
    cairo_fill(cr);
    cairo_pattern_destroy(across);
    cairo_pattern_t* along = cairo_pattern_create_linear(0, 0, w, 0);
    AddStop(along, 0, kWhite, 0);
    AddStop(along, 0.12, kWhite, 1);
    AddStop(along, 0.88, kWhite, 1);
    AddStop(along, 1, kWhite, 0);
    // The popped group becomes the source that the mask paints, so this has to come before
    // cairo_mask.
    cairo_pop_group_to_source(cr);
    cairo_mask(cr, along);
    cairo_pattern_destroy(along);
    cairo_restore(cr);
}

// Square pictures get a thin beam and strips are nearly filled: 200 by 200 gives 32, 300 by 50
// gives 45. Swapping w and h changes nothing, so both directions share it.
double BeamThickness(int w, int h) { return w == h ? w * 0.16 : std::min(w, h) * 0.9; }

// The gradient spans radius - width to radius + width, which puts its white middle stop exactly on
// the radius. For 0.36 and 0.1 the band runs from 0.26 to 0.46. Keep radius larger than width, or
// the inner circle has no positive size.
void Ring(cairo_t* cr, int w, int h, double radius, double width, Rgb tint) {
    Unit u(cr, w, h);
    cairo_pattern_t* g = cairo_pattern_create_radial(0.5, 0.5, radius - width, 0.5, 0.5, radius + width);
    AddStop(g, 0, tint, 0);
    AddStop(g, 0.45, tint.Lighter(0.5), 0.85);
    AddStop(g, 0.5, kWhite, 1);
    AddStop(g, 0.6, tint, 0.6);
    AddStop(g, 1, tint, 0);
    cairo_set_source(cr, g);
    CirclePath(cr, 0.5, 0.5, radius + width);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A faint disc fills the hole, half opaque at the centre and gone by the ring's bright line.
    cairo_pattern_t* core = cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, radius);
    AddStop(core, 0, kWhite, 0.5);
    AddStop(core, 1, tint, 0);
    cairo_set_source(cr, core);
    CirclePath(cr, 0.5, 0.5, radius);
    cairo_fill(cr);
    cairo_pattern_destroy(core);
}

void Burst(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // The flash is already transparent at 0.3, so painting the whole surface leaves no edge.
    cairo_pattern_t* flash = cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, 0.3);
    AddStop(flash, 0, kWhite, 0.9);
    AddStop(flash, 1, {1, 0.9, 0.6}, 0);
    cairo_set_source(cr, flash);
    cairo_paint(cr);
    cairo_pattern_destroy(flash);
    for (int k = 0; k < 8; ++k) {
        // Sparkles sit 45 degrees apart, turned by 0.2 radians to keep them off the axes. Even
        // ones are larger and further out; the first lands near (0.87, 0.58).
        double a = k * kPi / 4 + 0.2;
        double r = k % 2 ? 0.3 : 0.38;
        Sparkle(cr, 0.5 + r * std::cos(a), 0.5 + r * std::sin(a), k % 2 ? 0.07 : 0.1, 1, {1, 0.96, 0.8});
    }
}

void GlowDisc(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // Alpha reaches zero at 0.5, where the circle touches the sides, so the corners stay empty.
    cairo_pattern_t* g = cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, 0.5);
    AddStop(g, 0, kWhite, 1);
    AddStop(g, 0.35, kWhite, 0.55);
    AddStop(g, 0.7, kWhite, 0.15);
    AddStop(g, 1, kWhite, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

// Across-the-line profile for line renderers: bright core, soft edges (length runs along x).
void LineCore(cairo_t* cr, int w, int h) {
    // This works in pixels and varies only with y, so the ends do not fade as they do in Beam.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(g, 0, kWhite, 0);
    AddStop(g, 0.25, kWhite, 0.3);
    AddStop(g, 0.42, kWhite, 0.9);
    AddStop(g, 0.5, kWhite, 1);
    AddStop(g, 0.58, kWhite, 0.9);
    AddStop(g, 0.75, kWhite, 0.3);
    AddStop(g, 1, kWhite, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A pair of translucent wings, drawn behind a flying Ladybird while it flaps.
void Wings(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    for (int side : {-1, 1}) {
        EllipsePath(cr, 0.5 + side * 0.27, 0.45, 0.24, 0.12, side * -0.5);
        // Both wings share a gradient centred between them, which makes each more opaque near the
        // middle than at its tip.
        cairo_pattern_t* g = cairo_pattern_create_radial(0.5, 0.45, 0, 0.5, 0.45, 0.5);
        AddStop(g, 0, {0.9, 0.97, 1}, 0.8);
        AddStop(g, 1, {0.7, 0.85, 1}, 0.35);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, 0.015);
        Set(cr, kWhite, 0.8);
        cairo_stroke(cr);
    }
}

// Effects are additive unless the caller says otherwise, as the wings do.
void AddFx(ArtCatalog& c, std::string name, ArtPainter p, bool additive = true, Engine::Color glow = {1, 0.95f, 0.7f, 1}) {
    ArtInfo a;
    a.name = std::move(name);
    a.paint = std::move(p);
    a.additive = additive;
    a.glow = glow;
    a.group = "Effects";
    c.Add(std::move(a));
}
}  // namespace

// The painters capture their colours by value, because the local constants are gone once
// registration returns.
void RegisterEffectArt(ArtCatalog& c) {
    const Rgb gold{1, 0.8, 0.35}, sky{0.45, 0.75, 1}, rose{1, 0.45, 0.7};
    AddFx(c, "HLineEffect", [gold](cairo_t* cr, int w, int h) { Beam(cr, w, h, true, gold, BeamThickness(w, h)); });
    AddFx(c, "VLineEffect", [gold](cairo_t* cr, int w, int h) { Beam(cr, w, h, false, gold, BeamThickness(w, h)); });
    AddFx(c, "CrossMixEffect", [sky](cairo_t* cr, int w, int h) {
        Beam(cr, w, h, true, sky, BeamThickness(w, h));
        Beam(cr, w, h, false, sky, BeamThickness(w, h));
    });
    AddFx(c, "RVHLineMixEffect", [rose](cairo_t* cr, int w, int h) {
        Beam(cr, w, h, true, rose, BeamThickness(w, h) * 2.6);
        Beam(cr, w, h, false, rose, BeamThickness(w, h) * 2.6);
    });
    AddFx(c, "RLineEffect", [gold](cairo_t* cr, int w, int h) { Ring(cr, w, h, 0.36, 0.1, gold); });
    // The bands stay apart: the outer covers 0.32 to 0.48, the inner 0.15 to 0.29.
    AddFx(c, "RRLineMixEffect", [rose](cairo_t* cr, int w, int h) {
        Ring(cr, w, h, 0.4, 0.08, rose);
        Ring(cr, w, h, 0.22, 0.07, {1, 0.85, 0.5});
    });
    AddFx(c, "PuzzleEffect", Burst);
    AddFx(c, "Lightning", LineCore);
    AddFx(c, "__Glow", GlowDisc);
    AddFx(c, "__Wings", Wings, false);
}

}  // namespace Kestrel::Platform
