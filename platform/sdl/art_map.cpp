// The level map's landscapes: one painted location per episode template and the special
// locations at the ends of a stage, each cut into tiles that the map stacks edge to edge.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_map.h"
#include "platform/sdl/art_map_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace MapArt;
using Art::AddStop;
using Art::Jitter;
using Art::kPi;
using Art::kWhite;
using Art::Set;

// ---- sweet meadow --------------------------------------------------------------------------------
const Palette kMeadowPalette{{{0.98, 0.5, 0.66}, {0.55, 0.85, 0.45}, {1, 0.72, 0.3}, {0.72, 0.55, 0.95}},
                             {{0.95, 0.3, 0.45}, {1, 0.7, 0.2}, {0.55, 0.4, 0.9}},
                             {{0.36, 0.7, 0.3}, {0.3, 0.62, 0.38}},
                             {{{0.98, 0.35, 0.55}, {1, 1, 1}}, {{0.4, 0.75, 1}, {1, 1, 1}}, {{1, 0.8, 0.2}, {1, 0.45, 0.3}}, {{0.6, 0.4, 0.95}, {1, 0.8, 0.95}}},
                             {0.78, 0.76, 0.8}};

// Lays out the meadow once, on first use, and keeps it for the rest of the program. The tiles are
// painted separately, so they have to share one layout for props and path to meet at the seams.
const Scene& MeadowScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapCandyMeadow");
        Placer p(s.path, s.buttons, s.loc->height);
        // Keep has to come before the scatters that should respect it. The circle encloses the
        // corner points that PaintMeadow gives the pond, so moving the pond means changing both.
        p.Keep({-2.5, 3.2, 1.7});  // the pond
        Feature(s, p, kCottage, 2.6, 7.6, 1.45, 0.95, 0);
        Feature(s, p, kWindmill, -2.4, 12.2, 1.35, 0.8);
        Feature(s, p, kCottage, 3.0, 16.9, 1.2, 0.8, 1);
        // Groves along the sides, a few trees inside the bends, flowers and bushes between.
        const double groves[][4] = {{-4.6, 1.2, 1.4, 2.2}, {4.4, 4.6, 1.2, 2.4}, {-4.5, 6.5, 1.0, 3.5}, {0.0, 8.4, 1.4, 1.6},
                                    {4.4, 10.2, 1.2, 1.6}, {-4.4, 14.6, 1.2, 2.6}, {0.9, 13.0, 1.0, 1.4}, {4.5, 19.0, 1.2, 1.4},
                                    {-1.0, 18.0, 1.4, 1.4}, {-0.6, 3.0, 1.0, 1.2}};
        // The grove number makes the last argument of each scatter different: 200, 207, 214 and so
        // on.
        unsigned g = 0;
        for (auto& v : groves)
            p.Scatter(s.spots, kTree, 14, v[0] - v[2], v[0] + v[2], v[1] - v[3] / 2, v[1] + v[3] / 2, 0.95, 1.3, 0.4, 1.1, 200 + 7 * g++);
        p.Scatter(s.spots, kLolly, 24, -5.2, 5.2, 0, 20.5, 0.8, 1.05, 0.3, 1.2, 107);
        p.Scatter(s.spots, kBush, 70, -5.2, 5.2, 0, 20.5, 0.8, 1.15, 0.34, 0.3, 105);
        p.Scatter(s.spots, kGumdrop, 30, -5.2, 5.2, 0, 20.5, 0.8, 1.1, 0.36, 0.3, 103);
        p.Scatter(s.spots, kFlowerBed, 90, -5.1, 5.1, 0, 20.5, 0.8, 1.2, 0.3, 0.2, 109);
        p.Scatter(s.spots, kMushroom, 40, -5.1, 5.1, 0, 20.5, 0.8, 1.2, 0.2, 0.4, 111);
        // Must follow the last addition to s.spots, or later props would fall outside the drawing
        // order.
        SortForDrawing(s.spots);
        // Grass stays 0.8 away from both ends of the location.
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.8, s.loc->height - 0.8, 360, 77);
        return s;
    }();
    return sc;
}

// Follows the same order of steps as PaintEpisode, with the pond painted between the grass and the
// path.
void PaintMeadow(const Canvas& cv) {
    const Scene& sc = MeadowScene();
    const Rgb ground{0.49, 0.77, 0.33};
    GroundGradient(cv, 0, ground, sc.loc->height, {0.46, 0.75, 0.38});
    // Bands run from y = 19.8 down to 1.6. Smaller y is nearer to the viewer, so the nearer hills
    // are painted over the farther ones.
    for (int k = 7; k >= 0; --k) {
        double y = 1.6 + k * 2.6;
        Rgb crest = k % 2 ? Rgb{0.64, 0.87, 0.4} : Rgb{0.58, 0.85, 0.44};
        HillBand(cv, y, 0.4, k * 1.7, crest, ground.Darker(0.12), 2.6);
    }
    Verges(cv, sc, ground);
    PaintGrass(cv, sc.grass, ground.Darker(0.3), ground.Lighter(0.25));
    // Tiles that do not show this stretch skip the pond. The range must enclose all that is
    // painted inside, or a tile would miss its part of it: the corner points span 2.1 to 4.5.
    if (cv.Sees(1.5, 5)) {
        Water(cv.cr, {{-4.1, 3.0}, {-3.6, 4.1}, {-2.3, 4.5}, {-1.1, 3.9}, {-0.9, 2.9}, {-1.8, 2.1}, {-3.3, 2.1}}, {0.25, 0.55, 0.92},
              {0.5, 0.85, 1}, 5);
        for (const Vec& lily : {Vec{-3.2, 3.6}, Vec{-1.6, 3.1}, Vec{-2.5, 2.6}}) {
            LilyPad(cv.cr, lily.x, lily.y, 0.2);
        }
    }
    PaintPath(cv, sc.path, sc.buttons, true, true);
    DrawSpots(cv, sc, kMeadowPalette);
}

// Common steps of an episode landscape: its ground, hills, the seams, grass, then what lies on
// the ground, the path, what crosses it, and the props standing up.
struct Look {
    // The ground colour runs from y = 0 to groundTop at the full height; it is also used for the
    // verges and, darkened, for the hills. The two crests alternate from band to band.
    Rgb ground, groundTop, crestA, crestB;
    double hillAmplitude = 0.4;
    Rgb grassDark, grassLight;
};

// The two callbacks put a location's own features at fixed depths: onGround is covered by the
// path, overPath covers it, and the props of the scene are drawn after both. Either may be null.
// They run once for each tile painted, so they should test cv.Sees before costly drawing.
void PaintEpisode(const Canvas& cv, const Scene& sc, const Look& look, const Palette& pal, const std::function<void()>& onGround,
                  const std::function<void()>& overPath) {
    GroundGradient(cv, 0, look.ground, sc.loc->height, look.groundTop);
    for (int k = 7; k >= 0; --k)
        HillBand(cv, 1.6 + k * 2.6, look.hillAmplitude, k * 1.7 + sc.loc->height, k % 2 ? look.crestA : look.crestB, look.ground.Darker(0.12),
                 2.6);
    Verges(cv, sc, look.ground);
    PaintGrass(cv, sc.grass, look.grassDark, look.grassLight);
    if (onGround) onGround();
    PaintPath(cv, sc.path, sc.buttons, true, true);
    if (overPath) overPath();
    DrawSpots(cv, sc, pal);
}

// Keeps scattered props off a line (a river) `r` either side of it.
void KeepOffLine(Placer& p, const std::vector<Vec>& line, double r) {
    MapPath m(line, 0.2);
    // Circles of radius r every 0.6 r overlap, so no gap is left along the line: with r = 0.8 they
    // are 0.48 apart.
    for (double s = 0; s <= m.length(); s += r * 0.6) {
        Vec q = m.At(s);
        // The circles are lowered by half a radius because a prop stands upwards from its foot and
        // would hide the river from below. With r = 0.8 the strip reaches 1.2 below the line but
        // only 0.4 above it.
        p.Keep({q.x, q.y - r * 0.5, r});
    }
}

// Where the path crosses a line (a river): the arc lengths along the path.
std::vector<double> Crossings(const MapPath& path, const std::vector<Vec>& line) {
    MapPath m(line, 0.05);
    std::vector<double> out;
    bool was = false;
    for (double s = 0; s <= path.length(); s += 0.05) {
        bool on = m.Distance(path.At(s)) < 0.05;
        // Only the first step of a run is kept, so a crossing gives one entry, at its near edge. A
        // path that leaves the band and returns gives a second one.
        if (on && !was) out.push_back(s);
        was = on;
    }
    return out;
}

// ---- lollipop forest -----------------------------------------------------------------------------
const Palette kForestPalette{{{0.8, 0.45, 0.95}, {0.98, 0.5, 0.7}, {0.4, 0.8, 0.7}, {1, 0.7, 0.35}},
                             {{0.98, 0.35, 0.6}, {0.5, 0.45, 0.95}, {1, 0.75, 0.25}},
                             {{0.3, 0.62, 0.5}, {0.45, 0.4, 0.8}},
                             {{{0.98, 0.3, 0.5}, {1, 1, 1}}, {{0.35, 0.7, 1}, {1, 0.95, 0.5}}, {{0.65, 0.35, 0.95}, {1, 0.75, 0.9}}, {{1, 0.6, 0.2}, {1, 1, 1}}},
                             {0.7, 0.65, 0.8}};
// The outline for painting only. ForestScene keeps props away with a circle of its own, and
// PaintForest tests a fixed range of y, so all three have to move together.
const std::vector<Vec> kForestPond = {{1.4, 2.6}, {1.9, 3.7}, {3.2, 4.0}, {4.3, 3.4}, {4.3, 2.3}, {3.2, 1.7}, {2.0, 1.8}};

const Scene& ForestScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapLollipopForest");
        Placer p(s.path, s.buttons, s.loc->height);
        // Centre and radius enclose the corner points of kForestPond.
        p.Keep({2.9, 2.6, 1.7});
        Feature(s, p, kMushroomHouse, -2.8, 6.4, 1.35, 0.95);
        Feature(s, p, kGiantLolly, 2.7, 10.0, 2.3, 0.7, 0);
        Feature(s, p, kGiantLolly, -2.6, 15.0, 2.1, 0.7, 2);
        Feature(s, p, kMushroomHouse, 3.0, 18.0, 1.1, 0.8);
        const double groves[][4] = {{-4.6, 1.6, 1.0, 2.4}, {4.6, 6.0, 1.0, 3.0}, {-4.6, 9.4, 1.0, 2.6}, {0.5, 11.2, 1.2, 1.4},
                                    {4.6, 13.0, 1.0, 2.0}, {-4.6, 17.8, 1.0, 3.0}, {0.2, 15.6, 1.2, 1.2}, {0.6, 7.0, 1.2, 1.2}};
        unsigned g = 0;
        // Lollipops go first and trees second within the same bounds. Both use the same grove
        // number, which is why it is increased only in the second call.
        for (auto& v : groves) {
            p.Scatter(s.spots, kLolly, 18, v[0] - v[2], v[0] + v[2], v[1] - v[3] / 2, v[1] + v[3] / 2, 1.0, 1.45, 0.32, 1.3, 300 + 7 * g);
            p.Scatter(s.spots, kTree, 6, v[0] - v[2], v[0] + v[2], v[1] - v[3] / 2, v[1] + v[3] / 2, 0.95, 1.25, 0.4, 1.1, 400 + 7 * g++);
        }
        p.Scatter(s.spots, kCane, 20, -5.1, 5.1, 0, 20.5, 0.8, 1.1, 0.2, 0.7, 121);
        p.Scatter(s.spots, kMushroom, 50, -5.1, 5.1, 0, 20.5, 0.9, 1.4, 0.2, 0.4, 123);
        p.Scatter(s.spots, kGumdrop, 40, -5.2, 5.2, 0, 20.5, 0.8, 1.1, 0.36, 0.3, 125);
        p.Scatter(s.spots, kBush, 50, -5.2, 5.2, 0, 20.5, 0.8, 1.1, 0.34, 0.3, 127);
        p.Scatter(s.spots, kFlowerBed, 60, -5.1, 5.1, 0, 20.5, 0.8, 1.2, 0.3, 0.2, 129);
        SortForDrawing(s.spots);
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.8, s.loc->height - 0.8, 300, 79);
        return s;
    }();
    return sc;
}

void PaintForest(const Canvas& cv) {
    const Scene& sc = ForestScene();
    // The values follow the order of the members of Look: ground, groundTop, the two crests, the
    // hill amplitude, then the dark and light grass.
    const Look look{{0.38, 0.7, 0.52}, {0.36, 0.66, 0.56}, {0.5, 0.8, 0.58}, {0.46, 0.76, 0.62}, 0.45, {0.22, 0.48, 0.36}, {0.55, 0.85, 0.65}};
    PaintEpisode(
        cv, sc, look, kForestPalette,
        [&] {
            // The return leaves only this callback; PaintEpisode goes on with the path and the
            // props.
            if (!cv.Sees(1, 4.5)) return;
            Water(cv.cr, kForestPond, {0.95, 0.45, 0.65}, {1, 0.72, 0.85}, 9);
            for (const Vec& lily : {Vec{2.3, 2.5}, Vec{3.6, 3.2}}) LilyPad(cv.cr, lily.x, lily.y, 0.18);
        },
        nullptr);
}

// ---- chocolate river -----------------------------------------------------------------------------
const Palette kChocolatePalette{{{0.98, 0.9, 0.75}, {0.98, 0.55, 0.7}, {0.6, 0.4, 0.28}, {0.6, 0.88, 0.75}},
                                {{0.55, 0.32, 0.2}, {0.98, 0.4, 0.55}, {1, 0.8, 0.35}},
                                {{0.6, 0.42, 0.28}, {0.72, 0.55, 0.35}},
                                {{{0.55, 0.32, 0.2}, {1, 0.95, 0.85}}, {{0.98, 0.4, 0.55}, {1, 1, 1}}, {{1, 0.8, 0.3}, {0.6, 0.35, 0.2}}, {{0.5, 0.8, 1}, {1, 1, 1}}},
                                {0.7, 0.55, 0.45}};
// The rivers run from x = -5.8 to 5.8, past the 5.2 at which the scattered props end. The same
// points serve to keep props away, to find the bridges and to paint the water, so an edit here
// moves all of them.
const std::vector<Vec> kRiverLow = {{-5.8, 8.5}, {-3.4, 8.6}, {-1.8, 8.1}, {0.2, 8.3}, {2.2, 8.6}, {3.6, 8.4}, {5.8, 8.6}};
// This lies across kRiverLow, which runs at about y = 8.5 here, so that the river seems to flow in
// and out.
const std::vector<Vec> kChocolateLake = {{2.0, 8.5}, {2.6, 9.4}, {3.9, 9.6}, {5.0, 9.0}, {5.0, 7.8}, {3.8, 7.3}, {2.6, 7.6}};
const std::vector<Vec> kRiverHigh = {{-5.8, 16.9}, {-3.4, 17.05}, {-1.5, 16.7}, {0.5, 17.1}, {2.5, 16.7}, {5.8, 17.0}};

const Scene& ChocolateScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapChocolateRiver");
        Placer p(s.path, s.buttons, s.loc->height);
        // The rivers and the lake are reserved before anything is placed.
        KeepOffLine(p, kRiverLow, 0.8);
        KeepOffLine(p, kRiverHigh, 0.8);
        p.Keep({3.5, 8.0, 1.6});
        Feature(s, p, kCottage, -2.6, 2.6, 1.4, 0.95, 2);
        Feature(s, p, kCottage, -2.6, 12.3, 1.25, 0.85, 0);
        const double groves[][4] = {{4.5, 5.6, 1.0, 2.4}, {-4.6, 4.6, 1.0, 2.0}, {0.2, 11.8, 1.2, 1.2}, {-4.5, 12.0, 1.0, 3.0},
                                    {4.5, 10.0, 1.0, 2.0}, {4.4, 18.6, 1.1, 2.2}, {1.8, 18.8, 1.0, 1.2}, {-0.2, 3.6, 1.0, 1.4}};
        unsigned g = 0;
        for (auto& v : groves)
            p.Scatter(s.spots, kTree, 12, v[0] - v[2], v[0] + v[2], v[1] - v[3] / 2, v[1] + v[3] / 2, 0.95, 1.3, 0.4, 1.1, 500 + 7 * g++);
        p.Scatter(s.spots, kCookie, 40, -5.1, 5.1, 0, 20.5, 0.9, 1.4, 0.26, 0.2, 131);
        p.Scatter(s.spots, kDonut, 24, -5.1, 5.1, 0, 20.5, 0.9, 1.3, 0.32, 0.2, 133);
        p.Scatter(s.spots, kSweet, 40, -5.1, 5.1, 0, 20.5, 0.9, 1.3, 0.3, 0.2, 135);
        p.Scatter(s.spots, kRock, 24, -5.1, 5.1, 0, 20.5, 0.8, 1.2, 0.3, 0.6, 137);
        p.Scatter(s.spots, kGumdrop, 30, -5.2, 5.2, 0, 20.5, 0.8, 1.1, 0.36, 0.3, 139);
        p.Scatter(s.spots, kBush, 30, -5.2, 5.2, 0, 20.5, 0.8, 1.1, 0.34, 0.3, 141);
        SortForDrawing(s.spots);
        // Bridges are stored as arc lengths along the path, not as points, so that PaintChocolate
        // can lay each deck along the curve. They come from the path and rivers alone and do not
        // depend on the props.
        for (const auto* river : {&kRiverLow, &kRiverHigh})
            for (double at : Crossings(s.path, *river)) s.bridges.push_back(at);
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.8, s.loc->height - 0.8, 220, 81);
        return s;
    }();
    return sc;
}

void PaintChocolate(const Canvas& cv) {
    const Scene& sc = ChocolateScene();
    const Look look{{0.93, 0.78, 0.52}, {0.9, 0.74, 0.5}, {0.98, 0.86, 0.62}, {0.96, 0.82, 0.58}, 0.35, {0.7, 0.5, 0.3}, {1, 0.9, 0.7}};
    PaintEpisode(
        cv, sc, look, kChocolatePalette,
        [&] {
            cairo_t* cr = cv.cr;
            // Cookie crumbs over the caramel ground.
            if (cv.Sees(0, sc.loc->height)) {
                cairo_new_path(cr);
                // The position of a crumb comes from its number k and not from the tile, so a
                // crumb cut by a seam continues in the next tile. The test below only skips those
                // out of sight; its margin of 0.1 is more than the crumb's radius.
                for (int k = 0; k < 260; ++k) {
                    double x = -5.1 + 10.2 * Jitter(83, k), y = 0.8 + (sc.loc->height - 1.6) * Jitter(84, k);
                    if (cv.Sees(y - 0.1, y + 0.1)) Art::EllipsePath(cr, x, y, 0.04, 0.025, k);
                }
                // One fill for all crumbs, so overlapping ones do not add up to a darker patch.
                Fill(cr, {0.72, 0.5, 0.3}, 0.5);
            }
            for (const auto* river : {&kRiverLow, &kRiverHigh}) {
                double lo = 1e9, hi = -1e9;
                // The extent is taken from the points: kRiverLow spans 8.1 to 8.6, so it is
                // painted for tiles that see 7.1 to 9.6. The margin of 1 leaves room for the
                // banks.
                for (const Vec& v : *river) lo = std::min(lo, v.y), hi = std::max(hi, v.y);
                if (cv.Sees(lo - 1, hi + 1)) River(cr, *river, 0.9, {0.45, 0.24, 0.14}, {0.75, 0.5, 0.35}, {0.98, 0.88, 0.66});
            }
            // Painted after the rivers, so the lake covers the banks of kRiverLow where it passes
            // through.
            if (cv.Sees(7, 10)) {
                // The river widens into a chocolate lake with marshmallows afloat.
                Water(cr, kChocolateLake, {0.38, 0.2, 0.12}, {0.6, 0.36, 0.22}, 19);
                for (const Vec& m : {Vec{3.0, 8.7}, Vec{4.2, 8.2}, Vec{3.6, 9.1}}) {
                    Outlined(
                        cr, [m](cairo_t* c) { Art::RoundedRect(c, m.x - 0.16, m.y - 0.1, 0.32, 0.2, 0.08); }, m.x, m.y, 0.32, 0.2, 0.02,
                        {0.6, 0.5, 0.55}, {1, 0.92, 0.96});
                    Art::RoundedRect(cr, m.x - 0.12, m.y + 0.02, 0.2, 0.06, 0.03);
                    Fill(cr, kWhite);
                }
            }
        },
        [&] {
            // Done over the path, so the deck covers both path and water. It reaches 0.62 to
            // either side of the stored point, 1.24 in all, against a river width of 0.9.
            for (double s : sc.bridges) {
                Vec p = sc.path.At(s);
                if (cv.Sees(p.y - 1.5, p.y + 1.5)) Bridge(cv.cr, sc.path, s - 0.62, s + 0.62);
            }
        });
}

// ---- ice-cream peaks -------------------------------------------------------------------------------
const Palette kIcePalette{{{0.55, 0.85, 0.75}, {1, 0.65, 0.8}, {0.55, 0.75, 1}, {0.45, 0.75, 0.6}},
                          {{0.55, 0.75, 1}, {1, 0.55, 0.75}, {0.7, 0.6, 1}},
                          {{0.45, 0.75, 0.65}, {0.6, 0.7, 0.95}},
                          {{{0.55, 0.75, 1}, {1, 1, 1}}, {{1, 0.55, 0.75}, {1, 1, 1}}, {{0.7, 0.6, 1}, {1, 1, 1}}, {{0.5, 0.85, 0.7}, {1, 1, 1}}},
                          {0.75, 0.8, 0.92}};
// IceScene reserves a circle around these points, and the cracks in PaintIce are given in fixed
// coordinates inside them. Neither follows if the outline moves.
const std::vector<Vec> kIceLake = {{1.3, 2.6}, {1.8, 3.6}, {3.2, 4.0}, {4.4, 3.3}, {4.3, 2.1}, {3.1, 1.6}, {1.9, 1.8}};

const Scene& IceScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapIceCreamPeaks");
        Placer p(s.path, s.buttons, s.loc->height);
        p.Keep({2.9, 2.7, 1.7});
        // The scoops are placed ahead of the pines and small props, which are scattered afterwards
        // through the same Placer.
        Feature(s, p, kScoop, -3.4, 5.7, 1.45, 1.5, 0);
        Feature(s, p, kScoop, 3.4, 9.4, 1.45, 1.5, 1);
        Feature(s, p, kScoop, -3.5, 12.8, 1.5, 1.5, 3);
        Feature(s, p, kScoop, 3.3, 16.4, 1.35, 1.4, 2);
        Feature(s, p, kSnowman, 0.2, 6.6, 1.0, 0.35);
        Feature(s, p, kSnowman, -0.5, 13.6, 0.9, 0.35);
        const double groves[][4] = {{-4.5, 2.2, 1.0, 2.0}, {4.6, 5.4, 0.9, 1.4}, {-4.6, 9.0, 0.9, 1.4}, {4.6, 12.4, 0.9, 1.6},
                                    {-4.5, 16.4, 1.0, 2.4}, {0.8, 18.4, 1.2, 1.4}, {-0.6, 10.4, 1.0, 1.0}, {0.8, 14.0, 1.0, 1.0}};
        unsigned g = 0;
        for (auto& v : groves)
            p.Scatter(s.spots, kPine, 12, v[0] - v[2], v[0] + v[2], v[1] - v[3] / 2, v[1] + v[3] / 2, 0.9, 1.3, 0.34, 1.0, 600 + 7 * g++);
        p.Scatter(s.spots, kRock, 26, -5.1, 5.1, 0, 20.5, 0.8, 1.2, 0.3, 0.6, 143);
        p.Scatter(s.spots, kGumdrop, 26, -5.2, 5.2, 0, 20.5, 0.8, 1.1, 0.36, 0.3, 145);
        p.Scatter(s.spots, kSweet, 30, -5.1, 5.1, 0, 20.5, 0.9, 1.3, 0.3, 0.2, 147);
        // A second pass over the whole width adds single pines outside the groves.
        p.Scatter(s.spots, kPine, 40, -5.1, 5.1, 0, 20.5, 0.8, 1.0, 0.34, 1.0, 149);
        SortForDrawing(s.spots);
        // Of 40 candidates, those within 0.6 of the path are dropped, so fewer may remain. The
        // choice is made here, once, so that the tiles agree on it. Twinkles are not props, so
        // they need no part in the sort above.
        for (int k = 0; k < 40; ++k) {
            Vec t{-5 + 10 * Jitter(87, k), 1 + (s.loc->height - 2) * Jitter(88, k)};
            if (s.path.Distance(t) > 0.6) s.twinkles.push_back(t);
        }
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.8, s.loc->height - 0.8, 200, 85);
        return s;
    }();
    return sc;
}

void PaintIce(const Canvas& cv) {
    const Scene& sc = IceScene();
    const Look look{{0.86, 0.91, 0.98}, {0.9, 0.93, 1}, {0.99, 0.99, 1}, {0.95, 0.97, 1}, 0.45, {0.7, 0.78, 0.92}, {1, 1, 1}};
    PaintEpisode(
        cv, sc, look, kIcePalette,
        [&] {
            cairo_t* cr = cv.cr;
            if (cv.Sees(1, 4.5)) {
                Water(cr, kIceLake, {0.55, 0.78, 0.95}, {0.82, 0.95, 1}, 13, {1, 1, 1});
                // Cracks in the ice.
                cairo_new_path(cr);
                cairo_move_to(cr, 2.0, 2.4);
                cairo_line_to(cr, 2.6, 2.9);
                cairo_line_to(cr, 2.5, 3.4);
                // Starts again at the fork, so the second crack branches off the first; both are
                // stroked together.
                cairo_move_to(cr, 2.6, 2.9);
                cairo_line_to(cr, 3.3, 2.7);
                cairo_line_to(cr, 3.8, 3.0);
                Stroke(cr, kWhite, 0.03, 0.9);
            }
            // Glints in the snow.
            for (const Vec& t : sc.twinkles)
                if (cv.Sees(t.y - 0.1, t.y + 0.1)) Twinkle(cr, t.x, t.y, 0.07, 0.9);
        },
        nullptr);
}

// ---- sugar bay ---------------------------------------------------------------------------------------
const Palette kBayPalette{{{0.45, 0.8, 0.4}, {0.98, 0.55, 0.7}, {1, 0.75, 0.35}, {0.55, 0.85, 0.5}},
                          {{0.98, 0.4, 0.55}, {1, 0.75, 0.3}, {0.45, 0.7, 1}},
                          {{0.35, 0.68, 0.32}, {0.4, 0.72, 0.45}},
                          {{{0.98, 0.4, 0.55}, {1, 1, 1}}, {{0.35, 0.7, 1}, {1, 1, 1}}, {{1, 0.8, 0.2}, {1, 0.5, 0.3}}, {{0.6, 0.45, 0.95}, {1, 1, 1}}},
                          {0.92, 0.85, 0.75}};
// The bays open to the side: their outer points lie at x = 5.8 or -5.8, past the props. The
// islands, lighthouse and palms in PaintBay have fixed positions and do not follow these outlines.
const std::vector<Vec> kBayLow = {{5.8, 1.3}, {3.4, 1.5}, {1.6, 2.4}, {1.0, 3.7}, {1.5, 5.0}, {3.0, 5.8}, {5.8, 6.2}};
const std::vector<Vec> kBayMid = {{-5.8, 7.2}, {-3.6, 7.3}, {-2.0, 8.2}, {-1.8, 9.4}, {-2.7, 10.3}, {-5.8, 10.6}};
const std::vector<Vec> kBayHigh = {{5.8, 11.9}, {3.8, 12.2}, {2.3, 13.4}, {2.4, 14.9}, {3.6, 15.8}, {5.8, 16.0}};

const Scene& BayScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapSugarBay");
        Placer p(s.path, s.buttons, s.loc->height);
        // One circle would not cover a bay this wide, so each corner adds one halfway to the
        // centre, and a last one fills the middle. For kBayLow the mean of the corners is about
        // (3.16, 3.7), so the corner (5.8, 1.3) gives a circle at (4.48, 2.2). The shift of 0.3
        // downwards leaves more room below the water, where props would hide it.
        for (const auto* bay : {&kBayLow, &kBayMid, &kBayHigh}) {
            double cx = 0, cy = 0;
            for (const Vec& v : *bay) cx += v.x, cy += v.y;
            cx /= double(bay->size()), cy /= double(bay->size());
            for (const Vec& v : *bay) p.Keep({(v.x + cx) / 2, (v.y + cy) / 2 - 0.3, 1.4});
            p.Keep({cx, cy - 0.3, 1.5});
        }
        Feature(s, p, kCottage, -2.4, 3.6, 1.2, 0.85, 1);
        Feature(s, p, kCottage, 0.6, 13.6, 1.1, 0.8, 1);
        const double groves[][4] = {{-4.6, 2.0, 0.9, 2.0}, {0.0, 5.6, 1.0, 1.0}, {4.6, 9.6, 0.8, 2.6}, {-0.2, 9.4, 1.0, 1.2},
                                    {-4.6, 13.4, 0.9, 2.4}, {-1.0, 18.6, 1.6, 1.4}, {4.4, 18.6, 1.0, 2.0}};
        unsigned g = 0;
        for (auto& v : groves)
            p.Scatter(s.spots, kPalm, 9, v[0] - v[2], v[0] + v[2], v[1] - v[3] / 2, v[1] + v[3] / 2, 0.95, 1.25, 0.35, 1.1, 700 + 7 * g++);
        p.Scatter(s.spots, kBush, 40, -5.2, 5.2, 0, 20.5, 0.8, 1.1, 0.34, 0.3, 151);
        p.Scatter(s.spots, kFlowerBed, 40, -5.1, 5.1, 0, 20.5, 0.8, 1.2, 0.3, 0.2, 153);
        p.Scatter(s.spots, kPebble, 30, -5.1, 5.1, 0, 20.5, 0.9, 1.4, 0.2, 0.1, 155);
        p.Scatter(s.spots, kTree, 14, -5.1, 5.1, 0, 20.5, 0.9, 1.2, 0.4, 1.1, 157);
        SortForDrawing(s.spots);
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.8, s.loc->height - 0.8, 260, 89);
        return s;
    }();
    return sc;
}

void PaintBay(const Canvas& cv) {
    const Scene& sc = BayScene();
    const Look look{{0.52, 0.8, 0.38}, {0.5, 0.78, 0.42}, {0.64, 0.88, 0.45}, {0.6, 0.86, 0.48}, 0.35, {0.3, 0.55, 0.25}, {0.7, 0.92, 0.55}};
    PaintEpisode(
        cv, sc, look, kBayPalette,
        [&] {
            cairo_t* cr = cv.cr;
            unsigned seed = 21;
            for (const auto* bay : {&kBayLow, &kBayMid, &kBayHigh}) {
                double lo = 1e9, hi = -1e9;
                for (const Vec& v : *bay) lo = std::min(lo, v.y), hi = std::max(hi, v.y);
                // Raised before the visibility test, so a bay has the same seed in each tile: 22,
                // 23 and 24. Raising it after the test would make the water differ across a seam.
                ++seed;
                if (!cv.Sees(lo - 1, hi + 1)) continue;
                // A wide sandy beach, then the sea.
                SmoothClosed(cr, *bay);
                // The stroke is centred on the outline, so 0.45 of sand lies outside it; the water
                // painted next covers the inner part.
                Stroke(cr, {0.98, 0.9, 0.68}, 0.9);
                Water(cr, *bay, {0.15, 0.5, 0.9}, {0.4, 0.82, 0.98}, seed);
            }
            // Islands come after the loop, so they lie on top of the water.
            if (cv.Sees(2, 6)) Island(cr, 3.8, 3.6, 0.7, 0.5, 3);
            if (cv.Sees(12, 16)) Island(cr, 4.1, 14.0, 0.85, 0.55, 5);
            if (cv.Sees(7, 11)) Island(cr, -3.9, 8.8, 0.55, 0.35, 7);
        },
        [&] {
            // These stand on the islands painted in the first callback. They are not in the
            // scene's list of spots, so they take no part in its sorting and the props are drawn
            // over them. The ranges reach higher than those of the islands because lighthouse and
            // palms rise above their foot.
            if (cv.Sees(2, 6.5)) Lighthouse(cv.cr, 3.9, 3.7, 1.0);
            if (cv.Sees(12, 16.5)) {
                // The palm with the larger y stands farther back and is painted first.
                PalmTree(cv.cr, 3.9, 14.0, 0.9, false);
                PalmTree(cv.cr, 4.5, 13.8, 0.75, true);
            }
            if (cv.Sees(7, 10.5)) PalmTree(cv.cr, -3.9, 8.8, 0.7, false);
        });
}

// ---- cupcake town -------------------------------------------------------------------------------------
const Palette kTownPalette{{{0.98, 0.55, 0.72}, {0.55, 0.85, 0.5}, {1, 0.78, 0.35}, {0.65, 0.55, 0.98}},
                           {{0.98, 0.4, 0.6}, {0.45, 0.7, 1}, {1, 0.8, 0.3}},
                           {{0.4, 0.72, 0.35}, {0.35, 0.65, 0.42}},
                           {{{0.98, 0.4, 0.6}, {1, 1, 1}}, {{0.45, 0.7, 1}, {1, 1, 1}}, {{1, 0.8, 0.3}, {1, 0.45, 0.45}}, {{0.65, 0.5, 0.95}, {1, 1, 1}}},
                           {0.8, 0.78, 0.82}};
// Shared by TownScene, which keeps the square free, and PaintTown, which draws it relative to this
// point, so the fountain can be moved here alone.
constexpr Vec kFountain{-2.4, 3.0};

const Scene& TownScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapCupcakeTown");
        Placer p(s.path, s.buttons, s.loc->height);
        p.Keep({kFountain.x, kFountain.y - 0.2, 1.5});
        // Houses are placed before fences, lamps and plants: the fences are derived from them, and
        // the rest has to fit around them.
        Feature(s, p, kCupcakeHouse, 2.8, 6.4, 1.2, 0.95, 0);
        Feature(s, p, kCupcakeHouse, -3.1, 10.6, 1.25, 0.95, 1);
        Feature(s, p, kCottage, -0.9, 11.6, 1.05, 0.75, 2);
        Feature(s, p, kCupcakeHouse, 2.8, 15.4, 1.2, 0.95, 2);
        Feature(s, p, kCupcakeHouse, 1.2, 17.4, 0.95, 0.75, 3);
        Feature(s, p, kCottage, 0.6, 7.2, 0.95, 0.7, 0);
        Feature(s, p, kCottage, 4.3, 8.6, 0.9, 0.65, 1);
        Feature(s, p, kCupcakeHouse, -4.3, 4.4, 0.9, 0.7, 1);
        Feature(s, p, kCottage, -1.0, 16.4, 0.95, 0.7, 1);
        Feature(s, p, kCupcakeHouse, 4.3, 2.0, 0.85, 0.65, 2);
        // Garden fences in front of the houses, where they clear the path.
        for (const Spot& house : std::vector<Spot>(s.spots)) {
            if (house.kind != kCupcakeHouse && house.kind != kCottage) continue;
            // The fence is put 0.35 below the foot of the house, which is in front of it. With
            // house.s at 1.25 it is 2.0 long.
            const double len = 1.6 * house.s, y = house.y - 0.35;
            bool clear = true;
            // Tests nine points from end to end and stops at the first one too near the path. The
            // step of 0.125 is exact in binary, so the last point at 0.5 is reached.
            for (double t = -0.5; t <= 0.5 && clear; t += 0.125) clear = p.ClearOfPath(house.x + t * len, y, 0.12, 0.45);
            if (!clear) continue;
            Spot fence{house.x, y, len, kFence, 0};
            s.spots.push_back(fence);
            // Reserves the fence, so that lamps and plants placed later stay off it.
            p.Take(fence, len / 2);
        }
        // Street lamps along the path, on whichever side has room.
        for (double at = 1.0; at < s.path.length() - 1; at += 1.15) {
            Vec q = s.path.At(at), d = s.path.Direction(at);
            for (int side = -1; side <= 1; side += 2) {
                // The offset is at right angles to the path. Where the path runs straight up,
                // direction (0, 1), side -1 puts the lamp 0.68 to the right, and that side is
                // tried first.
                Vec lamp{q.x - side * d.y * 0.68, q.y + side * d.x * 0.68};
                // A lamp more than 0.2 above its point on the path is refused, as is one without
                // free room. If both sides fail, this point gets no lamp.
                if (lamp.y > q.y + 0.2 || !p.Free(lamp.x, lamp.y, 0.12, 0.5)) continue;
                Spot spot{lamp.x, lamp.y, 0.85, kLamp, 1};
                s.spots.push_back(spot);
                p.Take(spot, 0.25);
                // At most one lamp for each point on the path.
                break;
            }
        }
        // Trees and small props come last and fill what houses, fences and lamps have left.
        const double groves[][4] = {{4.6, 3.6, 0.8, 2.4}, {-4.6, 6.6, 0.8, 2.4}, {4.6, 11.4, 0.8, 2.2}, {-4.6, 14.4, 0.8, 2.2},
                                    {-4.4, 18.6, 1.0, 2.0}, {0.2, 2.2, 0.6, 1.0}};
        unsigned g = 0;
        for (auto& v : groves)
            p.Scatter(s.spots, kTree, 10, v[0] - v[2], v[0] + v[2], v[1] - v[3] / 2, v[1] + v[3] / 2, 0.9, 1.2, 0.4, 1.1, 800 + 7 * g++);
        p.Scatter(s.spots, kFlowerBed, 80, -5.1, 5.1, 0, 20.5, 0.8, 1.2, 0.3, 0.2, 161);
        p.Scatter(s.spots, kBush, 50, -5.2, 5.2, 0, 20.5, 0.8, 1.1, 0.34, 0.3, 163);
        p.Scatter(s.spots, kDonut, 14, -5.1, 5.1, 0, 20.5, 0.9, 1.2, 0.32, 0.2, 165);
        p.Scatter(s.spots, kLolly, 14, -5.1, 5.1, 0, 20.5, 0.8, 1.0, 0.3, 1.2, 167);
        SortForDrawing(s.spots);
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.8, s.loc->height - 0.8, 280, 91);
        return s;
    }();
    return sc;
}

void PaintTown(const Canvas& cv) {
    const Scene& sc = TownScene();
    const Look look{{0.56, 0.8, 0.4}, {0.54, 0.78, 0.44}, {0.68, 0.88, 0.46}, {0.63, 0.86, 0.5}, 0.3, {0.32, 0.56, 0.26}, {0.75, 0.92, 0.55}};
    PaintEpisode(
        cv, sc, look, kTownPalette,
        [&] {
            if (!cv.Sees(kFountain.y - 2, kFountain.y + 2)) return;
            cairo_t* cr = cv.cr;
            // The town square: a paved ring round a donut fountain.
            Art::EllipsePath(cr, kFountain.x, kFountain.y, 1.55, 1.1);
            Fill(cr, {0.6, 0.38, 0.2});
            // Slightly smaller than the ellipse before it, which leaves a dark rim of 0.05.
            Art::EllipsePath(cr, kFountain.x, kFountain.y, 1.5, 1.05);
            Fill(cr, {0.99, 0.89, 0.68});
            cairo_new_path(cr);
            // Sixteen stones, 22.5 degrees apart, on an ellipse inside the paving; each is turned
            // by its own angle.
            for (int k = 0; k < 16; ++k) {
                double a = k * 2 * kPi / 16;
                Art::EllipsePath(cr, kFountain.x + 1.2 * std::cos(a), kFountain.y + 0.82 * std::sin(a), 0.16, 0.1, a);
            }
            Fill(cr, {0.9, 0.68, 0.42});
            Water(cr, {{kFountain.x - 0.8, kFountain.y}, {kFountain.x, kFountain.y + 0.55}, {kFountain.x + 0.8, kFountain.y},
                       {kFountain.x, kFountain.y - 0.55}},
                  {0.3, 0.6, 0.95}, {0.55, 0.85, 1}, 17);
            Donut(cr, kFountain.x, kFountain.y - 0.15, 1.5, {1, 0.6, 0.78});
            // The jet of water.
            cairo_new_path(cr);
            // Three arcs from one point: k = -1 falls to the left, 0 goes straight up and down, 1
            // falls to the right.
            for (int k = -1; k <= 1; ++k) {
                cairo_move_to(cr, kFountain.x, kFountain.y + 0.15);
                cairo_curve_to(cr, kFountain.x + k * 0.1, kFountain.y + 0.9, kFountain.x + k * 0.35, kFountain.y + 0.9,
                               kFountain.x + k * 0.45, kFountain.y + 0.2);
            }
            Stroke(cr, {0.75, 0.92, 1}, 0.06, 0.9);
            // The arcs peak about 0.72 above the centre, so a drop of radius 0.1 at 0.82 sits
            // right on top of them.
            Art::CirclePath(cr, kFountain.x, kFountain.y + 0.82, 0.1);
            Fill(cr, kWhite, 0.9);
        },
        nullptr);
}

// ---- registration --------------------------------------------------------------------------------
void AddLocation(ArtCatalog& c, const std::string& name, std::function<void(const Canvas&)> paint) {
    const Location* loc = FindLocation(name);
    // An unknown location adds no art, so its sprite names would resolve to the placeholder.
    if (!loc) return;
    for (const Tile& t : loc->Tiles()) {
        ArtInfo a;
        a.name = t.sprite;
        a.group = "Map";
        // Makes Upload repeat the edge pixels at full alpha in the padding, so that stacked tiles
        // show no soft line between them.
        a.tile = true;
        a.aspect = float(t.w / t.h);
        // Tile and painter are captured by value, because the painter runs long after this loop
        // has ended.
        a.paint = [t, paint](cairo_t* cr, int w, int h) {
            // Saved and restored so that the changes made for the tile do not stay on the caller's
            // context.
            cairo_save(cr);
            Canvas cv = TileCanvas(cr, w, h, t);
            paint(cv);
            cairo_restore(cr);
        };
        c.Add(std::move(a));
    }
}
}  // namespace

// For the landscapes laid out above, the name must be the one their scene function gives to
// NewScene: the tiles are cut from the location found here, while path and height come from the
// scene.
void RegisterMapArt(ArtCatalog& c) {
    AddLocation(c, "MapCandyMeadow", PaintMeadow);
    AddLocation(c, "MapLollipopForest", PaintForest);
    AddLocation(c, "MapChocolateRiver", PaintChocolate);
    AddLocation(c, "MapIceCreamPeaks", PaintIce);
    AddLocation(c, "MapSugarBay", PaintBay);
    AddLocation(c, "MapCupcakeTown", PaintTown);
    AddLocation(c, "MapStart", PaintStart);
    AddLocation(c, "MapPrevStage", PaintPrevStage);
    AddLocation(c, "MapNextStage", PaintNextStage);
    AddLocation(c, "MapChampion", PaintChampion);
    AddLocation(c, "MapComingSoon", PaintComingSoon);
}

}  // namespace Kestrel::Platform
