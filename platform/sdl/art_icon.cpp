// The game's own icon, for the desktop's menus and launchers: the purple gem riding a tide on a
// plum tile, with the red heart and the yellow star beside it once there is room for them. The
// pieces are the board's own art, so the icon looks like the game it opens.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

// Paints a catalogue piece into its own surface of `px` pixels and lays it at (x, y) of the icon:
// the piece painters work in a unit square of their whole surface, shadows included.
void Piece(cairo_t* cr, const char* name, double x, double y, int px) {
    const ArtInfo* art = ArtCatalog::Get().Find(name);
    if (!art || px < 1) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_t* p = cairo_create(s);
    art->paint(p, px, px);
    cairo_destroy(p);
    cairo_surface_flush(s);
    cairo_set_source_surface(cr, s, std::round(x), std::round(y));
    cairo_paint(cr);
    cairo_surface_destroy(s);
}

// The tide's top edge across the tile, `crest` high at its peaks.
void WavePath(cairo_t* cr, double y, double crest, double phase) {
    cairo_move_to(cr, -0.1, 1.1);
    cairo_line_to(cr, -0.1, y);
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        double x = -0.1 + 1.2 * i / steps;
        cairo_line_to(cr, x, y - crest * std::sin((x * 2.2 + phase) * kPi));
    }
    cairo_line_to(cr, 1.1, 1.1);
    cairo_close_path(cr);
}

void AppIcon(cairo_t* cr, int w, int h) {
    const int size = std::max(1, std::min(w, h));
    const bool small = size < 40;
    // Small icons fill their square (the desktop shrinks them already); larger ones keep the
    // margin the icon themes leave around a tile.
    const double inset = small ? 0.0 : 0.04, side = 1 - 2 * inset;
    {
        Unit u(cr, w, h);
        Path tile = [=](cairo_t* c) { RoundedRect(c, inset, inset, side, side, side * 0.22); };
        if (!small) SoftShadow(cr, w, h, tile, 0, 0.012, 0.018, 0.35);
        cairo_save(cr);
        tile(cr);
        cairo_clip(cr);
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, inset, 0, 1 - inset);
        AddStop(sky, 0, {0.36, 0.13, 0.44});
        AddStop(sky, 1, {0.14, 0.05, 0.22});
        cairo_set_source(cr, sky);
        cairo_paint(cr);
        cairo_pattern_destroy(sky);
        // A pale glow behind the gem keeps the purple piece apart from the plum tile at any size.
        const double gy = small ? 0.42 : 0.38, gr = small ? 0.52 : 0.40;
        cairo_pattern_t* glow = cairo_pattern_create_radial(0.5, gy, 0, 0.5, gy, gr);
        AddStop(glow, 0, {1.0, 0.93, 0.78}, 1.0);
        AddStop(glow, 0.45, {1.0, 0.78, 0.88}, 0.75);
        AddStop(glow, 1, {0.85, 0.55, 0.90}, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
        // Two bands of the tide: a darker one behind, the near one with a foam line.
        WavePath(cr, 0.70, 0.035, 0.35);
        Set(cr, {0.16, 0.38, 0.72}, 0.9);
        cairo_fill(cr);
        WavePath(cr, 0.78, 0.04, 0.0);
        cairo_pattern_t* sea = cairo_pattern_create_linear(0, 0.72, 0, 1);
        AddStop(sea, 0, {0.25, 0.62, 0.92});
        AddStop(sea, 1, {0.10, 0.30, 0.62});
        cairo_set_source(cr, sea);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(sea);
        if (!small) {
            cairo_set_line_width(cr, 0.022);
            Set(cr, kWhite, 0.75);
            cairo_stroke(cr);
        } else {
            cairo_new_path(cr);
        }
        cairo_restore(cr);
        if (!small) {
            tile(cr);
            cairo_set_line_width(cr, 0.012);
            Set(cr, {0.95, 0.80, 1.0}, 0.35);
            cairo_stroke(cr);
        }
    }
    // The pieces in pixels, placed on the unit square the tile was drawn in.
    const double ox = (w - size) / 2.0, oy = (h - size) / 2.0;
    auto at = [&](double unit) { return unit * size; };
    if (!small) {
        const int side_px = int(std::lround(at(0.36)));
        Piece(cr, "SimpleChipRed", ox + at(0.07), oy + at(0.50), side_px);
        Piece(cr, "SimpleChipYellow", ox + at(0.57), oy + at(0.50), side_px);
    }
    const double gem = small ? 0.80 : 0.56;
    Piece(cr, "SimpleChipPurple", ox + at((1 - gem) / 2), oy + at(small ? 0.04 : 0.12), int(std::lround(at(gem))));
}
}  // namespace

void RegisterIconArt(ArtCatalog& c) {
    ArtInfo a;
    a.name = "AppIcon";
    a.paint = AppIcon;
    a.group = "Icon";
    c.Add(std::move(a));
}

}  // namespace Kestrel::Platform
