/*
 * Paints contact sheets of the level map with cairo, without opening a window, and times how long
 * the art takes to rasterise. MapSheets drives it all: it puts locations into Stacks, and the
 * sheet functions choose a View and hand both to DrawStack, which paints piece by piece through
 * Put and Label. World units have y up while pictures have y down, and View is where one becomes
 * the other. Each sheet function owns its cairo surface, passes it to WritePng and then frees it.
 * A failed sheet doesn't stop the rest; it shows in the exit code.
 */
#include "tools/gallery/map_sheets.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sdl/art_library.h"
#include "platform/sdl/art_map.h"
#include "platform/sdl/text_renderer.h"

namespace Kestrel::Gallery {
namespace {
using namespace Platform;
using namespace Platform::MapArt;

// How the gallery sets the pieces around a button (the game's layout may differ): stars in an
// arc under it, the players' icons standing on it, a chest above.
constexpr double kStarSize = 0.32;
// Offsets from the button's centre in map units, y up: the middle star hangs 0.09 lower than the
// outer two, which makes the arc.
const Vec kStarAt[3] = {{-0.31, -0.36}, {0, -0.45}, {0.31, -0.36}};
constexpr double kIconW = 0.8, kIconH = 1.0, kIconLift = 0.3;

// Turns a raster with straight alpha into a cairo surface, whose ARGB32 format wants colours
// already multiplied by alpha. The caller owns the result and must destroy it.
cairo_surface_t* ToSurface(const Raster& r) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.w, r.h);
    auto* d = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    // Cairo may make a row longer than the picture is wide, so rows are stepped by its stride,
    // here counted in pixels of four bytes.
    int stride = cairo_image_surface_get_stride(s) / 4;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            uint32_t p = r.pixels[size_t(y) * size_t(r.w) + size_t(x)], a = p >> 24;
            // Adding 127 rounds to the nearest value: a colour of 255 at alpha 128 becomes 32767 /
            // 255 = 128. The result can't exceed the alpha, which the premultiplied format
            // requires.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            d[size_t(y) * size_t(stride) + size_t(x)] = (a << 24) | (pre((p >> 16) & 255) << 16) | (pre((p >> 8) & 255) << 8) | pre(p & 255);
        }
    // Cairo has to be told that the pixels were written behind its back before it uses the surface
    // as a source.
    cairo_surface_mark_dirty(s);
    return s;
}

// Paints `name` rasterised at its drawn pixel size into the rectangle (pixels, y down), as the
// game's renderer copies it; a tiny alpha is the game's fade.
void Put(cairo_t* cr, const std::string& name, double x, double y, double w, double h, double alpha = 1) {
    const ArtInfo* art = ArtCatalog::Get().Find(name);
    // An unknown name is reported and left out; the sheet goes on without it and the exit code
    // doesn't change.
    if (!art) {
        std::fprintf(stderr, "plumtide-gallery: no art named %s\n", name.c_str());
        return;
    }
    // Rounds the edges and not the size, so pieces that touch in the map touch in pixels. A piece
    // at 10.4 with width 10.2 covers 10 to 21, and the next one starts at 21; rounding the width
    // to 10 would leave a gap.
    int x0 = int(std::lround(x)), y0 = int(std::lround(y)), x1 = int(std::lround(x + w)), y1 = int(std::lround(y + h));
    if (x1 <= x0 || y1 <= y0) return;
    Raster r = Rasterize(*art, x1 - x0, y1 - y0);
    cairo_surface_t* s = ToSurface(r);
    cairo_set_source_surface(cr, s, x0, y0);
    cairo_paint_with_alpha(cr, alpha);
    // Gives up this function's reference; the context keeps its own for as long as the surface is
    // its source.
    cairo_surface_destroy(s);
}

// Centres outlined text on (cx, cy), with `px` as the font size in pixels. `dark` picks dark
// letters with a white rim, for pale faces and signs, instead of white letters with a dark rim.
void Label(cairo_t* cr, const std::string& text, double cx, double cy, double px, bool dark = false) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string((FontFamilies("") + " Bold").c_str());
    // An absolute size is in device units, so the text doesn't change with the font resolution of
    // the machine.
    pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    cairo_save(cr);
    // Centres by the logical box, which depends on the font and not on the ink, so names with and
    // without descending letters sit on the same line.
    cairo_move_to(cr, cx - logical.width / 2.0, cy - logical.height / 2.0);
    pango_cairo_layout_path(cr, layout);
    // Half of the stroke falls inside the letters and is covered by the fill, so the visible rim
    // is about 8 percent of the size. Small labels keep a stroke of 2 pixels.
    cairo_set_line_width(cr, std::max(2.0, px * 0.16));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (dark) cairo_set_source_rgb(cr, 1, 1, 1);
    else cairo_set_source_rgb(cr, 0.25, 0.08, 0.3);
    // Keeps the path alive, as the fill below needs it again.
    cairo_stroke_preserve(cr);
    if (dark) cairo_set_source_rgb(cr, 0.25, 0.15, 0.3);
    else cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
    pango_font_description_free(font);
    g_object_unref(layout);
}

// A column of locations stacked as the map does, seen through a window of the map.
struct Stack {
    // The three vectors run in parallel: index i means the same location in all of them. Names
    // that aren't found are skipped, so an index here can fall behind the one in the list of
    // names.
    std::vector<const Location*> locations;
    std::vector<double> base;  // world height of each location's origin
    // The number of the last level before the location, so its first button shows firstLevel + 1.
    std::vector<int> firstLevel;
    explicit Stack(const std::vector<std::string>& names, int firstLevelNumber = 0) {
        double y = 0;
        int level = firstLevelNumber;
        for (const std::string& n : names) {
            const Location* l = FindLocation(n);
            if (!l) continue;
            locations.push_back(l);
            base.push_back(y);
            firstLevel.push_back(level);
            // The next location starts at this one's height; the `above` and `below` parts don't
            // add to the distance and so overlap the neighbours.
            y += l->height;
            level += l->buttons;
        }
    }
    // The first origin is at 0, so the art that hangs below it reaches into negative y. An empty
    // stack measures 0 from both ends.
    double bottom() const { return locations.empty() ? 0 : -locations.front()->below; }
    double top() const { return locations.empty() ? 0 : base.back() + locations.back()->height + locations.back()->above; }
};

// Maps world units to pixels and turns y over: `top` lands on pixel row 0, and with 100 pixels a
// unit a point 2 units lower lands on row 200.
struct View {
    double ppu, left, top;  // pixels a unit; world x of the left edge and y of the top edge
    double X(double x) const { return (x - left) * ppu; }
    double Y(double y) const { return (top - y) * ppu; }
};

// Draws the stack with the player on `current` (levels before it played, with stars; after it
// locked); `covered` puts the cloud cover over locations not reached.
void DrawStack(cairo_t* cr, const Stack& st, const View& v, int current, bool covered, double viewH) {
    const Pieces& p = MapPieces();
    // Checks the vertical range alone. Rasterising is the costly part, so a tile outside the
    // window is dropped before Put gets to paint it.
    auto visible = [&](double y0, double y1) { return v.Y(y1) < viewH && v.Y(y0) > 0; };
    // The ground of all locations goes down before anything stands on it. In a single pass, the
    // tiles of the next location would cover decorations and buttons that reach over the join.
    for (size_t i = 0; i < st.locations.size(); ++i) {
        const Location& l = *st.locations[i];
        for (const Tile& t : l.Tiles()) {
            double y = st.base[i] + t.y;
            if (!visible(y, y + t.h)) continue;
            // A tile's y is its lower edge, while Put wants the upper left corner.
            Put(cr, t.sprite, v.X(t.x), v.Y(y + t.h), t.w * v.ppu, t.h * v.ppu);
        }
    }
    for (size_t i = 0; i < st.locations.size(); ++i) {
        const Location& l = *st.locations[i];
        const double b = st.base[i];
        for (const Decoration& d : l.decorations)
            Put(cr, d.sprite, v.X(d.at.x - d.w / 2), v.Y(b + d.at.y + d.h / 2), d.w * v.ppu, d.h * v.ppu);
        auto loc = l.Locators();
        for (size_t k = 0; k < loc.size(); ++k) {
            // Levels are counted from 1: after 30 earlier levels, the first button here is 31.
            const int level = st.firstLevel[i] + int(k) + 1;
            const double x = loc[k].x, y = b + loc[k].y;
            // The margin keeps a button whose centre is just outside the window but whose icon,
            // chest or stars still reach into it; the chest's top is 1.45 units above the centre.
            if (!visible(y - 1, y + 2)) continue;
            // A fixed pattern picks the levels drawn with the `hard` piece: 5, 12, 19 and so on.
            const bool hard = level % 7 == 5;
            const double bw = p.buttonW, bh = p.buttonH;
            // Drawn before the face so that it shows as a rim around the button, at 1.36 times its
            // size; 0.68 is half of that and keeps it centred.
            if (hard) Put(cr, p.hard, v.X(x - bw * 0.68), v.Y(y + bh * 0.68), bw * 1.36 * v.ppu, bh * 1.36 * v.ppu);
            const std::string& face = level < current ? p.plain : level == current ? p.current : p.locked;
            Put(cr, face, v.X(x - bw / 2), v.Y(y + bh / 2), bw * v.ppu, bh * v.ppu);
            Label(cr, std::to_string(level), v.X(x), v.Y(y + 0.02), 0.36 * v.ppu, level > current);
            if (level > current) {
                Put(cr, p.lock, v.X(x + 0.12), v.Y(y - 0.06), 0.36 * v.ppu, 0.36 * v.ppu);
            } else if (level < current) {
                // Gives played levels a repeatable mix of 1 to 3 stars: level 1 gets 2, level 2
                // gets 3, level 3 gets 1.
                int stars = 1 + (level * 7) % 3;
                for (int s = 0; s < 3; ++s)
                    Put(cr, s < stars ? p.starOn : p.starOff, v.X(x + kStarAt[s].x - kStarSize / 2), v.Y(y + kStarAt[s].y + kStarSize / 2),
                        kStarSize * v.ppu, kStarSize * v.ppu);
            }
            // The chest is 0.9 units across and centred one unit above the button, four levels
            // ahead of the player.
            if (level == current + 4) Put(cr, p.treasure, v.X(x - 0.45), v.Y(y + 1.0 + 0.45), 0.9 * v.ppu, 0.9 * v.ppu);
            auto icon = [&](const std::string& frame, double lift) {
                double cx = x, top = y + kIconLift + lift + kIconH;
                // The picture first (a square under the round window), then the frame.
                double hole = 0.29 * kIconW, hx = cx, hy = top - 0.448 * kIconH;
                // The square is 0.464 units wide and centred 0.448 below the icon's top edge. The
                // frame is painted over it and hides the corners.
                Put(cr, p.silhouette, v.X(hx - hole), v.Y(hy + hole), 2 * hole * v.ppu, 2 * hole * v.ppu);
                Put(cr, frame, v.X(cx - kIconW / 2), v.Y(top), kIconW * v.ppu, kIconH * v.ppu);
            };
            // For a player on one of the first three levels this matches no button, so no friend
            // is drawn.
            if (level == current - 3) icon(p.friendFrame, 0);
            if (level == current) icon(p.me, 0);
        }
        if (l.comingSoonText) {
            // What the game writes on the sign, to judge the room it has.
            const auto& r = *l.comingSoonText;
            // The rectangle is x, y, width and height, with y at its lower edge and counted from
            // the location's origin. The two lines of text are placed above and below its middle.
            double cx = r[0] + r[2] / 2, cy = b + r[1] + r[3] / 2;
            Label(cr, "More levels soon!", v.X(cx), v.Y(cy + r[3] * 0.18), 0.46 * v.ppu, true);
            Label(cr, "12 March", v.X(cx), v.Y(cy - r[3] * 0.22), 0.4 * v.ppu, true);
        }
        // Covers a location while the player is still before its first button. If 20 levels come
        // before it, a player on 20 sees clouds and a player on 21 doesn't. Locations without
        // buttons stay open. It comes last so that it hides this location's own buttons.
        if (covered && current - 1 < st.firstLevel[i] && l.buttons > 0)
            Put(cr, p.cover, v.X(-kHalfWidth), v.Y(b + l.height), kWidth * v.ppu, l.height * v.ppu, 1);
    }
}

// Prints the path once the picture is written and returns false after reporting a failure. The
// surface stays with the caller.
bool WritePng(cairo_surface_t* s, const std::string& path) {
    cairo_surface_flush(s);
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "plumtide-gallery: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("  %s\n", path.c_str());
    return true;
}

// The whole stack at a width of `widthPx`.
bool StackPicture(const Stack& st, int widthPx, int current, bool covered, const std::string& path) {
    const double ppu = widthPx / kWidth;
    // The height includes what hangs out below the first location and above the last, so nothing
    // at the ends is cut off.
    int h = int(std::lround((st.top() - st.bottom()) * ppu));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPx, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 1);  // shows any gap between tiles
    cairo_paint(cr);
    DrawStack(cr, st, {ppu, -kHalfWidth, st.top()}, current, covered, h);
    cairo_destroy(cr);
    bool ok = WritePng(s, path);
    cairo_surface_destroy(s);
    return ok;
}

// One screen of the map in a window of w x h pixels, the camera at its widest (the map's width
// fills the window) or zoomed in as far as the map allows, centred on `centreY`.
bool Screen(const Stack& st, int w, int h, bool zoomed, double centreY, int current, const std::string& path) {
    // Half the view's height in units when 10.24 units fill the window's width: about 9.1 for 720
    // x 1280, and 2.88 for 1280 x 720.
    double halfH = 1024.0 * h * 0.5 / (w * 100.0);
    // Zooming in stops at a half height of 3.5. A wide window is already closer than that at its
    // widest, and the minimum keeps it there.
    if (zoomed) halfH = std::min(3.5, halfH);
    const double ppu = h / (2 * halfH);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // Magenta stays visible wherever the map doesn't fill the window, whether at a gap or beyond
    // the ends of the stack.
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_paint(cr);
    // Puts world x = 0 in the middle of the window. When zoomed in, the sides of the map fall
    // outside the picture.
    View v{ppu, -w / 2.0 / ppu, centreY + halfH};
    DrawStack(cr, st, v, current, true, h);
    cairo_destroy(cr);
    bool ok = WritePng(s, path);
    cairo_surface_destroy(s);
    return ok;
}

// Shows each board background once, in the order the locations first use it, as several locations
// may share one.
bool Backgrounds(const std::string& path) {
    std::vector<std::string> names;
    for (const Location& l : Locations())
        if (std::find(names.begin(), names.end(), l.background) == names.end()) names.push_back(l.background);
    const int w = 360, h = 640, pad = 8;
    // A background brings its own left pad and one more closes the row, so three of them need 3 x
    // 368 + 8 = 1112 pixels. The extra 30 in height hold the labels.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(names.size()) * (w + pad) + pad, h + 2 * pad + 30);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.15, 0.13, 0.24);
    cairo_paint(cr);
    for (size_t i = 0; i < names.size(); ++i) {
        double x = pad + double(i) * (w + pad);
        Put(cr, names[i], x, pad, w, h);
        // The board as it sits over the background, to judge the contrast.
        Put(cr, "SlotEmpty0", x + w * 0.04, pad + h * 0.27, w * 0.92, w * 0.92, 0.85);
        // Drops the 15 letters of "FieldBackground" to leave the part that differs. A name shorter
        // than that would make substr throw.
        Label(cr, names[i].substr(15), x + w / 2.0, pad + h + 16, 14);
    }
    cairo_destroy(cr);
    bool ok = WritePng(s, path);
    cairo_surface_destroy(s);
    return ok;
}

bool PieceSheet(const std::string& path) {
    const Pieces& p = MapPieces();
    std::vector<std::string> names = {p.plain, p.current, p.locked, p.starOn, p.starOff, p.lock, p.hard, p.me,
                                      p.friendFrame, p.silhouette, p.treasure, "MapArrowUp", "MapArrowDown", "MapBalloon",
                                      "MapBoat", "MapButterfly", "MapBird", "MapTrophy", "MapFirework"};
    names.insert(names.end(), p.clouds.begin(), p.clouds.end());
    // Rounds up to whole rows: 24 names need 3 and 25 need 4.
    const int cell = 150, cols = 8, rows = int(names.size() + cols - 1) / cols;
    // The extra 300 pixels at the right are for the cloud cover, which ends at y = 570; the least
    // height of 640 leaves room for it even with few rows.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cell + 300, std::max(rows * (cell + 24), 640));
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.42, 0.7, 0.36);
    cairo_paint(cr);
    for (size_t i = 0; i < names.size(); ++i) {
        const ArtInfo* a = ArtCatalog::Get().Find(names[i]);
        double x = double(i % cols) * cell, y = double(i / cols) * (cell + 24);
        // Fits the longer side to 120 pixels and keeps the shape: an aspect of 2 gives 120 x 60. A
        // name without art keeps the square, and Put reports it.
        double w = cell * 0.8, h = w;
        if (a && a->aspect > 1) h = w / a->aspect;
        if (a && a->aspect < 1) w = h * a->aspect;
        Put(cr, names[i], x + (cell - w) / 2, y + (cell - h) / 2, w, h);
        Label(cr, names[i], x + cell / 2.0, y + cell + 8, 12);
    }
    Put(cr, p.cover, cols * cell + 10, 10, 280, 560);
    cairo_destroy(cr);
    bool ok = WritePng(s, path);
    cairo_surface_destroy(s);
    return ok;
}

// Several locations side by side, each `widthPx` wide, bottoms aligned.
bool Overview(const std::vector<std::string>& names, int widthPx, const std::string& path) {
    const double ppu = widthPx / kWidth;
    // Measured with the parts that stick out above and below, since the tallest location sets the
    // height of the sheet.
    double tallest = 0;
    for (const std::string& n : names)
        if (const Location* l = FindLocation(n)) tallest = std::max(tallest, l->below + l->height + l->above);
    const int gap = 6, h = int(std::lround(tallest * ppu));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(names.size()) * (widthPx + gap), h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.15, 0.13, 0.24);
    cairo_paint(cr);
    for (size_t i = 0; i < names.size(); ++i) {
        Stack st({names[i]}, 0);
        // An unknown name leaves its column empty, so the others keep their places.
        if (st.locations.empty()) continue;
        cairo_save(cr);
        // Moves a shorter location down by the difference in height, so that all stand on the same
        // lower edge: 900 pixels in a sheet of 1500 start at 600.
        cairo_translate(cr, double(i) * (widthPx + gap), h - (st.top() - st.bottom()) * ppu);
        // With the player on level 8, the sheet shows played, current and locked buttons in any
        // location that has at least nine.
        DrawStack(cr, st, {ppu, -kHalfWidth, st.top()}, 8, false, h);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    bool ok = WritePng(s, path);
    cairo_surface_destroy(s);
    return ok;
}

// Every join of the stacks, close up: a strip of `stripPx` pixels around each, one under another.
bool Seams(const std::vector<Stack>& stacks, const std::string& path) {
    const int w = 720, stripPx = 220, gap = 6;
    const double ppu = w / kWidth;
    // Holds pointers into `stacks`, which outlives this list. A join is the origin of every
    // location but the first in its stack.
    std::vector<std::pair<const Stack*, double>> joins;
    for (const Stack& st : stacks)
        for (size_t i = 1; i < st.locations.size(); ++i) joins.push_back({&st, st.base[i]});
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, int(joins.size()) * (stripPx + gap));
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.15, 0.13, 0.24);
    cairo_paint(cr);
    for (size_t k = 0; k < joins.size(); ++k) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, double(k) * (stripPx + gap), w, stripPx);
        // Without the clip, tiles that are partly in view would run over into the neighbouring
        // strips. The rectangle is set before the translation, so it is in the coordinates of the
        // whole sheet.
        cairo_clip(cr);
        cairo_translate(cr, 0, double(k) * (stripPx + gap));
        cairo_set_source_rgb(cr, 1, 0, 1);
        cairo_paint(cr);
        // Puts the top edge half a strip above the join, which lands the join on row 110 of 220.
        View v{ppu, -kHalfWidth, joins[k].second + stripPx / 2.0 / ppu};
        // A player on level 0 leaves every button locked, without stars or player icons around the
        // joins.
        DrawStack(cr, *joins[k].first, v, 0, false, stripPx);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    bool ok = WritePng(s, path);
    cairo_surface_destroy(s);
    return ok;
}

// Takes the fastest of three runs, which sheds most of the noise from the rest of the system. Just
// the rasterising is timed: the raster is freed after the second clock reading.
double PaintMs(const ArtInfo& art, int w, int h) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        Raster r = Rasterize(art, w, h);
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// Prints a row for each location with its tiles summed at two map widths, then single times for
// the cover and the backgrounds. Art that isn't found is left out of the sums without a message.
void Times() {
    std::printf("paint times (best of 3; one tile is 10.24 x 5.12 units):\n");
    std::printf("  %-20s %6s %14s %14s %14s\n", "location", "tiles", "720 wide ms", "1440 wide ms", "slowest tile");
    for (const Location& l : Locations()) {
        double sum720 = 0, sum1440 = 0, worst = 0;
        for (const Tile& t : l.Tiles()) {
            const ArtInfo* a = ArtCatalog::Get().Find(t.sprite);
            if (!a) continue;
            double k720 = 720 / kWidth, k1440 = 1440 / kWidth;
            double m = PaintMs(*a, int(std::lround(t.w * k720)), int(std::lround(t.h * k720)));
            sum720 += m;
            // The slowest tile is taken at the width of 720, not at 1440.
            worst = std::max(worst, m);
            sum1440 += PaintMs(*a, int(std::lround(t.w * k1440)), int(std::lround(t.h * k1440)));
        }
        std::printf("  %-20s %6zu %14.1f %14.1f %14.1f\n", l.name.c_str(), l.Tiles().size(), sum720, sum1440, worst);
    }
    std::vector<std::pair<std::string, std::pair<int, int>>> others = {{"MapCover", {720, 1440}}};
    // 768 x 1328 is a window of 720 x 1280 with 24 pixels more on every side, the size MapSheets
    // uses for the board in play.
    for (const Location& l : Locations()) others.push_back({l.background, {768, 1328}});
    std::map<std::string, bool> seen;
    for (auto& [name, size] : others) {
        // Locations may share a background, and this times it once.
        if (seen[name]) continue;
        seen[name] = true;
        if (const ArtInfo* a = ArtCatalog::Get().Find(name))
            std::printf("  %-28s %4d x %-4d %8.1f ms\n", name.c_str(), size.first, size.second, PaintMs(*a, size.first, size.second));
    }
}
}  // namespace

// Writes all the pictures into `dir`, then prints the times. `&=` doesn't short-circuit, so the
// sheets after a failed one are still drawn, and the result is 1 if any could not be written.
int MapSheets(const std::string& dir) {
    std::error_code ec;
    // Taking an error code keeps a failure here from throwing; if the directory can't be used, the
    // writes report it one by one.
    std::filesystem::create_directories(dir, ec);
    const Roles& roles = MapRoles();
    bool ok = true;
    std::printf("map pictures:\n");
    for (const Location& l : Locations()) {
        // Counting starts after level 30 and the player is on 38, so a location shows seven played
        // buttons, the current one, and then locked ones.
        Stack st({l.name}, 30);
        ok &= StackPicture(st, 720, 38, false, dir + "/" + l.name + ".png");
    }
    ok &= Overview(roles.base, 300, dir + "/overview_episodes.png");
    ok &= Overview({roles.start, roles.prev, roles.next, roles.champion, roles.comingsoon}, 300, dir + "/overview_special.png");
    // The two stacks use roles.base[0] to [5], so the layout must name at least six base
    // locations.
    Stack first({roles.start, roles.base[0], roles.base[1], roles.base[2], roles.next}, 0);
    ok &= StackPicture(first, 540, 20, true, dir + "/stage0.png");
    Stack later({roles.prev, roles.base[3], roles.base[4], roles.base[5], roles.champion, roles.comingsoon}, 45);
    ok &= StackPicture(later, 540, 62, true, dir + "/stage1.png");
    ok &= Seams({first, later}, dir + "/seams.png");
    // Eight units into the third location of the stack. The index counts locations that were
    // found, so an unknown name earlier in the list would shift it.
    const double mid = first.base[2] + 8;
    ok &= Screen(first, 720, 1280, false, mid, 20, dir + "/screen_720x1280.png");
    ok &= Screen(first, 720, 1280, true, mid, 20, dir + "/screen_720x1280_zoomed.png");
    ok &= Screen(first, 1280, 720, false, first.base[1] + 19.5, 20, dir + "/screen_1280x720.png");
    ok &= Screen(first, 1080, 2400, false, first.base[1] + 2, 20, dir + "/screen_1080x2400.png");
    // The camera stops 2.5 units beyond the first and the last connector.
    const double halfH = 1024.0 * 1280 * 0.5 / (720 * 100.0);
    // Centred half a view above -2.5, so the lower edge of the picture is exactly where the camera
    // stops.
    ok &= Screen(first, 720, 1280, false, -2.5 + halfH, 1, dir + "/screen_start.png");
    // The same at the other end, with the upper edge 2.5 units past the last location. A player on
    // level 200 keeps the clouds off every location that starts before that level.
    ok &= Screen(later, 720, 1280, false, later.base.back() + later.locations.back()->height + 2.5 - halfH, 200, dir + "/screen_top.png");
    ok &= Backgrounds(dir + "/backgrounds.png");
    ok &= PieceSheet(dir + "/pieces.png");
    {
        // One backdrop at the size a 720 x 1280 window draws it, the board over it as in play.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 720, 1280);
        cairo_t* cr = cairo_create(s);
        // Starts 24 pixels outside the picture and is 48 larger each way, so it reaches past all
        // four edges.
        Put(cr, "FieldBackgroundChocolateRiver", -24, -24, 768, 1328);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) Put(cr, (x + y) % 2 ? "SlotEmpty1" : "SlotEmpty0", 10 + x * 700 / 9.0, 320 + y * 700 / 9.0, 700 / 9.0, 700 / 9.0);
        cairo_destroy(cr);
        ok &= WritePng(s, dir + "/background_in_play.png");
        cairo_surface_destroy(s);
    }
    // Runs last and has no say in the exit code; it paints each tile six times over, three runs at
    // two sizes.
    Times();
    return ok ? 0 : 1;
}

}  // namespace Kestrel::Gallery
