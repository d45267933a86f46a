// plumtide-icon: draws the game's icon ("AppIcon" of the art catalogue) as PNGs in the layout of
// an icon theme, for the install tree:
//   plumtide-icon --out DIR [--sizes 16,24,...] [--name plumtide]
// writes DIR/<N>x<N>/apps/<name>.png for each size.
#include <cairo.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/art_library.h"

using namespace Kestrel::Platform;

namespace {
constexpr const char* kUsage = "usage: plumtide-icon --out DIR [--sizes 16,22,24,32,48,64,128,256,512] [--name plumtide]\n";

// Splits at the commas and takes each piece as a whole number from 8 to 1024. The loop also runs
// when start equals the text's length, so an empty text or a trailing comma, as in "16,", yields
// an empty piece and fails. Repeated sizes are kept. On failure, out holds the pieces read before
// the bad one.
bool ParseSizes(const std::string& text, std::vector<int>& out) {
    out.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        int v = 0;
        auto [p, ec] = std::from_chars(text.data() + start, text.data() + comma, v);
        // from_chars stops at the first character that is no digit; comparing p with the piece's
        // end refuses "16x" and "16 ".
        if (ec != std::errc{} || p != text.data() + comma || v < 8 || v > 1024) return false;
        out.push_back(v);
        start = comma + 1;
    }
    return !out.empty();
}

bool Draw(const ArtInfo& art, int size, const std::filesystem::path& file) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(s);
    art.paint(cr, size, size);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    // Cairo returns an error surface rather than null when creation fails, so the status tells,
    // and && then skips the write.
    const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
                    cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    std::string out, name = "plumtide";
    std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option in last place has no value to take and ends in the usage text.
        if ((a == "--out" || a == "--sizes" || a == "--name") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--out") out = v;
            if (a == "--name") name = v;
            if (a == "--sizes" && !ParseSizes(v, sizes)) {
                std::fprintf(stderr, "plumtide-icon: --sizes takes sizes from 8 to 1024, separated by commas\n");
                return 2;
            }
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (out.empty() || name.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Looked up before a folder is made, so a missing icon leaves the disk untouched. Exit code 1
    // means failed work, 2 a bad command line.
    const ArtInfo* art = ArtCatalog::Get().Find("AppIcon");
    if (!art) {
        std::fprintf(stderr, "plumtide-icon: the art catalogue has no AppIcon\n");
        return 1;
    }
    for (int size : sizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(out) / folder / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // The first failure ends the run, and sizes already written stay. A folder that exists
        // sets no ec.
        if (ec || !Draw(*art, size, dir / (name + ".png"))) {
            std::fprintf(stderr, "plumtide-icon: cannot write %s\n", (dir / (name + ".png")).c_str());
            return 1;
        }
    }
    return 0;
}
