/*
 * Paints shapes with Cairo through path builders and finishing steps. A builder such as HeartPath
 * only appends to the context's current path; finishes take one as a `Path` and call it again
 * before each fill, clip or stroke, since those consume the path. Unit sets the coordinates first
 * and its destructor undoes them. Shadows and glows take a side route: the shape is filled into a
 * separate A8 mask, blurred in device pixels and used as a stencil for one flat colour. Gem chains
 * the steps so that later ones cover earlier ones, which makes their order matter.
 */
#include "platform/sdl/art_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Kestrel::Platform::Art {
namespace {

// Three rounds of box averaging over rows and then columns come close to a Gaussian blur. The
// running sum keeps the cost per pixel independent of the radius. A radius below 1 leaves the data
// unchanged.
void BoxBlurA8(unsigned char* data, int w, int h, int stride, int radius) {
    if (radius < 1) return;
    std::vector<unsigned char> tmp(size_t(std::max(w, h)));
    auto pass = [&](unsigned char* line, int n, int step) {
        int sum = 0, window = 2 * radius + 1;
        // Indexes past either end repeat the edge pixel, so the window keeps its full count of
        // samples and the division stays right at the borders.
        auto at = [&](int i) { return int(line[size_t(std::clamp(i, 0, n - 1) * step)]); };
        for (int i = -radius; i <= radius; ++i) sum += at(i);
        for (int i = 0; i < n; ++i) {
            tmp[size_t(i)] = static_cast<unsigned char>(sum / window);
            sum += at(i + radius + 1) - at(i - radius);
        }
        for (int i = 0; i < n; ++i) line[size_t(i * step)] = tmp[size_t(i)];
    };
    for (int k = 0; k < 3; ++k) {
        for (int y = 0; y < h; ++y) pass(data + size_t(y * stride), w, 1);
        for (int x = 0; x < w; ++x) pass(data + x, h, stride);
    }
}

// Fills `shape` into an A8 mask (in the current transform of `cr`), blurs it and returns it.
cairo_surface_t* BlurredMask(cairo_t* cr, int w, int h, const Path& shape, double dx, double dy, double blur) {
    // The mask covers the whole target, whatever part of it the caller paints in.
    cairo_surface_t* target = cairo_get_target(cr);
    // MaskWith lays the mask over device pixel (0, 0) without a transform, so for an image target
    // it takes that surface's size. The passed w and h count only for other surface types.
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        w = cairo_image_surface_get_width(target);
        h = cairo_image_surface_get_height(target);
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t mat;
    // Copying the transform puts the shape where it would land on the target. The translate comes
    // after it, so dx and dy are in the caller's units, not pixels.
    cairo_get_matrix(cr, &mat);
    cairo_set_matrix(m, &mat);
    cairo_translate(m, dx, dy);
    shape(m);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    cairo_destroy(m);
    // Cairo requires a flush before its pixels are accessed directly and a mark-dirty after they
    // change; otherwise drawing may use stale content.
    cairo_surface_flush(mask);
    // Blur radius in device pixels: the unit length times the transform's scale.
    double ux = blur, uy = 0;
    cairo_user_to_device_distance(cr, &ux, &uy);
    // At a scale of 200 a blur of 0.05 is 10 pixels and gives radius 3; the three passes together
    // then spread 9 pixels.
    int radius = int(std::lround(std::hypot(ux, uy) / 3.0));
    BoxBlurA8(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask), radius);
    cairo_surface_mark_dirty(mask);
    return mask;
}

// Takes ownership of the mask and destroys it. A clip set by the caller still limits what is
// painted.
void MaskWith(cairo_t* cr, cairo_surface_t* mask, Rgb c, double alpha) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    Set(cr, c, alpha);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}
}  // namespace

void Set(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }
void AddStop(cairo_pattern_t* p, double at, Rgb c, double a) { cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, a); }

Unit::Unit(cairo_t* cr, int w, int h) : cr_(cr) {
    // A 200 x 100 area gives scale 100 and offset (50, 0). The floor of 1 keeps an empty area from
    // producing a singular matrix, which would put the context into an error state, and pixel()
    // from dividing by zero.
    scale_ = std::max(1, std::min(w, h));
    cairo_save(cr);
    cairo_translate(cr, (w - scale_) / 2.0, (h - scale_) / 2.0);
    cairo_scale(cr, scale_, scale_);
}
// Pops the constructor's save, so each cairo_save made in between needs its own restore first.
Unit::~Unit() { cairo_restore(cr_); }

double Jitter(unsigned seed, int i) {
    // Unsigned arithmetic wraps at 32 bits, so a seed and index give the same value on every run.
    // Dividing by 2^32 at the end keeps the result below 1.
    uint32_t x = seed * 2654435761u + uint32_t(i) * 40503u + 0x9e3779b9u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    x *= 3266489917u;
    x ^= x >> 16;
    return double(x) / 4294967296.0;
}

// ---- paths ---------------------------------------------------------------------------------------
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path the first arc would be joined to the current point by a stray line.
    // That same joining draws the straight sides between the four arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void CirclePath(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // The path survives the restore because Cairo keeps it outside the saved state. A later stroke
    // then has an even width instead of one stretched by rx and ry.
    cairo_restore(cr);
}

void RoundedPolygon(cairo_t* cr, const std::vector<Pt>& pts, double radius) {
    size_t n = pts.size();
    if (n < 3) return;
    auto lerp = [](Pt a, Pt b, double t) { return Pt{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
    auto cut = [&](Pt from, Pt to) {  // point `radius` away from `from` towards `to`, at most halfway
        double len = std::hypot(to.x - from.x, to.y - from.y);
        // Stopping halfway keeps neighbouring corners from crossing: on a side of 0.2 with radius
        // 0.15 both cuts meet at the midpoint. For coinciding points the result is the point
        // itself, with no division by zero.
        return lerp(from, to, len > 0 ? std::min(0.5, radius / len) : 0);
    };
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
        Pt prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
        Pt a = cut(cur, prev), b = cut(cur, next);
        if (i == 0)
            cairo_move_to(cr, a.x, a.y);
        else
            cairo_line_to(cr, a.x, a.y);
        // At exactly two thirds the cubic would equal a quadratic curve with the corner as its
        // control point; 0.66 is close to that.
        Pt c1 = lerp(a, cur, 0.66), c2 = lerp(b, cur, 0.66);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, b.x, b.y);
    }
    cairo_close_path(cr);
}

void HeartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    // Runs from the bottom tip up the left lobe to the notch, then down the right lobe with
    // mirrored numbers. A change on one side has to be repeated on the other to keep the symmetry.
    cairo_move_to(cr, cx, cy + 0.44 * s);
    cairo_curve_to(cr, cx - 0.16 * s, cy + 0.30 * s, cx - 0.50 * s, cy + 0.10 * s, cx - 0.50 * s, cy - 0.14 * s);
    cairo_curve_to(cr, cx - 0.50 * s, cy - 0.36 * s, cx - 0.34 * s, cy - 0.47 * s, cx - 0.24 * s, cy - 0.47 * s);
    cairo_curve_to(cr, cx - 0.11 * s, cy - 0.47 * s, cx - 0.03 * s, cy - 0.40 * s, cx, cy - 0.29 * s);
    cairo_curve_to(cr, cx + 0.03 * s, cy - 0.40 * s, cx + 0.11 * s, cy - 0.47 * s, cx + 0.24 * s, cy - 0.47 * s);
    cairo_curve_to(cr, cx + 0.34 * s, cy - 0.47 * s, cx + 0.50 * s, cy - 0.36 * s, cx + 0.50 * s, cy - 0.14 * s);
    cairo_curve_to(cr, cx + 0.50 * s, cy + 0.10 * s, cx + 0.16 * s, cy + 0.30 * s, cx, cy + 0.44 * s);
    cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rounding,
              double rotation) {
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Starts straight up, as y grows downward, and alternates tips with notches. Five points
        // give ten vertices 36 degrees apart.
        double a = -kPi / 2 + rotation + i * kPi / points;
        double r = i % 2 == 0 ? outer : inner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    RoundedPolygon(cr, pts, rounding);
}

void DropPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - 0.50 * s);
    cairo_curve_to(cr, cx + 0.08 * s, cy - 0.36 * s, cx + 0.40 * s, cy - 0.08 * s, cx + 0.40 * s, cy + 0.14 * s);
    cairo_curve_to(cr, cx + 0.40 * s, cy + 0.36 * s, cx + 0.22 * s, cy + 0.48 * s, cx, cy + 0.48 * s);
    cairo_curve_to(cr, cx - 0.22 * s, cy + 0.48 * s, cx - 0.40 * s, cy + 0.36 * s, cx - 0.40 * s, cy + 0.14 * s);
    cairo_curve_to(cr, cx - 0.40 * s, cy - 0.08 * s, cx - 0.08 * s, cy - 0.36 * s, cx, cy - 0.50 * s);
    cairo_close_path(cr);
}

void DiamondPath(cairo_t* cr, double cx, double cy, double s) {
    RoundedPolygon(cr,
                   {{cx - 0.24 * s, cy - 0.38 * s},
                    {cx + 0.24 * s, cy - 0.38 * s},
                    {cx + 0.48 * s, cy - 0.10 * s},
                    {cx, cy + 0.48 * s},
                    {cx - 0.48 * s, cy - 0.10 * s}},
                   0.07 * s);
}

void SquarePath(cairo_t* cr, double cx, double cy, double s) { RoundedRect(cr, cx - 0.45 * s, cy - 0.45 * s, 0.9 * s, 0.9 * s, 0.12 * s); }

// ---- finishes --------------------------------------------------------------------------------------
void SoftShadow(cairo_t* cr, int w, int h, const Path& shape, double dx, double dy, double blur, double alpha) {
    MaskWith(cr, BlurredMask(cr, w, h, shape, dx, dy, blur), {0.05, 0.03, 0.12}, alpha);
}

void SoftGlow(cairo_t* cr, int w, int h, const Path& shape, Rgb c, double blur, double alpha) {
    MaskWith(cr, BlurredMask(cr, w, h, shape, 0, 0, blur), c, alpha);
}

void Sparkle(cairo_t* cr, double cx, double cy, double r, double alpha, Rgb c) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    AddStop(g, 0, c, alpha);
    AddStop(g, 0.35, c, alpha * 0.6);
    AddStop(g, 1, c, 0);
    cairo_set_source(cr, g);
    StarPath(cr, cx, cy, r, r * 0.22, 4, r * 0.05);
    cairo_fill(cr);
    // The context holds its own reference to its source pattern, so this drops only the local one.
    cairo_pattern_destroy(g);
    Set(cr, c, alpha);
    CirclePath(cr, cx, cy, r * 0.16);
    cairo_fill(cr);
}

void Gloss(cairo_t* cr, const Path& shape, double strength, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - ry, 0, cy + ry);
    AddStop(g, 0, kWhite, 0.85 * strength);
    AddStop(g, 1, kWhite, 0.05 * strength);
    cairo_set_source(cr, g);
    // The tilted ellipse is taller than its gradient: with the default radii it reaches about
    // 0.157 from cy, not 0.13. Cairo extends the end stops over the rest, and the clip trims what
    // leaves the shape.
    EllipsePath(cr, cx, cy, rx, ry, -0.45);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void Gem(cairo_t* cr, int w, int h, const Path& shape, Rgb base, GemLook look) {
    if (look.shadow) SoftShadow(cr, w, h, shape, 0.02, 0.04, 0.05, 0.5);
    // Body: a radial light from the top left; flat around the middle so the centre is the colour.
    cairo_pattern_t* body = cairo_pattern_create_radial(0.42, 0.36, 0.0, 0.42, 0.36, 0.62);
    AddStop(body, 0.0, base.Lighter(0.45));
    // The unit centre lies about 0.161 from the light at (0.42, 0.36), and 0.161 / 0.62 is about
    // 0.26, so the plain base colour lands there.
    AddStop(body, 0.26, base);
    AddStop(body, 0.62, base.Darker(0.08));
    AddStop(body, 1.0, base.Darker(0.45));
    shape(cr);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    // Inner rim: darkens the edge inside the silhouette.
    shape(cr);
    // The clip hides the outer half of this stroke, leaving 0.045 visible.
    cairo_set_line_width(cr, 0.09);
    Set(cr, base.Darker(0.35), 0.45);
    cairo_stroke(cr);
    // Reflected light low on the right.
    cairo_pattern_t* bounce = cairo_pattern_create_radial(0.66, 0.78, 0, 0.66, 0.78, 0.3);
    AddStop(bounce, 0, base.Lighter(0.55), 0.55);
    AddStop(bounce, 1, base.Lighter(0.55), 0);
    cairo_set_source(cr, bounce);
    cairo_paint(cr);
    cairo_pattern_destroy(bounce);
    cairo_restore(cr);

    // Drawn once the clip is gone, so the line keeps its full width. The round join stays set
    // after Gem returns.
    if (look.outline > 0) {
        shape(cr);
        cairo_set_line_width(cr, look.outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        Set(cr, base.Darker(0.6), 0.9);
        cairo_stroke(cr);
    }
    // A caller that adds details to the body turns these two off and calls Gloss and Sparkle
    // itself afterwards, so that the shine lies on top.
    if (look.highlight > 0) Gloss(cr, shape, look.highlight);
    if (look.sparkle) Sparkle(cr, 0.29, 0.25, 0.075, 0.95);
}

}  // namespace Kestrel::Platform::Art
