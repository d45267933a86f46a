/*
 * Turns strings into white textures that can be tinted at draw time, and keeps them in a cache
 * keyed by a hash of text and style. A request passes from Get or GetFitted to Render, which lays
 * the text out with pango, paints it with cairo and hands back pixels for upload. GetFitted adds a
 * second index, lines_, that points into cache_ so one raster can serve several box widths.
 * EndFrame advances the frame counter that dates each use and releases idle textures. A change of
 * the font revision empties both maps on the next request.
 */
#include "platform/sdl/text_renderer.h"

#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "engine/fonts.h"
#include "engine/log.h"

namespace Kestrel::Platform {
namespace {
constexpr int kMaxSide = 4096;

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2))) * 0xff51afd7ed558ccdull; }

// The hash only finds a candidate: sizes are rounded to 1/16 pixel, so 24 and 24.02 both give 384
// and share a key. Lookups therefore also compare the stored text and style before trusting an
// entry.
uint64_t KeyOf(std::string_view text, const TextStyle& s) {
    uint64_t h = std::hash<std::string_view>()(text);
    h = Mix(h, std::hash<std::string_view>()(s.family));
    h = Mix(h, uint64_t(std::lround(s.sizePx * 16)));
    h = Mix(h, uint64_t(s.wrapWidth));
    // Alignment takes the low four bits, bold bit 4 and outline bit 5, so these settings do not
    // overlap.
    h = Mix(h, uint64_t(s.align) | (uint64_t(s.bold) << 4) | (uint64_t(s.outline) << 5));
    return h;
}

// One pango context for the whole program; layouts are cheap, the font map is not.
PangoContext* Context() {
    // Built on first use and kept until the program ends.
    static PangoContext* ctx = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        cairo_font_options_t* fo = cairo_font_options_create();
        // Grey antialiasing gives one coverage value per pixel, which a tinted white texture
        // needs; subpixel antialiasing would leave coloured fringes.
        cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, fo);
        cairo_font_options_destroy(fo);
        return c;
    }();
    return ctx;
}

// Shared by drawing and measuring, so both break lines alike. The caller owns the returned layout
// and must release it with g_object_unref.
PangoLayout* MakeLayout(std::string_view text, const TextStyle& style) {
    PangoLayout* layout = pango_layout_new(Context());
    std::string families = FontFamilies(style.family);
    PangoFontDescription* desc = pango_font_description_from_string(families.c_str());
    // An absolute size is in device units, so sizePx means pixels whatever the font map's
    // resolution. Sizes below 1 are raised to 1.
    pango_font_description_set_absolute_size(desc, std::max(1.0, double(style.sizePx)) * PANGO_SCALE);
    pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    // Pango wants valid UTF-8; bad bytes from outside text must not break the layout.
    std::string valid(text);
    const gchar* end = nullptr;
    if (!g_utf8_validate(valid.data(), gssize(valid.size()), &end)) {
        gchar* fixed = g_utf8_make_valid(valid.data(), gssize(valid.size()));
        valid = fixed;
        g_free(fixed);
    }
    pango_layout_set_text(layout, valid.data(), int(valid.size()));
    if (style.wrapWidth > 0) {
        pango_layout_set_width(layout, style.wrapWidth * PANGO_SCALE);
        // Breaks between words, and inside a word only when it is too long for a line by itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    // Values other than 0 and 2 are centred.
    PangoAlignment a = style.align == 0 ? PANGO_ALIGN_LEFT : (style.align == 2 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_CENTER);
    pango_layout_set_alignment(layout, a);
    return layout;
}
}  // namespace

std::string FontFamilies(std::string_view preferred) {
    std::string out;
    if (!preferred.empty()) {
        out.assign(preferred);
        out += ",";
    }
    out += "DejaVu Sans,";
    for (const std::string& family : Engine::Fonts::fallbackFonts()) out += family + ",";
    out += "Noto Sans CJK KR,Noto Sans";
    return out;
}

// The list is read once, on the first call, so a font installed later is not noticed. The name
// must match exactly, including case.
bool FontFamilyInstalled(std::string_view family) {
    static const std::set<std::string, std::less<>> installed = [] {
        std::set<std::string, std::less<>> names;
        PangoFontFamily** families = nullptr;
        int count = 0;
        pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
        for (int i = 0; i < count; ++i) names.insert(pango_font_family_get_name(families[i]));
        // Only the array belongs to the caller; the families stay with the font map, and their
        // names were copied into the set.
        g_free(families);
        return names;
    }();
    return installed.count(family) > 0;
}

int TextRenderer::UnknownGlyphs(std::string_view text, const TextStyle& style) {
    PangoLayout* layout = MakeLayout(text, style);
    const int unknown = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    return unknown;
}

TextRenderer::Extent TextRenderer::Measure(std::string_view text, const TextStyle& style) {
    PangoLayout* layout = MakeLayout(text, style);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    Extent e{pango_layout_get_line_count(layout), logical.height};
    g_object_unref(layout);
    return e;
}

// Must run before a cache lookup, or a texture drawn with the old fallback fonts could be
// returned. It invalidates every texture handed out earlier.
void TextRenderer::DropAllIfFontsChanged() {
    if (fontsRevision_ == Engine::Fonts::revision()) return;
    fontsRevision_ = Engine::Fonts::revision();
    for (auto& [k, e] : cache_) SDL_DestroyTexture(e.tex.texture);
    cache_.clear();
    lines_.clear();
    // Static, so a missing family is reported once per run, however often the fonts change.
    static std::set<std::string, std::less<>> reported;
    for (const std::string& family : Engine::Fonts::fallbackFonts())
        if (!FontFamilyInstalled(family) && reported.insert(family).second)
            Engine::Log::Warning("the font \"" + family + "\" is not installed: its language is drawn with the other fonts");
}

Raster TextRenderer::Render(std::string_view text, const TextStyle& style, int* padOut, TextPlacement* placement) {
    PangoLayout* layout = MakeLayout(text, style);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Leaves room for the outline and shadow: at 24 pixels with an outline this is ceil(2.88) + 2
    // = 5.
    int pad = style.outline ? int(std::ceil(style.sizePx * 0.12)) + 2 : 1;
    // The box covers the logical extent and any ink outside it (italic overhangs, tall glyphs).
    int x0 = std::min(logical.x, ink.x), y0 = std::min(logical.y, ink.y);
    int x1 = std::max(logical.x + logical.width, ink.x + ink.width), y1 = std::max(logical.y + logical.height, ink.y + ink.height);
    // A wrapped text's raster spans the whole box even when the line is short. GetFitted relies on
    // this to work out the raster of another width without rendering it.
    if (style.wrapWidth > 0) {
        x0 = std::min(x0, 0);
        x1 = std::max(x1, style.wrapWidth);
    }
    if (placement) {
        *placement = {};
        PangoLayoutLine* line = pango_layout_get_line_count(layout) == 1 ? pango_layout_get_line_readonly(layout, 0) : nullptr;
        // Other layouts leave oneLine false, which keeps GetFitted from reusing them at another
        // width.
        if (line && line->resolved_dir == PANGO_DIRECTION_LTR) {
            PangoRectangle lineInk, lineLogical;
            pango_layout_line_get_extents(line, &lineInk, &lineLogical);
            placement->lineWidth = lineLogical.width;
            placement->oneLine = style.wrapWidth > 0 && lineLogical.width <= style.wrapWidth * PANGO_SCALE;
        }
        placement->logicalX0 = logical.x, placement->logicalX1 = logical.x + logical.width;
        placement->inkX0 = ink.x, placement->inkX1 = ink.x + ink.width;
        placement->rasterX0 = x0 - pad;
    }
    // An empty extent still gives a surface of at least one pixel, and anything beyond kMaxSide is
    // cut off at the right or bottom.
    const int w = std::clamp(x1 - x0 + 2 * pad, 1, kMaxSide), h = std::clamp(y1 - y0 + 2 * pad, 1, kMaxSide);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    pango_cairo_update_context(cr, Context());
    // The context was just updated for this cairo target, so the layout has to drop what it
    // computed with the earlier settings.
    pango_layout_context_changed(layout);
    // Puts the box's top left corner at (pad, pad), also when ink starts at negative coordinates.
    double ox = pad - x0, oy = pad - y0;
    if (style.outline) {
        double ow = std::max(2.0, style.sizePx * 0.14);
        cairo_move_to(cr, ox + ow * 0.3, oy + ow * 0.5);  // drop shadow
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, 0.05, 0.02, 0.12, 0.5);
        cairo_set_line_width(cr, ow);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Keeps the path, so the fill that follows covers the same glyph shapes.
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        // The fill consumed the path and the current point, so both are set again. Line width and
        // join still hold from the shadow.
        cairo_move_to(cr, ox, oy);
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, 0.12, 0.06, 0.2, 1);
        cairo_stroke(cr);
    }
    // The white text goes on last and hides the inner half of the outline stroke, which is centred
    // on the glyph edges.
    cairo_move_to(cr, ox, oy);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    Raster r = RasterFromSurface(s);
    cairo_surface_destroy(s);
    g_object_unref(layout);
    if (padOut) *padOut = pad;
    return r;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

// The renderer must outlive this object, since destroying an SDL renderer also frees its textures.
TextRenderer::~TextRenderer() {
    for (auto& [k, e] : cache_) SDL_DestroyTexture(e.tex.texture);
}

TextTexture TextRenderer::GetFitted(std::string_view text, const TextStyle& style) {
    if (text.empty()) return {};
    DropAllIfFontsChanged();
    uint64_t key = KeyOf(text, style);
    if (auto it = cache_.find(key); it != cache_.end() && it->second.text == text && it->second.style == style) {
        it->second.lastUsed = frame_;
        TextTexture t = it->second.tex;
        t.boxW = t.w;
        return t;
    }
    if (style.wrapWidth <= 0 || !reuseAcrossWidths_) {
        TextTexture t = Get(text, style);
        t.boxW = t.w;
        return t;
    }
    // Centred lines move by half a box's change: odd and even widths are two phases.
    TextStyle phase = style;
    // Negative widths stand for a group of widths: centred boxes of 300 and 340 share -1, while
    // 301 gives -2. Left and right alignment need only -1.
    phase.wrapWidth = style.align == 1 ? -1 - (style.wrapWidth & 1) : -1;
    const uint64_t lineKey = KeyOf(text, phase);
    if (auto li = lines_.find(lineKey); li != lines_.end()) {
        const Line& line = li->second;
        auto ei = cache_.find(line.exactKey);
        // The entry may have been released or replaced since the line was recorded. The texture id
        // reveals a replacement under the same key, and the style is compared with its width set
        // aside.
        bool alive = ei != cache_.end() && ei->second.tex.id == line.textureId && ei->second.text == text;
        if (alive) {
            TextStyle same = ei->second.style;
            same.wrapWidth = style.wrapWidth;
            alive = same == style;
        }
        if (!alive) {
            lines_.erase(li);
        } else if (line.placement.lineWidth <= style.wrapWidth * PANGO_SCALE) {
            const TextPlacement& p = line.placement;
            const int dw = style.wrapWidth - line.boxWidth;
            // The halving is exact, as both widths have the same parity. A centred line rendered
            // for 300 and asked for at 340 has dw 40 and moves 20; with the text well inside both
            // boxes, shift is 20 and boxW is 340 plus twice the padding.
            const int move = style.align == 0 ? 0 : (style.align == 2 ? dw : dw / 2);
            // The raster this box would get: its extents moved, framed as Render frames them.
            const int pad = ei->second.tex.pad;
            int x0 = std::min({p.logicalX0 + move, p.inkX0 + move, 0}) - pad;
            int x1 = std::max({p.logicalX1 + move, p.inkX1 + move, style.wrapWidth}) + pad;
            // At kMaxSide and beyond Render may crop, so the computed frame might not match a real
            // raster.
            if (x1 - x0 < kMaxSide) {
                ei->second.lastUsed = frame_;
                TextTexture t = ei->second.tex;
                t.shift = p.rasterX0 + move - x0;
                t.boxW = x1 - x0;
                return t;
            }
        }
    }
    TextTexture t = Get(text, style);
    // Get clears lastPlacement_ first, so oneLine is set only by a fresh render. A live line
    // already recorded for this phase is kept.
    if (t && lastPlacement_.oneLine && lines_.find(lineKey) == lines_.end() && cache_.count(key))
        lines_[lineKey] = {key, t.id, style.wrapWidth, lastPlacement_};
    t.boxW = t.w;
    return t;
}

// The cache owns the texture. Ask again each frame instead of storing the result, because EndFrame
// or a font change may destroy it.
TextTexture TextRenderer::Get(std::string_view text, const TextStyle& style) {
    if (text.empty()) return {};
    DropAllIfFontsChanged();
    uint64_t key = KeyOf(text, style);
    auto it = cache_.find(key);
    lastPlacement_ = {};
    if (it != cache_.end() && it->second.text == text && it->second.style == style) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    int pad = 0;
    Raster r = Render(text, style, &pad, &lastPlacement_);
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, r.w, r.h);
    // Nothing is stored on failure, so the next request tries again.
    if (!t) return {};
    SDL_UpdateTexture(t, nullptr, r.pixels.data(), r.w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Here the key matched but the text or style did not: the old texture is freed before the
    // entry is overwritten.
    if (it != cache_.end()) SDL_DestroyTexture(it->second.tex.texture);
    Entry& e = cache_[key];
    e.text.assign(text);
    e.style = style;
    // The fresh id is what tells lines_ that an older raster under this key is gone.
    e.tex = {t, r.w, r.h, pad, NewTextureId()};
    e.lastUsed = frame_;
    return e.tex;
}

void TextRenderer::EndFrame() {
    ++frame_;
    // Idle textures are looked for every 60th frame, so one last used in frame 10 survives the
    // pass at 300 (idle 290) and goes at 360.
    if (frame_ % 60 != 0) return;
    // Lines whose raster is released go with it.
    for (auto it = lines_.begin(); it != lines_.end();) {
        auto e = cache_.find(it->second.exactKey);
        // Uses the same idle limit as the loop below and runs before it, while the entries can
        // still be examined.
        const bool stale = e == cache_.end() || e->second.tex.id != it->second.textureId || frame_ - e->second.lastUsed > 300;
        it = stale ? lines_.erase(it) : std::next(it);
    }
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > 300) {
            SDL_DestroyTexture(it->second.tex.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Kestrel::Platform
