/*
 * Turns per-level tuning results into an aligned text table and a PNG plot. Both take the rows in
 * the order given, and the plot places a row by its index, not by its level number. The plot is
 * painted in layers, later ones over earlier ones: grid, Hard bands, move bars, win rate, then
 * labels. Win rate and moves share the plot's height but have separate scales, the rate from 0 to
 * 100% and the moves from 0 to a rounded maximum.
 */
#include "tools/levels/difficulty_report.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Kestrel::Levels {

std::string FormatCurveTable(const std::vector<CurveRow>& rows) {
    std::string out = "level  difficulty  goals                     limit        win rate  stars  moves  failed\n";
    char buf[256];
    for (const CurveRow& r : rows) {
        // Number and unit are joined first so that the column pads them as one, as in "25 moves"
        // or "60 s".
        const std::string limit = std::to_string(r.limit) + (r.timed ? " s" : " moves");
        // winRate is a fraction: 0.625 prints as 62.5%. The widths match the heading's columns, so
        // change both together.
        std::snprintf(buf, sizeof buf, "%5d  %-10s  %-24s  %-11s  %7.1f%%  %5.2f  %5.1f  %6d\n", r.level, r.difficulty.c_str(),
                      r.goals.c_str(), limit.c_str(), 100 * r.stats.winRate, r.stats.meanStars, r.stats.meanMoves, r.stats.failed);
        out += buf;
    }
    return out;
}

namespace {
struct Rgb {
    double r, g, b;
};
constexpr Rgb kInk{0.15, 0.15, 0.2}, kGrid{0.86, 0.86, 0.9}, kWin{0.16, 0.42, 0.85}, kMoves{0.95, 0.6, 0.2},
    kHard{0.85, 0.18, 0.2};

void Colour(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// alignX is the share of the text's advance that lies left of x: 0 starts at x, 0.5 centres on it,
// 1 ends there. y is the baseline.
void Text(cairo_t* cr, double x, double y, const std::string& text, double size, double alignX = 0) {
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, x - alignX * e.x_advance, y);
    cairo_show_text(cr, text.c_str());
}
}  // namespace

bool DrawCurvePng(const std::vector<CurveRow>& rows, const std::string& title, const std::string& path, std::string* error) {
    const int n = static_cast<int>(rows.size());
    const double left = 70, right = 70, top = 60, bottom = 60;
    const double step = 28;
    // Room for at least 10 columns: 3 rows give 70 + 70 + 280 = 420 pixels, 20 rows give 700.
    const int width = static_cast<int>(left + right + std::max(n, 10) * step), height = 480;
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    const double plotW = width - left - right, plotH = height - top - bottom;
    // Starting at 10 keeps the divisor in yMoves above zero, even with no rows; rounding up to
    // tens, 23.4 to 30, keeps the tallest bar inside the plot.
    double maxMoves = 10;
    for (const CurveRow& r : rows) maxMoves = std::max(maxMoves, r.stats.meanMoves);
    maxMoves = std::ceil(maxMoves / 10) * 10;
    // The middle of column i. From 10 rows on, a column is step wide and x(0) is 84; fewer rows
    // spread over the same width.
    auto x = [&](int i) { return left + (i + 0.5) * plotW / std::max(n, 1); };
    // Cairo's y grows downwards, so a rate of 1 lands on the top edge at 60 and 0 on the bottom at
    // 420; 0.75 gives 150.
    auto yRate = [&](double rate) { return top + plotH * (1 - rate); };
    auto yMoves = [&](double moves) { return top + plotH * (1 - moves / maxMoves); };

    // Grid and axes: win rate on the left, moves on the right.
    cairo_set_line_width(cr, 1);
    for (int k = 0; k <= 4; ++k) {
        const double y = yRate(k / 4.0);
        Colour(cr, kGrid);
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, left + plotW, y);
        cairo_stroke(cr);
        Colour(cr, kWin);
        Text(cr, left - 8, y + 4, std::to_string(k * 25) + "%", 11, 1);
        Colour(cr, kMoves);
        Text(cr, left + plotW + 8, y + 4, std::to_string(static_cast<int>(maxMoves * k / 4)), 11);
    }
    // Hard levels: a band behind their column.
    for (int i = 0; i < n; ++i)
        if (rows[static_cast<size_t>(i)].hard) {
            Colour(cr, kHard, 0.12);
            cairo_rectangle(cr, x(i) - step / 2, top, step, plotH);
            cairo_fill(cr);
        }
    // Moves used: bars.
    for (int i = 0; i < n; ++i) {
        const double m = rows[static_cast<size_t>(i)].stats.meanMoves;
        Colour(cr, kMoves, 0.75);
        cairo_rectangle(cr, x(i) - step * 0.3, yMoves(m), step * 0.6, top + plotH - yMoves(m));
        cairo_fill(cr);
    }
    // Win rate: a line through dots.
    Colour(cr, kWin);
    cairo_set_line_width(cr, 2.5);
    for (int i = 0; i < n; ++i) {
        const double y = yRate(rows[static_cast<size_t>(i)].stats.winRate);
        if (i == 0)
            cairo_move_to(cr, x(i), y);
        else
            cairo_line_to(cr, x(i), y);
    }
    cairo_stroke(cr);
    for (int i = 0; i < n; ++i) {
        // The stroke above and the fill after each dot clear the path, so no line joins one dot to
        // the next.
        cairo_arc(cr, x(i), yRate(rows[static_cast<size_t>(i)].stats.winRate), 3.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // Level numbers, Hard ones in red with an H above the plot.
    for (int i = 0; i < n; ++i) {
        const CurveRow& r = rows[static_cast<size_t>(i)];
        Colour(cr, r.hard ? kHard : kInk);
        Text(cr, x(i), top + plotH + 18, std::to_string(r.level), 10, 0.5);
        if (r.hard) Text(cr, x(i), top - 6, "H", 12, 0.5);
    }
    Colour(cr, kInk);
    Text(cr, left, 28, title, 16);
    Colour(cr, kWin);
    Text(cr, left, top + plotH + 44, "win rate", 12);
    Colour(cr, kMoves);
    Text(cr, left + 90, top + plotH + 44, "moves used (mean)", 12);
    Colour(cr, kHard);
    Text(cr, left + 240, top + plotH + 44, "H: Hard", 12);

    cairo_surface_flush(surface.get());
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
    // A surface that could not be created ends here too, as the write returns its error status.
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace Kestrel::Levels
