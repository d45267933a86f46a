#pragma once
// Command-line options of the plumtide program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestrel::App {

// One --swap: the cells (x1, y1) and (x2, y2).
struct SwapOption {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Options {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<uint64_t> seed;
    std::optional<std::string> screenshot;  // draw the run off-screen and write its last frame here (PNG)
    std::optional<std::string> page;        // open this page at start (the player's stage loaded)
    // The window's size in points when it opens (the screenshot's in pixels); any shape, the
    // game keeps its portrait frame inside it.
    std::optional<int> width, height;
    // "software" or "gpu"; none: the GPU renderer when there is one, on a display.
    std::optional<std::string> renderer;
    // A screenshot run with the backend a player's game has (the window always starts it).
    bool withBackend = false;
    bool help = false;
    bool version = false;  // print the version and stop
    // Replaying a level (headless): the level or episode file, the level in an episode, player
    // swaps, moves to play by the hint rating, and whether to print the state as JSON.
    std::optional<std::string> level;
    std::optional<int> levelNumber;
    std::vector<SwapOption> swaps;
    std::optional<int> autoplay;
    bool autoplayToEnd = false;  // --autoplay without a count: play until the level has its result
    bool dump = false;
};

struct ParseResult {
    Options options;
    std::string error;  // non-empty: the command line is wrong
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace Kestrel::App
