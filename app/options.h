#pragma once
// Command-line options of the plumtide program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestrel::App {

struct Options {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<uint64_t> seed;
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // non-empty: the command line is wrong
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace Kestrel::App
