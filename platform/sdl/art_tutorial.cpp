// Art of the tutorials: the white-gloved hand that points at the move (its fingertip top left), the
// golden ring drawn around an interface element it explains, and the warm rim under the cells a
// page lifts above its backdrop.
#include <cairo.h>

#include <string>
#include <utility>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

constexpr Rgb kGold{1, 0.8, 0.3};
constexpr Rgb kCuff{0.55, 0.3, 0.72};

// The hand upright, index finger up, in the unit square; the painter turns it so the finger
// points up and to the left.
void UprightHand(cairo_t* c) {
    RoundedRect(c, 0.41, 0.08, 0.14, 0.5, 0.07);    // index finger, its tip at (0.48, 0.08)
    RoundedRect(c, 0.34, 0.44, 0.44, 0.4, 0.13);    // palm
    for (int k = 0; k < 3; ++k) RoundedRect(c, 0.53 + k * 0.085, 0.42 + (k == 1 ? -0.01 : 0.01), 0.09, 0.16, 0.045);  // curled fingers
    EllipsePath(c, 0.33, 0.6, 0.09, 0.15, -0.5);    // thumb
}

void Cuff(cairo_t* c) { RoundedRect(c, 0.37, 0.8, 0.38, 0.12, 0.04); }

void TutorialHand(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    cairo_translate(cr, 0.5, 0.5);
    cairo_rotate(cr, -30 * kPi / 180);
    cairo_scale(cr, 0.9, 0.9);
    cairo_translate(cr, -0.5, -0.5);
    Gem(cr, w, h, UprightHand, kWhite, {0.5, 0.026, true, false});
    Cuff(cr);
    Set(cr, kCuff);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.02);
    Set(cr, kInk);
    cairo_stroke(cr);
    // The finger's nail line, so it reads as a finger at small sizes.
    cairo_move_to(cr, 0.44, 0.17);
    cairo_curve_to(cr, 0.46, 0.2, 0.5, 0.2, 0.52, 0.17);
    cairo_set_line_width(cr, 0.014);
    Set(cr, kInk, 0.45);
    cairo_stroke(cr);
}

// A rounded frame for a sliced image: it stretches around elements of any shape.
void TutorialRing(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // A soft halo of wider, fainter strokes under a bright line.
    const double widths[] = {0.16, 0.11, 0.07}, alphas[] = {0.18, 0.3, 0.5};
    for (int k = 0; k < 3; ++k) {
        RoundedRect(cr, 0.14, 0.14, 0.72, 0.72, 0.16);
        cairo_set_line_width(cr, widths[k]);
        Set(cr, kGold, alphas[k]);
        cairo_stroke(cr);
    }
    RoundedRect(cr, 0.14, 0.14, 0.72, 0.72, 0.16);
    cairo_set_line_width(cr, 0.04);
    Set(cr, kGold.Lighter(0.4));
    cairo_stroke(cr);
}

// Brightest where the lifted cell ends (at 0.115 of each side, the cell being 1 / 1.3 of it),
// fading outwards; the cell itself covers the middle.
void TutorialGlow(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    SoftGlow(cr, w, h, [](cairo_t* c) { RoundedRect(c, 0.1, 0.1, 0.8, 0.8, 0.08); }, kGold.Lighter(0.3), 0.07, 0.95);
}

void Add(ArtCatalog& c, std::string name, ArtPainter p, float slice = 0) {
    ArtInfo a;
    a.name = std::move(name);
    a.paint = std::move(p);
    a.slice = slice;
    a.group = "Tutorial";
    c.Add(std::move(a));
}
}  // namespace

void RegisterTutorialArt(ArtCatalog& c) {
    Add(c, "TutorialHand", TutorialHand);
    Add(c, "TutorialRing", TutorialRing, 0.3f);
    Add(c, "TutorialGlow", TutorialGlow);
}

}  // namespace Kestrel::Platform
