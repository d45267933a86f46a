// The pictures behind the board, one for each map location: the same landscape seen from its
// edge, with a sky, hazy distance and a few of its props, calm enough that the board stands out.
// They are laid out for whatever shape they are painted at (a tall phone, a wide window).
#include <cairo.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_map_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace MapArt;
using Art::AddStop;
using Art::Jitter;
using Art::kPi;
using Art::kWhite;

// Every y below is a fixed number against this height, so a picture always shows the same vertical
// slice and only the horizontal extent changes.
constexpr double kViewH = 12.8;  // the picture's height in units; its width follows its shape

// The painters fill this by position, so the order of the fields matters. Either function may be
// left empty; PaintBackdrop tests both before calling them. Whatever distance draws can be covered
// by the middle and near hills, while foreground lands on top of all three ridges and the grass.
struct Backdrop {
    Rgb skyTop, skyBottom;
    Rgb far, mid, near;
    // Things in the distance (on the far hills) and close by (on the near ground), given the
    // picture's half width.
    std::function<void(cairo_t*, double)> distance, foreground;
};

// The weights 0.6 and 0.4 add up to 1, so the result never leaves the range -amp to amp. Ridge
// relies on that when it starts its gradient at y + amp, and so do the heights chosen for the sea
// in Bay.
double Wave(double x, double amp, double phase) { return amp * (0.6 * std::sin(x * 0.55 + phase) + 0.4 * std::sin(x * 1.3 + phase * 2.1)); }

// Fills everything from a wavy crest down to yBottom. The shape runs a unit past both sides: the
// steps of 0.25 may stop short of halfW + 1 and leave a slanted closing edge, but that stays out
// of sight. With halfW 3.6 the last sample is at x = 4.4, still beyond the picture's edge.
void Ridge(cairo_t* cr, double halfW, double y, double amp, double phase, Rgb top, Rgb bottom, double yBottom) {
    cairo_new_path(cr);
    cairo_move_to(cr, -halfW - 1, y + Wave(-halfW - 1, amp, phase));
    for (double x = -halfW - 0.75; x <= halfW + 1; x += 0.25) cairo_line_to(cr, x, y + Wave(x, amp, phase));
    cairo_line_to(cr, halfW + 1, yBottom);
    cairo_line_to(cr, -halfW - 1, yBottom);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + amp, 0, yBottom);
    AddStop(g, 0, top);
    AddStop(g, 1, bottom);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The crest is traced a second time as an open line, so that the lighter stroke follows only
    // the top and not the sides and bottom of the filled shape.
    cairo_new_path(cr);
    cairo_move_to(cr, -halfW - 1, y + Wave(-halfW - 1, amp, phase));
    for (double x = -halfW - 0.75; x <= halfW + 1; x += 0.25) cairo_line_to(cr, x, y + Wave(x, amp, phase));
    Stroke(cr, top.Lighter(0.3), 0.06, 0.6);
}

// Gives each fifth of the width one cloud, then shifts it sideways by a jitter. With halfW 3.6 the
// unshifted centres are -2.88, -1.44, 0, 1.44 and 2.88. Separate seeds for x, y and size keep the
// three from varying in step.
void SkyClouds(cairo_t* cr, double halfW, unsigned seed) {
    for (int k = 0; k < 5; ++k) {
        double cx = -halfW + 2 * halfW * (k + 0.5) / 5 + (Jitter(seed, k) - 0.5) * 1.2, cy = 10.2 + 1.8 * Jitter(seed + 1, k);
        double s = 0.7 + 0.5 * Jitter(seed + 2, k);
        std::vector<Circle> puffs = {{cx - 0.6 * s, cy, 0.42 * s}, {cx, cy + 0.22 * s, 0.58 * s}, {cx + 0.62 * s, cy + 0.02 * s, 0.44 * s}};
        // The three puffs and the flat base go into one path with a single fill; filled one by one
        // at 0.75, their overlaps would show as denser patches.
        cairo_new_path(cr);
        for (const Circle& c : puffs) Art::CirclePath(cr, c.x, c.y, c.r);
        Art::RoundedRect(cr, cx - 1.0 * s, cy - 0.42 * s, 2.0 * s, 0.5 * s, 0.25 * s);
        Fill(cr, kWhite, 0.75);
        cairo_new_path(cr);
        // The highlight leans up and to the left, towards the sun. Its shift is about 0.18 of the
        // radius and its size 0.7, so it reaches 0.88 of the radius and stays inside its puff.
        for (const Circle& c : puffs) Art::CirclePath(cr, c.x - 0.1 * c.r, c.y + 0.15 * c.r, c.r * 0.7);
        Fill(cr, kWhite, 0.5);
    }
}

// A river running from the distance (narrow, first point) to the front (wide, last point).
void TaperedRiver(cairo_t* cr, const std::vector<Vec>& centre, double farW, double nearW, Rgb body, Rgb bank) {
    // The centre points must span some length, because t below divides by it.
    MapPath m(centre, 0.1);
    std::vector<Vec> left, right;
    for (double s = 0; s <= m.length(); s += 0.15) {
        // Squaring t keeps the river thin for longer and widens it quickly near the front, as
        // perspective would. From 0.25 to 2.4 wide, the halfway point is 0.25 + 2.15 * 0.25, about
        // 0.79, rather than the even 1.33.
        double t = s / m.length(), w = farW + (nearW - farW) * t * t;
        Vec p = m.At(s), d = m.Direction(s);
        // The banks are offset along the normal (-d.y, d.x), so left and right are as seen looking
        // downstream. Where the river runs straight down the picture, d is (0, -1) and the left
        // bank has the larger x.
        left.push_back({p.x - d.y * w / 2, p.y + d.x * w / 2});
        right.push_back({p.x + d.y * w / 2, p.y - d.x * w / 2});
    }
    // Scales every cross-section about its own middle by 1 + grow, so a border made this way
    // tapers with the river. At grow 0.35 a width of 2.4 becomes 3.24, a bank of 0.42 on each
    // side, while a width of 0.25 gets only about 0.04.
    auto outline = [&](double grow) {
        cairo_new_path(cr);
        for (size_t i = 0; i < left.size(); ++i) {
            Vec a = left[i], b = right[i];
            double k = 1 + grow;
            Vec mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            Vec p{mid.x + (a.x - mid.x) * k, mid.y + (a.y - mid.y) * k};
            if (i == 0) cairo_move_to(cr, p.x, p.y);
            else cairo_line_to(cr, p.x, p.y);
        }
        // Goes back up the other bank, so the outline closes at the far end without crossing
        // itself. The test comes before the decrement, which lets the unsigned index reach 0 and
        // stop without wrapping.
        for (size_t i = right.size(); i-- > 0;) {
            Vec a = left[i], b = right[i];
            double k = 1 + grow;
            Vec mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            cairo_line_to(cr, mid.x + (b.x - mid.x) * k, mid.y + (b.y - mid.y) * k);
        }
        cairo_close_path(cr);
    };
    // Widest first: each narrower outline covers the middle of the one before, leaving the bank,
    // then the body, then a lighter streak 0.45 of the width.
    outline(0.35);
    Fill(cr, bank);
    outline(0);
    Fill(cr, body);
    outline(-0.55);
    Fill(cr, body.Lighter(0.18));
}

// Grass and flowers over the near ground.
void Meadowland(cairo_t* cr, double halfW, Rgb dark, unsigned seed) {
    // All tufts share one path and one stroke, so blades that cross do not darken each other at
    // 0.6 opacity. Each tuft has three blades fanning out from nearly the same foot, the middle
    // one 0.18 tall and the outer two 0.13.
    cairo_new_path(cr);
    for (int k = 0; k < 60; ++k) {
        double x = -halfW + 2 * halfW * Jitter(seed, k), y = 0.2 + 2.2 * Jitter(seed + 1, k);
        for (int b = -1; b <= 1; ++b) {
            cairo_move_to(cr, x + b * 0.04, y);
            cairo_line_to(cr, x + b * 0.1, y + 0.18 - 0.05 * std::abs(b));
        }
    }
    Stroke(cr, dark, 0.035, 0.6);
    static const Rgb petals[3] = {{1, 0.55, 0.72}, {1, 0.9, 0.35}, {1, 1, 1}};
    for (int k = 0; k < 14; ++k) Flower(cr, -halfW + 2 * halfW * Jitter(seed + 2, k), 0.3 + 1.9 * Jitter(seed + 3, k), 0.16, petals[k % 3]);
}

// Paints back to front, so the order of the calls is what hides the foot of each layer behind the
// next. The height must be above zero, since the scale comes from it and the width is divided by
// that scale. At 720 by 1280, s is 100 and halfW 3.6; at 1280 by 720, s is 56.25 and halfW about
// 11.4.
void PaintBackdrop(cairo_t* cr, int w, int h, const Backdrop& b) {
    const double s = h / kViewH, halfW = w / s / 2;
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h);
    // Together with the translation this puts the origin at the middle of the bottom edge with y
    // upwards. Angles therefore run counter-clockwise on screen, which the rainbow in Gateway
    // depends on.
    cairo_scale(cr, s, -s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    LargePictureQuality(cr);
    // Sky, with the sun's glow high on the left where the light comes from.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, kViewH, 0, 5.5);
    AddStop(sky, 0, b.skyTop);
    AddStop(sky, 1, b.skyBottom);
    cairo_rectangle(cr, -halfW - 1, -1, 2 * halfW + 2, kViewH + 2);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // The glow's last stop is fully transparent and cairo extends a gradient's end colour
    // outwards, so painting the whole surface changes nothing beyond 4.5 units from the sun.
    cairo_pattern_t* sun = cairo_pattern_create_radial(-halfW * 0.55, 11.2, 0, -halfW * 0.55, 11.2, 4.5);
    AddStop(sun, 0, {1, 1, 0.92}, 0.75);
    AddStop(sun, 0.3, {1, 0.98, 0.85}, 0.3);
    AddStop(sun, 1, {1, 0.98, 0.85}, 0);
    cairo_set_source(cr, sun);
    cairo_paint(cr);
    cairo_pattern_destroy(sun);
    SkyClouds(cr, halfW, 5);
    Ridge(cr, halfW, 6.6, 0.5, 0.3, b.far, b.far.Mix(b.mid, 0.5), -1);
    // Drawn between the far and middle ridges, so the middle hill, whose crest lies between 4.15
    // and 5.05, covers anything that reaches below it.
    if (b.distance) b.distance(cr, halfW);
    Ridge(cr, halfW, 4.6, 0.45, 2.1, b.mid, b.mid.Darker(0.06), -1);
    Ridge(cr, halfW, 2.4, 0.35, 4.2, b.near, b.near.Darker(0.1), -1);
    // The grass colour is derived from the ground's, so the tufts stand out on snow as well as on
    // a green meadow.
    Meadowland(cr, halfW, b.near.Darker(0.3), 7);
    if (b.foreground) b.foreground(cr, halfW);
    // A light haze over everything keeps it calm behind the board.
    cairo_rectangle(cr, -halfW - 1, -1, 2 * halfW + 2, kViewH + 2);
    Fill(cr, kWhite, 0.12);
    cairo_pattern_t* low = cairo_pattern_create_linear(0, 3, 0, 0);
    AddStop(low, 0, {0.1, 0.05, 0.2}, 0);
    AddStop(low, 1, {0.1, 0.05, 0.2}, 0.18);
    // The top of this rectangle is y = 3, exactly where the gradient is still transparent, so the
    // darkening begins without a visible edge.
    cairo_rectangle(cr, -halfW - 1, -1, 2 * halfW + 2, 4);
    cairo_set_source(cr, low);
    cairo_fill(cr);
    cairo_pattern_destroy(low);
    cairo_restore(cr);
}

// Props at the sides of the near ground, symmetric in placement but not in kind.
void Sides(double halfW, const std::function<void(double x, double y, double s, int k)>& put) {
    const double xs[4] = {-halfW + 0.8, halfW - 0.9, -halfW + 2.2, halfW - 2.4};
    const double ys[4] = {1.2, 1.0, 0.5, 0.4};
    const double ss[4] = {1.5, 1.6, 1.1, 1.2};
    for (int k = 0; k < 4; ++k) put(xs[k], ys[k], ss[k], k);
}

// Filled by position, so the groups must follow the order of Palette's fields. Forest indexes the
// lollies with k up to 3 and needs all four pairs.
const Palette kBgPalette{{{0.98, 0.5, 0.66}, {0.55, 0.85, 0.45}, {1, 0.72, 0.3}, {0.72, 0.55, 0.95}},
                         {{0.95, 0.3, 0.45}, {1, 0.7, 0.2}, {0.55, 0.4, 0.9}},
                         {{0.36, 0.7, 0.3}, {0.3, 0.62, 0.38}},
                         {{{0.98, 0.35, 0.55}, {1, 1, 1}}, {{0.4, 0.75, 1}, {1, 1, 1}}, {{1, 0.8, 0.2}, {1, 0.45, 0.3}}, {{0.6, 0.4, 0.95}, {1, 0.8, 0.95}}},
                         {0.78, 0.76, 0.8}};

void Meadow(cairo_t* cr, int w, int h) {
    Backdrop b{{0.45, 0.72, 0.98}, {0.82, 0.93, 1}, {0.72, 0.88, 0.7}, {0.6, 0.84, 0.46}, {0.5, 0.78, 0.34},
               [](cairo_t* c, double hw) {
                   // Single props take x as a fraction of the half width, so they spread apart in
                   // a wide picture while their size stays the same.
                   Windmill(c, hw * 0.55, 6.7, 0.9);
                   CandyTree(c, -hw * 0.3, 6.5, 0.8, {0.98, 0.6, 0.75}, 3);
               },
               [](cairo_t* c, double hw) {
                   Cottage(c, -hw * 0.45, 3.6, 1.2, {0.98, 0.5, 0.66});
                   Sides(hw, [c](double x, double y, double s, int k) {
                       static const Rgb t[4] = {{0.98, 0.5, 0.66}, {1, 0.72, 0.3}, {0.72, 0.55, 0.95}, {0.55, 0.85, 0.45}};
                       CandyTree(c, x, y, s, t[k], unsigned(k) + 11);
                   });
               }};
    PaintBackdrop(cr, w, h, b);
}

void Forest(cairo_t* cr, int w, int h) {
    Backdrop b{{0.55, 0.6, 0.95}, {0.95, 0.82, 0.95}, {0.62, 0.8, 0.78}, {0.45, 0.74, 0.6}, {0.38, 0.68, 0.52},
               [](cairo_t* c, double hw) {
                   // One tree in the middle of each fifth of the width, alternating between y 6.4
                   // and 6.7. There are four colour pairs, so the fifth tree repeats the first.
                   for (int k = 0; k < 5; ++k)
                       LollipopTree(c, -hw + (k + 0.5) * 2 * hw / 5, 6.4 + 0.3 * (k % 2), 0.9, kBgPalette.lollies[k % 4][0], kBgPalette.lollies[k % 4][1],
                                    unsigned(k));
               },
               [](cairo_t* c, double hw) {
                   MushroomHouse(c, hw * 0.45, 3.4, 1.1);
                   Sides(hw, [c](double x, double y, double s, int k) {
                       LollipopTree(c, x, y, s * 1.3, kBgPalette.lollies[k][0], kBgPalette.lollies[k][1], unsigned(k) + 21);
                   });
               }};
    PaintBackdrop(cr, w, h, b);
}

void Chocolate(cairo_t* cr, int w, int h) {
    // The distance is left empty because the river has to run over all three ridges, and only the
    // foreground is painted after them. It starts at y 6.75, among the far hills, and ends at
    // -0.9, below the picture, so its cut-off end is never seen.
    Backdrop b{{0.98, 0.72, 0.6}, {1, 0.92, 0.8}, {0.95, 0.85, 0.7}, {0.96, 0.8, 0.56}, {0.92, 0.74, 0.5},
               nullptr,
               [](cairo_t* c, double hw) {
                   // The chocolate river winding down from the distance to the front.
                   TaperedRiver(c, {{-hw * 0.3, 6.75}, {hw * 0.15, 5.9}, {hw * 0.4, 4.5}, {hw * 0.1, 2.9}, {-hw * 0.12, 1.3}, {-hw * 0.05, -0.9}}, 0.25, 2.4,
                                {0.5, 0.28, 0.16}, {0.99, 0.88, 0.66});
                   // These come after the river so that they lie on top of it where it widens.
                   Cookie(c, hw * 0.42, 1.7, 1.5, 3);
                   Donut(c, -hw * 0.5, 2.0, 1.3, {1, 0.6, 0.78});
                   Sides(hw, [c](double x, double y, double s, int k) {
                       static const Rgb t[4] = {{0.98, 0.9, 0.75}, {0.98, 0.55, 0.7}, {0.6, 0.4, 0.28}, {0.6, 0.88, 0.75}};
                       CandyTree(c, x, y, s, t[k], unsigned(k) + 31);
                   });
               }};
    PaintBackdrop(cr, w, h, b);
}

void Ice(cairo_t* cr, int w, int h) {
    Backdrop b{{0.55, 0.7, 0.98}, {0.9, 0.95, 1}, {0.88, 0.92, 1}, {0.93, 0.95, 1}, {0.97, 0.98, 1},
               [](cairo_t* c, double hw) {
                   Scoop(c, -hw * 0.5, 6.2, 1.3, {1, 0.65, 0.78}, 1);
                   Scoop(c, hw * 0.45, 6.0, 1.1, {0.6, 0.9, 0.75}, 2);
               },
               [](cairo_t* c, double hw) {
                   Snowman(c, hw * 0.35, 2.4, 1.1);
                   Sides(hw, [c](double x, double y, double s, int k) {
                       static const Rgb t[4] = {{0.55, 0.85, 0.75}, {1, 0.65, 0.8}, {0.55, 0.75, 1}, {0.45, 0.75, 0.6}};
                       FrostedPine(c, x, y, s * 1.1, t[k], unsigned(k) + 41);
                   });
               }};
    PaintBackdrop(cr, w, h, b);
}

void Bay(cairo_t* cr, int w, int h) {
    Backdrop b{{0.35, 0.68, 0.98}, {0.82, 0.95, 1}, {0.55, 0.82, 0.98}, {0.98, 0.9, 0.68}, {0.55, 0.8, 0.4},
               [](cairo_t* c, double hw) {
                   // The sea out to the horizon, with an island and its lighthouse.
                   cairo_rectangle(c, -hw - 1, 4.0, 2 * hw + 2, 2.9);
                   // The gradient spans the same heights as the sea's rectangle, 4.0 to 6.9. The
                   // lower edge sits beneath the middle ridge's lowest possible crest, 4.15, so
                   // the sand painted later always hides it.
                   cairo_pattern_t* g = cairo_pattern_create_linear(0, 6.9, 0, 4.0);
                   AddStop(g, 0, {0.55, 0.85, 1});
                   AddStop(g, 1, {0.2, 0.55, 0.92});
                   cairo_set_source(c, g);
                   cairo_fill(c);
                   cairo_pattern_destroy(g);
                   Island(c, hw * 0.45, 5.6, 1.1, 0.4, 3);
                   Lighthouse(c, hw * 0.5, 5.6, 0.8);
                   // Sparkles that fall below the crest of the middle ridge disappear when that
                   // ridge is painted over them.
                   for (int k = 0; k < 8; ++k) Twinkle(c, -hw + 2 * hw * Jitter(9, k), 4.3 + 2.3 * Jitter(10, k), 0.08, 0.8);
               },
               [](cairo_t* c, double hw) {
                   // Even k is on the left and odd k on the right in Sides, so the last argument
                   // tells the palms of the two sides apart.
                   Sides(hw, [c](double x, double y, double s, int k) { PalmTree(c, x, y, s * 1.2, k % 2); });
               }};
    PaintBackdrop(cr, w, h, b);
}

void Town(cairo_t* cr, int w, int h) {
    Backdrop b{{0.6, 0.7, 0.98}, {1, 0.9, 0.92}, {0.75, 0.88, 0.72}, {0.62, 0.85, 0.46}, {0.55, 0.8, 0.4},
               [](cairo_t* c, double hw) {
                   CupcakeHouse(c, -hw * 0.55, 6.3, 0.8, {1, 0.62, 0.78}, {0.4, 0.7, 1});
                   CupcakeHouse(c, hw * 0.15, 6.6, 0.7, {0.62, 0.9, 0.78}, {1, 0.78, 0.3});
                   Cottage(c, hw * 0.6, 6.2, 0.8, {0.6, 0.45, 0.9});
               },
               [](cairo_t* c, double hw) {
                   // Painted from the highest y to the lowest, so that nearer things overlap those
                   // behind: house, lamp, then the side trees.
                   CupcakeHouse(c, hw * 0.4, 2.8, 1.2, {0.78, 0.62, 1}, {0.98, 0.45, 0.55});
                   Lamp(c, -hw * 0.2, 1.8, 1.3);
                   Sides(hw, [c](double x, double y, double s, int k) {
                       static const Rgb t[4] = {{0.98, 0.55, 0.72}, {1, 0.78, 0.35}, {0.65, 0.55, 0.98}, {0.55, 0.85, 0.5}};
                       CandyTree(c, x, y, s, t[k], unsigned(k) + 51);
                   });
               }};
    PaintBackdrop(cr, w, h, b);
}

void Gateway(cairo_t* cr, int w, int h) {
    Backdrop b{{0.45, 0.5, 0.95}, {0.85, 0.8, 1}, {0.82, 0.86, 1}, {0.62, 0.84, 0.52}, {0.5, 0.78, 0.36},
               [](cairo_t* c, double hw) {
                   static const Rgb bands[6] = {{1, 0.4, 0.45}, {1, 0.65, 0.3}, {1, 0.9, 0.35}, {0.5, 0.85, 0.45}, {0.45, 0.7, 1}, {0.65, 0.5, 0.95}};
                   for (int k = 0; k < 6; ++k) {
                       // cairo_arc draws a line from the current point if there is one, so every
                       // band starts from an empty path.
                       cairo_new_path(c);
                       // Radii go from 3.6 down to 2.7 in steps of 0.18, a little less than the
                       // stroke's 0.19, so neighbouring bands overlap slightly and no sky shows
                       // between them. Stopping 0.15 radians short at both ends leaves the feet
                       // just above y 6.
                       cairo_arc(c, hw * 0.1, 5.6, 3.6 - k * 0.18, 0.15, kPi - 0.15);
                       Stroke(c, bands[k], 0.19, 0.55);
                   }
               },
               [](cairo_t* c, double hw) {
                   Portal(c, hw * 0.42, 2.2, 0.8, false);
                   Sides(hw, [c](double x, double y, double s, int k) {
                       static const Rgb t[4] = {{0.98, 0.5, 0.66}, {1, 0.72, 0.3}, {0.72, 0.55, 0.95}, {0.55, 0.85, 0.45}};
                       CandyTree(c, x, y, s, t[k], unsigned(k) + 61);
                   });
               }};
    PaintBackdrop(cr, w, h, b);
}

void Champion(cairo_t* cr, int w, int h) {
    Backdrop b{{0.35, 0.3, 0.75}, {0.95, 0.7, 0.85}, {0.7, 0.7, 0.92}, {0.6, 0.82, 0.5}, {0.5, 0.78, 0.36},
               [](cairo_t* c, double hw) {
                   // Fireworks in the evening sky.
                   static const Rgb cs[3] = {{1, 0.85, 0.4}, {1, 0.5, 0.7}, {0.6, 0.85, 1}};
                   for (int f = 0; f < 3; ++f) {
                       // With hw 3.6 the bursts are centred at x = -2.16, 0 and 2.16, the middle
                       // one 1.1 higher. The lowest spark ends at 8.5, well clear of the far
                       // ridge's highest crest at 7.1.
                       double fx = -hw * 0.6 + f * hw * 0.6, fy = 9.4 + (f % 2) * 1.1;
                       cairo_new_path(c);
                       for (int k = 0; k < 14; ++k) {
                           double a = k * 2 * kPi / 14;
                           // Each spoke starts with its own move, so the fourteen stay separate
                           // lines around an empty centre of radius 0.25.
                           cairo_move_to(c, fx + 0.25 * std::cos(a), fy + 0.25 * std::sin(a));
                           cairo_line_to(c, fx + 0.9 * std::cos(a), fy + 0.9 * std::sin(a));
                       }
                       Stroke(c, cs[f], 0.07, 0.75);
                   }
               },
               [](cairo_t* c, double hw) {
                   Podium(c, hw * 0.35, 1.8, 0.8);
                   Confetti(c, -hw, hw, 0.2, 9, 70, 5);
                   // The index wraps after three colours, so the fourth flag repeats the first
                   // one's.
                   Sides(hw, [c](double x, double y, double s, int k) { Flag(c, x, y, s, kBgPalette.gumdrops[k % 3]); });
               }};
    PaintBackdrop(cr, w, h, b);
}

void Add(ArtCatalog& c, const std::string& name, ArtPainter p) {
    ArtInfo a;
    a.name = name;
    a.paint = std::move(p);
    a.group = "Map backgrounds";
    a.tile = true;
    // The proportions of a tall phone, 0.5625, which give PaintBackdrop a half width of 3.6; the
    // painters themselves accept other shapes.
    a.aspect = 720.f / 1280.f;
    c.Add(std::move(a));
}
}  // namespace

// The names are plain strings, so renaming one here means changing whatever refers to it by name
// as well.
void RegisterMapBackgrounds(ArtCatalog& c) {
    Add(c, "FieldBackgroundCandyMeadow", Meadow);
    Add(c, "FieldBackgroundLollipopForest", Forest);
    Add(c, "FieldBackgroundChocolateRiver", Chocolate);
    Add(c, "FieldBackgroundIceCreamPeaks", Ice);
    Add(c, "FieldBackgroundSugarBay", Bay);
    Add(c, "FieldBackgroundCupcakeTown", Town);
    Add(c, "FieldBackgroundGateway", Gateway);
    Add(c, "FieldBackgroundChampion", Champion);
}

}  // namespace Kestrel::Platform
