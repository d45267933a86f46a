// Art of the in-level display: the pause glyph, the praise words shown after long cascades, and
// the duel's balance bar and portraits.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_paint.h"
#include "platform/sdl/text_renderer.h"

namespace Kestrel::Platform {
namespace {
using namespace Art;

void PauseIcon(cairo_t* cr, int w, int h) {
    Unit u(cr, w, h);
    // One path function serves both the shadow and the bars, so the two always match. The bars
    // span 0.2 to 0.42 and 0.58 to 0.8, mirrored about the centre.
    Path bars = [](cairo_t* c) {
        RoundedRect(c, 0.2, 0.14, 0.22, 0.72, 0.07);
        RoundedRect(c, 0.58, 0.14, 0.22, 0.72, 0.07);
    };
    SoftShadow(cr, w, h, bars, 0, 0.03, 0.03, 0.4);
    bars(cr);
    Set(cr, kWhite);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.04);
    Set(cr, {0.45, 0.28, 0.1});
    cairo_stroke(cr);
}

// A word in thick candy letters: a dark outline, a two-tone fill from `top` to `bottom`, a white
// gloss on the upper half and a soft shadow, fitted to the picture with a little slant.
void Word(cairo_t* cr, int w, int h, const std::string& word, Rgb top, Rgb bottom) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // The font size only sets the working scale, since k below fits the word to the picture. The
    // stroke width and shadow offset are in these same units, so changing the size alters their
    // proportion to the letters.
    PangoFontDescription* font = pango_font_description_from_string((FontFamilies("") + " Heavy 100").c_str());
    pango_font_description_set_weight(font, PANGO_WEIGHT_ULTRABOLD);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, word.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Text with no ink, such as an empty word, would make the scale divide by zero. Both Pango
    // objects are released before leaving.
    if (ink.width <= 0 || ink.height <= 0) {
        pango_font_description_free(font);
        g_object_unref(layout);
        return;
    }
    // The tighter side decides: ink of 400 by 100 in a 600 by 200 picture allows 1.29 across and
    // 1.4 down, so k is 1.29. The rest is room for the tilt, outline and shadow.
    const double k = std::min(w * 0.86 / ink.width, h * 0.7 / ink.height);
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, -0.06);
    cairo_scale(cr, k, k);
    // Cairo applies the last transform first: the ink's centre moves to the origin, then is
    // scaled, tilted and placed mid-picture. The ink offsets matter because the ink box need not
    // start at zero.
    cairo_translate(cr, -(ink.x + ink.width / 2.0), -(ink.y + ink.height / 2.0));
    pango_cairo_layout_path(cr, layout);
    // The copy holds user-space coordinates, so appending it after a translate moves the letters,
    // which is how the shadow gets its offset. The current path is then cleared so that the
    // unshifted letters do not join the shadow.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    const double stroke = 14;
    // Shadow, outline, fill, gloss.
    cairo_save(cr);
    cairo_translate(cr, 0, 9);
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, stroke * 2.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, kInk, 0.35);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_append_path(cr, path);
    // Strokes straddle the letter edge, so a width of 28 shows 14 outside. The white stroke of
    // 12.6 then covers the inner 6.3 of that, and the gradient fill hides whatever falls inside
    // the letters.
    cairo_set_line_width(cr, stroke * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, {0.35, 0.12, 0.4});
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, stroke * 0.9);
    Set(cr, kWhite);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, ink.y, 0, ink.y + ink.height);
    AddStop(g, 0, top);
    AddStop(g, 1, bottom);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_append_path(cr, path);
    // The clip keeps the gloss inside the letters and lasts until the outer restore. The gloss
    // rectangle overshoots by 20 at the top and sides but ends 45% down the ink.
    cairo_clip(cr);
    cairo_rectangle(cr, ink.x - 20, ink.y - 20, ink.width + 40, ink.height * 0.45 + 20);
    Set(cr, kWhite, 0.28);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_path_destroy(path);
    pango_font_description_free(font);
    g_object_unref(layout);
}

void DuelBar(cairo_t* cr, int w, int h, Rgb base) {
    // Sizes here are pixels rather than unit coordinates, so the caps stay round in a wide
    // picture. At 800 by 100 the margin is 8, the body 84 high and the corner radius 42.
    double m = h * 0.08;
    RoundedRect(cr, m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, m, 0, h - m);
    AddStop(g, 0, base.Lighter(0.4));
    AddStop(g, 0.55, base);
    AddStop(g, 1, base.Darker(0.3));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // Below a height of about 19 the border stops shrinking and stays 1.5 pixels wide.
    cairo_set_line_width(cr, std::max(1.5, h * 0.08));
    Set(cr, {1, 0.95, 0.85});
    cairo_stroke(cr);
    RoundedRect(cr, m * 3, m * 2, w - 6 * m, (h - 2 * m) * 0.28, (h - 2 * m) * 0.14);
    Set(cr, kWhite, 0.35);
    cairo_fill(cr);
}

// A round face on a coloured badge: the player's a friendly plum, the opponent a sly robot.
void Portrait(cairo_t* cr, int w, int h, bool player) {
    Unit u(cr, w, h);
    Path disc = [](cairo_t* c) { CirclePath(c, 0.5, 0.5, 0.44); };
    // Both faces share the badge and differ in its colour. The white set next is for the eyes of
    // either branch.
    Gem(cr, w, h, disc, player ? Rgb{0.55, 0.3, 0.75} : Rgb{0.9, 0.45, 0.25}, {0.6, 0.03, true, false});
    Set(cr, kWhite);
    if (player) {
        CirclePath(cr, 0.37, 0.45, 0.07);
        CirclePath(cr, 0.63, 0.45, 0.07);
        cairo_fill(cr);
        Set(cr, kInk);
        // Pupils sit 0.01 right of and below the eye centres, giving a slight sideways look.
        CirclePath(cr, 0.38, 0.46, 0.035);
        CirclePath(cr, 0.64, 0.46, 0.035);
        cairo_fill(cr);
        // With y pointing down, the arc from 27 to 153 degrees passes below its centre and reads
        // as a smile. The fill before it emptied the path, so no line joins the arc to a pupil.
        cairo_arc(cr, 0.5, 0.56, 0.14, 0.15 * kPi, 0.85 * kPi);
        cairo_set_line_width(cr, 0.05);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        // The plum's leaf.
        EllipsePath(cr, 0.6, 0.12, 0.1, 0.05, -0.5);
        Set(cr, {0.35, 0.75, 0.3});
        cairo_fill(cr);
    } else {
        RoundedRect(cr, 0.28, 0.38, 0.16, 0.13, 0.03);
        RoundedRect(cr, 0.56, 0.38, 0.16, 0.13, 0.03);
        cairo_fill(cr);
        Set(cr, kInk);
        RoundedRect(cr, 0.33, 0.41, 0.07, 0.07, 0.02);
        RoundedRect(cr, 0.61, 0.41, 0.07, 0.07, 0.02);
        cairo_fill(cr);
        cairo_move_to(cr, 0.36, 0.66);
        cairo_line_to(cr, 0.64, 0.62);
        cairo_set_line_width(cr, 0.05);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        // The antenna starts at the badge's top edge, 0.06, and runs down onto the face; its knob
        // is drawn last to cover the upper end.
        cairo_move_to(cr, 0.5, 0.06);
        cairo_line_to(cr, 0.5, 0.16);
        cairo_set_line_width(cr, 0.03);
        Set(cr, {0.3, 0.3, 0.35});
        cairo_stroke(cr);
        CirclePath(cr, 0.5, 0.06, 0.04);
        Set(cr, {1, 0.3, 0.3});
        cairo_fill(cr);
    }
}

// The praise words pass an aspect of 3 and the duel bars 8; the other pictures keep the square
// default.
void Add(ArtCatalog& c, std::string name, ArtPainter p, float slice = 0, float aspect = 1) {
    ArtInfo a;
    a.name = std::move(name);
    a.paint = std::move(p);
    a.slice = slice;
    a.aspect = aspect;
    a.group = "Interface";
    c.Add(std::move(a));
}
}  // namespace

void RegisterHudArt(ArtCatalog& c) {
    Add(c, "Icon_pause", PauseIcon);
    const struct {
        const char* name;
        const char* word;
        Rgb top, bottom;
    } praises[] = {
        {"ComboGood", "Good!", {0.6, 0.95, 1}, {0.2, 0.55, 0.95}},
        {"ComboGreat", "Great!", {0.7, 1, 0.55}, {0.25, 0.7, 0.2}},
        {"ComboExcellent", "Excellent!", {1, 0.95, 0.5}, {1, 0.55, 0.1}},
        {"ComboAmazing", "Amazing!", {1, 0.7, 0.95}, {0.85, 0.2, 0.6}},
    };
    for (const auto& p : praises) {
        // The word and colours are copied into the painter because the praises array ends with
        // this function.
        const std::string word = p.word;
        const Rgb top = p.top, bottom = p.bottom;
        Add(c, p.name, [word, top, bottom](cairo_t* cr, int w, int h) { Word(cr, w, h, word, top, bottom); }, 0, 3);
    }
    // Both bars use the same drawing and aspect, so at equal size their outlines coincide and only
    // the base colour differs.
    Add(c, "DuelBarBack", [](cairo_t* cr, int w, int h) { DuelBar(cr, w, h, {0.9, 0.35, 0.3}); }, 0, 8);
    Add(c, "DuelBar", [](cairo_t* cr, int w, int h) { DuelBar(cr, w, h, {0.4, 0.8, 0.3}); }, 0, 8);
    Add(c, "DuelPlayer", [](cairo_t* cr, int w, int h) { Portrait(cr, w, h, true); });
    Add(c, "DuelAI", [](cairo_t* cr, int w, int h) { Portrait(cr, w, h, false); });
}

}  // namespace Kestrel::Platform
