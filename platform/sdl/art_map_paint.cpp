/*
 * Draws the level map's ground, path, props and buildings with Cairo, in map units with y pointing
 * up. TileCanvas sets the transform for one tile and returns the stretch of y it covers, which
 * painters such as HillBand, PaintPath and DrawSpots use to skip what lies outside. A scene starts
 * with NewScene, is filled through a Placer by Feature and Scatter, ordered by SortForDrawing and
 * painted by DrawSpots, which picks a prop painter by kind. The props share one cairo context.
 * Variation comes from seeds and map coordinates, so that a piece crossing two tiles is painted
 * alike in both.
 */
#include "platform/sdl/art_map_paint.h"

#include <algorithm>
#include <cmath>

namespace Kestrel::Platform::MapArt {

using Art::AddStop;
using Art::Jitter;
using Art::kPi;
using Art::kWhite;
using Art::Set;

// Maps the tile's rectangle onto w by h pixels and flips y. For a tile from x = -5, y = 5, 10 wide
// and 5 high, painted into 1000 by 500 pixels, both scales are 100: the point (0, 5) lands on
// (500, 500) and (0, 10) on (500, 0).
Canvas TileCanvas(cairo_t* cr, int w, int h, const Tile& t) {
    const double sx = w / t.w, sy = h / t.h;
    // The shift is given in pixels, so it has to come before the scale. After the scale the same
    // numbers would be taken as map units.
    cairo_translate(cr, -t.x * sx, (t.y + t.h) * sy);
    cairo_scale(cr, sx, -sy);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Round caps are the standing state for the painters below. CandyCane and Bridge switch to
    // butt caps and set round ones again themselves, without a save and restore.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    LargePictureQuality(cr);
    return {cr, t.y, t.y + t.h};
}

void LargePictureQuality(cairo_t* cr) {
    // Cairo's fast antialiasing and a coarser curve tolerance look the same on these soft,
    // outlined shapes (compared side by side at 3x) and paint about a third faster, which
    // matters for pictures painted while the map scrolls.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
    // The tolerance is in device pixels: a flattened curve may stray up to 0.3 of a pixel from the
    // true one, where Cairo's default is 0.1.
    cairo_set_tolerance(cr, 0.3);
}

// ---- shapes --------------------------------------------------------------------------------------
void Fill(cairo_t* cr, Rgb c, double a) {
    // Filling uses up the current path, so a painter that needs the same shape again has to trace
    // it again or call FillPreserve. Stroke uses up the path in the same way.
    Set(cr, c, a);
    cairo_fill(cr);
}
void FillPreserve(cairo_t* cr, Rgb c, double a) {
    Set(cr, c, a);
    cairo_fill_preserve(cr);
}
void Stroke(cairo_t* cr, Rgb c, double width, double a) {
    // Cairo applies the transform in force at the stroke to the line width. Painters that shift or
    // scale just the outline therefore restore the context before they call this.
    cairo_set_line_width(cr, width);
    Set(cr, c, a);
    cairo_stroke(cr);
}

// Adds a closed curve that passes through the given points, as one cubic piece per point. It
// begins a subpath of its own and does not paint, so several outlines can share a fill. Fewer than
// three points add nothing.
void SmoothClosed(cairo_t* cr, const std::vector<Vec>& p) {
    const size_t n = p.size();
    if (n < 3) return;
    auto at = [&](size_t i) { return p[i % n]; };
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i < n; ++i) {
        // Indices wrap round the ring, so the last piece joins the first smoothly. The previous
        // point is reached with + n - 1, because i - 1 would underflow the unsigned index at 0.
        Vec a = at(i + n - 1), b = at(i), c = at(i + 1), d = at(i + 2);
        // Each control point lies a sixth of the way along the chord between a point's two
        // neighbours. With x values 0, 1 and 3 for a, b and c, the handle leaving b is at 1 + 3 /
        // 6 = 1.5. The handles on both sides of a point lie on one line, so no corner appears.
        cairo_curve_to(cr, b.x + (c.x - a.x) / 6, b.y + (c.y - a.y) / 6, c.x - (d.x - b.x) / 6, c.y - (d.y - b.y) / 6, c.x, c.y);
    }
    cairo_close_path(cr);
}

// Like SmoothClosed, but the curve ends at its first and last points. It adds to the current path
// without clearing it, so the path must be empty beforehand if just this curve is to be stroked.
void SmoothOpen(cairo_t* cr, const std::vector<Vec>& p) {
    const size_t n = p.size();
    if (n < 2) return;
    // Past either end the end point is repeated, which makes the curve leave along its first leg.
    // The index is signed because the first piece asks for point -1.
    auto at = [&](long i) { return p[size_t(std::clamp(i, 0L, long(n) - 1))]; };
    cairo_move_to(cr, p[0].x, p[0].y);
    for (long i = 0; i + 1 < long(n); ++i) {
        Vec a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2);
        cairo_curve_to(cr, b.x + (c.x - a.x) / 6, b.y + (c.y - a.y) / 6, c.x - (d.x - b.x) / 6, c.y - (d.y - b.y) / 6, c.x, c.y);
    }
}

// Adds an uneven ellipse to the path without painting it. The same seed and number of lobes give
// the same unevenness at another size, which Island uses to lay a rim around its sand.
void Blob(cairo_t* cr, double cx, double cy, double rx, double ry, double wobble, unsigned seed, int lobes) {
    std::vector<Vec> pts;
    for (int i = 0; i < lobes; ++i) {
        // Index 99 gives one turn shared by the whole ring, apart from the per-point indices as
        // long as there are fewer than 100 lobes.
        double a = 2 * kPi * i / lobes + Jitter(seed, 99) * 2;
        // The radius factor stays within 1 - wobble and 1 + wobble for Jitter values from 0 to 1:
        // a wobble of 0.15 gives 0.85 to 1.15.
        double k = 1 + wobble * (Jitter(seed, i) - 0.5) * 2;
        pts.push_back({cx + rx * k * std::cos(a), cy + ry * k * std::sin(a)});
    }
    SmoothClosed(cr, pts);
}

void Ball(cairo_t* cr, double x, double y, double r, Rgb base, double gloss) {
    // Flat tones rather than a radial gradient: the same cartoon light, at a fraction of the cost
    // (a landscape holds hundreds of these).
    Art::CirclePath(cr, x, y, r);
    // The darkest tone covers the whole ball first. What the lighter discs leave uncovered, low on
    // the right, becomes the shaded side.
    Fill(cr, base.Darker(0.16));
    // Both lighter discs lie inside the ball, so no clip is needed.
    Art::CirclePath(cr, x - 0.1 * r, y + 0.12 * r, r * 0.84);
    Fill(cr, base);
    // The discs only just fit: the larger one is shifted by 0.156 r and has a radius of 0.84 r,
    // reaching 0.996 r, and this one reaches 0.425 r + 0.5 r = 0.925 r. Larger offsets or radii
    // would spill over the rim.
    Art::CirclePath(cr, x - 0.28 * r, y + 0.32 * r, r * 0.5);
    Fill(cr, base.Lighter(0.22));
    Art::CirclePath(cr, x, y, r);
    // The outline is 7 percent of the radius but never thinner than 0.018, a floor that applies to
    // balls below a radius of about 0.26.
    Stroke(cr, base.Darker(0.5), std::max(0.018, r * 0.07), 0.85);
    if (gloss > 0) {
        Art::EllipsePath(cr, x - 0.36 * r, y + 0.44 * r, 0.3 * r, 0.17 * r, 0.6);
        Fill(cr, kWhite, 0.55 * gloss);
    }
}

void GroundShadow(cairo_t* cr, double x, double y, double rx, double ry, double alpha) {
    // Two flat ellipses: a soft rim and a darker core.
    const Rgb ink{0.08, 0.1, 0.05};
    Art::EllipsePath(cr, x + rx * 0.15, y - ry * 0.2, rx, ry);
    Fill(cr, ink, alpha * 0.5);
    Art::EllipsePath(cr, x + rx * 0.1, y - ry * 0.15, rx * 0.7, ry * 0.65);
    Fill(cr, ink, alpha * 0.6);
}

void Twinkle(cairo_t* cr, double x, double y, double r, double alpha) {
    Art::StarPath(cr, x, y, r, r * 0.2, 4, r * 0.04);
    Fill(cr, kWhite, alpha);
}

// ---- ground ----------------------------------------------------------------------------------------
void GroundGradient(const Canvas& cv, double ya, Rgb a, double yb, Rgb b) {
    // ya and yb are heights on the map and not in the tile, so the colours continue from one tile
    // to the next. Beyond them the end colours simply carry on.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, ya, 0, yb);
    AddStop(g, 0, a);
    AddStop(g, 1, b);
    // The rectangle reaches a unit past the tile on each side, which keeps its soft edge out of
    // the picture.
    cairo_rectangle(cv.cr, -kHalfWidth - 1, cv.y0 - 1, kWidth + 2, cv.y1 - cv.y0 + 2);
    cairo_set_source(cv.cr, g);
    cairo_fill(cv.cr);
    cairo_pattern_destroy(g);
}

namespace {
// The two waves have weights of 0.62 and 0.38, which add up to 1, so the crest stays within amp of
// y. HillBand relies on this bound for its visibility test. The height depends on map x alone,
// hence every tile sees the same hill.
double Crest(double x, double y, double amp, double phase) {
    return y + amp * (0.62 * std::sin(x * 0.82 + phase) + 0.38 * std::sin(x * 1.9 + phase * 1.7 + 1.1));
}
}  // namespace

// Paints one hill from its wavy crest down to a flat edge at y - depth, then a shade line and a
// light line along the crest. Later bands cover earlier ones, so the far hills have to be painted
// first.
void HillBand(const Canvas& cv, double y, double amp, double phase, Rgb crest, Rgb valley, double depth) {
    if (!cv.Sees(y - depth, y + amp)) return;
    cairo_t* cr = cv.cr;
    cairo_new_path(cr);
    cairo_move_to(cr, -kHalfWidth - 0.5, Crest(-kHalfWidth - 0.5, y, amp, phase));
    for (double x = -kHalfWidth - 0.25; x <= kHalfWidth + 0.5; x += 0.25) cairo_line_to(cr, x, Crest(x, y, amp, phase));
    // The copy is taken while the path still holds nothing but the crest. After the next lines it
    // also has sides and a bottom, which the two strokes must not follow. The copy belongs to this
    // function and is released at the end.
    cairo_path_t* edge = cairo_copy_path(cr);
    cairo_line_to(cr, kHalfWidth + 0.5, y - depth);
    cairo_line_to(cr, -kHalfWidth - 0.5, y - depth);
    cairo_close_path(cr);
    // The crest colour starts a little below the highest possible point: with y = 10, amp = 1 and
    // depth = 4 the gradient runs from 10.4 down to 6.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + amp * 0.4, 0, y - depth);
    AddStop(g, 0, crest);
    AddStop(g, 0.35, crest.Mix(valley, 0.45));
    AddStop(g, 1, valley);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The crest catches the light; just behind it the far slope falls into shade.
    cairo_save(cr);
    // The shift applies while the points are added and is undone before the stroke, so the line
    // moves up by 0.05 but keeps its width. The lighter line is stroked second and lies over part
    // of it.
    cairo_translate(cr, 0, 0.05);
    cairo_append_path(cr, edge);
    cairo_restore(cr);
    Stroke(cr, valley.Darker(0.25), 0.07, 0.35);
    cairo_append_path(cr, edge);
    Stroke(cr, crest.Lighter(0.35), 0.05, 0.7);
    cairo_path_destroy(edge);
}

namespace {
// One fixed green for the seams. Both neighbours start from it at the edge, whatever their own
// ground colour is.
constexpr Rgb kVerge{0.55, 0.8, 0.36};
}

// Paints the strip of grass that hides the join between two locations. up says which way this
// location lies from the seam: +1 at its bottom edge, -1 at its top edge, where the whole shape is
// mirrored.
void SeamVerge(const Canvas& cv, double seamY, int up, unsigned seed, Rgb ground) {
    if (!cv.Sees(seamY - 0.8, seamY + 0.8)) return;
    cairo_t* cr = cv.cr;
    // The verge reaches a little past the edge, so the pixels both neighbours paint agree.
    cairo_new_path(cr);
    cairo_move_to(cr, -kHalfWidth - 0.3, seamY - up * 0.3);
    for (double x = -kHalfWidth - 0.3; x <= kHalfWidth + 0.31; x += 0.2) {
        // The wavy edge lies 0.40 to 0.64 from the seam, as the two waves add at most 0.12 to
        // 0.52. It may differ between the two sides, because it runs inside each location and not
        // along the seam.
        double d = 0.52 + 0.07 * std::sin(x * 2.3 + seed) + 0.05 * std::sin(x * 5.1 + seed * 0.7);
        cairo_line_to(cr, x, seamY + up * d);
    }
    cairo_line_to(cr, kHalfWidth + 0.3, seamY - up * 0.3);
    cairo_close_path(cr);
    // At the seam itself the colour is pure kVerge, and the location's ground is mixed in on the
    // way inwards. Mixing ground in at the start would make the join visible.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, seamY, 0, seamY + up * 0.6);
    AddStop(g, 0, kVerge);
    AddStop(g, 1, kVerge.Mix(ground, 0.25));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 0.05);
    Set(cr, kVerge.Darker(0.25), 0.4);
    cairo_stroke(cr);
    // The same grass on every seam, whichever two locations meet there.
    for (int k = 0; k < 46; ++k) {
        // These seeds are constants on purpose in place of the seed parameter: both locations must
        // place identical tufts here. d keeps a tuft within 0.28 of the seam, on either side, so
        // each neighbour paints its part of the same plant.
        double x = -kHalfWidth + kWidth * Jitter(4242, k), d = (Jitter(4243, k) - 0.5) * 0.56;
        double y = seamY + d, s = 0.7 + 0.5 * Jitter(4244, k);
        // Paths cross a seam at x = 0, so tufts near the centre line are left out. The loop
        // continues with the next index, and the others keep their places.
        if (std::fabs(x) < kPathWidth * 0.75) continue;
        if (k % 5 == 0) {
            static const Rgb petals[3] = {{1, 0.55, 0.7}, {1, 0.92, 0.4}, {1, 1, 1}};
            Flower(cr, x, y, 0.16 * s, petals[k % 3]);
            continue;
        }
        // Three blades fan out from nearly one foot. The middle one is 0.13 high and the outer two
        // 0.10, before scaling.
        for (int b = -1; b <= 1; ++b) {
            cairo_move_to(cr, x + b * 0.03 * s, y);
            cairo_line_to(cr, x + b * 0.07 * s, y + (0.13 - 0.03 * std::abs(b)) * s);
        }
        Stroke(cr, kVerge.Darker(0.3), 0.025, 0.8);
    }
}

// Scatters grass and flowers over a rectangle. count is the number of attempts: a mark that would
// fall on the path or within 0.15 of its edge is dropped and not tried elsewhere, so the result
// can be shorter.
std::vector<Spot> GrassSpots(const MapPath& path, double x0, double x1, double yLo, double yHi, int count, unsigned seed) {
    std::vector<Spot> out;
    for (int k = 0; k < count; ++k) {
        double x = x0 + (x1 - x0) * Jitter(seed, k), y = yLo + (yHi - yLo) * Jitter(seed + 1, k);
        if (path.Distance({x, y}) < kPathWidth * 0.5 + 0.15) continue;
        // The kind has a meaning of its own here, 0 for grass and 1 for a flower on every seventh
        // attempt. Such a list is meant for PaintGrass; DrawSpot reads kind as a prop.
        out.push_back({x, y, 0.6 + 0.6 * Jitter(seed + 2, k), k % 7 == 0 ? 1 : 0, unsigned(k)});
    }
    return out;
}

void PaintGrass(const Canvas& cv, const std::vector<Spot>& marks, Rgb dark, Rgb light) {
    cairo_t* cr = cv.cr;
    // All the blades of one shade in a single stroke.
    for (int shade = 0; shade < 2; ++shade) {
        cairo_new_path(cr);
        for (const Spot& m : marks) {
            // The shade is picked by whether the seed is odd or even, so it stays with its mark
            // whichever tile is painted. Marks out of the tile's reach add nothing to the stroke.
            if (m.kind != 0 || int(m.seed % 2) != shade || !cv.Sees(m.y - 0.2, m.y + 0.3)) continue;
            for (int b = -1; b <= 1; ++b) {
                cairo_move_to(cr, m.x + b * 0.035 * m.s, m.y);
                cairo_line_to(cr, m.x + b * 0.08 * m.s, m.y + (0.15 - 0.04 * std::abs(b)) * m.s);
            }
        }
        Stroke(cr, shade ? dark : light, 0.028, 0.75);
    }
    // GrassSpots makes flowers at indices 0, 7, 14 and so on, so dividing by 7 counts them and
    // walks through the colours in turn: index 14 gives colour 2.
    static const Rgb petals[4] = {{1, 0.55, 0.72}, {1, 0.9, 0.35}, {1, 1, 1}, {0.75, 0.6, 1}};
    for (const Spot& m : marks)
        if (m.kind == 1 && cv.Sees(m.y - 0.2, m.y + 0.2)) Flower(cr, m.x, m.y, 0.14 * m.s, petals[(m.seed / 7) % 4]);
}

// ---- the path --------------------------------------------------------------------------------------
void PaintPath(const Canvas& cv, const MapPath& path, const std::vector<Vec>& buttons, bool throughBottom, bool throughTop) {
    // This also protects the size - 1 below, which would wrap round for an empty list.
    if (path.empty()) return;
    cairo_t* cr = cv.cr;
    // Only the stretch near the tile is stroked, through every eighth sample (about a quarter
    // unit apart) as a smooth curve: thick strokes over many tiny segments are slow.
    const auto& all = path.samples();
    std::vector<Vec> pts;
    for (size_t i = 0; i < all.size(); i += 8) pts.push_back(all[i]);
    // The last sample must be present or the path would stop short of its end. With 18 samples the
    // loop takes 0, 8 and 16 and this adds 17; with 17 samples the loop has already reached the
    // last one.
    if ((all.size() - 1) % 8 != 0) pts.push_back(all.back());
    // Where the path crosses a seam it runs on past the edge (no rounded end), so both sides
    // paint the same stroke over the strip they share.
    if (throughBottom) pts.insert(pts.begin(), {pts.front().x, pts.front().y - 0.6});
    if (throughTop) pts.push_back({pts.back().x, pts.back().y + 0.6});
    // A winding path can leave the tile's range and come back, so the points are split into runs.
    // Joining them as one curve would draw a false shortcut between two visits.
    std::vector<std::vector<Vec>> runs;
    for (size_t i = 0; i < pts.size(); ++i) {
        bool near = cv.Sees(pts[i].y - 1.2, pts[i].y + 1.2);
        if (!near) continue;
        // A run starts where the previous point was out of range. The curve bends slightly
        // differently at the cut ends of a run, and the margin of 1.2 keeps these ends away from
        // the visible tile.
        if (runs.empty() || i == 0 || !cv.Sees(pts[i - 1].y - 1.2, pts[i - 1].y + 1.2)) runs.emplace_back();
        runs.back().push_back(pts[i]);
    }
    // Lays the runs down as a fresh path, shifted by dx and dy. It is called before each stroke
    // because a stroke uses the path up, and the shift is undone again so that it does not touch
    // later drawing.
    auto trace = [&](double dx, double dy) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, dx, dy);
        for (const auto& run : runs) SmoothOpen(cr, run);
        cairo_restore(cr);
    };
    const double w = kPathWidth;
    // Four strokes of falling width lie on top of one another: a shifted shadow, a brown edge 0.05
    // wider on each side, the surface, and a pale streak moved towards the light.
    trace(0.03, -0.06);
    Stroke(cr, {0.28, 0.3, 0.12}, w + 0.2, 0.28);
    trace(0, 0);
    Stroke(cr, {0.6, 0.38, 0.2}, w + 0.1);
    trace(0, 0);
    Stroke(cr, {0.99, 0.89, 0.68}, w);
    trace(-0.02, 0.03);
    Stroke(cr, {1, 0.95, 0.82}, w * 0.45, 0.6);

    // Biscuit slabs counted from each end, so that the pattern runs on across a seam.
    const double step = 0.5, depth = 0.27, across = w * 0.74, len = path.length();
    // Slabs drawn in batches: their outlines, bodies, lit tops and holes, one fill each.
    std::vector<double> at;
    // Slabs are laid in pairs from both ends, and the odd remainder falls in the middle. A length
    // of 5.3 gives 5 pairs: the last ones lie at 2.25 and 3.05, so the gap there is 0.8 and not
    // 0.5.
    int n = int(len / 2 / step);
    for (int k = 0; k < n; ++k) {
        for (double s : {(k + 0.5) * step, len - (k + 0.5) * step}) {
            Vec p = path.At(s);
            if (cv.Sees(p.y - 0.5, p.y + 0.5)) at.push_back(s);
        }
    }
    // Adds all visible slabs to one path, for a single fill. grow widens them evenly for the
    // outline, and the two factors shrink them for the lit top.
    auto slabs = [&](double grow, double shift, double depthK, double acrossK) {
        cairo_new_path(cr);
        for (double s : at) {
            Vec p = path.At(s), d = path.Direction(s);
            cairo_save(cr);
            cairo_translate(cr, p.x, p.y);
            // After the turn the local x axis follows the path, so depth is measured along it and
            // across at right angles to it.
            cairo_rotate(cr, std::atan2(d.y, d.x));
            double dd = depth * depthK + 2 * grow, aa = across * acrossK + 2 * grow;
            Art::RoundedRect(cr, -dd / 2, -aa / 2 + shift, dd, aa, 0.07 + grow);
            cairo_restore(cr);
        }
    };
    slabs(0.016, 0, 1, 1);
    Fill(cr, {0.62, 0.38, 0.18});
    slabs(0, 0, 1, 1);
    Fill(cr, {0.88, 0.62, 0.34});
    slabs(0, 0, 0.62, 0.8);
    Fill(cr, {0.98, 0.8, 0.5});
    cairo_new_path(cr);
    for (double s : at) {
        Vec p = path.At(s), d = path.Direction(s);
        // The vector (-d.y, d.x) is at right angles to the heading. The three holes lie along it,
        // one on the path's centre line and one on either side.
        for (int k = -1; k <= 1; ++k) Art::CirclePath(cr, p.x - d.y * k * across * 0.28, p.y + d.x * k * across * 0.28, 0.024);
    }
    Fill(cr, {0.66, 0.42, 0.2}, 0.9);
    // A round biscuit seat under each button, so the buttons rest on the path.
    for (const Vec& b : buttons) {
        // Seats are skipped by their own reach. They come after the slabs and cover them where a
        // button stands.
        if (!cv.Sees(b.y - 0.8, b.y + 0.8)) continue;
        GroundShadow(cr, b.x + 0.04, b.y - 0.26, 0.62, 0.3, 0.3);
        Art::EllipsePath(cr, b.x, b.y - 0.12, 0.64, 0.5);
        Fill(cr, {0.6, 0.38, 0.2});
        Art::EllipsePath(cr, b.x, b.y - 0.12, 0.6, 0.46);
        Fill(cr, {0.9, 0.68, 0.4});
        Art::EllipsePath(cr, b.x - 0.04, b.y - 0.06, 0.54, 0.38);
        Fill(cr, {1, 0.9, 0.7});
    }
}

// ---- props -----------------------------------------------------------------------------------------
void Outlined(cairo_t* cr, const Shape& shape, double cx, double cy, double w, double h, double lw, Rgb line, Rgb body, double alpha) {
    // Draws an outline by filling the shape slightly enlarged and then filling it again at its own
    // size. The shape callback is run twice, so it must add the same path both times and must not
    // paint.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Growing about the centre adds lw on each side: a width of 0.5 with lw = 0.02 is scaled by
    // 1.08 to 0.54. This works only if cx, cy, w and h describe the shape's real box; a wrong
    // centre makes the line thick on one side. The floor of 1e-3 prevents division by zero.
    cairo_scale(cr, 1 + 2 * lw / std::max(w, 1e-3), 1 + 2 * lw / std::max(h, 1e-3));
    cairo_translate(cr, -cx, -cy);
    shape(cr);
    cairo_restore(cr);
    Fill(cr, line, alpha);
    // The body covers everything but the rim. With an alpha below 1 the line colour shows through
    // it.
    shape(cr);
    Fill(cr, body, alpha);
}

void BallCluster(cairo_t* cr, const std::vector<Circle>& balls, Rgb base, double gloss) {
    // Outline, shade, body and light each in one pass over all balls: the canopy reads as one
    // bubbly mass, and painting it costs a handful of fills however many balls it has.
    auto all = [&](double dx, double dy, double k, double grow) {
        // dx, dy and k are in units of each ball's radius, while grow is added in map units. With
        // the same grow the outline has one width around large and small balls alike.
        cairo_new_path(cr);
        for (const Circle& b : balls) Art::CirclePath(cr, b.x + dx * b.r, b.y + dy * b.r, b.r * k + grow);
    };
    double outline = 0.02;
    // The outline follows the largest ball, at 7 percent of its radius, and is at least 0.02.
    for (const Circle& b : balls) outline = std::max(outline, b.r * 0.07);
    // The dark layer for the whole cluster goes down first, so the later fills cover it wherever
    // balls overlap. Drawing ball by ball would leave dark rings inside the canopy.
    all(0, 0, 1, outline);
    Fill(cr, base.Darker(0.5));
    all(0, 0, 1, 0);
    Fill(cr, base.Darker(0.16));
    all(-0.1, 0.12, 0.84, 0);
    Fill(cr, base);
    all(-0.28, 0.32, 0.5, 0);
    Fill(cr, base.Lighter(0.22));
    if (gloss > 0) {
        cairo_new_path(cr);
        for (const Circle& b : balls) Art::EllipsePath(cr, b.x - 0.36 * b.r, b.y + 0.44 * b.r, 0.3 * b.r, 0.17 * b.r, 0.6);
        Fill(cr, kWhite, 0.5 * gloss);
    }
}

// (x, y) is the foot of the trunk and s scales the tree. The lean, the sizes of the canopy balls
// and the sprinkles come from separate Jitter indices of the same seed, so a given seed gives the
// same tree in each tile.
void CandyTree(cairo_t* cr, double x, double y, double s, Rgb canopy, unsigned seed) {
    GroundShadow(cr, x, y, 0.42 * s, 0.14 * s);
    // Trunk: a caramel stick with a little lean, lit on its left.
    const double lean = (Jitter(seed, 1) - 0.5) * 0.12 * s;
    // Makes a path function for a trunk of a given half width. It is used three times: enlarged
    // for the outline, plain for the body, and narrow and shifted left for the lit strip.
    auto trunk = [=](double half, double grow) {
        return [=](cairo_t* c) {
            double hw = half + grow;
            cairo_move_to(c, x - hw * s, y - grow);
            cairo_curve_to(c, x - (hw - 0.01) * s, y + 0.25 * s, x + lean - (hw - 0.02) * s, y + 0.4 * s, x + lean - (hw - 0.03) * s,
                           y + 0.62 * s);
            cairo_line_to(c, x + lean + (hw - 0.02) * s, y + 0.62 * s);
            cairo_curve_to(c, x + lean + (hw - 0.01) * s, y + 0.4 * s, x + hw * s, y + 0.25 * s, x + (hw + 0.01) * s, y - grow);
            cairo_close_path(c);
        };
    };
    trunk(0.07, 0.03)(cr);
    Fill(cr, {0.35, 0.2, 0.12});
    trunk(0.07, 0)(cr);
    Fill(cr, {0.62, 0.38, 0.22});
    cairo_save(cr);
    cairo_translate(cr, -0.025 * s, 0.02 * s);
    trunk(0.03, 0)(cr);
    cairo_restore(cr);
    Fill(cr, {0.8, 0.56, 0.34});
    const double cx = x + lean;
    const Circle shape[5] = {{0.02, 1.02, 0.24}, {-0.25, 0.72, 0.25}, {0.27, 0.74, 0.26}, {-0.06, 0.86, 0.3}, {0.08, 0.62, 0.22}};
    std::vector<Circle> balls;
    for (int k = 0; k < 5; ++k) {
        // Each ball's radius varies by up to 10 percent either way, while its place stays fixed,
        // so the balls go on overlapping.
        double j = 0.9 + 0.2 * Jitter(seed, k + 7);
        balls.push_back({cx + shape[k].x * s, y + shape[k].y * s, shape[k].r * s * j});
    }
    BallCluster(cr, balls, canopy, 0.6);
    // Sugar sprinkles on the canopy, in two colours.
    static const Rgb sprinkles[4] = {{1, 1, 1}, {1, 0.9, 0.3}, {1, 0.45, 0.6}, {0.5, 0.8, 1}};
    for (int c = 0; c < 2; ++c) {
        cairo_new_path(cr);
        for (int k = c; k < 6; k += 2) {
            // The square root spreads the sprinkles evenly over the area of the disc. Using the
            // plain value for the radius would crowd them in the middle.
            double a = Jitter(seed, 20 + k) * 2 * kPi, r = 0.3 * s * std::sqrt(Jitter(seed, 30 + k));
            Art::EllipsePath(cr, cx + r * std::cos(a), y + 0.82 * s + r * std::sin(a) * 0.9, 0.035 * s, 0.015 * s, 0.4 + k);
        }
        Fill(cr, sprinkles[(seed + unsigned(c)) % 4], 0.95);
    }
}

void LollipopTree(cairo_t* cr, double x, double y, double s, Rgb a, Rgb b, unsigned seed) {
    GroundShadow(cr, x, y, 0.3 * s, 0.1 * s);
    // The stick ends at 0.78 s, and the radius of the sweet varies by up to 10 percent around 0.36
    // s.
    const double top = y + 0.78 * s, r = 0.36 * s * (0.9 + 0.2 * Jitter(seed, 3));
    Outlined(
        cr, [=](cairo_t* c) { Art::RoundedRect(c, x - 0.035 * s, y, 0.07 * s, top - y, 0.03 * s); }, x, (y + top) / 2, 0.07 * s, top - y,
        0.02 * s + 0.006, {0.55, 0.5, 0.5}, {0.98, 0.96, 0.92});
    // The centre lies 0.8 r above the end of the stick, so the disc covers the last 0.2 r of it
    // and no gap can show.
    const double cy = top + r * 0.8;
    Art::CirclePath(cr, x, cy, r + 0.03 * s + 0.008);
    Fill(cr, a.Darker(0.5));
    Art::CirclePath(cr, x, cy, r);
    Fill(cr, a);
    // The swirl, in a colour of its own, winding out to the rim.
    cairo_new_path(cr);
    // turns is an angle: 2.6 full turns in radians. The loop's radius grows in step with the angle
    // and approaches 0.86 r, which keeps the stroke inside the rim.
    const double turn = Jitter(seed, 5) * 2 * kPi, turns = 2.6 * 2 * kPi;
    for (double t = 0.3; t < turns; t += 0.22) {
        double rr = r * 0.86 * t / turns;
        double px = x + rr * std::cos(t + turn), py = cy + rr * std::sin(t + turn);
        // Comparing with 0.3 is exact here, because the first t is that very literal and later
        // values are larger.
        if (t == 0.3) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
    }
    Stroke(cr, b, r * 0.2);
    // Shade low on the right, light on the upper left.
    cairo_new_path(cr);
    // A crescent: out along the rim from left of the bottom round to the right, then back along a
    // smaller, shifted circle. The second arc must run in the negative direction to return to the
    // start.
    cairo_arc(cr, x, cy, r, -0.5 * kPi - 0.5, 0.1);
    cairo_arc_negative(cr, x + 0.12 * r, cy + 0.12 * r, r * 0.95, 0.1, -0.5 * kPi - 0.5);
    cairo_close_path(cr);
    Fill(cr, {0.1, 0.0, 0.15}, 0.18);
    Art::EllipsePath(cr, x - 0.38 * r, cy + 0.42 * r, 0.24 * r, 0.13 * r, 0.6);
    Fill(cr, kWhite, 0.75);
}

void Gumdrops(cairo_t* cr, double x, double y, double s, Rgb c, unsigned seed) {
    GroundShadow(cr, x, y, 0.42 * s, 0.12 * s);
    const double dxs[3] = {-0.2, 0.22, 0.0}, rs[3] = {0.2, 0.19, 0.25};
    // One gumdrop as a single cubic over a flat foot. With both handles 1.9 r up, the top reaches
    // three quarters of that, about 1.43 r.
    auto dome = [&](int k, double grow) {
        double cx = x + dxs[k] * s, r = rs[k] * s * (0.9 + 0.2 * Jitter(seed, k)) + grow, by = y + (k == 2 ? -0.02 : 0.04) * s - grow * 0.5;
        cairo_move_to(cr, cx - r, by);
        cairo_curve_to(cr, cx - r * 1.05, by + r * 1.9, cx + r * 1.05, by + r * 1.9, cx + r, by);
        cairo_close_path(cr);
    };
    cairo_new_path(cr);
    // The outlines of all three are filled before the bodies. The third gumdrop stands slightly
    // lower and is painted last, so it appears in front of the other two.
    for (int k = 0; k < 3; ++k) dome(k, 0.022 * s + 0.008);
    Fill(cr, c.Darker(0.5));
    for (int k = 0; k < 3; ++k) {
        Rgb col = k == 1 ? c.Mix({1, 1, 1}, 0.25) : c;
        dome(k, 0);
        Fill(cr, col);
        double cx = x + dxs[k] * s, r = rs[k] * s, by = y + (k == 2 ? -0.02 : 0.04) * s;
        Art::EllipsePath(cr, cx - 0.35 * r, by + 0.8 * r, 0.24 * r, 0.16 * r, 0.9);
        Fill(cr, col.Lighter(0.45), 0.9);
    }
    cairo_new_path(cr);
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 6; ++d) {
            double cx = x + dxs[k] * s, r = rs[k] * s, by = y + (k == 2 ? -0.02 : 0.04) * s;
            // The sugar dots use seed + k, giving each gumdrop its own pattern, and indices from 9
            // on for the height so that it does not repeat the sideways values.
            Art::CirclePath(cr, cx + (Jitter(seed + k, d) - 0.5) * 1.2 * r, by + 0.15 * r + Jitter(seed + k, d + 9) * 0.95 * r, 0.018 * s);
        }
    Fill(cr, kWhite, 0.8);
}

void Bush(cairo_t* cr, double x, double y, double s, Rgb c, unsigned seed) {
    GroundShadow(cr, x, y, 0.4 * s, 0.12 * s);
    // Each row is a ball's offset x, offset y and radius, in units of s. The radii vary by up to 8
    // percent.
    const double d[4][3] = {{-0.2, 0.16, 0.18}, {0.2, 0.17, 0.19}, {0.0, 0.28, 0.22}, {0.02, 0.13, 0.2}};
    std::vector<Circle> balls;
    for (int k = 0; k < 4; ++k) balls.push_back({x + d[k][0] * s, y + d[k][1] * s, d[k][2] * s * (0.92 + 0.16 * Jitter(seed, k + 40))});
    BallCluster(cr, balls, c, 0.5);
    static const Rgb berries[3] = {{0.95, 0.2, 0.35}, {1, 0.95, 1}, {1, 0.75, 0.2}};
    // The first pass paints the berries larger and dark, the second smaller and in colour. Both
    // ask Jitter for the same indices, so the colour lands in the middle of its outline.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        for (int k = 0; k < 4; ++k) {
            double px = x + (Jitter(seed, k) - 0.5) * 0.5 * s, py = y + (0.14 + 0.22 * Jitter(seed, k + 4)) * s;
            Art::CirclePath(cr, px, py, (pass ? 0.035 : 0.05) * s);
        }
        Fill(cr, pass ? berries[seed % 3] : berries[seed % 3].Darker(0.5));
    }
}

namespace {
// Adds five circles around the centre, the first straight up and the others 72 degrees apart. It
// only extends the path, which lets FlowerBed fill many flowers at once.
void Petals(cairo_t* cr, double x, double y, double s, double grow) {
    for (int k = 0; k < 5; ++k) {
        double a = kPi / 2 + k * 2 * kPi / 5;
        Art::CirclePath(cr, x + 0.3 * s * std::cos(a), y + 0.3 * s * std::sin(a), 0.24 * s + grow);
    }
}
}  // namespace

void Flower(cairo_t* cr, double x, double y, double s, Rgb petals) {
    // Clears whatever path is left over, as Petals adds to the current one and does not start
    // anew.
    cairo_new_path(cr);
    Petals(cr, x, y, s, 0.05 * s);
    Fill(cr, petals.Darker(0.45), 0.7);
    Petals(cr, x, y, s, 0);
    Fill(cr, petals);
    Art::CirclePath(cr, x, y, 0.17 * s);
    Fill(cr, {1, 0.8, 0.2});
}

// Five small flowers in a patch, painted layer by layer: all outlines, then the petals of each
// colour, then all centres. Flowers 0, 2 and 4 take colour a, flowers 1 and 3 colour b.
void FlowerBed(cairo_t* cr, double x, double y, double s, Rgb a, Rgb b, unsigned seed) {
    std::vector<Vec> at;
    for (int k = 0; k < 5; ++k) at.push_back({x + (Jitter(seed, k) - 0.5) * 0.5 * s, y + Jitter(seed, k + 5) * 0.3 * s});
    const double fs = 0.15 * s;
    cairo_new_path(cr);
    for (const Vec& p : at) Petals(cr, p.x, p.y, fs, 0.05 * fs);
    Fill(cr, a.Darker(0.5), 0.7);
    for (int c = 0; c < 2; ++c) {
        cairo_new_path(cr);
        for (size_t k = size_t(c); k < at.size(); k += 2) Petals(cr, at[k].x, at[k].y, fs, 0);
        Fill(cr, c ? b : a);
    }
    cairo_new_path(cr);
    for (const Vec& p : at) Art::CirclePath(cr, p.x, p.y, 0.17 * fs);
    Fill(cr, {1, 0.8, 0.2});
}

void Mushroom(cairo_t* cr, double x, double y, double s, Rgb cap) {
    GroundShadow(cr, x, y, 0.24 * s, 0.08 * s);
    Outlined(
        cr, [=](cairo_t* c) { Art::RoundedRect(c, x - 0.07 * s, y, 0.14 * s, 0.26 * s, 0.05 * s); }, x, y + 0.13 * s, 0.14 * s, 0.26 * s,
        0.02 * s, {0.55, 0.45, 0.4}, {0.98, 0.94, 0.86});
    // The cap starts at 0.22 s while the stem reaches 0.26 s, so the cap hides the top of the
    // stem.
    const double by = y + 0.22 * s;
    Shape capShape = [=](cairo_t* c) {
        cairo_move_to(c, x - 0.24 * s, by);
        cairo_curve_to(c, x - 0.24 * s, by + 0.3 * s, x + 0.24 * s, by + 0.3 * s, x + 0.24 * s, by);
        cairo_curve_to(c, x + 0.1 * s, by - 0.04 * s, x - 0.1 * s, by - 0.04 * s, x - 0.24 * s, by);
        cairo_close_path(c);
    };
    Outlined(cr, capShape, x, by + 0.1 * s, 0.48 * s, 0.26 * s, 0.02 * s, cap.Darker(0.55), cap);
    Art::EllipsePath(cr, x - 0.09 * s, by + 0.16 * s, 0.1 * s, 0.05 * s, 0.3);
    Fill(cr, cap.Lighter(0.35));
    cairo_new_path(cr);
    const double dots[3][3] = {{-0.11, 0.08, 0.04}, {0.06, 0.15, 0.045}, {0.13, 0.05, 0.03}};
    for (auto& d : dots) Art::CirclePath(cr, x + d[0] * s, by + d[1] * s, d[2] * s);
    Fill(cr, kWhite, 0.95);
}

// The hook bends to the right, or to the left if mirrored. The cane is one open line stroked three
// times: a wide dark edge, white, and red dashes of the same width as the white.
void CandyCane(cairo_t* cr, double x, double y, double s, bool mirrored) {
    const double m = mirrored ? -1 : 1;
    auto shape = [&]() {
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x, y + 0.62 * s);
        cairo_curve_to(cr, x, y + 0.86 * s, x + m * 0.3 * s, y + 0.86 * s, x + m * 0.3 * s, y + 0.64 * s);
    };
    GroundShadow(cr, x, y, 0.14 * s, 0.05 * s);
    shape();
    Stroke(cr, {0.55, 0.1, 0.15}, 0.15 * s);
    shape();
    Stroke(cr, kWhite, 0.11 * s);
    // Dashes and gaps are equally long, 0.06 s, so the cane is half red and half white.
    double dash[2] = {0.06 * s, 0.06 * s};
    cairo_set_dash(cr, dash, 2, 0);
    // Round caps would lengthen each dash by half the line width, 0.055 s, at both ends. That is
    // 0.11 s per gap of 0.06 s, and the white would vanish.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    shape();
    Stroke(cr, {0.92, 0.15, 0.22}, 0.11 * s);
    // Dashes and caps are part of the context and outlast this function. Without these two lines
    // later strokes would come out dashed and square.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

void Pebble(cairo_t* cr, double x, double y, double s, Rgb c, unsigned seed) {
    GroundShadow(cr, x, y, 0.2 * s, 0.07 * s, 0.18);
    // Outlined runs the Blob twice with the same seed, so the outline and the body have the same
    // uneven shape.
    Outlined(
        cr, [=](cairo_t* k) { Blob(k, x, y + 0.07 * s, 0.17 * s, 0.1 * s, 0.15, seed, 7); }, x, y + 0.07 * s, 0.34 * s, 0.2 * s, 0.015 * s,
        c.Darker(0.5), c);
    Art::EllipsePath(cr, x - 0.05 * s, y + 0.11 * s, 0.08 * s, 0.04 * s, 0.2);
    Fill(cr, c.Lighter(0.4));
}

void Cookie(cairo_t* cr, double x, double y, double s, unsigned seed) {
    GroundShadow(cr, x, y - 0.02 * s, 0.26 * s, 0.1 * s);
    Art::EllipsePath(cr, x, y + 0.06 * s, 0.24 * s + 0.02 * s, 0.15 * s + 0.02 * s);
    Fill(cr, {0.45, 0.26, 0.12});
    Art::EllipsePath(cr, x, y + 0.06 * s, 0.24 * s, 0.15 * s);
    Fill(cr, {0.78, 0.5, 0.26});
    // The top is drawn 0.03 s higher than the darker ellipse under it, and the strip left visible
    // below reads as the cookie's edge.
    Art::EllipsePath(cr, x, y + 0.09 * s, 0.23 * s, 0.13 * s);
    Fill(cr, {0.95, 0.72, 0.42});
    Art::EllipsePath(cr, x - 0.06 * s, y + 0.13 * s, 0.11 * s, 0.05 * s);
    Fill(cr, {1, 0.84, 0.56});
    cairo_new_path(cr);
    for (int k = 0; k < 5; ++k) {
        double px = x + (Jitter(seed, k) - 0.5) * 0.32 * s, py = y + 0.09 * s + (Jitter(seed, k + 5) - 0.5) * 0.16 * s;
        Art::EllipsePath(cr, px, py, 0.03 * s, 0.022 * s);
    }
    Fill(cr, {0.32, 0.17, 0.1});
}

void WrappedSweet(cairo_t* cr, double x, double y, double s, Rgb c, double angle) {
    // The shadow is painted before the turn, so it stays level on the ground while the sweet is
    // tilted.
    GroundShadow(cr, x, y - 0.04 * s, 0.3 * s, 0.08 * s);
    cairo_save(cr);
    cairo_translate(cr, x, y + 0.06 * s);
    cairo_rotate(cr, angle);
    // Two notched wings in coordinates around the sweet's centre. They begin at 0.12 s, inside the
    // sweet's half width of 0.15 s, and are painted first, so the sweet hides where they start.
    Shape wrappers = [s](cairo_t* k) {
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(k, side * 0.12 * s, 0);
            cairo_line_to(k, side * 0.3 * s, 0.1 * s);
            cairo_line_to(k, side * 0.27 * s, 0);
            cairo_line_to(k, side * 0.3 * s, -0.1 * s);
            cairo_close_path(k);
        }
    };
    Outlined(cr, wrappers, 0, 0, 0.6 * s, 0.2 * s, 0.015 * s, c.Darker(0.5), c.Lighter(0.25));
    Outlined(cr, [s](cairo_t* k) { Art::EllipsePath(k, 0, 0, 0.15 * s, 0.1 * s); }, 0, 0, 0.3 * s, 0.2 * s, 0.018 * s, c.Darker(0.5), c);
    Art::EllipsePath(cr, -0.04 * s, 0.04 * s, 0.06 * s, 0.025 * s);
    Fill(cr, kWhite, 0.7);
    cairo_restore(cr);
}

void FrostedPine(cairo_t* cr, double x, double y, double s, Rgb body, unsigned seed) {
    GroundShadow(cr, x, y, 0.32 * s, 0.1 * s);
    Art::RoundedRect(cr, x - 0.05 * s, y, 0.1 * s, 0.2 * s, 0.02 * s);
    Fill(cr, {0.55, 0.34, 0.2});
    // Tier t starts at 0.14 + 0.26 t, and each is narrower and a little shorter than the one
    // below. Tier 0 spans 0.14 to 0.56 and tier 2 spans 0.66 to 1.0, in units of s, so they
    // overlap and the top one ends where the star sits.
    auto tier = [&](int t, double grow) {
        double base = y + (0.14 + t * 0.26) * s - grow, half = (0.36 - t * 0.08) * s + grow, top = base + (0.42 - t * 0.04) * s + grow * 2.2;
        cairo_move_to(cr, x - half, base);
        cairo_curve_to(cr, x - half * 0.4, base - 0.06 * s, x + half * 0.4, base - 0.06 * s, x + half, base);
        cairo_line_to(cr, x, top);
        cairo_close_path(cr);
    };
    // The tiers go from bottom to top, each with its outline, light and icing complete, so an
    // upper tier covers the tip of the one below.
    for (int t = 0; t < 3; ++t) {
        cairo_new_path(cr);
        tier(t, 0.02 * s);
        Fill(cr, body.Darker(0.5));
        tier(t, 0);
        Fill(cr, body.Darker(0.12));
        // The lit left half of the tier.
        double base = y + (0.14 + t * 0.26) * s, half = (0.36 - t * 0.08) * s, top = base + (0.42 - t * 0.04) * s;
        cairo_move_to(cr, x - half, base);
        cairo_curve_to(cr, x - half * 0.5, base - 0.05 * s, x - 0.05 * half, base - 0.06 * s, x, base - 0.06 * s);
        cairo_line_to(cr, x, top);
        cairo_close_path(cr);
        Fill(cr, body.Lighter(0.15));
        // Icing dripping over the tier's edge.
        cairo_move_to(cr, x - half * 0.72, base + 0.1 * s);
        for (int k = 0; k <= 6; ++k) {
            double px = x - half * 0.72 + k * half * 1.44 / 6;
            // Odd points hang lower, which gives three drips. The index t * 7 + k takes seven
            // fresh values per tier, so the tiers do not repeat one another.
            double drip = (k % 2 ? 0.07 : 0.02) * s * (0.8 + 0.4 * Jitter(seed, t * 7 + k));
            cairo_line_to(cr, px, base + 0.07 * s - drip);
        }
        cairo_line_to(cr, x + half * 0.3, base + 0.2 * s);
        cairo_line_to(cr, x - half * 0.3, base + 0.2 * s);
        cairo_close_path(cr);
        Fill(cr, kWhite, 0.92);
    }
    Art::StarPath(cr, x, y + 1.0 * s, 0.095 * s, 0.045 * s, 5, 0.01 * s);
    Fill(cr, {0.7, 0.45, 0.1});
    Art::StarPath(cr, x, y + 1.0 * s, 0.08 * s, 0.035 * s, 5, 0.01 * s);
    Fill(cr, {1, 0.85, 0.25});
}

void PalmTree(cairo_t* cr, double x, double y, double s, bool mirrored) {
    const double m = mirrored ? -1 : 1;
    GroundShadow(cr, x + m * 0.15 * s, y, 0.4 * s, 0.1 * s);
    // The crown is moved sideways by 0.22 s, and m turns both this and the bend of the trunk.
    // Leaves, nuts and rings are placed from this point.
    const Vec top{x + m * 0.22 * s, y + 1.05 * s};
    Shape trunk = [=](cairo_t* c) {
        cairo_move_to(c, x - 0.06 * s, y);
        cairo_curve_to(c, x - 0.02 * s, y + 0.5 * s, top.x - m * 0.1 * s, top.y - 0.3 * s, top.x - 0.04 * s, top.y);
        cairo_line_to(c, top.x + 0.04 * s, top.y);
        cairo_curve_to(c, top.x - m * 0.02 * s, top.y - 0.3 * s, x + 0.1 * s, y + 0.5 * s, x + 0.07 * s, y);
        cairo_close_path(c);
    };
    Outlined(cr, trunk, (x + top.x) / 2, (y + top.y) / 2, 0.14 * s, 1.05 * s, 0.02 * s, {0.48, 0.3, 0.16}, {0.85, 0.62, 0.4});
    for (int c = 0; c < 2; ++c) {  // candy-striped rings on the trunk
        cairo_new_path(cr);
        for (int k = 1 + c; k < 8; k += 2) {
            double t = k / 8.0;
            // The sideways shift grows with the square of the height, a cheap match for the bent
            // trunk: halfway up, a ring has moved a quarter of the way.
            double px = x + (top.x - x) * t * t, py = y + (top.y - y) * t;
            cairo_move_to(cr, px - 0.06 * s, py - 0.02 * s);
            cairo_line_to(cr, px + 0.06 * s, py + 0.02 * s);
        }
        Stroke(cr, c ? Rgb{0.6, 0.38, 0.2} : Rgb{0.95, 0.4, 0.5}, 0.035 * s);
    }
    const double angles[6] = {0.3, 0.9, 1.6, 2.3, 2.9, -0.4};
    Shape leaves = [=](cairo_t* c) {
        for (double a : angles) {
            // Each leaf's end lies on a flattened circle, with 0.6 of its height, and is then
            // lowered by 0.12 s so that the leaves droop.
            double len = 0.55 * s, ax = std::cos(a) * len, ay = std::sin(a) * len * 0.6 - 0.12 * s;
            cairo_move_to(c, top.x, top.y);
            cairo_curve_to(c, top.x + ax * 0.4, top.y + 0.22 * s, top.x + ax * 0.8, top.y + ay + 0.18 * s, top.x + ax, top.y + ay);
            cairo_curve_to(c, top.x + ax * 0.7, top.y + ay + 0.02 * s, top.x + ax * 0.3, top.y + 0.04 * s, top.x, top.y);
            cairo_close_path(c);
        }
    };
    Outlined(cr, leaves, top.x, top.y, 1.1 * s, 0.6 * s, 0.02 * s, {0.16, 0.42, 0.2}, {0.35, 0.78, 0.35});
    std::vector<Circle> nuts;
    // The middle nut hangs 0.03 s lower than the other two. The nuts are painted last, over the
    // trunk and the leaves.
    for (int k = 0; k < 3; ++k) nuts.push_back({top.x + (k - 1) * 0.07 * s, top.y - 0.07 * s - (k % 2) * 0.03 * s, 0.055 * s});
    BallCluster(cr, nuts, {0.55, 0.35, 0.2}, 0.4);
}

void Donut(cairo_t* cr, double x, double y, double s, Rgb icing) {
    GroundShadow(cr, x, y, 0.32 * s, 0.1 * s);
    Art::EllipsePath(cr, x, y + 0.1 * s, 0.32 * s, 0.18 * s);
    Fill(cr, {0.5, 0.3, 0.14});
    Art::EllipsePath(cr, x, y + 0.1 * s, 0.3 * s, 0.16 * s);
    Fill(cr, {0.88, 0.62, 0.34});
    Art::EllipsePath(cr, x, y + 0.13 * s, 0.26 * s, 0.12 * s);
    Fill(cr, icing);
    Art::EllipsePath(cr, x - 0.08 * s, y + 0.17 * s, 0.1 * s, 0.04 * s);
    Fill(cr, icing.Lighter(0.4));
    // The hole is simply a dark ellipse over the icing; the ground behind does not show through.
    Art::EllipsePath(cr, x, y + 0.13 * s, 0.08 * s, 0.04 * s);
    Fill(cr, {0.5, 0.3, 0.14});
    static const Rgb bits[3] = {{1, 1, 1}, {1, 0.9, 0.3}, {0.4, 0.75, 1}};
    for (int c = 0; c < 3; ++c) {
        cairo_new_path(cr);
        for (int k = c; k < 9; k += 3) {
            // Nine sprinkles stand 40 degrees apart on an oval between the hole and the edge of
            // the icing. c picks every third one, so each colour needs a single fill.
            double a = k * 2 * kPi / 9 + 0.3;
            Art::EllipsePath(cr, x + 0.17 * s * std::cos(a), y + 0.13 * s + 0.08 * s * std::sin(a), 0.022 * s, 0.01 * s, a);
        }
        Fill(cr, bits[c]);
    }
}

// Posts and rails have fixed sizes in map units, and just the length of the run varies. The two
// ends may come in either order.
void FenceRun(cairo_t* cr, double x0, double x1, double y, Rgb a, Rgb b) {
    cairo_new_path(cr);
    for (int rail = 0; rail < 2; ++rail) cairo_rectangle(cr, std::min(x0, x1), y + 0.09 + rail * 0.13, std::fabs(x1 - x0), 0.06);
    cairo_set_line_width(cr, 0.03);
    Set(cr, a.Darker(0.5));
    // The path is kept for the fill, which covers the inner half of the line. About 0.015 of dark
    // edge stays visible around the rails.
    cairo_stroke_preserve(cr);
    Fill(cr, b);
    // One post about every 0.26. A run of 1 gives 3 + 1 = 4 posts, a third of a unit apart. The
    // minimum of two keeps the division by n - 1 below valid.
    const int n = std::max(2, int(std::fabs(x1 - x0) / 0.26) + 1);
    // A parity of -1 adds all posts, for the outline; 0 and 1 add every other one, so the colours
    // alternate.
    auto posts = [&](int parity, double grow) {
        for (int k = 0; k < n; ++k) {
            if (parity >= 0 && k % 2 != parity) continue;
            double px = x0 + (x1 - x0) * k / (n - 1), hw = 0.05 + grow;
            cairo_move_to(cr, px - hw, y - grow);
            cairo_line_to(cr, px - hw, y + 0.36);
            cairo_line_to(cr, px, y + 0.42 + grow * 1.4);
            cairo_line_to(cr, px + hw, y + 0.36);
            cairo_line_to(cr, px + hw, y - grow);
            cairo_close_path(cr);
        }
    };
    cairo_new_path(cr);
    posts(-1, 0.02);
    Fill(cr, a.Darker(0.55));
    posts(0, 0);
    Fill(cr, b);
    posts(1, 0);
    Fill(cr, a);
}

// ---- buildings -----------------------------------------------------------------------------------
void Cottage(cairo_t* cr, double x, double y, double s, Rgb roof) {
    // The house is built up from back to front: walls, icing at their foot, door, windows, chimney
    // and roof. Each part hides the edges of those before it, so the order matters.
    GroundShadow(cr, x + 0.1 * s, y, 0.75 * s, 0.2 * s, 0.26);
    const Rgb ginger{0.78, 0.48, 0.26}, ink{0.36, 0.2, 0.1};
    // Walls, the right one in shade.
    Outlined(
        cr, [=](cairo_t* c) { cairo_rectangle(c, x - 0.45 * s, y, 0.9 * s, 0.58 * s); }, x, y + 0.29 * s, 0.9 * s, 0.58 * s, 0.025 * s, ink,
        ginger);
    cairo_rectangle(cr, x + 0.18 * s, y, 0.27 * s, 0.58 * s);
    Fill(cr, ginger.Darker(0.15));
    // Icing along the foot of the walls.
    cairo_new_path(cr);
    cairo_move_to(cr, x - 0.47 * s, y + 0.1 * s);
    // Ten points, alternately high and low, 0.104 s apart: nine steps lead from -0.47 s to about
    // 0.47 s, the full width of the walls.
    for (int k = 0; k <= 9; ++k) cairo_line_to(cr, x - 0.47 * s + k * 0.104 * s, y + (k % 2 ? 0.05 : 0.11) * s);
    cairo_line_to(cr, x + 0.47 * s, y);
    cairo_line_to(cr, x - 0.47 * s, y);
    cairo_close_path(cr);
    Fill(cr, kWhite);
    // Door and windows.
    Outlined(
        cr,
        [=](cairo_t* c) {
            cairo_move_to(c, x - 0.1 * s, y);
            cairo_line_to(c, x - 0.1 * s, y + 0.26 * s);
            // Going from pi down to 0 takes the arc over the top, because y points up here. A
            // plain cairo_arc would run through the bottom and cut into the door.
            cairo_arc_negative(c, x, y + 0.26 * s, 0.1 * s, kPi, 0);
            cairo_line_to(c, x + 0.1 * s, y);
            cairo_close_path(c);
        },
        x, y + 0.18 * s, 0.2 * s, 0.36 * s, 0.02 * s, ink, {0.92, 0.25, 0.35});
    Art::CirclePath(cr, x + 0.05 * s, y + 0.16 * s, 0.018 * s);
    Fill(cr, {1, 0.85, 0.3});
    for (int side = -1; side <= 1; side += 2) {
        double wx = x + side * 0.29 * s, wy = y + 0.3 * s;
        Outlined(
            cr, [=](cairo_t* c) { Art::RoundedRect(c, wx - 0.09 * s, wy - 0.08 * s, 0.18 * s, 0.17 * s, 0.03 * s); }, wx, wy, 0.18 * s,
            0.17 * s, 0.03 * s, kWhite, {1, 0.86, 0.45});
        cairo_new_path(cr);
        cairo_rectangle(cr, wx - 0.008 * s, wy - 0.08 * s, 0.016 * s, 0.17 * s);
        cairo_rectangle(cr, wx - 0.09 * s, wy - 0.008 * s, 0.18 * s, 0.016 * s);
        Fill(cr, kWhite);
    }
    // Chimney, then the roof over it.
    Outlined(
        cr, [=](cairo_t* c) { cairo_rectangle(c, x + 0.22 * s, y + 0.62 * s, 0.13 * s, 0.36 * s); }, x + 0.285 * s, y + 0.8 * s, 0.13 * s,
        0.36 * s, 0.02 * s, ink, {0.95, 0.95, 0.95});
    cairo_new_path(cr);
    for (int k = 0; k < 3; ++k) cairo_rectangle(cr, x + 0.22 * s, y + (0.66 + k * 0.11) * s, 0.13 * s, 0.05 * s);
    Fill(cr, {0.92, 0.2, 0.3});
    // The roof hides the foot of the chimney. At the chimney's left side the slope is at about
    // 0.87 s and at its right side at about 0.75 s, so the chimney shows from there up to 0.98 s.
    Shape roofShape = [=](cairo_t* c) {
        cairo_move_to(c, x - 0.62 * s, y + 0.5 * s);
        cairo_line_to(c, x, y + 1.08 * s);
        cairo_line_to(c, x + 0.62 * s, y + 0.5 * s);
        cairo_close_path(c);
    };
    Outlined(cr, roofShape, x, y + 0.79 * s, 1.24 * s, 0.58 * s, 0.03 * s, roof.Darker(0.55), roof);
    cairo_move_to(cr, x, y + 1.08 * s);
    cairo_line_to(cr, x - 0.62 * s, y + 0.5 * s);
    cairo_line_to(cr, x - 0.3 * s, y + 0.5 * s);
    cairo_close_path(cr);
    Fill(cr, roof.Lighter(0.2));
    // Icing drips along the eaves.
    cairo_new_path(cr);
    cairo_move_to(cr, x - 0.66 * s, y + 0.52 * s);
    cairo_line_to(cr, x, y + 1.12 * s);
    cairo_line_to(cr, x + 0.66 * s, y + 0.52 * s);
    for (int k = 0; k <= 10; ++k) {
        double t = 1 - k / 10.0, px = x - 0.62 * s + 1.24 * s * t;
        cairo_line_to(cr, px, y + (0.5 - (k % 2 ? 0.09 : 0.02)) * s);
    }
    cairo_close_path(cr);
    Fill(cr, kWhite);
    cairo_new_path(cr);
    for (int k = 0; k < 4; ++k) Art::CirclePath(cr, x - 0.36 * s + k * 0.24 * s, y + 0.6 * s + (k == 1 || k == 2 ? 0.2 : 0) * s, 0.05 * s);
    Fill(cr, {0.4, 0.75, 1});
}

void Windmill(cairo_t* cr, double x, double y, double s) {
    GroundShadow(cr, x + 0.1 * s, y, 0.5 * s, 0.14 * s, 0.26);
    const Rgb ink{0.35, 0.2, 0.25};
    Shape tower = [=](cairo_t* c) {
        cairo_move_to(c, x - 0.34 * s, y);
        cairo_line_to(c, x - 0.22 * s, y + 1.1 * s);
        cairo_line_to(c, x + 0.22 * s, y + 1.1 * s);
        cairo_line_to(c, x + 0.34 * s, y);
        cairo_close_path(c);
    };
    Outlined(cr, tower, x, y + 0.55 * s, 0.68 * s, 1.1 * s, 0.025 * s, ink, {1, 0.93, 0.86});
    // Pink candy bands round the tower, lit on the left.
    cairo_save(cr);
    tower(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    for (int k = 0; k < 3; ++k) cairo_rectangle(cr, x - 0.4 * s, y + (0.18 + k * 0.3) * s, 0.8 * s, 0.12 * s);
    Fill(cr, {0.98, 0.5, 0.65});
    cairo_rectangle(cr, x + 0.08 * s, y, 0.4 * s, 1.2 * s);
    Fill(cr, {0.3, 0.1, 0.2}, 0.14);
    cairo_restore(cr);
    Outlined(
        cr,
        [=](cairo_t* c) {
            cairo_move_to(c, x - 0.09 * s, y);
            cairo_line_to(c, x - 0.09 * s, y + 0.2 * s);
            cairo_arc_negative(c, x, y + 0.2 * s, 0.09 * s, kPi, 0);
            cairo_line_to(c, x + 0.09 * s, y);
            cairo_close_path(c);
        },
        x, y + 0.15 * s, 0.18 * s, 0.3 * s, 0.02 * s, ink, {0.6, 0.35, 0.2});
    // The cap, then the sails on their hub.
    Outlined(
        cr,
        [=](cairo_t* c) {
            cairo_move_to(c, x - 0.28 * s, y + 1.08 * s);
            cairo_curve_to(c, x - 0.28 * s, y + 1.45 * s, x + 0.28 * s, y + 1.45 * s, x + 0.28 * s, y + 1.08 * s);
            cairo_close_path(c);
        },
        x, y + 1.2 * s, 0.56 * s, 0.3 * s, 0.025 * s, ink, {0.55, 0.4, 0.9});
    const Vec hub{x, y + 1.05 * s};
    // The first pass fills all four sails slightly enlarged in the ink colour, the second their
    // bodies, so no outline crosses a neighbouring sail near the hub.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        for (int k = 0; k < 4; ++k) {
            cairo_save(cr);
            cairo_translate(cr, hub.x, hub.y);
            // The sails stand a quarter turn apart and are tilted by 0.35 radians. The save and
            // restore around each keep the turns from adding up.
            cairo_rotate(cr, 0.35 + k * kPi / 2);
            double g = pass ? 0 : 0.02 * s;
            cairo_rectangle(cr, 0.08 * s - g, -0.09 * s - g, 0.66 * s + 2 * g, 0.18 * s + 2 * g);
            cairo_restore(cr);
        }
        Fill(cr, pass ? Rgb{0.98, 0.85, 0.6} : ink);
    }
    cairo_new_path(cr);
    for (int k = 0; k < 4; ++k) {  // the wafer lattice of each sail
        cairo_save(cr);
        cairo_translate(cr, hub.x, hub.y);
        cairo_rotate(cr, 0.35 + k * kPi / 2);
        // Three slats, at 0.245 s, 0.41 s and 0.575 s from the hub, divide a sail that runs from
        // 0.08 s to 0.74 s.
        for (int j = 1; j < 4; ++j) cairo_rectangle(cr, (0.08 + j * 0.165) * s, -0.09 * s, 0.02 * s, 0.18 * s);
        cairo_rectangle(cr, 0.08 * s, -0.01 * s, 0.66 * s, 0.02 * s);
        cairo_restore(cr);
    }
    Fill(cr, {0.72, 0.48, 0.26});
    // The hub ball comes last and covers the inner ends of the sails.
    Ball(cr, hub.x, hub.y, 0.08 * s, {0.95, 0.3, 0.4}, 0.6);
}

void MushroomHouse(cairo_t* cr, double x, double y, double s) {
    GroundShadow(cr, x + 0.1 * s, y, 0.7 * s, 0.18 * s, 0.26);
    const Rgb ink{0.4, 0.22, 0.18}, cap{0.93, 0.24, 0.32};
    Shape stem = [=](cairo_t* c) {
        cairo_move_to(c, x - 0.34 * s, y);
        cairo_curve_to(c, x - 0.3 * s, y + 0.3 * s, x - 0.28 * s, y + 0.55 * s, x - 0.3 * s, y + 0.7 * s);
        cairo_line_to(c, x + 0.3 * s, y + 0.7 * s);
        cairo_curve_to(c, x + 0.28 * s, y + 0.55 * s, x + 0.3 * s, y + 0.3 * s, x + 0.34 * s, y);
        cairo_close_path(c);
    };
    Outlined(cr, stem, x, y + 0.35 * s, 0.68 * s, 0.7 * s, 0.025 * s, ink, {0.99, 0.94, 0.84});
    // The right edge repeats the curve of the stem, so the shade follows its outline without a
    // clip. A change to the stem's curve has to be made here as well.
    cairo_move_to(cr, x + 0.12 * s, y);
    cairo_curve_to(cr, x + 0.2 * s, y + 0.3 * s, x + 0.18 * s, y + 0.55 * s, x + 0.2 * s, y + 0.7 * s);
    cairo_line_to(cr, x + 0.3 * s, y + 0.7 * s);
    cairo_curve_to(cr, x + 0.28 * s, y + 0.55 * s, x + 0.3 * s, y + 0.3 * s, x + 0.34 * s, y);
    cairo_close_path(cr);
    Fill(cr, {0.85, 0.74, 0.62});
    Outlined(
        cr,
        [=](cairo_t* c) {
            cairo_move_to(c, x - 0.12 * s, y);
            cairo_line_to(c, x - 0.12 * s, y + 0.22 * s);
            cairo_arc_negative(c, x - 0.02 * s, y + 0.22 * s, 0.1 * s, kPi, 0);
            cairo_line_to(c, x + 0.08 * s, y);
            cairo_close_path(c);
        },
        x - 0.02 * s, y + 0.16 * s, 0.2 * s, 0.32 * s, 0.02 * s, ink, {0.62, 0.38, 0.22});
    Outlined(
        cr, [=](cairo_t* c) { Art::CirclePath(c, x + 0.17 * s, y + 0.45 * s, 0.07 * s); }, x + 0.17 * s, y + 0.45 * s, 0.14 * s, 0.14 * s,
        0.02 * s, ink, {1, 0.86, 0.4});
    // The underside of the cap dips to about 0.53 s in the middle while the stem goes up to 0.7 s,
    // so the cap covers the stem's top. It has to be painted after the stem.
    Shape capShape = [=](cairo_t* c) {
        cairo_move_to(c, x - 0.72 * s, y + 0.62 * s);
        cairo_curve_to(c, x - 0.74 * s, y + 1.35 * s, x + 0.74 * s, y + 1.35 * s, x + 0.72 * s, y + 0.62 * s);
        cairo_curve_to(c, x + 0.4 * s, y + 0.5 * s, x - 0.4 * s, y + 0.5 * s, x - 0.72 * s, y + 0.62 * s);
        cairo_close_path(c);
    };
    Outlined(cr, capShape, x, y + 0.85 * s, 1.46 * s, 0.75 * s, 0.03 * s, cap.Darker(0.55), cap);
    cairo_move_to(cr, x - 0.6 * s, y + 0.75 * s);
    cairo_curve_to(cr, x - 0.55 * s, y + 1.2 * s, x, y + 1.22 * s, x + 0.1 * s, y + 1.18 * s);
    cairo_curve_to(cr, x - 0.25 * s, y + 1.05 * s, x - 0.45 * s, y + 0.9 * s, x - 0.6 * s, y + 0.75 * s);
    cairo_close_path(cr);
    Fill(cr, cap.Lighter(0.3));
    cairo_new_path(cr);
    // Each row holds x, y and radius in units of s. The dots are flattened to 0.8 of their height.
    const double dots[6][3] = {{-0.45, 0.85, 0.08}, {-0.12, 1.05, 0.1}, {0.25, 0.98, 0.08}, {0.5, 0.78, 0.06}, {0.02, 0.8, 0.06}, {-0.3, 1.16, 0.05}};
    for (auto& d : dots) Art::EllipsePath(cr, x + d[0] * s, y + d[1] * s, d[2] * s, d[2] * s * 0.8);
    Fill(cr, kWhite);
}

void CupcakeHouse(cairo_t* cr, double x, double y, double s, Rgb frosting, Rgb wrapper) {
    GroundShadow(cr, x + 0.1 * s, y, 0.7 * s, 0.18 * s, 0.26);
    const Rgb ink{0.4, 0.2, 0.25};
    Shape cup = [=](cairo_t* c) {
        cairo_move_to(c, x - 0.45 * s, y);
        cairo_line_to(c, x - 0.56 * s, y + 0.62 * s);
        cairo_line_to(c, x + 0.56 * s, y + 0.62 * s);
        cairo_line_to(c, x + 0.45 * s, y);
        cairo_close_path(c);
    };
    Outlined(cr, cup, x, y + 0.31 * s, 1.12 * s, 0.62 * s, 0.025 * s, ink, wrapper);
    cairo_new_path(cr);
    for (int k = 0; k < 7; k += 2) {  // pleats of the paper case
        // Seven equal strips divide the foot of the cup, and k takes every other one. Their upper
        // ends are widened by 1.24, as 0.45 * 1.24 is about 0.56, the half width of the rim.
        double t0 = -0.45 + k * 0.9 / 7, t1 = t0 + 0.9 / 7;
        cairo_move_to(cr, x + t0 * s, y);
        cairo_line_to(cr, x + t0 * 1.24 * s, y + 0.62 * s);
        cairo_line_to(cr, x + t1 * 1.24 * s, y + 0.62 * s);
        cairo_line_to(cr, x + t1 * s, y);
        cairo_close_path(cr);
    }
    Fill(cr, wrapper.Lighter(0.3));
    Outlined(
        cr,
        [=](cairo_t* c) {
            cairo_move_to(c, x - 0.1 * s, y);
            cairo_line_to(c, x - 0.1 * s, y + 0.22 * s);
            cairo_arc_negative(c, x, y + 0.22 * s, 0.1 * s, kPi, 0);
            cairo_line_to(c, x + 0.1 * s, y);
            cairo_close_path(c);
        },
        x, y + 0.16 * s, 0.2 * s, 0.32 * s, 0.02 * s, ink, {0.55, 0.32, 0.2});
    for (int side = -1; side <= 1; side += 2)
        Outlined(
            cr, [=](cairo_t* c) { Art::CirclePath(c, x + side * 0.3 * s, y + 0.36 * s, 0.07 * s); }, x + side * 0.3 * s, y + 0.36 * s,
            0.14 * s, 0.14 * s, 0.02 * s, ink, {1, 0.88, 0.45});
    // Frosting in three swirls, then a cherry.
    std::vector<Circle> swirl = {{x - 0.32 * s, y + 0.74 * s, 0.3 * s}, {x + 0.32 * s, y + 0.74 * s, 0.3 * s}, {x, y + 0.8 * s, 0.36 * s},
                                 {x - 0.1 * s, y + 1.08 * s, 0.26 * s}, {x + 0.08 * s, y + 1.3 * s, 0.17 * s}};
    BallCluster(cr, swirl, frosting, 0.6);
    cairo_new_path(cr);
    for (int k = 0; k < 9; ++k) {
        // The sprinkles follow a fixed formula without a seed, so they are alike on all these
        // houses. k * 37 modulo 10 gives 0, 7, 4, 1 and so on, which varies the radius between
        // 0.18 and 0.36.
        double a = k * 2.1, r = 0.18 + 0.2 * ((k * 37) % 10) / 10.0;
        Art::EllipsePath(cr, x + r * std::cos(a) * s, y + (0.95 + 0.2 * std::sin(a)) * s, 0.035 * s, 0.014 * s, a);
    }
    Fill(cr, {0.4, 0.75, 1});
    // The stalk is stroked before the cherry, which then covers its lower end.
    cairo_move_to(cr, x + 0.1 * s, y + 1.55 * s);
    cairo_curve_to(cr, x + 0.14 * s, y + 1.65 * s, x + 0.2 * s, y + 1.7 * s, x + 0.26 * s, y + 1.72 * s);
    Stroke(cr, {0.4, 0.5, 0.2}, 0.025 * s);
    Ball(cr, x + 0.08 * s, y + 1.5 * s, 0.1 * s, {0.9, 0.12, 0.2}, 0.8);
}

void Snowman(cairo_t* cr, double x, double y, double s) {
    GroundShadow(cr, x, y, 0.3 * s, 0.09 * s);
    const Rgb snow{0.96, 0.97, 1};
    // The two body balls share one outline as a cluster. The head is a separate ball painted over
    // them, so its own outline shows against the body.
    BallCluster(cr, {{x, y + 0.2 * s, 0.24 * s}, {x, y + 0.55 * s, 0.17 * s}}, snow, 0.4);
    Ball(cr, x, y + 0.8 * s, 0.13 * s, snow, 0.4);
    // The scarf is a band round the neck and a hanging end, added to one path so that no seam
    // shows where they overlap.
    cairo_new_path(cr);
    cairo_rectangle(cr, x - 0.16 * s, y + 0.66 * s, 0.32 * s, 0.06 * s);
    cairo_rectangle(cr, x + 0.06 * s, y + 0.5 * s, 0.06 * s, 0.18 * s);
    Fill(cr, {0.92, 0.2, 0.3});
    Outlined(
        cr, [=](cairo_t* c) { cairo_rectangle(c, x - 0.1 * s, y + 0.9 * s, 0.2 * s, 0.16 * s); }, x, y + 0.98 * s, 0.2 * s, 0.16 * s,
        0.015 * s, {0.15, 0.1, 0.2}, {0.35, 0.25, 0.5});
    cairo_rectangle(cr, x - 0.15 * s, y + 0.89 * s, 0.3 * s, 0.035 * s);
    Fill(cr, {0.2, 0.15, 0.28});
    cairo_move_to(cr, x, y + 0.8 * s);
    cairo_line_to(cr, x + 0.14 * s, y + 0.78 * s);
    cairo_line_to(cr, x, y + 0.76 * s);
    cairo_close_path(cr);
    Fill(cr, {1, 0.55, 0.1});
    cairo_new_path(cr);
    // Eyes and buttons are the same colour, so they share one fill.
    for (int k = -1; k <= 1; k += 2) Art::CirclePath(cr, x + k * 0.045 * s, y + 0.84 * s, 0.016 * s);
    for (int k = 0; k < 3; ++k) Art::CirclePath(cr, x, y + (0.45 + k * 0.09) * s, 0.018 * s);
    Fill(cr, {0.15, 0.1, 0.2});
}

void Lamp(cairo_t* cr, double x, double y, double s) {
    GroundShadow(cr, x, y, 0.12 * s, 0.05 * s);
    Outlined(
        cr, [=](cairo_t* c) { cairo_rectangle(c, x - 0.035 * s, y, 0.07 * s, 0.9 * s); }, x, y + 0.45 * s, 0.07 * s, 0.9 * s, 0.015 * s,
        {0.3, 0.1, 0.15}, kWhite);
    cairo_new_path(cr);
    for (int k = 0; k < 5; ++k) cairo_rectangle(cr, x - 0.035 * s, y + (0.08 + k * 0.17) * s, 0.07 * s, 0.06 * s);
    Fill(cr, {0.92, 0.2, 0.3});
    // The glow is a faint disc almost twice as wide as the globe. It is painted first, so the
    // globe itself stays bright and clear.
    Art::CirclePath(cr, x, y + 1.0 * s, 0.2 * s);
    Fill(cr, {1, 0.95, 0.6}, 0.3);
    Ball(cr, x, y + 1.0 * s, 0.11 * s, {1, 0.9, 0.5}, 0.9);
    cairo_rectangle(cr, x - 0.08 * s, y + 0.88 * s, 0.16 * s, 0.04 * s);
    Fill(cr, {0.3, 0.1, 0.15});
}

void RockCandy(cairo_t* cr, double x, double y, double s, Rgb c, unsigned seed) {
    GroundShadow(cr, x, y, 0.35 * s, 0.1 * s);
    for (int k = 0; k < 4; ++k) {
        // The angle is measured from the vertical, which is why sin gives x and cos gives y below.
        // The crystals fan out at about -0.6, -0.2, 0.2 and 0.6 radians, each up to 0.1 off, with
        // lengths from 0.35 s to 0.65 s.
        double a = -0.6 + k * 0.4 + (Jitter(seed, k) - 0.5) * 0.2, len = (0.35 + 0.3 * Jitter(seed, k + 4)) * s;
        double bx = x + (k - 1.5) * 0.1 * s, w = 0.09 * s;
        double tx = bx + std::sin(a) * len, ty = y + std::cos(a) * len;
        // (nx, ny) is at right angles to the crystal's axis and w long, so adding and subtracting
        // it gives the two long sides.
        double nx = std::cos(a) * w, ny = -std::sin(a) * w;
        Shape crystal = [=](cairo_t* q) {
            cairo_move_to(q, bx - nx, y - ny);
            cairo_line_to(q, tx - nx, ty - ny);
            cairo_line_to(q, tx + std::sin(a) * w, ty + std::cos(a) * w);
            cairo_line_to(q, tx + nx, ty + ny);
            cairo_line_to(q, bx + nx, y + ny);
            cairo_close_path(q);
        };
        Rgb col = c.Mix(kWhite, 0.15 * (k % 2));
        Outlined(cr, crystal, (bx + tx) / 2, (y + ty) / 2, 2 * w, len, 0.015 * s, col.Darker(0.5), col);
        // The lit face lies between the axis and a line half the width to the left of it, and so
        // stays within the crystal.
        cairo_move_to(cr, bx - nx * 0.5, y - ny * 0.5);
        cairo_line_to(cr, tx - nx * 0.5, ty - ny * 0.5);
        cairo_line_to(cr, tx, ty);
        cairo_line_to(cr, bx, y);
        cairo_close_path(cr);
        Fill(cr, col.Lighter(0.45));
    }
}

void Lighthouse(cairo_t* cr, double x, double y, double s) {
    GroundShadow(cr, x + 0.1 * s, y, 0.4 * s, 0.12 * s, 0.26);
    const Rgb ink{0.3, 0.15, 0.2};
    Shape tower = [=](cairo_t* c) {
        cairo_move_to(c, x - 0.26 * s, y);
        cairo_line_to(c, x - 0.16 * s, y + 1.3 * s);
        cairo_line_to(c, x + 0.16 * s, y + 1.3 * s);
        cairo_line_to(c, x + 0.26 * s, y);
        cairo_close_path(c);
    };
    Outlined(cr, tower, x, y + 0.65 * s, 0.52 * s, 1.3 * s, 0.025 * s, ink, kWhite);
    // As in Windmill, the tower clips its stripes and its shade, and the clip has to be gone
    // before the gallery and lantern, which are painted outside the tower.
    cairo_save(cr);
    tower(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    for (int k = 0; k < 3; ++k) cairo_rectangle(cr, x - 0.3 * s, y + (0.2 + k * 0.38) * s, 0.6 * s, 0.18 * s);
    Fill(cr, {0.92, 0.22, 0.32});
    cairo_rectangle(cr, x + 0.05 * s, y, 0.3 * s, 1.4 * s);
    Fill(cr, {0.2, 0.05, 0.15}, 0.15);
    cairo_restore(cr);
    Outlined(
        cr, [=](cairo_t* c) { cairo_rectangle(c, x - 0.22 * s, y + 1.28 * s, 0.44 * s, 0.08 * s); }, x, y + 1.32 * s, 0.44 * s, 0.08 * s,
        0.015 * s, ink, {0.35, 0.3, 0.45});
    // The glow goes behind the lantern room and the roof, which are painted over it.
    Art::CirclePath(cr, x, y + 1.48 * s, 0.32 * s);
    Fill(cr, {1, 0.95, 0.6}, 0.28);
    Outlined(
        cr, [=](cairo_t* c) { cairo_rectangle(c, x - 0.12 * s, y + 1.36 * s, 0.24 * s, 0.2 * s); }, x, y + 1.46 * s, 0.24 * s, 0.2 * s,
        0.015 * s, ink, {1, 0.92, 0.5});
    Outlined(
        cr,
        [=](cairo_t* c) {
            cairo_move_to(c, x - 0.18 * s, y + 1.56 * s);
            cairo_line_to(c, x, y + 1.76 * s);
            cairo_line_to(c, x + 0.18 * s, y + 1.56 * s);
            cairo_close_path(c);
        },
        x, y + 1.66 * s, 0.36 * s, 0.2 * s, 0.015 * s, ink, {0.92, 0.22, 0.32});
}

// Paints in layers, from the ground upwards and then to the front: the mound, its shading, the
// cream, sprinkles, the snow at the foot and finally the cherry. top is the height of the mound,
// and the cream and the cherry hang on it.
void Scoop(cairo_t* cr, double x, double y, double s, Rgb body, unsigned seed) {
    // An ice-cream mountain: a scoop of a flavour, whipped cream on its peak and a cherry.
    GroundShadow(cr, x + 0.12 * s, y, 1.1 * s, 0.22 * s, 0.25);
    const double top = y + 1.3 * s;
    Shape mound = [=](cairo_t* c) {
        cairo_move_to(c, x - 1.05 * s, y);
        cairo_curve_to(c, x - 0.95 * s, y + 0.7 * s, x - 0.55 * s, top, x, top);
        cairo_curve_to(c, x + 0.55 * s, top, x + 0.95 * s, y + 0.7 * s, x + 1.05 * s, y);
        cairo_close_path(c);
    };
    Outlined(cr, mound, x, y + 0.65 * s, 2.1 * s, 1.3 * s, 0.03 * s, body.Darker(0.5), body);
    // The shade and the ridges run past the mound on purpose, and this clip trims them to its
    // edge. The cream must come after the restore, or its outline would be cut as well.
    cairo_save(cr);
    mound(cr);
    cairo_clip(cr);
    // Shade on the right flank, and the ridges of the scoop.
    cairo_move_to(cr, x + 0.1 * s, top + 0.1 * s);
    cairo_curve_to(cr, x + 0.55 * s, y + 0.8 * s, x + 0.5 * s, y + 0.3 * s, x + 0.3 * s, y - 0.1 * s);
    cairo_line_to(cr, x + 1.2 * s, y - 0.1 * s);
    cairo_line_to(cr, x + 1.2 * s, top + 0.1 * s);
    cairo_close_path(cr);
    Fill(cr, body.Darker(0.16));
    cairo_new_path(cr);
    for (int k = 0; k < 3; ++k) {
        double ry = y + (0.18 + k * 0.24) * s;
        cairo_move_to(cr, x - 1.1 * s, ry);
        cairo_curve_to(cr, x - 0.4 * s, ry + 0.1 * s, x + 0.4 * s, ry - 0.05 * s, x + 1.1 * s, ry + 0.06 * s);
    }
    Stroke(cr, body.Darker(0.3), 0.04 * s, 0.5);
    cairo_restore(cr);
    // Cream cap with drips.
    std::vector<Vec> cap;
    cap.push_back({x - 0.62 * s, y + 0.86 * s});
    for (int k = 0; k <= 8; ++k) {
        double t = k / 8.0, px = x + (-0.62 + 1.24 * t) * s;
        // Odd points drop by 0.16 s times 0.7 to 1.3, which gives four drips of different lengths;
        // even points stay on the gently arched edge.
        double drip = (k % 2 ? 0.16 : 0.0) * s * (0.7 + 0.6 * Jitter(seed, k));
        cap.push_back({px, y + (0.82 + 0.06 * std::sin(t * kPi)) * s - drip});
    }
    Shape cream = [=](cairo_t* c) {
        cairo_move_to(c, cap[0].x, cap[0].y);
        cairo_curve_to(c, x - 0.45 * s, top + 0.02 * s, x + 0.45 * s, top + 0.02 * s, x + 0.62 * s, y + 0.86 * s);
        // The top curve has gone from left to right, so the drips are walked backwards to return.
        // Point 0 is the start of the outline, which is why the loop ends before it.
        for (size_t k = cap.size() - 1; k > 0; --k) cairo_line_to(c, cap[k].x, cap[k].y);
        cairo_close_path(c);
    };
    Outlined(cr, cream, x, y + 1.06 * s, 1.24 * s, 0.5 * s, 0.022 * s, {0.65, 0.62, 0.75}, {1, 0.99, 0.97});
    Art::EllipsePath(cr, x - 0.25 * s, top - 0.12 * s, 0.22 * s, 0.07 * s, 0.3);
    Fill(cr, kWhite);
    static const Rgb bits[4] = {{1, 0.3, 0.45}, {0.3, 0.7, 1}, {1, 0.85, 0.2}, {0.45, 0.85, 0.4}};
    for (int c = 0; c < 4; ++c) {
        cairo_new_path(cr);
        for (int k = c; k < 16; k += 4) {
            double px = x + (Jitter(seed, k + 20) - 0.5) * 1.5 * s, py = y + (0.15 + 0.55 * Jitter(seed, k + 40)) * s;
            // Drops sprinkles that would lie beside the mound, by letting the allowed half width
            // shrink with height. For s = 1 and a height of 0.7 it is (1 - 0.5) * 0.95 = 0.475.
            if (std::fabs(px - x) > (1.0 - (py - y) / (1.4 * s)) * 0.95 * s) continue;
            Art::EllipsePath(cr, px, py, 0.05 * s, 0.018 * s, Jitter(seed, k) * 3);
        }
        Fill(cr, bits[c]);
    }
    // Snow drifted against its foot: a few low, uneven mounds.
    std::vector<Vec> drift;
    drift.push_back({x - 1.25 * s, y - 0.04 * s});
    for (int k = 0; k <= 6; ++k) {
        // The bumps use Jitter indices from 60 on, apart from those of the drips and the
        // sprinkles.
        double t = k / 6.0, bump = 0.1 + 0.16 * Jitter(seed, k + 60);
        drift.push_back({x + (-1.15 + 2.3 * t) * s, y + bump * s});
    }
    drift.push_back({x + 1.25 * s, y - 0.04 * s});
    drift.push_back({x, y - 0.1 * s});
    // The list is captured by value, so the shape owns its points. The closing point below the
    // middle keeps the underside low while the top goes over the bumps.
    Shape snow = [drift](cairo_t* c) { SmoothClosed(c, drift); };
    Outlined(cr, snow, x, y + 0.06 * s, 2.5 * s, 0.3 * s, 0.015 * s, {0.72, 0.78, 0.92}, {0.97, 0.98, 1});
    cairo_new_path(cr);
    // The highlights sit at one, three and five sixths of the width, the same places as bumps 1, 3
    // and 5, and slightly to their left.
    for (int k = 1; k <= 5; k += 2) Art::EllipsePath(cr, x + (-1.15 + 2.3 * k / 6.0) * s - 0.08 * s, y + 0.1 * s, 0.18 * s, 0.04 * s);
    Fill(cr, kWhite);
    Ball(cr, x + 0.04 * s, top + 0.1 * s, 0.13 * s, {0.9, 0.1, 0.2}, 0.9);
    cairo_move_to(cr, x + 0.06 * s, top + 0.22 * s);
    cairo_curve_to(cr, x + 0.1 * s, top + 0.34 * s, x + 0.18 * s, top + 0.4 * s, x + 0.26 * s, top + 0.42 * s);
    Stroke(cr, {0.35, 0.45, 0.15}, 0.03 * s);
}

void Flag(cairo_t* cr, double x, double y, double s, Rgb c) {
    GroundShadow(cr, x, y, 0.1 * s, 0.04 * s);
    // The pole comes first, so the cloth and the knob at the top lie over it. The cloth starts at
    // the pole's right edge and narrows to a point.
    Outlined(
        cr, [=](cairo_t* k) { cairo_rectangle(k, x - 0.02 * s, y, 0.04 * s, 1.0 * s); }, x, y + 0.5 * s, 0.04 * s, 1.0 * s, 0.012 * s,
        {0.3, 0.2, 0.2}, {0.95, 0.9, 0.85});
    Outlined(
        cr,
        [=](cairo_t* k) {
            cairo_move_to(k, x + 0.02 * s, y + 0.98 * s);
            cairo_curve_to(k, x + 0.2 * s, y + 1.02 * s, x + 0.3 * s, y + 0.9 * s, x + 0.46 * s, y + 0.86 * s);
            cairo_curve_to(k, x + 0.3 * s, y + 0.78 * s, x + 0.2 * s, y + 0.72 * s, x + 0.02 * s, y + 0.7 * s);
            cairo_close_path(k);
        },
        x + 0.24 * s, y + 0.85 * s, 0.44 * s, 0.3 * s, 0.015 * s, c.Darker(0.5), c);
    Ball(cr, x, y + 1.02 * s, 0.04 * s, {1, 0.85, 0.3}, 0.5);
}

// ---- structures on the ground ---------------------------------------------------------------------
void Bridge(cairo_t* cr, const MapPath& path, double s0, double s1) {
    // The deck is a list of points 0.1 apart along the path from s0 to s1. The slack of 1e-9 makes
    // up for rounding in the repeated additions, which could otherwise lose the last point.
    std::vector<Vec> deck;
    for (double s = s0; s <= s1 + 1e-9; s += 0.1) deck.push_back(path.At(s));
    auto along = [&](double offset, double width, Rgb c, double alpha) {
        cairo_new_path(cr);
        for (size_t i = 0; i < deck.size(); ++i) {
            // The distance is worked out again from the index, so the 0.1 here and the step of the
            // loop above have to stay equal.
            Vec d = path.Direction(s0 + 0.1 * double(i));
            // A positive offset moves the line to the left of the direction of travel. The rails
            // call this with plus and minus 0.56.
            Vec p{deck[i].x - d.y * offset, deck[i].y + d.x * offset};
            if (i == 0) cairo_move_to(cr, p.x, p.y);
            else cairo_line_to(cr, p.x, p.y);
        }
        // Butt caps end the deck squarely at s0 and s1. The round caps that the other painters
        // expect are set again after the stroke.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        Stroke(cr, c, width, alpha);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    };
    along(0.03, 1.25, {0.15, 0.08, 0.05}, 0.3);
    along(0, 1.12, {0.5, 0.3, 0.15}, 1);
    along(0, 1.0, {0.92, 0.72, 0.45}, 1);
    // Wafer planks across the deck.
    cairo_new_path(cr);
    for (double s = s0 + 0.12; s < s1 - 0.05; s += 0.2) {
        Vec p = path.At(s), d = path.Direction(s);
        cairo_move_to(cr, p.x - d.y * 0.48, p.y + d.x * 0.48);
        cairo_line_to(cr, p.x + d.y * 0.48, p.y - d.x * 0.48);
    }
    Stroke(cr, {0.7, 0.48, 0.26}, 0.035);
    // Candy-cane rails on both sides, with posts.
    for (int side = -1; side <= 1; side += 2) {
        along(side * 0.56, 0.1, {0.55, 0.1, 0.15}, 1);
        along(side * 0.56, 0.06, kWhite, 1);
        cairo_new_path(cr);
        // Four posts per side, at the ends and at each third. The step is a third of the bridge's
        // length, so s1 has to be greater than s0 for the loop to advance.
        for (double s = s0; s <= s1 + 1e-9; s += (s1 - s0) / 3) {
            Vec p = path.At(s), d = path.Direction(s);
            Art::CirclePath(cr, p.x - d.y * side * 0.56, p.y + d.x * side * 0.56, 0.08);
        }
        Fill(cr, {0.55, 0.1, 0.15});
        cairo_new_path(cr);
        for (double s = s0; s <= s1 + 1e-9; s += (s1 - s0) / 3) {
            Vec p = path.At(s), d = path.Direction(s);
            Art::CirclePath(cr, p.x - d.y * side * 0.56 - 0.015, p.y + d.x * side * 0.56 + 0.015, 0.055);
        }
        Fill(cr, {0.95, 0.3, 0.4});
    }
}

void Island(cairo_t* cr, double x, double y, double rx, double ry, unsigned seed) {
    // The pale water and the sand use the same seed and eight lobes, so the rim follows the shore.
    // The two greens use other seeds and have outlines of their own, shifted to the upper left.
    Blob(cr, x, y - 0.04, rx + 0.18, ry + 0.12, 0.12, seed, 8);
    Fill(cr, {0.6, 0.88, 1}, 0.7);
    Blob(cr, x, y, rx, ry, 0.12, seed, 8);
    Fill(cr, {0.98, 0.88, 0.62});
    Blob(cr, x - rx * 0.08, y + ry * 0.12, rx * 0.72, ry * 0.6, 0.15, seed + 1, 8);
    Fill(cr, {0.5, 0.8, 0.35});
    Blob(cr, x - rx * 0.18, y + ry * 0.24, rx * 0.4, ry * 0.28, 0.2, seed + 2, 7);
    Fill(cr, {0.62, 0.88, 0.42});
}

// Only the width can be chosen; height, pillars and banner have fixed sizes in map units. (x, y)
// is the middle of the gateway at ground level, and the pillars stand half the width to either
// side.
void Arch(cairo_t* cr, double x, double y, double width, Rgb a, Rgb b) {
    const double h = 1.9, pw = 0.26;
    for (int side = -1; side <= 1; side += 2) {
        double px = x + side * width / 2;
        GroundShadow(cr, px, y, 0.3, 0.09);
        Outlined(
            cr, [=](cairo_t* c) { Art::RoundedRect(c, px - pw / 2, y, pw, h, 0.05); }, px, y + h / 2, pw, h, 0.025, a.Darker(0.5), kWhite);
        cairo_save(cr);
        Art::RoundedRect(cr, px - pw / 2, y, pw, h, 0.05);
        cairo_clip(cr);
        cairo_new_path(cr);
        // Slanted stripes start every 0.24. The ninth begins at 1.92, just beyond the pillar's
        // height of 1.9, so the stripes cover it to the top, and the clip trims the rest.
        for (int k = 0; k < 9; ++k) {
            double sy = y + k * 0.24;
            cairo_move_to(cr, px - pw, sy);
            cairo_line_to(cr, px + pw, sy + 0.16);
            cairo_line_to(cr, px + pw, sy + 0.27);
            cairo_line_to(cr, px - pw, sy + 0.11);
            cairo_close_path(cr);
        }
        Fill(cr, a);
        cairo_rectangle(cr, px + pw * 0.1, y, pw, h);
        Fill(cr, {0.2, 0.05, 0.1}, 0.14);
        cairo_restore(cr);
        Ball(cr, px, y + h + 0.1, 0.17, b, 0.8);
    }
    // The banner across the top, curving up in the middle.
    Shape banner = [=](cairo_t* c) {
        cairo_move_to(c, x - width / 2 - 0.05, y + h - 0.42);
        cairo_curve_to(c, x - width * 0.2, y + h - 0.1, x + width * 0.2, y + h - 0.1, x + width / 2 + 0.05, y + h - 0.42);
        cairo_line_to(c, x + width / 2 + 0.05, y + h - 0.02);
        cairo_curve_to(c, x + width * 0.2, y + h + 0.3, x - width * 0.2, y + h + 0.3, x - width / 2 - 0.05, y + h - 0.02);
        cairo_close_path(c);
    };
    Outlined(cr, banner, x, y + h - 0.1, width + 0.1, 0.5, 0.03, b.Darker(0.5), b);
    cairo_move_to(cr, x - width / 2, y + h - 0.1);
    cairo_curve_to(cr, x - width * 0.2, y + h + 0.2, x + width * 0.2, y + h + 0.2, x + width / 2, y + h - 0.1);
    Stroke(cr, b.Lighter(0.45), 0.06, 0.8);
    cairo_new_path(cr);
    // The middle star is placed 0.08 higher than the others, to go with the curve of the banner.
    for (int k = 0; k < 3; ++k) Art::StarPath(cr, x + (k - 1) * width * 0.26, y + h + 0.08 + (k == 1 ? 0.1 : 0.02), 0.13, 0.06, 5, 0.015);
    Fill(cr, {1, 0.88, 0.3});
}

// down chooses violet light and turns the swirl the other way; the shape is the same in both
// cases. r is the radius of the light, and the ring of stones reaches 1.28 r from the centre.
void Portal(cairo_t* cr, double x, double y, double r, bool down) {
    // A ring of candy stones standing on a base, a swirl of light inside.
    GroundShadow(cr, x + 0.1, y, r * 1.2, r * 0.3, 0.3);
    const double cy = y + r * 1.05;
    Art::CirclePath(cr, x, cy, r * 1.35);
    Fill(cr, {0.85, 0.7, 1}, 0.25);
    cairo_pattern_t* g = cairo_pattern_create_radial(x, cy, 0, x, cy, r);
    AddStop(g, 0, {1, 1, 1});
    AddStop(g, 0.35, down ? Rgb{0.75, 0.55, 1} : Rgb{0.55, 0.85, 1});
    AddStop(g, 1, down ? Rgb{0.35, 0.15, 0.6} : Rgb{0.15, 0.35, 0.75});
    Art::CirclePath(cr, x, cy, r);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the gradient, so this one can be dropped right after
    // use.
    cairo_pattern_destroy(g);
    cairo_new_path(cr);
    for (int arm = 0; arm < 4; ++arm) {
        for (double t = 0; t < 4.5; t += 0.2) {
            // Four arms start a quarter turn apart. Each winds from 0.12 r outwards and stays
            // below 0.92 r, inside the ring of stones.
            double rr = r * (0.12 + 0.8 * t / 4.5), a = arm * kPi / 2 + t * (down ? -1 : 1);
            double px = x + rr * std::cos(a), py = cy + rr * std::sin(a);
            if (t == 0) cairo_move_to(cr, px, py);
            else cairo_line_to(cr, px, py);
        }
    }
    Stroke(cr, kWhite, r * 0.07, 0.55);
    const int stones = 12;
    // One fill per pass for all twelve stones: enlarged dark discs, the stones, then a glint on
    // each. With one stone after the other, outlines would cut into neighbours.
    for (int pass = 0; pass < 3; ++pass) {
        cairo_new_path(cr);
        for (int k = 0; k < stones; ++k) {
            double a = k * 2 * kPi / stones;
            double sx = x + r * 1.08 * std::cos(a), sy = cy + r * 1.08 * std::sin(a);
            double sr = r * 0.2 + (pass == 0 ? 0.025 : 0);
            if (pass == 2) Art::EllipsePath(cr, sx - sr * 0.3, sy + sr * 0.35, sr * 0.45, sr * 0.25, 0.5);
            else Art::CirclePath(cr, sx, sy, sr);
        }
        Fill(cr, pass == 0 ? Rgb{0.35, 0.2, 0.45} : pass == 1 ? Rgb{0.98, 0.6, 0.75} : Rgb{1, 0.9, 0.95});
    }
    // The base is painted after the ring and covers its lowest stones, so the ring appears to
    // stand in it.
    Outlined(
        cr, [=](cairo_t* c) { Art::RoundedRect(c, x - r * 1.1, y - 0.08, r * 2.2, 0.3, 0.1); }, x, y + 0.07, r * 2.2, 0.3, 0.025,
        {0.35, 0.2, 0.45}, {0.7, 0.55, 0.85});
    for (int k = 0; k < 6; ++k) Twinkle(cr, x + r * 1.5 * std::cos(k * 1.1 + 0.4), cy + r * 1.4 * std::sin(k * 1.1 + 0.4), 0.09, 0.95);
}

void Bunting(cairo_t* cr, Vec a, Vec b, double sag) {
    // The cord is a parabola: 4 t (1 - t) is 0 at both ends and 1 in the middle, so it hangs
    // lowest there, by sag. A quarter of the way along it is three quarters of that.
    auto at = [&](double t) { return Vec{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t - sag * 4 * t * (1 - t)}; };
    cairo_new_path(cr);
    for (int k = 0; k <= 20; ++k) {
        Vec p = at(k / 20.0);
        if (k == 0) cairo_move_to(cr, p.x, p.y);
        else cairo_line_to(cr, p.x, p.y);
    }
    Stroke(cr, {0.4, 0.25, 0.2}, 0.025);
    static const Rgb flags[4] = {{0.95, 0.3, 0.45}, {1, 0.82, 0.25}, {0.35, 0.7, 1}, {0.45, 0.82, 0.4}};
    // One flag for every 0.32 of straight distance, and at least three. A cord between points 2
    // apart gets int(6.25) = 6.
    const int n = std::max(3, int(std::hypot(b.x - a.x, b.y - a.y) / 0.32));
    for (int c = 0; c < 4; ++c) {
        cairo_new_path(cr);
        for (int k = c; k < n; k += 4) {
            // A flag takes the middle half of its share of the cord, which leaves gaps between
            // neighbours. Its upper corners are on the cord itself and its tip hangs 0.24 below.
            Vec p = at((k + 0.25) / n), q = at((k + 0.75) / n), m = at((k + 0.5) / n);
            cairo_move_to(cr, p.x, p.y);
            cairo_line_to(cr, q.x, q.y);
            cairo_line_to(cr, m.x, m.y - 0.24);
            cairo_close_path(cr);
        }
        Fill(cr, flags[c]);
    }
}

void Confetti(cairo_t* cr, double x0, double x1, double y0, double y1, int count, unsigned seed) {
    static const Rgb c[5] = {{0.95, 0.3, 0.45}, {1, 0.82, 0.25}, {0.35, 0.7, 1}, {0.45, 0.82, 0.4}, {0.7, 0.5, 1}};
    for (int k = 0; k < 5; ++k) {
        cairo_new_path(cr);
        // Stepping by five sorts the pieces by colour, for one fill each. A piece's place depends
        // on its index and the seed, so a larger count adds pieces without moving the existing
        // ones.
        for (int i = k; i < count; i += 5) {
            double x = x0 + (x1 - x0) * Jitter(seed, i), y = y0 + (y1 - y0) * Jitter(seed + 1, i);
            Art::EllipsePath(cr, x, y, 0.06, 0.025, Jitter(seed + 2, i) * kPi);
        }
        Fill(cr, c[k]);
    }
}

void Podium(cairo_t* cr, double x, double y, double s) {
    GroundShadow(cr, x + 0.12 * s, y, 1.5 * s, 0.3 * s, 0.28);
    struct Step {
        double dx, w, h;
        Rgb c;
        int stars;
    };
    // Each row holds the offset, width, height, colour and number of stars. The winner's step
    // stands in the middle and comes last, so it overlaps the two beside it.
    const Step steps[3] = {{-0.95, 0.9, 0.55, {0.55, 0.75, 1}, 2}, {0.95, 0.9, 0.4, {1, 0.62, 0.42}, 3}, {0, 1.0, 0.85, {1, 0.82, 0.3}, 1}};
    for (const Step& st : steps) {
        double bx = x + st.dx * s - st.w * s / 2, w = st.w * s, h = st.h * s;
        Outlined(
            cr, [=](cairo_t* c) { Art::RoundedRect(c, bx, y, w, h, 0.06 * s); }, bx + w / 2, y + h / 2, w, h, 0.03 * s, st.c.Darker(0.55),
            st.c);
        // The top face, lit, and a frosting edge.
        Art::RoundedRect(cr, bx - 0.03 * s, y + h - 0.08 * s, w + 0.06 * s, 0.16 * s, 0.06 * s);
        Fill(cr, st.c.Darker(0.5));
        Art::RoundedRect(cr, bx - 0.02 * s, y + h - 0.06 * s, w + 0.04 * s, 0.13 * s, 0.05 * s);
        Fill(cr, kWhite);
        cairo_rectangle(cr, bx + w * 0.7, y, w * 0.3, h - 0.07 * s);
        Fill(cr, {0.2, 0.05, 0.1}, 0.12);
        cairo_new_path(cr);
        // Centres the row of stars on the step: two stars sit at -0.1 s and 0.1 s, three at -0.2
        // s, 0 and 0.2 s.
        for (int k = 0; k < st.stars; ++k)
            Art::StarPath(cr, bx + w / 2 + (k - (st.stars - 1) / 2.0) * 0.2 * s, y + h * 0.45, 0.09 * s, 0.042 * s, 5, 0.01 * s);
        Fill(cr, kWhite, 0.9);
    }
}

void Signboard(cairo_t* cr, double x, double y, double w, double h) {
    // Two posts and a board with a candy frame; its middle is left plain for the game's text.
    const Rgb wood{0.72, 0.46, 0.26}, ink{0.35, 0.2, 0.1};
    for (int side = -1; side <= 1; side += 2) {
        double px = x + side * w * 0.36;
        GroundShadow(cr, px, y - 0.1, 0.22, 0.07);
        Outlined(
            cr, [=](cairo_t* c) { cairo_rectangle(c, px - 0.09, y - 0.1, 0.18, h * 0.7); }, px, y - 0.1 + h * 0.35, 0.18, h * 0.7, 0.025,
            ink, wood);
    }
    // The board begins 0.35 h above the ground point and is h high, so its top is at 1.35 h. It is
    // painted over the upper part of the posts.
    const double by = y + h * 0.35;
    Outlined(
        cr, [=](cairo_t* c) { Art::RoundedRect(c, x - w / 2, by, w, h, 0.22); }, x, by + h / 2, w, h, 0.04, ink, {0.95, 0.35, 0.55});
    cairo_save(cr);
    Art::RoundedRect(cr, x - w / 2, by, w, h, 0.22);
    cairo_clip(cr);
    cairo_new_path(cr);
    // The stripes lean to the right by h on their way up. Starting w to the left of the centre
    // lets them fill the upper left corner too, as long as h is no more than about half of w.
    for (double t = -w; t < w; t += 0.36) {
        cairo_move_to(cr, x + t, by - 0.1);
        cairo_line_to(cr, x + t + 0.16, by - 0.1);
        cairo_line_to(cr, x + t + 0.16 + h, by + h + 0.1);
        cairo_line_to(cr, x + t + h, by + h + 0.1);
        cairo_close_path(cr);
    }
    Fill(cr, kWhite, 0.85);
    cairo_restore(cr);
    // This panel lies 0.2 inside the board and leaves the stripes visible as a frame.
    Outlined(
        cr, [=](cairo_t* c) { Art::RoundedRect(c, x - w / 2 + 0.2, by + 0.2, w - 0.4, h - 0.4, 0.12); }, x, by + h / 2, w - 0.4, h - 0.4,
        0.03, ink.Lighter(0.2), {1, 0.96, 0.86});
    Art::RoundedRect(cr, x - w / 2 + 0.26, by + h - 0.36, w - 0.52, 0.1, 0.05);
    Fill(cr, kWhite, 0.8);
    // Gumdrops on the corners.
    std::vector<Circle> drops = {{x - w / 2 + 0.08, by + h - 0.05, 0.16}, {x + w / 2 - 0.08, by + h - 0.05, 0.16}};
    BallCluster(cr, drops, {0.4, 0.75, 1}, 0.7);
}

void Scaffold(cairo_t* cr, double x, double y, double w, double h) {
    const Rgb pole{0.85, 0.6, 0.35}, ink{0.4, 0.25, 0.12};
    cairo_new_path(cr);
    for (int k = 0; k <= 2; ++k) cairo_rectangle(cr, x - w / 2 + k * (w / 2) - 0.05, y, 0.1, h);
    for (int k = 1; k <= 2; ++k) cairo_rectangle(cr, x - w / 2 - 0.1, y + k * h / 2 - 0.08, w + 0.2, 0.1);
    cairo_set_line_width(cr, 0.04);
    Set(cr, ink);
    // All edges are stroked before the single fill, which then covers the lines inside the joints,
    // so poles and planks look joined.
    cairo_stroke_preserve(cr);
    Fill(cr, pole);
    cairo_new_path(cr);
    // Two braces, one across the lower left bay and one across the upper right, climb from the
    // left foot to the right top.
    cairo_move_to(cr, x - w / 2, y + 0.05);
    cairo_line_to(cr, x, y + h / 2 - 0.05);
    cairo_move_to(cr, x, y + h / 2 + 0.05);
    cairo_line_to(cr, x + w / 2, y + h - 0.05);
    Stroke(cr, pole.Darker(0.2), 0.06);
}

void Cone(cairo_t* cr, double x, double y, double s) {
    GroundShadow(cr, x, y, 0.18 * s, 0.06 * s);
    Outlined(
        cr,
        [=](cairo_t* c) {
            cairo_move_to(c, x - 0.15 * s, y);
            cairo_line_to(c, x - 0.03 * s, y + 0.42 * s);
            cairo_line_to(c, x + 0.03 * s, y + 0.42 * s);
            cairo_line_to(c, x + 0.15 * s, y);
            cairo_close_path(c);
        },
        x, y + 0.21 * s, 0.3 * s, 0.42 * s, 0.015 * s, {0.5, 0.2, 0.05}, {1, 0.5, 0.12});
    cairo_new_path(cr);
    cairo_rectangle(cr, x - 0.1 * s, y + 0.14 * s, 0.2 * s, 0.06 * s);
    cairo_rectangle(cr, x - 0.06 * s, y + 0.28 * s, 0.12 * s, 0.05 * s);
    Fill(cr, kWhite);
    // The foot plate is painted last, over the lower end of the cone.
    Art::RoundedRect(cr, x - 0.2 * s, y - 0.02 * s, 0.4 * s, 0.05 * s, 0.02 * s);
    Fill(cr, {0.85, 0.35, 0.08});
}

void Crate(cairo_t* cr, double x, double y, double s) {
    GroundShadow(cr, x + 0.05 * s, y, 0.3 * s, 0.08 * s);
    const Rgb wood{0.85, 0.62, 0.36}, ink{0.42, 0.26, 0.12};
    Outlined(
        cr, [=](cairo_t* c) { cairo_rectangle(c, x - 0.22 * s, y, 0.44 * s, 0.4 * s); }, x, y + 0.2 * s, 0.44 * s, 0.4 * s, 0.02 * s, ink,
        wood);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 0.2 * s, y + 0.02 * s);
    cairo_line_to(cr, x + 0.2 * s, y + 0.38 * s);
    cairo_move_to(cr, x - 0.22 * s, y + 0.2 * s);
    cairo_line_to(cr, x + 0.22 * s, y + 0.2 * s);
    Stroke(cr, wood.Darker(0.3), 0.04 * s);
    // The lighter top board covers the upper end of the diagonal, so it has to follow the stroke.
    cairo_rectangle(cr, x - 0.22 * s, y + 0.34 * s, 0.44 * s, 0.06 * s);
    Fill(cr, wood.Lighter(0.3));
}

// Soft clouds filling a band of the sky (beyond the edge of the map).
void CloudBank(const Canvas& cv, double yLo, double yHi, bool below, unsigned seed) {
    if (!cv.Sees(yLo - 1.1, yHi + 1.1)) return;  // puffs reach a unit beyond the band
    cairo_t* cr = cv.cr;
    const int n = 26;
    // The passes cover all puffs in turn: bluish edges, bodies, highlights. The bodies hide the
    // edges between puffs, so the bank looks like one cloud.
    for (int pass = 0; pass < 3; ++pass) {
        cairo_new_path(cr);
        for (int k = 0; k < n; ++k) {
            // One puff per slot, shifted by at most 0.6 of a slot, so that the row has no wide
            // gaps but no regular beat either. It starts half a unit beyond the map's side.
            double x = -kHalfWidth - 0.5 + (kWidth + 1) * (k + Jitter(seed, k) * 0.6) / n;
            double t = Jitter(seed + 1, k);
            // The puffs use 80 percent of the band and start 0.2 from the side next to the map. In
            // a band from 0 to 3 they lie between 0.4 and 2.8 if it is below the map, and between
            // 0.2 and 2.6 if above.
            double y = below ? yHi - 0.2 - t * (yHi - yLo) * 0.8 : yLo + 0.2 + t * (yHi - yLo) * 0.8;
            double r = 0.45 + 0.5 * Jitter(seed + 2, k);
            if (pass == 0) Art::CirclePath(cr, x, y - 0.06, r + 0.05);
            else if (pass == 1) Art::CirclePath(cr, x, y, r);
            else Art::CirclePath(cr, x - r * 0.2, y + r * 0.25, r * 0.6);
        }
        Fill(cr, pass == 0 ? Rgb{0.7, 0.78, 0.95} : pass == 1 ? Rgb{0.93, 0.95, 1} : kWhite, pass == 2 ? 0.8 : 1);
    }
}

// ---- water -----------------------------------------------------------------------------------------
void Water(cairo_t* cr, const std::vector<Vec>& outline, Rgb deep, Rgb shallow, unsigned seed, Rgb bank) {
    // The box around the outline sets the gradient's height and the area for the ripples. The
    // outline needs at least three points, since SmoothClosed adds nothing for fewer.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const Vec& p : outline) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    SmoothClosed(cr, outline);
    // The stroke is centred on the shore, and the water covers its inner half later, so 0.15 of
    // the bank remains visible.
    Stroke(cr, bank, 0.3);
    SmoothClosed(cr, outline);
    Stroke(cr, bank.Darker(0.2), 0.12, 0.7);
    SmoothClosed(cr, outline);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y1, 0, y0);
    AddStop(g, 0, shallow);
    AddStop(g, 1, deep);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    SmoothClosed(cr, outline);
    // From here on drawing is limited to the water. The pale rim can be a stroke 0.22 wide of
    // which the inner 0.11 remains, and ripples near the shore are cut at it.
    cairo_clip(cr);
    // A lighter rim of shallows inside the shore.
    SmoothClosed(cr, outline);
    Stroke(cr, shallow.Lighter(0.35), 0.22, 0.55);
    // The number of ripples follows the area of the box: 4 by 2 units give 20 + 3 = 23. Those that
    // fall outside the outline are clipped, so the water may show fewer.
    for (int k = 0; k < int((x1 - x0) * (y1 - y0) * 2.5) + 3; ++k) {
        double px = x0 + (x1 - x0) * Jitter(seed, k), py = y0 + (y1 - y0) * Jitter(seed + 1, k);
        double l = 0.12 + 0.14 * Jitter(seed + 2, k);
        cairo_move_to(cr, px - l, py);
        cairo_curve_to(cr, px - l / 2, py + 0.04, px + l / 2, py + 0.04, px + l, py);
        Stroke(cr, kWhite, 0.035, 0.45);
    }
    for (int k = 0; k < int((x1 - x0) * (y1 - y0) * 0.6) + 2; ++k)
        Twinkle(cr, x0 + (x1 - x0) * Jitter(seed + 5, k), y0 + (y1 - y0) * Jitter(seed + 6, k), 0.07, 0.8);
    cairo_restore(cr);
}

void LilyPad(cairo_t* cr, double x, double y, double r) {
    Outlined(
        cr,
        [=](cairo_t* c) {
            // The arc leaves out half a radian, and the line to the centre turns that gap into the
            // leaf's notch.
            cairo_arc(c, x, y, r, 0.5, 2 * kPi);
            cairo_line_to(c, x, y);
            cairo_close_path(c);
        },
        x, y, 2 * r, 2 * r, 0.015, {0.2, 0.45, 0.2}, {0.45, 0.8, 0.35});
    Flower(cr, x + 0.3 * r, y + 0.2 * r, 0.7 * r, {1, 0.7, 0.85});
}

void River(cairo_t* cr, const std::vector<Vec>& centre, double width, Rgb body, Rgb light, Rgb bank) {
    // The same centre line is stroked with falling widths, so each layer leaves a border of the
    // one before. For a width of 1 these are 1.42, 1.3, 1 and 0.8, followed by a narrow streak of
    // light.
    SmoothOpen(cr, centre);
    Stroke(cr, bank.Darker(0.35), width + 0.42);
    SmoothOpen(cr, centre);
    Stroke(cr, bank, width + 0.3);
    SmoothOpen(cr, centre);
    Stroke(cr, body.Darker(0.3), width);
    SmoothOpen(cr, centre);
    Stroke(cr, body, width * 0.8);
    cairo_save(cr);
    // Only the points of the streak are shifted. The restore comes before the stroke, so the line
    // width and later drawing are unaffected.
    cairo_translate(cr, -width * 0.12, width * 0.1);
    SmoothOpen(cr, centre);
    cairo_restore(cr);
    Stroke(cr, light, width * 0.22, 0.55);
}

// ---- placement -------------------------------------------------------------------------------------
Placer::Placer(const MapPath& path, std::vector<Vec> buttons, double height) : path_(path), buttons_(std::move(buttons)), height_(height) {}

// Tells whether a prop with its foot at (x, y) keeps off the path, the buttons and the seams.
// radius is its half width and rise its height above the foot.
bool Placer::ClearOfPath(double x, double y, double radius, double rise) const {
    // Props stay out of the bands at both seams, with some room to spare, as whatever crossed the
    // edge would be missing from the neighbouring location's picture.
    if (y - radius * 0.4 < kSeamBand + 0.1 || y + rise > height_ - kSeamBand - 0.15) return false;
    for (const Vec& b : buttons_) {
        // A button, its stars and the icons that stand above it.
        if (std::fabs(x - b.x) < 0.75 + radius && y + rise > b.y - 0.7 && y < b.y + 1.45) return false;
    }
    for (int k = 0; k <= 2; ++k) {
        // The path is measured from the foot, the middle and the top, since a tall prop may stand
        // beside the path and still cover it higher up, where the path bends back.
        Vec p{x, y + rise * k / 2.0};
        if (path_.Distance(p) < kPathWidth * 0.5 + radius + 0.08) return false;
    }
    return true;
}

// Checks the reserved circles in keep_ strictly and the props in taken_ more loosely. The loose
// test shrinks the sum of the radii to 0.8 and stretches y by 1.4: two props of radius 0.5 may
// stand 0.8 apart sideways but about 0.57 apart in depth, so they overlap a little like a grove.
bool Placer::Free(double x, double y, double radius, double rise) const {
    for (const KeepOut& k : keep_)
        if (std::hypot(x - k.x, y - k.y) < k.r + radius) return false;
    for (const KeepOut& k : taken_)
        if (std::hypot(x - k.x, (y - k.y) * 1.4) < (k.r + radius) * 0.8) return false;
    return ClearOfPath(x, y, radius, rise);
}

// Tries random places and keeps the free ones. tries is a number of attempts, so a crowded area
// yields fewer props. Earlier calls claim their places first, which makes the order of the calls
// part of the layout.
void Placer::Scatter(std::vector<Spot>& out, int kind, int tries, double x0, double x1, double y0, double y1, double smin,
                     double smax, double radius, double rise, unsigned seed) {
    for (int k = 0; k < tries; ++k) {
        double s = smin + (smax - smin) * Jitter(seed + 2, k);
        double x = x0 + (x1 - x0) * Jitter(seed, k), y = y0 + (y1 - y0) * Jitter(seed + 1, k);
        if (!Free(x, y, radius * s, rise * s)) continue;
        // The seed later decides the prop's colour and shape in DrawSpot. Multiplying by 131
        // separates the runs of seeds of different calls, and unsigned overflow simply wraps.
        Spot spot{x, y, s, kind, seed * 131u + unsigned(k)};
        out.push_back(spot);
        // Claimed at once, so that later attempts of the same call also keep their distance. The
        // radius grows with the prop's scale, as in the test above.
        Take(spot, radius * s);
    }
}

void SortForDrawing(std::vector<Spot>& spots) {
    // A larger y is farther away and is painted first. The stable sort keeps props of equal height
    // in the order they were added, so overlaps come out the same each time.
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.y > b.y; });
}

// ---- scenes --------------------------------------------------------------------------------------
Scene NewScene(const char* name) {
    Scene s;
    // The name must be one that Build defines, because the result is used without a null check.
    // The pointer leads into the constant table and stays valid.
    s.loc = FindLocation(name);
    s.path = s.loc->Path();
    s.buttons = s.loc->Locators();
    return s;
}

// Chooses the painter by kind and takes the colours from the spot's seed, so a prop looks the same
// in every tile it touches. The palette must hold four tree and lollipop colours, three for
// gumdrops and two for bushes. A kind without a case draws nothing.
void DrawSpot(cairo_t* cr, const Spot& s, const Palette& p) {
    const unsigned v = s.seed;
    switch (s.kind) {
        case kTree: CandyTree(cr, s.x, s.y, s.s, p.trees[v % 4], v); break;
        case kLolly: LollipopTree(cr, s.x, s.y, s.s, p.lollies[v % 4][0], p.lollies[v % 4][1], v); break;
        case kGumdrop: Gumdrops(cr, s.x, s.y, s.s, p.gumdrops[v % 3], v); break;
        case kBush: Bush(cr, s.x, s.y, s.s, p.bushes[v % 2], v); break;
        case kMushroom: Mushroom(cr, s.x, s.y, s.s, v % 2 ? Rgb{0.92, 0.22, 0.3} : Rgb{0.98, 0.55, 0.2}); break;
        case kCane: CandyCane(cr, s.x, s.y, s.s, v % 2); break;
        case kPebble: Pebble(cr, s.x, s.y, s.s, p.pebble, v); break;
        case kCookie: Cookie(cr, s.x, s.y, s.s, v); break;
        case kSweet: {
            static const Rgb c[4] = {{0.95, 0.3, 0.45}, {0.35, 0.65, 0.98}, {1, 0.78, 0.2}, {0.6, 0.4, 0.9}};
            // The sweet is tilted by at most 0.4 radians either way, for Jitter values from 0 to
            // 1.
            WrappedSweet(cr, s.x, s.y, s.s, c[v % 4], (Jitter(v, 1) - 0.5) * 0.8);
            break;
        }
        case kPine: FrostedPine(cr, s.x, s.y, s.s, p.trees[v % 4], v); break;
        case kPalm: PalmTree(cr, s.x, s.y, s.s, v % 2); break;
        case kDonut: {
            static const Rgb c[3] = {{1, 0.55, 0.72}, {0.55, 0.35, 0.22}, {0.7, 0.9, 1}};
            Donut(cr, s.x, s.y, s.s, c[v % 3]);
            break;
        }
        case kCottage: {
            static const Rgb roofs[3] = {{0.98, 0.5, 0.66}, {0.45, 0.7, 0.98}, {0.6, 0.45, 0.9}};
            Cottage(cr, s.x, s.y, s.s, roofs[v % 3]);
            break;
        }
        case kWindmill: Windmill(cr, s.x, s.y, s.s); break;
        case kMushroomHouse: MushroomHouse(cr, s.x, s.y, s.s); break;
        case kCupcakeHouse: {
            static const Rgb frost[4] = {{1, 0.62, 0.78}, {0.62, 0.9, 0.78}, {1, 0.96, 0.9}, {0.78, 0.62, 1}};
            static const Rgb wrap[3] = {{0.4, 0.7, 1}, {1, 0.78, 0.3}, {0.98, 0.45, 0.55}};
            // The frosting goes by 4 and the wrapper by 3, so twelve successive seeds give twelve
            // different pairs.
            CupcakeHouse(cr, s.x, s.y, s.s, frost[v % 4], wrap[v % 3]);
            break;
        }
        case kSnowman: Snowman(cr, s.x, s.y, s.s); break;
        case kLamp: Lamp(cr, s.x, s.y, s.s); break;
        // Rock candy has no palette entry of its own: it borrows a gumdrop colour and pales it
        // with 35 percent white.
        case kRock: RockCandy(cr, s.x, s.y, s.s, p.gumdrops[v % 3].Mix(kWhite, 0.35), v); break;
        case kGiantLolly: LollipopTree(cr, s.x, s.y, s.s, p.lollies[v % 4][0], p.lollies[v % 4][1], v); break;
        case kLighthouse: Lighthouse(cr, s.x, s.y, s.s); break;
        case kScoop: {
            static const Rgb flavours[4] = {{1, 0.62, 0.75}, {0.6, 0.9, 0.75}, {0.62, 0.42, 0.3}, {0.98, 0.9, 0.62}};
            Scoop(cr, s.x, s.y, s.s, flavours[v % 4], v);
            break;
        }
        case kFlag: Flag(cr, s.x, s.y, s.s, p.gumdrops[v % 3]); break;
        // For a fence s is its length, centred on x: a value of 2 runs from x - 1 to x + 1.
        case kFence: FenceRun(cr, s.x - s.s / 2, s.x + s.s / 2, s.y, {0.95, 0.45, 0.6}, kWhite); break;
        case kFlowerBed: {
            static const Rgb c[4] = {{1, 0.5, 0.68}, {1, 0.88, 0.3}, {1, 1, 1}, {0.72, 0.55, 1}};
            // The second colour is the next one in the table, so the two colours of a bed always
            // differ.
            FlowerBed(cr, s.x, s.y, s.s, c[v % 4], c[(v + 1) % 4], v);
            break;
        }
    }
}

// Paints the spots in list order and does not sort them, so SortForDrawing has to run beforehand.
// Spots beyond the tile are skipped.
void DrawSpots(const Canvas& cv, const Scene& sc, const Palette& p) {
    for (const Spot& s : sc.spots) {
        const double reach = s.kind == kFence ? 0.5 : 1.6 * s.s;  // a fence's scale is its length
        if (cv.Sees(s.y - (s.kind == kFence ? 0.1 : 0.4 * s.s), s.y + reach)) DrawSpot(cv.cr, s, p);
    }
}

// The seams of an episode location: the shared verge at the bottom and at the top.
void Verges(const Canvas& cv, const Scene& sc, Rgb ground) {
    // Both strips grow into the location: upwards from the bottom edge, downwards from the top
    // one. The seeds shape just the wavy inner edge, while the plants on the seam come from
    // constants inside SeamVerge.
    SeamVerge(cv, 0, +1, 11, ground);
    SeamVerge(cv, sc.loc->height, -1, 23, ground);
}


// Places one large prop at the wanted point or as near to it as there is room. If no place within
// about 1.8 units is free, nothing is added and the caller is not told.
void Feature(Scene& s, Placer& p, int kind, double x, double y, double scale, double radius, unsigned seed) {
    // Nudged to the nearest place clear of the path and the buttons, so that moving the path
    // never buries a button under a house.
    const double rise = scale * 1.1;
    for (double r = 0; r <= 1.8; r += 0.15)
        for (int k = 0; k < (r == 0 ? 1 : 12); ++k) {
            double a = k * Art::kPi / 6, fx = x + r * std::cos(a), fy = y + r * std::sin(a);
            // The test uses 0.55 of the radius, so a building may stand fairly close to the path
            // and to others. The full radius is claimed below, which holds later props further
            // off.
            if (!p.Free(fx, fy, radius * 0.55, rise)) continue;
            Spot spot{fx, fy, scale, kind, seed};
            s.spots.push_back(spot);
            p.Take(spot, radius);
            // In addition to the loose claim this reserves a strict circle, moved up by half the
            // radius to cover the body of the building. Free lets nothing else into it, so props
            // added later do not hide the building or stick out of it.
            p.Keep({fx, fy + radius * 0.5, radius});
            return;
        }
}


}  // namespace Kestrel::Platform::MapArt
