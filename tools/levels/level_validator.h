#pragma once
// The checks of `plumtide-levels validate`: every level readable and buildable, and its goals
// reachable in principle; for an episode also its version and level numbers.
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"

namespace Kestrel {
class LevelProfile;
}

namespace Kestrel::Levels {

struct LevelFile;

struct Problem {
    std::optional<int> level;  // the level it concerns, when one does
    std::string text;
    bool error = true;  // false: a warning, which does not fail the check
};

// Goals that the level's cells and settings cannot reach in principle: a jelly goal without
// jelly, a sugar goal without exits or a generator, a duel without an opponent ...
std::vector<Problem> GoalProblems(const LevelProfile& level);

// The problems of one level object: readable, buildable (its size, its cells, the piece kinds
// and templates it names, and a real headless start of it), goals reachable. A `mapLevel` (one of
// an episode) is expected to be limited by moves.
std::vector<Problem> CheckLevel(const Engine::Json& level, bool mapLevel = false);
// The problems of every level of a file, and for an episode its version and level numbers.
std::vector<Problem> CheckFile(LevelFile& file);

// "level 7: no cell has jelly" style lines, one per problem, prefixed with the file.
std::string FormatProblem(const std::string& path, const Problem& p);

}  // namespace Kestrel::Levels
