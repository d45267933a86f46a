#pragma once
// The level replay of the command line: plays one level headless from its file, swap by swap,
// then by the hint rating, and prints the state as JSON.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"

namespace Kestrel {
class LevelProfile;
}

namespace Kestrel::App {

// Reads the level of `path`: a level object, or an episode (plain or compressed) from which
// `levelNumber` picks the level. None, with the reason, for a file that cannot be used.
std::shared_ptr<LevelProfile> ReadLevelFile(const std::string& path, std::optional<int> levelNumber, std::string* error);

// Exit statuses of a level played to its end (--autoplay without a count).
constexpr int kExitWin = 0;
constexpr int kExitLoss = 3;

// Runs the replay the options describe. Returns the exit status: 0 when everything was done
// (and, played to its end, the level was won), kExitLoss when it was played to its end and lost;
// otherwise a message went to `err`. The JSON of --dump goes to `out`.
int RunLevel(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace Kestrel::App
