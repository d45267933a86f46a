// The social art: the five companions' portraits, downloaded pictures drawn round, and the parts
// of the friends lists and the inbox (text fields, check boxes, envelopes, medals).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

// Draws the portraits, list parts and medals with cairo and enters them in the art catalog under
// the group Social. RegisterSocialArt passes each painter to Add, which stores it in an ArtInfo;
// nothing is drawn until the stored painter is called with a context and a size in pixels. The
// companions only choose colours and two callbacks, while Portrait fixes the order in which the
// layers go down. PictureArt stands apart, since it returns its ArtInfo to the caller instead of
// registering it. Painters that open with Unit use coordinates from 0 to 1, whereas PaintPicture
// and TextField work in pixels.
constexpr Rgb kSkin{1.0, 0.86, 0.74};
// Painted at 0.55 opacity, so the cheeks pick up some of the face colour beneath them, be it skin,
// feathers or fur.
constexpr Rgb kBlush{1.0, 0.55, 0.6};

void Add(ArtCatalog& c, std::string name, ArtPainter p, float slice = 0, float aspect = 1) {
    ArtInfo a;
    a.name = std::move(name);
    a.paint = std::move(p);
    a.slice = slice;
    a.aspect = aspect;
    a.group = "Social";
    c.Add(std::move(a));
}

// ---- companions -------------------------------------------------------------------------------
// Every portrait: a coloured disc, a round face with eyes, cheeks and a smile; what tells them
// apart is drawn around the face by `extra` (behind it) and `top` (over it).
void Portrait(cairo_t* cr, int w, int h, Rgb back, Rgb face, const Path& behind, const Path& over) {
    // From here on lengths are fractions of the image, so both callbacks must draw in the same 0
    // to 1 space.
    Unit u(cr, w, h);
    cairo_save(cr);
    CirclePath(cr, 0.5, 0.5, 0.5);
    // The clip lasts until the restore below, so hair, ears or shoulders that reach past the disc
    // are cut at its edge.
    cairo_clip(cr);
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, 1);
    AddStop(bg, 0, back.Lighter(0.35));
    AddStop(bg, 1, back.Darker(0.1));
    cairo_set_source(cr, bg);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);
    // An empty Path is allowed and skipped; Tori and John pass one. Whatever is drawn here ends up
    // under the shoulders and the face.
    if (behind) behind(cr);
    // Shoulders.
    EllipsePath(cr, 0.5, 1.02, 0.36, 0.22);
    // The ellipse is centred below the image, and its top at 1.02 - 0.22 = 0.8 meets the chin at
    // 0.52 + 0.27 = 0.79.
    Set(cr, back.Darker(0.35));
    cairo_fill(cr);
    // The face.
    CirclePath(cr, 0.5, 0.52, 0.27);
    Set(cr, face);
    // Preserving the path lets the outline follow the same circle; a plain fill would clear it.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.018);
    Set(cr, face.Darker(0.35));
    cairo_stroke(cr);
    for (double x : {0.41, 0.59}) {
        EllipsePath(cr, x, 0.5, 0.033, 0.045);
        Set(cr, kInk);
        cairo_fill(cr);
        // The glint shifts by +0.012 in both eyes rather than being mirrored, so the light seems
        // to come from one side.
        CirclePath(cr, x + 0.012, 0.485, 0.011);
        Set(cr, kWhite);
        cairo_fill(cr);
        // The cheeks do mirror: they move outwards from the eyes, to 0.37 and 0.63.
        EllipsePath(cr, x + (x < 0.5 ? -0.04 : 0.04), 0.6, 0.045, 0.028);
        Set(cr, kBlush, 0.55);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // Angles grow clockwise because y points down, so this arc runs through the bottom of the
    // circle and makes a smile. Swapping the two angles would sweep over the top instead.
    cairo_arc(cr, 0.5, 0.58, 0.075, 0.35, kPi - 0.35);
    cairo_set_line_width(cr, 0.022);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Set(cr, kInk);
    cairo_stroke(cr);
    if (over) over(cr);
    cairo_restore(cr);
    // A light rim keeps the portrait apart from any background.
    CirclePath(cr, 0.5, 0.5, 0.485);
    // The line covers radii 0.47 to 0.5, so its outer edge coincides with the disc's.
    cairo_set_line_width(cr, 0.03);
    Set(cr, kWhite, 0.85);
    cairo_stroke(cr);
}

void Merry(cairo_t* cr, int w, int h) {
    const Rgb hair{0.55, 0.3, 0.15};
    Portrait(cr, w, h, {0.98, 0.55, 0.68}, kSkin,
             [hair](cairo_t* c) {
                 // Pigtails.
                 for (double x : {0.2, 0.8}) {
                     // Each pigtail reaches 0.12 towards the middle, to 0.32 on the left, so the
                     // face, which starts at 0.23, hides the inner part and no gap shows.
                     CirclePath(c, x, 0.56, 0.12);
                     Set(c, hair);
                     cairo_fill(c);
                 }
             },
             [hair](cairo_t* c) {
                 cairo_new_path(c);
                 // The arc passes over the top of the head, slightly wider than the face (0.28
                 // against 0.27). The two curves then return from right to left as a fringe with
                 // its parting at (0.5, 0.33).
                 cairo_arc(c, 0.5, 0.5, 0.28, kPi * 1.05, kPi * 1.95);
                 cairo_curve_to(c, 0.68, 0.36, 0.56, 0.4, 0.5, 0.33);
                 cairo_curve_to(c, 0.42, 0.4, 0.3, 0.38, 0.22, 0.48);
                 cairo_close_path(c);
                 Set(c, hair);
                 cairo_fill(c);
                 // A bow.
                 for (double s : {-1.0, 1.0}) {
                     // Both loops start at the knot; s mirrors the outer corners to x = 0.55 and
                     // 0.73. The knot is painted last to cover the point where they meet.
                     cairo_move_to(c, 0.64, 0.27);
                     cairo_line_to(c, 0.64 + 0.09 * s, 0.21);
                     cairo_line_to(c, 0.64 + 0.09 * s, 0.33);
                     cairo_close_path(c);
                     Set(c, {0.95, 0.2, 0.35});
                     cairo_fill(c);
                 }
                 CirclePath(c, 0.64, 0.27, 0.025);
                 Set(c, {1, 0.9, 0.3});
                 cairo_fill(c);
             });
}

void Tori(cairo_t* cr, int w, int h) {
    const Rgb feathers{1.0, 0.82, 0.25};
    Portrait(cr, w, h, {0.45, 0.82, 0.7}, feathers, {},
             [feathers](cairo_t* c) {
                 // A tuft and a beak.
                 for (int i = 0; i < 3; ++i) {
                     // The three feathers fan out: i = 0, 1, 2 gives x = 0.45, 0.5, 0.55 with
                     // rotations of -0.4, 0 and 0.4 radians.
                     EllipsePath(c, 0.45 + 0.05 * i, 0.24, 0.03, 0.07, -0.4 + 0.4 * i);
                     Set(c, feathers.Darker(0.15));
                     cairo_fill(c);
                 }
                 // The beak ends at 0.63, above the lowest point of the smile at 0.58 + 0.075 =
                 // 0.655, so the mouth still shows around it.
                 cairo_move_to(c, 0.46, 0.56);
                 cairo_line_to(c, 0.54, 0.56);
                 cairo_line_to(c, 0.5, 0.63);
                 cairo_close_path(c);
                 Set(c, {0.98, 0.5, 0.15});
                 cairo_fill(c);
             });
}

void Toto(cairo_t* cr, int w, int h) {
    const Rgb fur{0.82, 0.62, 0.42};
    Portrait(cr, w, h, {0.4, 0.6, 0.95}, fur.Lighter(0.45),
             [fur](cairo_t* c) {
                 // Floppy ears.
                 for (double s : {-1.0, 1.0}) {
                     // The ears are centred at x = 0.23 and 0.77, right on the edge of the face,
                     // which therefore hides their inner halves.
                     EllipsePath(c, 0.5 + 0.27 * s, 0.5, 0.08, 0.17, 0.3 * s);
                     Set(c, fur.Darker(0.2));
                     cairo_fill(c);
                 }
             },
             [fur](cairo_t* c) {
                 EllipsePath(c, 0.5, 0.55, 0.05, 0.035);
                 Set(c, kInk);
                 cairo_fill(c);
                 EllipsePath(c, 0.59, 0.45, 0.06, 0.05);
                 // The patch lies over the right eye, so it has to stay translucent for the eye to
                 // show through.
                 Set(c, fur.Darker(0.15), 0.6);
                 cairo_fill(c);
             });
}

void John(cairo_t* cr, int w, int h) {
    const Rgb cap{0.2, 0.45, 0.85};
    Portrait(cr, w, h, {0.98, 0.62, 0.3}, kSkin.Darker(0.08), {},
             [cap](cairo_t* c) {
                 // A cap with its peak to one side.
                 cairo_new_path(c);
                 cairo_arc(c, 0.5, 0.44, 0.28, kPi, 2 * kPi);
                 // Closing the half circle draws the cap's straight lower edge at y = 0.44, just
                 // above the eyes, which begin at 0.5 - 0.045 = 0.455.
                 cairo_close_path(c);
                 Set(c, cap);
                 cairo_fill(c);
                 EllipsePath(c, 0.66, 0.44, 0.17, 0.04, -0.1);
                 Set(c, cap.Darker(0.25));
                 cairo_fill(c);
                 CirclePath(c, 0.5, 0.17, 0.03);
                 Set(c, kWhite);
                 cairo_fill(c);
             });
}

void Jessy(cairo_t* cr, int w, int h) {
    const Rgb hair{0.18, 0.12, 0.2};
    Portrait(cr, w, h, {0.68, 0.45, 0.92}, kSkin,
             [hair](cairo_t* c) {
                 // Long hair behind the face.
                 RoundedRect(c, 0.2, 0.32, 0.6, 0.55, 0.22);
                 Set(c, hair);
                 cairo_fill(c);
             },
             [hair](cairo_t* c) {
                 cairo_new_path(c);
                 cairo_arc(c, 0.5, 0.5, 0.285, kPi, 2 * kPi);
                 cairo_curve_to(c, 0.7, 0.4, 0.55, 0.36, 0.45, 0.42);
                 // The fringe ends at x = 0.215, exactly where the arc began (0.5 - 0.285), so
                 // closing the path adds no visible edge.
                 cairo_curve_to(c, 0.38, 0.36, 0.28, 0.4, 0.215, 0.5);
                 cairo_close_path(c);
                 Set(c, hair);
                 cairo_fill(c);
                 StarPath(c, 0.7, 0.32, 0.06, 0.027, 5, 0.01);
                 Set(c, {1, 0.85, 0.25});
                 cairo_fill(c);
             });
}

// ---- downloaded pictures -----------------------------------------------------------------------
void PaintPicture(cairo_t* cr, int w, int h, const Engine::Picture& picture) {
    // An empty picture draws nothing, not even the rim, and never reaches the division by its
    // shorter side below.
    if (picture.width <= 0 || picture.height <= 0) return;
    // cairo wants premultiplied pixels.
    std::vector<uint32_t> pre(picture.argb.size());
    for (size_t i = 0; i < pre.size(); ++i) {
        const uint32_t p = picture.argb[i], a = p >> 24;
        // Adding 127 rounds to nearest instead of down: c = 200 at a = 128 gives (25600 + 127) /
        // 255 = 100. Alpha itself is stored unchanged.
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        pre[i] = (a << 24) | (mul((p >> 16) & 255) << 16) | (mul((p >> 8) & 255) << 8) | mul(p & 255);
    }
    // cairo reads the pixels in place without copying them, so `pre` must outlive `src` and hold
    // width * height entries.
    cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pre.data()), CAIRO_FORMAT_ARGB32,
                                                               picture.width, picture.height, picture.width * 4);
    cairo_save(cr);
    const double side = std::min(w, h);
    CirclePath(cr, w / 2.0, h / 2.0, side / 2.0);
    cairo_clip(cr);
    // Fill the circle: the shorter side of the picture spans it.
    const double scale = side / std::min(picture.width, picture.height);
    // The offset is in target pixels because it comes before the scale. A 200 x 100 picture in a
    // 50 x 50 image gets scale 0.5, becomes 100 x 50 and moves by x = -25; the clip removes the
    // overhang.
    cairo_translate(cr, (w - picture.width * scale) / 2, (h - picture.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, src, 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the surface has become
    // the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    // Besides lifting the clip and scale, this drops the context's use of `src` before the surface
    // is destroyed.
    cairo_restore(cr);
    cairo_surface_destroy(src);
    CirclePath(cr, w / 2.0, h / 2.0, side / 2.0 - side * 0.015);
    cairo_set_line_width(cr, side * 0.03);
    Set(cr, kWhite, 0.85);
    cairo_stroke(cr);
}

// ---- parts of the lists ----------------------------------------------------------------------
void TextField(cairo_t* cr, int w, int h) {
    const double s = std::min(w, h);
    RoundedRect(cr, s * 0.04, s * 0.04, w - s * 0.08, h - s * 0.08, s * 0.22);
    Set(cr, {1, 0.99, 0.97});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, s * 0.05);
    Set(cr, {0.62, 0.45, 0.72});
    cairo_stroke(cr);
}

void CheckBox(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    RoundedRect(cr, 0.08, 0.08, 0.84, 0.84, 0.2);
    Set(cr, kWhite);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.07);
    Set(cr, {0.62, 0.45, 0.72});
    cairo_stroke(cr);
}

void Envelope(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.44); }, {0.95, 0.45, 0.55}, {0.55, 0.025, true, false});
    RoundedRect(cr, 0.24, 0.33, 0.52, 0.36, 0.04);
    Set(cr, kWhite);
    cairo_fill(cr);
    cairo_move_to(cr, 0.25, 0.35);
    cairo_line_to(cr, 0.5, 0.54);
    cairo_line_to(cr, 0.75, 0.35);
    cairo_set_line_width(cr, 0.04);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, {0.85, 0.3, 0.42});
    cairo_stroke(cr);
    HeartPath(cr, 0.5, 0.6, 0.12);
    Set(cr, {0.92, 0.2, 0.35});
    cairo_fill(cr);
}

void FriendsSymbol(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.44); }, {0.35, 0.62, 0.95}, {0.55, 0.025, true, false});
    // Each row is x, y, head radius and opacity. The fainter figure comes first so that the solid
    // one overlaps it.
    for (auto [x, y, r, a] : {std::array<double, 4>{0.38, 0.42, 0.1, 0.8}, std::array<double, 4>{0.6, 0.4, 0.11, 1}}) {
        CirclePath(cr, x, y, r);
        Set(cr, kWhite, a);
        cairo_fill(cr);
        // The body's top lies 2.4r - 1.2r = 1.2r below the head's centre, which leaves a gap of
        // 0.2r under the head.
        EllipsePath(cr, x, y + r * 2.4, r * 1.7, r * 1.2);
        Set(cr, kWhite, a);
        cairo_fill(cr);
    }
}

void Medal(cairo_t* cr, int w, int h, Rgb metal, int place) {
    Unit u(cr, w, h);
    for (double s : {-1.0, 1.0}) {
        // The ribbons are drawn before the disc, whose top at 0.62 - 0.3 = 0.32 covers their lower
        // ends.
        cairo_move_to(cr, 0.5 + 0.04 * s, 0.5);
        cairo_line_to(cr, 0.5 + 0.2 * s, 0.04);
        cairo_line_to(cr, 0.5 + 0.32 * s, 0.1);
        cairo_line_to(cr, 0.5 + 0.16 * s, 0.52);
        cairo_close_path(cr);
        Set(cr, s < 0 ? Rgb{0.9, 0.25, 0.35} : Rgb{0.3, 0.5, 0.95});
        cairo_fill(cr);
    }
    Gem(cr, w, h, [](cairo_t* c) { CirclePath(c, 0.5, 0.62, 0.3); }, metal, {0.8, 0.025, true, true});
    // The place as pips: no font needed.
    for (int i = 0; i < place; ++i) {
        // Centres the row for any count: place 2 gives 0.435 and 0.565, place 3 gives 0.37, 0.5
        // and 0.63. The 2.0 matters, as integer division would push an even row to the right. Five
        // pips would span 0.17 to 0.83 and leave the disc.
        const double x = 0.5 + (i - (place - 1) / 2.0) * 0.13;
        StarPath(cr, x, 0.63, 0.07, 0.032, 5, 0.008);
        Set(cr, kWhite, 0.92);
        cairo_fill(cr);
    }
}
}  // namespace

ArtInfo PictureArt(std::string name, std::shared_ptr<const Engine::Picture> picture) {
    ArtInfo a;
    a.name = std::move(name);
    // The painter holds its own shared_ptr, so the pixels live as long as any copy of it. A null
    // picture paints nothing.
    a.paint = [picture](cairo_t* cr, int w, int h) {
        if (picture) PaintPicture(cr, w, h, *picture);
    };
    a.group = "Social";
    return a;
}

void RegisterSocialArt(ArtCatalog& c) {
    Add(c, "CompanionMERRY", Merry);
    Add(c, "CompanionTORI", Tori);
    Add(c, "CompanionTOTO", Toto);
    Add(c, "CompanionJOHN", John);
    Add(c, "CompanionJESSY", Jessy);
    Add(c, "TextField", TextField, 0.45f, 5);
    Add(c, "CheckBox", CheckBox);
    Add(c, "InboxIcon", Envelope);
    Add(c, "FriendsIcon", FriendsSymbol);
    // The lambda fixes metal and place, because a stored painter receives only the context and the
    // size.
    Add(c, "RankMedal1", [](cairo_t* cr, int w, int h) { Medal(cr, w, h, {1, 0.78, 0.2}, 1); });
    Add(c, "RankMedal2", [](cairo_t* cr, int w, int h) { Medal(cr, w, h, {0.78, 0.8, 0.86}, 2); });
    Add(c, "RankMedal3", [](cairo_t* cr, int w, int h) { Medal(cr, w, h, {0.85, 0.52, 0.28}, 3); });
}

}  // namespace Kestrel::Platform
