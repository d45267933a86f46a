#include "app/options.h"

#include <charconv>
#include <cmath>

namespace Kestrel::App {
namespace {
bool ParseDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
bool ParseU64(const std::string& s, uint64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && !s.empty();
}
}  // namespace

std::string Usage() {
    return "usage: plumtide [--headless] [--seconds N] [--seed S]\n"
           "  --headless    run without a window at a fixed step of 1/60 s\n"
           "  --seconds N   stop after N seconds of game time\n"
           "  --seed S      seed the random generator (replays a run exactly)\n"
           "  --help        show this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return r;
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
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    return r;
}

}  // namespace Kestrel::App
