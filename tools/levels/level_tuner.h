#pragma once
// `tune`: the bot plays a level many times with different seeds, each run in a worker process of
// its own (the game's controllers are one per process), and the results are summed up; and the
// search for the limit that gives a wanted win rate.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestrel {
class LevelProfile;
}

namespace Kestrel::Levels {

struct TuneOptions {
    int runs = 100;
    int jobs = 0;  // worker processes; 0: one per core
    uint64_t seed = 1;  // run i plays with seed + i
};

struct RunRecord {
    std::string error;  // "" when the level came to its result
    // The goals were reached within the limit (for a timed level too, whose result page is
    // always the win page).
    bool win = false;
    int stars = 0;
    int score = 0;
    int moves = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
};

struct TuneStats {
    int runs = 0, failed = 0, wins = 0;
    double winRate = 0;  // of the runs that came to a result
    int stars[4] = {0, 0, 0, 0};
    double meanStars = 0;
    double meanMoves = 0, medianMoves = 0, p90Moves = 0;
    double meanSimulatedSeconds = 0, meanWallMs = 0;
    double elapsedSeconds = 0;  // wall time of the whole batch
    int jobs = 0;
    std::string firstError;
};

int DefaultJobs();
// The worker processes a batch uses: the option, one per core when 0, never more than the runs.
int JobsFor(const TuneOptions& options);

// Plays the level `options.runs` times on `options.jobs` worker processes. A timed level plays
// for its own limit, not the tournament time the configuration may set.
std::vector<RunRecord> PlayRuns(const LevelProfile& level, const TuneOptions& options);
TuneStats Summarize(const std::vector<RunRecord>& runs, double elapsedSeconds, int jobs);
TuneStats Tune(const LevelProfile& level, const TuneOptions& options);

struct LimitSearch {
    bool found = false;
    int limit = 0;
    double winRate = 0;
    std::vector<std::pair<int, double>> probes;  // limit tried, win rate there, in order
};
// The smallest limit (moves, or seconds for a timed level) whose win rate reaches `target`, up to
// `maxLimit`; every limit plays the same seeds. `onProbe` hears each limit tried.
LimitSearch SearchLimit(const LevelProfile& level, double target, int maxLimit, const TuneOptions& options,
                        const std::function<void(int, double)>& onProbe = {});

std::string FormatStats(const TuneStats& stats, bool timed);

}  // namespace Kestrel::Levels
