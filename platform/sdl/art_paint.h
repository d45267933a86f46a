#pragma once
// Drawing kit of the procedural art: colours, shape paths, soft shadows and the glossy finish
// that every piece shares. Light comes from the top left everywhere.
#include <cairo.h>

#include <functional>
#include <vector>

namespace Kestrel::Platform::Art {

struct Rgb {
    double r = 1, g = 1, b = 1;
    Rgb Lighter(double k) const { return {r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k}; }
    Rgb Darker(double k) const { return {r * (1 - k), g * (1 - k), b * (1 - k)}; }
    Rgb Mix(Rgb o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
};

constexpr double kPi = 3.14159265358979323846;

constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kInk{0.12, 0.10, 0.16};

void Set(cairo_t* cr, Rgb c, double a = 1);
void AddStop(cairo_pattern_t* p, double at, Rgb c, double a = 1);

// A shape drawn as a path in the current (unit) coordinates.
using Path = std::function<void(cairo_t*)>;

// Paints in a unit square centred in the w x h area; restores the state when it goes.
class Unit {
public:
    Unit(cairo_t* cr, int w, int h);
    ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
    double pixel() const { return 1.0 / scale_; }  // one device pixel in unit coordinates

private:
    cairo_t* cr_;
    double scale_;
};

// ---- paths (unit coordinates; centre and size given) -------------------------------------------
struct Pt {
    double x, y;
};
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void CirclePath(cairo_t* cr, double cx, double cy, double r);
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0);
void RoundedPolygon(cairo_t* cr, const std::vector<Pt>& pts, double radius);
void HeartPath(cairo_t* cr, double cx, double cy, double size);
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rounding,
              double rotation = 0);
void DropPath(cairo_t* cr, double cx, double cy, double size);
void DiamondPath(cairo_t* cr, double cx, double cy, double size);
void SquarePath(cairo_t* cr, double cx, double cy, double size);

// ---- finishes ----------------------------------------------------------------------------------
// A blurred, offset copy of `shape` in dark ink under what follows. Works in any transform: the
// blur happens on a mask of the whole area.
void SoftShadow(cairo_t* cr, int w, int h, const Path& shape, double dx, double dy, double blur, double alpha);
// A soft glow of `shape` in colour `c` (blurred, unshifted).
void SoftGlow(cairo_t* cr, int w, int h, const Path& shape, Rgb c, double blur, double alpha);

struct GemLook {
    double highlight = 0.9;  // strength of the top-left gloss
    double outline = 0.022;  // dark silhouette line (unit)
    bool shadow = true;
    bool sparkle = true;
};
// The shared glossy finish: shadow, radial body, inner rim, reflected light, outline, gloss.
// Its centre stays close to `base`, so a piece reads as its colour at a glance.
void Gem(cairo_t* cr, int w, int h, const Path& shape, Rgb base, GemLook look = {});
// Only the gloss and sparkle (for shapes painted another way).
void Gloss(cairo_t* cr, const Path& shape, double strength, double cx = 0.38, double cy = 0.30, double rx = 0.24,
           double ry = 0.13);
void Sparkle(cairo_t* cr, double cx, double cy, double r, double alpha = 1, Rgb c = kWhite);

// Deterministic per-name jitter in [0, 1).
double Jitter(unsigned seed, int i);

}  // namespace Kestrel::Platform::Art
