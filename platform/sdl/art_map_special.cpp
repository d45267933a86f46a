// The locations at the ends of a stage: the start of the map, the gateways down to the stage
// before and up to the next, the champion's podium and the sign of levels still to come.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "platform/sdl/art_map.h"
#include "platform/sdl/art_map_paint.h"

namespace Kestrel::Platform::MapArt {
namespace {
using Art::Jitter;
using Art::kPi;
using Art::kWhite;

const Palette kSpecialPalette{{{0.98, 0.5, 0.66}, {0.55, 0.85, 0.45}, {1, 0.72, 0.3}, {0.72, 0.55, 0.95}},
                              {{0.95, 0.3, 0.45}, {1, 0.7, 0.2}, {0.55, 0.4, 0.9}},
                              {{0.36, 0.7, 0.3}, {0.3, 0.62, 0.38}},
                              {{{0.98, 0.35, 0.55}, {1, 1, 1}}, {{0.4, 0.75, 1}, {1, 1, 1}}, {{1, 0.8, 0.2}, {1, 0.45, 0.3}}, {{0.6, 0.4, 0.95}, {1, 0.8, 0.95}}},
                              {0.78, 0.76, 0.8}};
// Every painter below takes its lower meadow colour, seam verges and grass shades from this one
// value, so a change here shifts them all together.
constexpr Rgb kGround{0.49, 0.77, 0.33};

// Lays a gradient over the whole range, then hill bands from the top down, so where bands overlap
// the lower one wins. The first band sits 1.0 below yHi and the rest follow every 2.6 while they
// stay above yLo: a range of 0 to 10 gives bands at 9, 6.4, 3.8 and 1.2.
void Meadow(const Canvas& cv, double yLo, double yHi) {
    GroundGradient(cv, yLo, kGround, yHi, {0.46, 0.75, 0.38});
    for (double y = yHi - 1.0; y > yLo; y -= 2.6) {
        int k = int(std::lround(y * 10));
        HillBand(cv, y, 0.4, y * 1.3, k % 2 ? Rgb{0.64, 0.87, 0.4} : Rgb{0.58, 0.85, 0.44}, kGround.Darker(0.12), 2.6);
    }
}

// Groves down both sides of a special location, bushes and flowers in between.
void Dress(Scene& s, Placer& p, double y0, double y1, unsigned seed) {
    // Trees go first, in two columns of x from -5.4 to -3.6 and from 3.6 to 5.4; the smaller kinds
    // then share the full width through the same placer. Each Scatter call here gets its own
    // offset from the seed, so the kinds don't repeat one another's pattern. Callers reserve their
    // clearings and features before calling this, since a later reservation can't affect spots
    // already scattered.
    for (int side = 0; side < 2; ++side) {
        const double x = side ? 4.5 : -4.5;
        p.Scatter(s.spots, kTree, 40, x - 0.9, x + 0.9, y0, y1, 0.95, 1.3, 0.4, 1.1, seed + unsigned(side));
    }
    p.Scatter(s.spots, kBush, 40, -5.2, 5.2, y0, y1, 0.8, 1.15, 0.34, 0.3, seed + 5);
    p.Scatter(s.spots, kFlowerBed, 50, -5.1, 5.1, y0, y1, 0.8, 1.2, 0.3, 0.2, seed + 7);
    p.Scatter(s.spots, kGumdrop, 14, -5.2, 5.2, y0, y1, 0.8, 1.1, 0.36, 0.3, seed + 9);
    p.Scatter(s.spots, kLolly, 10, -5.2, 5.2, y0, y1, 0.8, 1.05, 0.3, 1.2, seed + 11);
}

// ---- start -------------------------------------------------------------------------------------
const std::vector<Vec> kStartShore = {{-6, -0.55}, {-4.2, -0.3}, {-2.6, -0.6}, {-1.0, -0.2}, {0.8, -0.45}, {2.6, -0.15}, {4.4, -0.5}, {6, -0.3}};

const Scene& StartScene() {
    // Built once, on the first call, and then shared as a constant by each later paint. A change
    // to the location's data after that first call doesn't rebuild the layout.
    static const Scene sc = [] {
        Scene s = NewScene("MapStart");
        Placer p(s.path, s.buttons, s.loc->height);
        p.Keep({0, 1.0, 1.4});   // the square before the gate
        p.Keep({0, 2.6, 1.3});   // the gate
        Feature(s, p, kCottage, -2.7, 4.4, 1.5, 1.0, 0);
        Feature(s, p, kWindmill, 2.9, 5.6, 1.3, 0.8);
        Feature(s, p, kCottage, -3.2, 7.9, 1.1, 0.8, 2);
        for (int side = -1; side <= 1; side += 2) {
            // The flags have fixed places, so they skip Scatter: push_back gets them drawn and
            // Take tells the placer about them, and both are needed. Adding 2 to side keeps the
            // last value positive before the unsigned cast, giving 1 on the left and 3 on the
            // right.
            Spot flag{side * 1.5, 1.55, 0.9, kFlag, unsigned(side + 2)};
            s.spots.push_back(flag);
            p.Take(flag, 0.2);
        }
        Dress(s, p, 0.9, s.loc->height, 170);
        // Sorting has to follow the last addition to the spots, because a spot appended afterwards
        // would sit outside the drawing order.
        SortForDrawing(s.spots);
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.3, s.loc->height - 0.8, 200, 93);
        return s;
    }();
    return sc;
}
}  // namespace

// Paints from the ground up: meadow, verge and grass, then lake and square, then the path across
// them, then the spots, and the gate's arch last so that it stands over the path. The Sees tests
// only skip groups outside the visible range, so they don't alter this order.
void PaintStart(const Canvas& cv) {
    const Scene& sc = StartScene();
    cairo_t* cr = cv.cr;
    Meadow(cv, -sc.loc->below, sc.loc->height);
    SeamVerge(cv, sc.loc->height, -1, 29, kGround);
    PaintGrass(cv, sc.grass, kGround.Darker(0.3), kGround.Lighter(0.25));
    if (cv.Sees(-3, 0.6)) {
        // A lake along the bottom of the map, with a sandy shore and a jetty.
        cairo_new_path(cr);
        // The shore runs from left to right and ends at x = 6, so the outline must go on to the
        // lower right corner and then the lower left. The other way round the sides would cross.
        SmoothOpen(cr, kStartShore);
        cairo_line_to(cr, 6, -3.5);
        cairo_line_to(cr, -6, -3.5);
        cairo_close_path(cr);
        // One copy of the outline serves the sand, the water and the clip, since filling and
        // clipping each use up the current path. The copy belongs to this function and is freed
        // once the ripples are done.
        cairo_path_t* water = cairo_copy_path(cr);
        cairo_save(cr);
        // The beach is the water's own outline moved up by 0.42 and painted first, so only a strip
        // above the water still shows. At the shore point (0.8, -0.45) the sand reaches y = -0.03.
        // The restore can come before the fill because cairo's current path is not part of the
        // saved state.
        cairo_translate(cr, 0, 0.42);
        cairo_new_path(cr);
        cairo_append_path(cr, water);
        cairo_restore(cr);
        Fill(cr, {0.98, 0.9, 0.68});
        cairo_append_path(cr, water);
        // The colour deepens from y = 0 down to -2.6 and holds its last shade below that, as cairo
        // extends a linear gradient with its end colours.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, -2.6);
        Art::AddStop(g, 0, {0.45, 0.82, 0.98});
        Art::AddStop(g, 1, {0.2, 0.52, 0.9});
        cairo_set_source(cr, g);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this only gives up ours.
        cairo_pattern_destroy(g);
        cairo_save(cr);
        cairo_append_path(cr, water);
        // Keeps the ripples and twinkles off the sand where the wavy shore dips. The clip has to
        // be dropped again before the jetty is drawn: its near end is at y = 0, above the
        // waterline there, and would be cut off.
        cairo_clip(cr);
        cairo_new_path(cr);
        for (int k = 0; k < 22; ++k) {
            double x = -5 + 10 * Jitter(401, k), y = -2.4 + 1.8 * Jitter(402, k), l = 0.15 + 0.15 * Jitter(403, k);
            cairo_move_to(cr, x - l, y);
            cairo_curve_to(cr, x - l / 2, y + 0.05, x + l / 2, y + 0.05, x + l, y);
        }
        Stroke(cr, kWhite, 0.035, 0.5);
        for (int k = 0; k < 10; ++k) Twinkle(cr, -5 + 10 * Jitter(404, k), -2.3 + 1.7 * Jitter(405, k), 0.08, 0.85);
        cairo_restore(cr);
        cairo_path_destroy(water);
        // A jetty on its posts, and an island off the shore.
        Outlined(
            cr, [](cairo_t* c) { cairo_rectangle(c, 2.3, -1.9, 0.6, 1.9); }, 2.6, -0.95, 0.6, 1.9, 0.03, {0.45, 0.28, 0.14}, {0.85, 0.62, 0.38});
        cairo_new_path(cr);
        // Dark gaps between the planks, from y = -1.8 in steps of 0.22. The ninth and last starts
        // at -0.04 and is 0.03 thick, so it still ends inside the jetty.
        for (double y = -1.8; y < 0; y += 0.22) cairo_rectangle(cr, 2.3, y, 0.6, 0.03);
        Fill(cr, {0.6, 0.4, 0.22});
        cairo_new_path(cr);
        for (double y : {-1.9, -1.0}) {
            Art::CirclePath(cr, 2.28, y, 0.07);
            Art::CirclePath(cr, 2.92, y, 0.07);
        }
        Fill(cr, {0.45, 0.28, 0.14});
        Island(cr, -3.3, -1.7, 0.8, 0.45, 11);
    }
    // The square before the gate.
    if (cv.Sees(0, 2.2)) {
        Art::EllipsePath(cr, 0, 1.05, 1.5, 0.78);
        Fill(cr, {0.6, 0.38, 0.2});
        // The same ellipse 0.06 smaller on both axes, which leaves the darker one showing as a
        // rim. The other paved areas are edged in the same way.
        Art::EllipsePath(cr, 0, 1.05, 1.44, 0.72);
        Fill(cr, {0.99, 0.89, 0.68});
        cairo_new_path(cr);
        for (int k = 0; k < 14; ++k) {
            // Fourteen stones at equal angles on a flattened ring, each also turned by its own
            // angle so that it points outwards.
            double a = k * 2 * kPi / 14;
            Art::EllipsePath(cr, 1.1 * std::cos(a), 1.05 + 0.52 * std::sin(a), 0.16, 0.09, a);
        }
        Fill(cr, {0.9, 0.68, 0.42});
        Art::StarPath(cr, 0, 1.05, 0.36, 0.16, 5, 0.04);
        Fill(cr, {1, 0.8, 0.35});
    }
    PaintPath(cv, sc.path, sc.buttons, false, true);
    DrawSpots(cv, sc, kSpecialPalette);
    if (cv.Sees(1.5, 4.5)) Arch(cr, 0, 1.95, 2.0, {0.95, 0.3, 0.45}, {0.45, 0.7, 1});
}

namespace {
// ---- the gateways --------------------------------------------------------------------------------
constexpr double kPortalR = 0.9;

// The edge of the world beyond the map, past a wavy rim at `edgeY`: the sky and a sea of
// clouds, and when the map ends at the bottom (`down`) the cliff face under the rim.
void Edge(const Canvas& cv, double edgeY, bool down, double farY) {
    cairo_t* cr = cv.cr;
    // The far side lies below the rim for a bottom edge and above it for a top one, so the two are
    // put in order for the visibility test and the sky rectangle.
    const double lo = std::min(edgeY, farY), hi = std::max(edgeY, farY);
    if (!cv.Sees(lo - 1, hi + 1)) return;
    // The two waves add up to at most 0.2, so the rim stays within 0.2 of edgeY. With edgeY at
    // 0.45 it never rises above 0.65, and scenery planted higher than that stays on solid ground.
    auto rim = [&](double x) { return edgeY + 0.12 * std::sin(x * 1.7) + 0.08 * std::sin(x * 4.1 + 1); };
    // The clip, the cliff and the final stroke all trace the rim through this lambda, so they
    // match exactly. It begins with a move and doesn't clear the path, which is why callers start
    // a new one first.
    auto rimLine = [&](cairo_t* c) {
        cairo_move_to(c, -kHalfWidth - 0.5, rim(-kHalfWidth - 0.5));
        for (double x = -kHalfWidth - 0.3; x <= kHalfWidth + 0.5; x += 0.2) cairo_line_to(c, x, rim(x));
    };
    cairo_save(cr);
    cairo_new_path(cr);
    rimLine(cr);
    cairo_line_to(cr, kHalfWidth + 0.5, farY + (down ? -1 : 1));
    cairo_line_to(cr, -kHalfWidth - 0.5, farY + (down ? -1 : 1));
    cairo_close_path(cr);
    // From here to the restore nothing can spill over the rim onto the meadow, so the sky
    // rectangle and the clouds may be drawn oversized.
    cairo_clip(cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, edgeY, 0, farY);
    Art::AddStop(sky, 0, {0.8, 0.91, 1});
    Art::AddStop(sky, 1, {0.5, 0.72, 0.98});
    cairo_rectangle(cr, -kHalfWidth - 1, lo - 1, kWidth + 2, hi - lo + 2);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    if (down) {
        // The cliff's face: layers of biscuit and cream, sinking into the clouds.
        cairo_new_path(cr);
        rimLine(cr);
        // Returns from right to left to close the face without crossing itself. The face is
        // between 0.7 and 1.1 deep, which is why its gradient ends 1.1 below the edge.
        for (double x = kHalfWidth + 0.5; x >= -kHalfWidth - 0.5; x -= 0.2) cairo_line_to(cr, x, rim(x) - 0.9 - 0.2 * std::sin(x * 2.3));
        cairo_close_path(cr);
        cairo_pattern_t* face = cairo_pattern_create_linear(0, edgeY, 0, edgeY - 1.1);
        Art::AddStop(face, 0, {0.88, 0.62, 0.4});
        Art::AddStop(face, 1, {0.62, 0.4, 0.26});
        cairo_set_source(cr, face);
        cairo_fill(cr);
        cairo_pattern_destroy(face);
        cairo_new_path(cr);
        // Two cream layers, 0.28 and 0.56 below the rim. Both are less than the face's smallest
        // depth of 0.7, so they don't run off its foot.
        for (int k = 1; k < 3; ++k) {
            cairo_move_to(cr, -kHalfWidth - 0.5, rim(-kHalfWidth - 0.5) - k * 0.28);
            for (double x = -kHalfWidth - 0.3; x <= kHalfWidth + 0.5; x += 0.3) cairo_line_to(cr, x, rim(x) - k * 0.28);
        }
        Stroke(cr, {1, 0.92, 0.8}, 0.07, 0.85);
        // Painted after the cliff so that the clouds cover its uneven foot.
        CloudBank(cv, farY, edgeY - 0.7, true, 61);
    } else {
        CloudBank(cv, edgeY + 0.5, farY, false, 67);
    }
    // The clip runs along the rim itself, so it must go before the rim is stroked or half the
    // line's width would be lost.
    cairo_restore(cr);
    cairo_new_path(cr);
    rimLine(cr);
    Stroke(cr, kGround.Lighter(0.35), 0.08);
}

const Scene& PrevScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapPrevStage");
        Placer p(s.path, s.buttons, s.loc->height);
        // Read without a check: this location must have a gateway set. The clearing, the flags and
        // the portal are all placed from it, so they move together.
        const Vec g = *s.loc->gateway;
        p.Keep({g.x, g.y - 0.4, 1.6});
        Feature(s, p, kCottage, 2.8, 6.6, 1.2, 0.85, 1);
        Feature(s, p, kMushroomHouse, -2.9, 5.0, 1.1, 0.8);
        for (int side = -1; side <= 1; side += 2) {
            Spot flag{g.x + side * 1.45, g.y - kPortalR - 0.05, 0.85, kFlag, unsigned(side + 3)};
            s.spots.push_back(flag);
            p.Take(flag, 0.2);
        }
        // Planting starts at 1.2 instead of 0.9 because the ground ends at the wavy rim near 0.45.
        Dress(s, p, 1.2, s.loc->height, 180);
        p.Scatter(s.spots, kRock, 16, -5, 5, 1, 5, 0.8, 1.2, 0.3, 0.6, 187);
        SortForDrawing(s.spots);
        s.grass = GrassSpots(s.path, -5.1, 5.1, 1.2, s.loc->height - 0.8, 170, 95);
        return s;
    }();
    return sc;
}

const Scene& NextScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapNextStage");
        Placer p(s.path, s.buttons, s.loc->height);
        const Vec g = *s.loc->gateway;
        p.Keep({g.x, g.y - 0.4, 1.7});
        Feature(s, p, kCottage, -2.8, 3.0, 1.2, 0.85, 0);
        Feature(s, p, kWindmill, 3.0, 5.6, 1.2, 0.75);
        for (int side = -1; side <= 1; side += 2) {
            Spot flag{g.x + side * 1.45, g.y - kPortalR - 0.05, 0.85, kFlag, unsigned(side + 4)};
            s.spots.push_back(flag);
            p.Take(flag, 0.2);
        }
        // Planting stops at 8.9 because the ground ends at the rim, drawn around 9.45 in
        // PaintNextStage and dipping to 9.25 at the lowest. Moving that edge means moving this
        // limit and the grass limit too.
        Dress(s, p, 0.9, 8.9, 190);
        p.Scatter(s.spots, kRock, 16, -5, 5, 5, 9, 0.8, 1.2, 0.3, 0.6, 197);
        SortForDrawing(s.spots);
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.8, 8.8, 170, 97);
        return s;
    }();
    return sc;
}

void PortalWithPlaza(cairo_t* cr, Vec centre, bool down) {
    // The portal's foot is 0.945 below its centre, and the plaza is centred just above the foot.
    // The flags at 1.45 to either side therefore stand on the plaza, which reaches out to 1.7.
    const double foot = centre.y - kPortalR * 1.05;
    Art::EllipsePath(cr, centre.x, foot + 0.05, 1.7, 0.55);
    Fill(cr, {0.6, 0.38, 0.2});
    Art::EllipsePath(cr, centre.x, foot + 0.05, 1.64, 0.5);
    Fill(cr, {0.99, 0.89, 0.68});
    Portal(cr, centre.x, foot, kPortalR, down);
}
}  // namespace

void PaintPrevStage(const Canvas& cv) {
    const Scene& sc = PrevScene();
    const Vec g = *sc.loc->gateway;
    Meadow(cv, 0, sc.loc->height);
    SeamVerge(cv, sc.loc->height, -1, 31, kGround);
    PaintGrass(cv, sc.grass, kGround.Darker(0.3), kGround.Lighter(0.25));
    // Must follow the meadow and grass, as it paints sky and cliff over the ground beyond the rim.
    Edge(cv, 0.45, true, -sc.loc->below);
    PaintPath(cv, sc.path, sc.buttons, false, true);
    if (cv.Sees(g.y - 2, g.y + 2)) PortalWithPlaza(cv.cr, g, true);
    DrawSpots(cv, sc, kSpecialPalette);
}

void PaintNextStage(const Canvas& cv) {
    const Scene& sc = NextScene();
    const Vec g = *sc.loc->gateway;
    const double edge = 9.45;
    Meadow(cv, 0, sc.loc->height);
    SeamVerge(cv, 0, +1, 37, kGround);
    PaintGrass(cv, sc.grass, kGround.Darker(0.3), kGround.Lighter(0.25));
    Edge(cv, edge, false, sc.loc->height + sc.loc->above);
    if (cv.Sees(edge, edge + 4)) {
        // A rainbow over the far side: the way on.
        cairo_t* cr = cv.cr;
        static const Rgb bands[6] = {{1, 0.4, 0.45}, {1, 0.65, 0.3}, {1, 0.9, 0.35}, {0.5, 0.85, 0.45}, {0.45, 0.7, 1}, {0.65, 0.5, 0.95}};
        for (int k = 0; k < 6; ++k) {
            cairo_new_path(cr);
            // Each band's radius is 0.16 less than the last, while the stroke is 0.17 wide, so
            // neighbours overlap slightly and no sky shows between them. The radii run from 3.4
            // down to 2.6.
            cairo_arc(cr, 0, edge - 0.6, 3.4 - k * 0.16, 0.12, kPi - 0.12);
            Stroke(cr, bands[k], 0.17, 0.7);
        }
        // Comes after the rainbow so that clouds lie across its lower part.
        CloudBank(cv, edge + 0.2, edge + 1.1, false, 71);
    }
    PaintPath(cv, sc.path, sc.buttons, true, false);
    if (cv.Sees(g.y - 2, g.y + 2)) PortalWithPlaza(cv.cr, g, false);
    DrawSpots(cv, sc, kSpecialPalette);
}

namespace {
// ---- champion ------------------------------------------------------------------------------------
constexpr double kPodiumY = 3.95, kPodiumScale = 1.2;

const Scene& ChampionScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapChampion");
        Placer p(s.path, s.buttons, s.loc->height);
        p.Keep({0, 4.8, 2.2});  // podium and trophy
        // The poles are painted directly in PaintChampion and aren't among the spots, so their
        // room has to be reserved by hand. Moving them means changing both places.
        p.Keep({-2.1, 5.8, 0.5});  // bunting poles
        p.Keep({2.1, 5.8, 0.5});
        p.Keep({0, 2.4, 1.2});  // the carpet
        for (double x : {-2.3, 2.3}) {
            Spot flag{x, 2.4, 1.1, kFlag, unsigned(x > 0 ? 1 : 2)};
            s.spots.push_back(flag);
            p.Take(flag, 0.25);
        }
        Feature(s, p, kCupcakeHouse, -3.0, 7.4, 1.1, 0.8, 1);
        Dress(s, p, 0.9, s.loc->height, 200);
        SortForDrawing(s.spots);
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.8, s.loc->height - 0.8, 180, 99);
        return s;
    }();
    return sc;
}
}  // namespace

void PaintChampion(const Canvas& cv) {
    const Scene& sc = ChampionScene();
    cairo_t* cr = cv.cr;
    Meadow(cv, 0, sc.loc->height);
    SeamVerge(cv, 0, +1, 41, kGround);
    SeamVerge(cv, sc.loc->height, -1, 43, kGround);
    PaintGrass(cv, sc.grass, kGround.Darker(0.3), kGround.Lighter(0.25));
    if (cv.Sees(1, 8)) {
        // A paved round in front of the podium, then the red carpet up to it.
        Art::EllipsePath(cr, 0, 3.2, 2.6, 1.25);
        Fill(cr, {0.6, 0.38, 0.2});
        Art::EllipsePath(cr, 0, 3.2, 2.54, 1.19);
        Fill(cr, {0.99, 0.89, 0.68});
        cairo_new_path(cr);
        for (int k = 0; k < 20; ++k) {
            double a = k * 2 * kPi / 20;
            Art::EllipsePath(cr, 2.1 * std::cos(a), 3.2 + 0.95 * std::sin(a), 0.18, 0.1, a);
        }
        Fill(cr, {0.9, 0.68, 0.42});
    }
    // The two flags go with the seams: the first is true in the painters that lay a verge at 0,
    // the second in those that lay one at the top. This location has both.
    PaintPath(cv, sc.path, sc.buttons, true, true);
    // The same test a second time, because the path has to come between the paving, which it
    // crosses, and the carpet, which covers it.
    if (cv.Sees(1, 8)) {
        Outlined(
            cr, [](cairo_t* c) { cairo_rectangle(c, -0.55, 2.35, 1.1, kPodiumY - 2.3); }, 0, (2.35 + kPodiumY) / 2, 1.1, kPodiumY - 2.3, 0.05,
            {1, 0.8, 0.3}, {0.88, 0.15, 0.25});
        // The lighter middle is 0.15 narrower on each side, leaving a border. Both carpet pieces
        // end at y = 4.0, slightly past the podium's 3.95, and the podium painted next hides the
        // join.
        cairo_rectangle(cr, -0.4, 2.35, 0.8, kPodiumY - 2.3);
        Fill(cr, {0.95, 0.25, 0.32});
        Podium(cr, 0, kPodiumY, kPodiumScale);
        Confetti(cr, -4.8, 4.8, 1.2, 8.6, 120, 211);
    }
    DrawSpots(cv, sc, kSpecialPalette);
    if (cv.Sees(3, 9)) {
        // Bunting strung between two poles behind the podium (the trophy stands in front).
        for (int side = -1; side <= 1; side += 2) Flag(cr, side * 2.1, 5.6, 1.5, side < 0 ? Rgb{0.45, 0.7, 1} : Rgb{0.95, 0.3, 0.45});
        Bunting(cr, {-2.1, 7.05}, {2.1, 7.05}, 0.55);
    }
}

namespace {
// ---- coming soon -----------------------------------------------------------------------------------
const Vec kCones[4] = {{-1.5, 2.1}, {1.45, 1.9}, {-2.9, 3.0}, {2.8, 3.3}};

const Scene& SoonScene() {
    static const Scene sc = [] {
        Scene s = NewScene("MapComingSoon");
        Placer p(s.path, s.buttons, s.loc->height);
        const auto& t = *s.loc->comingSoonText;
        // The text box is x, y, width and height, and must be set for this location. A box of {-2,
        // 5, 4, 2} puts the clearing at (0, 5.4), a little below its middle to allow for the
        // sign's lower part.
        p.Keep({t[0] + t[2] / 2, t[1] + t[3] / 2 - 0.6, 3.2});
        p.Keep({-3.6, 5.6, 1.3});  // scaffolds
        p.Keep({3.6, 6.4, 1.3});
        // The same table positions the painted cones, so the clearings follow when a cone is
        // moved.
        for (const Vec& c : kCones) p.Keep({c.x, c.y, 0.3});
        // Spots are drawn after the mist, so anything planted much higher would stand out sharply
        // on top of it.
        Dress(s, p, 0.9, 8.4, 210);
        SortForDrawing(s.spots);
        s.grass = GrassSpots(s.path, -5.1, 5.1, 0.8, 8.6, 160, 101);
        return s;
    }();
    return sc;
}
}  // namespace

void PaintComingSoon(const Canvas& cv) {
    const Scene& sc = SoonScene();
    cairo_t* cr = cv.cr;
    const auto& t = *sc.loc->comingSoonText;
    const double edge = 9.0;
    Meadow(cv, 0, sc.loc->height);
    SeamVerge(cv, 0, +1, 47, kGround);
    PaintGrass(cv, sc.grass, kGround.Darker(0.3), kGround.Lighter(0.25));
    if (cv.Sees(edge - 1, sc.loc->height + sc.loc->above)) {
        // Lands not made yet: a mist rising over the far end.
        cairo_pattern_t* mist = cairo_pattern_create_linear(0, edge - 0.8, 0, edge + 1.6);
        Art::AddStop(mist, 0, {0.92, 0.94, 1}, 0);
        Art::AddStop(mist, 1, {0.92, 0.94, 1}, 1);
        cairo_rectangle(cr, -kHalfWidth - 1, edge - 0.8, kWidth + 2, 20);
        cairo_set_source(cr, mist);
        cairo_fill(cr);
        cairo_pattern_destroy(mist);
        CloudBank(cv, edge - 0.4, edge + 1.4, false, 73);
        // Starts 0.2 below the top of the bank before it, so the two overlap without a gap.
        CloudBank(cv, edge + 1.2, sc.loc->height + sc.loc->above, false, 79);
    }
    if (cv.Sees(2.5, 5)) {
        // A little square where the path stops at the sign.
        Art::EllipsePath(cr, 0, 3.75, 1.55, 0.52);
        Fill(cr, {0.6, 0.38, 0.2});
        Art::EllipsePath(cr, 0, 3.75, 1.49, 0.46);
        Fill(cr, {0.99, 0.89, 0.68});
    }
    PaintPath(cv, sc.path, sc.buttons, true, false);
    if (cv.Sees(2, 9)) {
        Scaffold(cr, -3.6, 4.4, 1.6, 2.4);
        Scaffold(cr, 3.6, 5.2, 1.6, 2.2);
        Crate(cr, -3.1, 4.2, 1.2);
        Crate(cr, -3.9, 4.0, 1.0);
        Crate(cr, 4.0, 4.9, 1.1);
    }
    DrawSpots(cv, sc, kSpecialPalette);
    if (cv.Sees(2, 9)) {
        // The board sized so that its plain middle holds the game's text with a margin.
        const double w = t[2] + 0.6, h = t[3] + 0.6, by = t[1] - 0.3;
        Signboard(cr, t[0] + t[2] / 2, by - 0.35 * h, w, h);
        for (const Vec& c : kCones) Cone(cr, c.x, c.y, 1.0);
    }
}

}  // namespace Kestrel::Platform::MapArt
