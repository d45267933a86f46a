/*
 * Turns the command line into an Options value or a single error message. The small parsers at the
 * top accept a word only if all of it fits the expected form. ParseOptions uses them in one pass
 * from left to right, then checks which options may stand together. The first problem ends the
 * work, so a caller must look at error before it uses the options, which may be only partly
 * filled.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace Kestrel::App {
namespace {
// std::stod throws on text that is no number and on values out of range, and both become a plain
// false here.
bool ParseDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        // stod stops at the first character it cannot use, so "5s" yields 5 with one of two
        // characters used and is refused. The finite test turns away "inf" and "nan", which stod
        // accepts.
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
// from_chars takes a minus sign but no plus sign or leading space, and reports overflow, so
// 2147483648 fails for a 32-bit int. Callers that want no negatives test for that themselves.
bool ParseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && !s.empty();
}
// "X1,Y1:X2,Y2", integers only.
bool ParseSwap(const std::string& s, SwapOption& out) {
    const size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    // Splits at the first comma only. In "1,2,3" the second part is "2,3", which ParseInt refuses
    // because of the leftover text.
    auto cell = [](std::string_view part, int& x, int& y) {
        const size_t comma = part.find(',');
        return comma != std::string_view::npos && ParseInt(part.substr(0, comma), x) && ParseInt(part.substr(comma + 1), y);
    };
    const std::string_view all(s);
    // "1,2:3,4" gives x1=1, y1=2, x2=3, y2=4. Whether the cells exist or touch is not checked
    // here; the level driver decides that when the swap is played.
    return cell(all.substr(0, colon), out.x1, out.y1) && cell(all.substr(colon + 1), out.x2, out.y2);
}
// "WxH", each side 16 to 16384.
bool ParseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    const std::string_view all(s);
    // The range is tested only after both numbers have parsed. "1280x720" passes, "1280x8" falls
    // below 16 and "1280x720x2" fails on the leftover "x2".
    return ParseInt(all.substr(0, x), w) && ParseInt(all.substr(x + 1), h) && w >= 16 && h >= 16 && w <= 16384 &&
           h <= 16384;
}
// For an unsigned type from_chars refuses a minus sign, so "-1" is an error and does not wrap
// round to a huge seed. Values up to 18446744073709551615 fit.
bool ParseU64(const std::string& s, uint64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && !s.empty();
}
}  // namespace

// The text ends with a newline and main prints it as it is. It is kept by hand, so a change to the
// options in ParseOptions has to be repeated here.
std::string Usage() {
    return "usage: plumtide [--level FILE [--level-number K] | --page NAME] [--seconds N] [--seed S] [--screenshot FILE]\n"
           "                [--size WxH] [--renderer software|gpu]\n"
           "       plumtide --headless [--seconds N] [--seed S]\n"
           "       plumtide --headless --level FILE [--level-number K] [--seed S]\n"
           "                [--swap X1,Y1:X2,Y2 ...] [--autoplay [N]] [--dump]\n"
           "  --headless    run without a window at a fixed step of 1/60 s\n"
           "  --seconds N   stop after N seconds of game time\n"
           "  --seed S      seed the random generator (replays a run exactly)\n"
           "  --screenshot FILE  draw N seconds (default 2) off-screen at 1/60 s steps and\n"
           "                write the last frame as a PNG (needs no display)\n"
           "  --with-backend  a screenshot run starts the backend as the window does (the embedded\n"
           "                server unless the settings name one)\n"
           "  --size WxH    open the window (or draw the screenshot) W x H in size; the game\n"
           "                keeps its portrait frame inside, with bars around it\n"
           "  --renderer software|gpu  draw with SDL's software renderer, or with the GPU\n"
           "                (by default the GPU when there is one, the software renderer\n"
           "                off-screen)\n"
           "  --help        show this text\n"
           "  --version     print the game's version\n"
           "  --page NAME   open that page at start, the player's stage loaded (LevelList is the map)\n"
           "in a window (or with --screenshot) the game starts on its title page and plays from its\n"
           "level map; --level FILE plays that level file on its own (an episode's levels in turn)\n"
           "level replay (with --headless):\n"
           "  --level FILE  play the level in FILE (a level object, or an episode file with\n"
           "                --level-number K) from its start, as a player would\n"
           "  --swap X1,Y1:X2,Y2  swap the pieces of two neighbouring cells as a player swap,\n"
           "                once the board is still (repeatable, in order)\n"
           "  --autoplay N  then play N more moves, each the best-rated possible move\n"
           "  --autoplay    then play such moves until the level ends (win sequence included);\n"
           "                exit status 0 for a win, 3 for a loss\n"
           "  --dump        print the level's counters, goals, result and cells as one JSON object\n";
}

// An option given twice keeps its last value, except --swap, which collects. Since --help does not
// stop the pass, an error further along still wins over it.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    for (size_t i = 0; i < args.size(); ++i) {
        // This reference stays on the option's own name even after value moves i forward, so error
        // messages name the option and not its value.
        const std::string& a = args[i];
        // Fetches the word after the option. It works on the loop's own i, so the loop does not
        // read that word again as an option. On false the error is already set and the caller only
        // has to return.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            r.options.headless = true;
        } else if (a == "--help" || a == "-h") {
            r.options.help = true;
        } else if (a == "--version") {
            r.options.version = true;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return r;
            // Zero is accepted. The sign is tested here because ParseDouble lets negative numbers
            // through.
            if (!ParseDouble(v, s) || s < 0) {
                r.error = "--seconds takes a number of seconds, not '" + v + "'";
                return r;
            }
            r.options.seconds = s;
        } else if (a == "--seed") {
            uint64_t s;
            if (!value(v)) return r;
            if (!ParseU64(v, s)) {
                r.error = "--seed takes a non-negative integer, not '" + v + "'";
                return r;
            }
            r.options.seed = s;
        } else if (a == "--screenshot") {
            if (!value(v)) return r;
            // An argument can be present and still empty, as when a shell passes "", and value
            // does not catch that.
            if (v.empty()) {
                r.error = "--screenshot needs a file name";
                return r;
            }
            r.options.screenshot = v;
        } else if (a == "--page") {
            if (!value(v)) return r;
            if (v.empty()) {
                r.error = "--page needs a page name";
                return r;
            }
            r.options.page = v;
        } else if (a == "--size") {
            int w = 0, h = 0;
            if (!value(v)) return r;
            if (!ParseSize(v, w, h)) {
                r.error = "--size takes a width and a height as WxH (16 to 16384 each), not '" + v + "'";
                return r;
            }
            // Width and height are set together and only after both have passed, so later code can
            // test the width alone to know whether --size was given.
            r.options.width = w;
            r.options.height = h;
        } else if (a == "--renderer") {
            if (!value(v)) return r;
            if (v != "software" && v != "gpu") {
                r.error = "--renderer takes software or gpu, not '" + v + "'";
                return r;
            }
            r.options.renderer = v;
        } else if (a == "--with-backend") {
            r.options.withBackend = true;
        } else if (a == "--level") {
            if (!value(v)) return r;
            if (v.empty()) {
                r.error = "--level needs a file name";
                return r;
            }
            r.options.level = v;
        } else if (a == "--level-number") {
            int k;
            if (!value(v)) return r;
            if (!ParseInt(v, k) || k < 0) {
                r.error = "--level-number takes a level number (0 or more), not '" + v + "'";
                return r;
            }
            r.options.levelNumber = k;
        } else if (a == "--swap") {
            SwapOption swap;
            if (!value(v)) return r;
            if (!ParseSwap(v, swap)) {
                r.error = "--swap takes two cells as X1,Y1:X2,Y2, not '" + v + "'";
                return r;
            }
            // Swaps are kept in the order given, because each one is played on the board the
            // previous one left.
            r.options.swaps.push_back(swap);
        } else if (a == "--autoplay") {
            int n;
            // The count is optional, so the next word is looked at before it is taken. In
            // "--autoplay --dump" it starts with two dashes and the level is played to its end; in
            // "--autoplay 5" it is the count. "--autoplay -1" has one dash, so it is read as a
            // count and refused below.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                r.options.autoplayToEnd = true;
                continue;
            }
            if (!value(v)) return r;
            if (!ParseInt(v, n) || n < 0) {
                r.error = "--autoplay takes a number of moves (0 or more), not '" + v + "'";
                return r;
            }
            // The count and the play to the end are stored separately. If both forms are given,
            // RunLevel plays the counted moves first and then goes on to the end.
            r.options.autoplay = n;
        } else if (a == "--dump") {
            r.options.dump = true;
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    const Options& o = r.options;
    // What counts is whether an option was given, not its value, so "--autoplay 0" without --level
    // is refused too. These checks wait until the pass is over, so the order of the options does
    // not matter.
    if (!o.level && (o.levelNumber || !o.swaps.empty() || o.autoplay || o.autoplayToEnd || o.dump)) {
        r.error = "--level-number, --swap, --autoplay and --dump need --level FILE";
        return r;
    }
    // Without --headless, --level only picks the level the window (or the screenshot) plays.
    if (!o.headless && (!o.swaps.empty() || o.autoplay || o.autoplayToEnd || o.dump)) {
        // --level-number is not part of this test, since a window can also play one chosen level
        // of an episode.
        r.error = "--swap, --autoplay and --dump replay a level headless; add --headless";
        return r;
    }
    // The remaining conflicts form one chain, so at most one is reported, in this order. With
    // --headless, --screenshot and --page together the message is about --screenshot.
    if (r.options.screenshot && r.options.headless) r.error = "--screenshot draws frames; it cannot be combined with --headless";
    else if (r.options.page && (r.options.level || r.options.headless)) r.error = "--page opens a page of the game; it cannot be combined with --level or --headless";
    else if (o.headless && (o.width || o.renderer)) r.error = "--size and --renderer are for the window; they cannot be combined with --headless";
    else if (o.screenshot && o.renderer == "gpu") r.error = "--screenshot draws with the software renderer; --renderer gpu is for the window";
    else if (r.options.withBackend && !r.options.screenshot) r.error = "--with-backend is for --screenshot runs (the window starts the backend anyway)";
    return r;
}

}  // namespace Kestrel::App
