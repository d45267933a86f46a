#pragma once
// The level replay of the command line: plays one level headless from its file, swap by swap,
// then by the hint rating, and prints the state as JSON.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/world.h"
#include "game/scene/scene_builder.h"
#include "game/scene/level_driver.h"

namespace Kestrel {
class LevelProfile;
}

namespace Kestrel::App {

// A fresh headless world with the main scene, on a fresh profile in memory (the player's save is
// never touched), and the driver that plays a level in it: what the replay and the level tools
// play on. `scene.errors` says whether the game's content could be read.
struct HeadlessLevel {
    HeadlessLevel();
    ~HeadlessLevel();
    HeadlessLevel(const HeadlessLevel&) = delete;
    HeadlessLevel& operator=(const HeadlessLevel&) = delete;

    Engine::World world;
    MainScene scene;
    LevelDriver driver{world, scene};
};

// One level played by the bot from its start to its result, as --autoplay without a count plays
// it, in a HeadlessLevel of its own.
struct AutoplayOutcome {
    std::string error;  // "" when the level came to its result
    bool win = false;
    // Every goal reached (a timed level ends on the win page either way).
    bool goalsReached = false;
    int stars = 0;
    int score = 0;
    int moves = 0;  // moves the bot played
    double simulatedSeconds = 0;
};
// With `ownTimeLimit`, a timed level runs for its own limit rather than the tournament time of
// the configuration.
AutoplayOutcome AutoplayToResult(const LevelProfile& level, uint64_t seed, bool ownTimeLimit = false);

// Reads the level of `path`: a level object, or an episode (plain or compressed) from which
// `levelNumber` picks the level. None, with the reason, for a file that cannot be used.
std::shared_ptr<LevelProfile> ReadLevelFile(const std::string& path, std::optional<int> levelNumber, std::string* error);
// Every level of `path` in file order: the level object, or each level of an episode (plain or
// compressed), as the window registers a file to play it. None, with the reason, when the file
// or one of its levels cannot be read.
std::vector<std::shared_ptr<LevelProfile>> ReadLevelsOfFile(const std::string& path, std::string* error);

// Exit statuses of a level played to its end (--autoplay without a count).
constexpr int kExitWin = 0;
constexpr int kExitLoss = 3;

// Runs the replay the options describe. Returns the exit status: 0 when everything was done
// (and, played to its end, the level was won), kExitLoss when it was played to its end and lost;
// otherwise a message went to `err`. The JSON of --dump goes to `out`.
int RunLevel(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace Kestrel::App
