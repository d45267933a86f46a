/*
 * Plays a level many times in forked worker processes and turns the outcomes into statistics, or
 * searches for a limit that gives a wanted win rate. The workers draw run indices from one atomic
 * counter in shared memory, and each sends its results as text lines through a pipe of its own.
 * The parent polls the pipes, stores the records by run index and reaps the workers afterwards.
 * The counter has to be mapped before the first fork, and a run whose line never arrives is
 * returned as failed.
 */
#include "tools/levels/level_tuner.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <thread>

#include "app/level_runner.h"
#include "game/board/level_profile.h"

namespace Kestrel::Levels {
namespace {
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// One line per run: "index win stars score moves simulated wall", or "index ! error".
std::string Encode(size_t index, const RunRecord& r) {
    std::ostringstream line;
    line << index << ' ';
    if (!r.error.empty()) {
        std::string error = r.error;
        // A newline ends a record on the pipe, so one inside the error text would split the record
        // in two.
        std::replace(error.begin(), error.end(), '\n', ' ');
        line << "! " << error;
    } else {
        line << r.win << ' ' << r.stars << ' ' << r.score << ' ' << r.moves << ' ' << r.simulatedSeconds << ' ' << r.wallSeconds;
    }
    line << '\n';
    return line.str();
}

bool Decode(const std::string& line, size_t& index, RunRecord& r) {
    std::istringstream in(line);
    if (!(in >> index)) return false;
    in >> std::ws;
    // A played run goes on with its win flag, 0 or 1, so a '!' here can only mean an error.
    if (in.peek() == '!') {
        in.get();
        std::getline(in >> std::ws, r.error);
        if (r.error.empty()) r.error = "failed";
        return true;
    }
    return static_cast<bool>(in >> r.win >> r.stars >> r.score >> r.moves >> r.simulatedSeconds >> r.wallSeconds);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

RunRecord PlayOne(const LevelProfile& level, uint64_t seed) {
    const Clock::time_point t0 = Clock::now();
    const App::AutoplayOutcome o = App::AutoplayToResult(level, seed, true);
    RunRecord r;
    r.error = o.error;
    r.win = o.goalsReached;
    r.stars = o.stars;
    r.score = o.score;
    r.moves = o.moves;
    r.simulatedSeconds = o.simulatedSeconds;
    r.wallSeconds = Since(t0);
    return r;
}

// A worker: takes the next run from the shared counter until none is left.
[[noreturn]] void Work(const LevelProfile& level, const TuneOptions& options, std::atomic<int>* next, int fd) {
    // fetch_add hands out each index once, so a fast worker simply plays more runs: with 3 runs
    // and 2 workers the indices 0, 1 and 2 are played, and the draws 3 and 4 end the two loops.
    // _exit then skips the exit handlers inherited from the parent.
    for (int i; (i = next->fetch_add(1)) < options.runs;)
        if (!WriteAll(fd, Encode(static_cast<size_t>(i), PlayOne(level, options.seed + static_cast<uint64_t>(i))))) break;
    ::close(fd);
    ::_exit(0);
}

std::string WorkerEnd(int status) {
    if (WIFSIGNALED(status)) return std::string("the worker playing it was stopped by signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "the worker playing it ended with status " + std::to_string(WEXITSTATUS(status));
}

// Nearest rank: for 10 values a p of 0.9 gives index 9 - 1 = 8, the ninth smallest; for 4 values
// 0.5 gives index 1, the lower of the two middle ones. The list comes by value because it is
// sorted here, while the caller's order stays.
double Percentile(std::vector<int> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - (p > 0 ? 1 : 0);
    return v[std::min(at, v.size() - 1)];
}
}  // namespace

int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

int JobsFor(const TuneOptions& options) {
    // The upper bound is at least 1 because clamp needs its bounds in order: 8 jobs for 3 runs
    // give 3, and 0 runs give 1.
    return std::clamp(options.jobs > 0 ? options.jobs : DefaultJobs(), 1, std::max(options.runs, 1));
}

std::vector<RunRecord> PlayRuns(const LevelProfile& level, const TuneOptions& options) {
    std::vector<RunRecord> records(static_cast<size_t>(std::max(options.runs, 0)));
    // A default record has no error and would pass for a run played and lost, so arrival is
    // tracked apart from the records.
    std::vector<bool> reported(records.size(), false);
    if (records.empty()) return records;
    const int jobs = JobsFor(options);

    // MAP_SHARED keeps this page common to parent and children. Ordinary memory is copied on fork,
    // and each worker would then count from 0 and play the whole batch.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        for (RunRecord& r : records) r.error = std::string("no shared memory for the workers: ") + std::strerror(errno);
        return records;
    }
    auto* next = new (shared) std::atomic<int>(0);
    std::fflush(nullptr);  // nothing buffered may be written twice

    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string pending;
    };
    std::vector<Worker> workers;
    std::string startError;
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            startError = std::string("cannot start a worker: ") + std::strerror(errno);
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // The child drops the read ends it inherited from earlier workers. It inherits none of
            // their write ends, since the parent closes its copy after each fork; otherwise a pipe
            // would give no end of file while a later worker still lived.
            for (const Worker& other : workers) ::close(other.fd);
            Work(level, options, next, fds[1]);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            startError = std::string("cannot start a worker: ") + std::strerror(errno);
            break;
        }
        workers.push_back({pid, fds[0], {}});
    }

    std::map<pid_t, int> statuses;
    size_t open = workers.size();
    while (open > 0) {
        std::vector<pollfd> polls;
        for (const Worker& w : workers)
            if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) break;
        for (Worker& w : workers) {
            if (w.fd < 0) continue;
            const auto it = std::find_if(polls.begin(), polls.end(), [&](const pollfd& p) { return p.fd == w.fd; });
            if (it == polls.end() || !(it->revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(w.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // End of file or a read error finishes this worker. A half line left in pending is
            // never decoded, so its run counts as lost.
            if (n <= 0) {
                ::close(w.fd);
                w.fd = -1;
                --open;
                continue;
            }
            w.pending.append(buf, static_cast<size_t>(n));
            // One read can bring several lines or stop inside one: full lines are taken off, the
            // rest waits for the next read.
            for (size_t nl; (nl = w.pending.find('\n')) != std::string::npos;) {
                size_t index = 0;
                RunRecord r;
                if (Decode(w.pending.substr(0, nl), index, r) && index < records.size()) {
                    records[index] = r;
                    reported[index] = true;
                }
                w.pending.erase(0, nl + 1);
            }
        }
    }
    // The reason given to runs that never arrived: the general text, replaced by a failed start,
    // and that by the last worker in the list that ended badly.
    std::string lost = startError.empty() ? "the worker playing it stopped" : startError;
    for (const Worker& w : workers) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) lost = WorkerEnd(status);
    }
    ::munmap(shared, sizeof(std::atomic<int>));
    for (size_t i = 0; i < records.size(); ++i)
        if (!reported[i]) records[i].error = lost;
    return records;
}

TuneStats Summarize(const std::vector<RunRecord>& runs, double elapsedSeconds, int jobs) {
    TuneStats s;
    s.runs = static_cast<int>(runs.size());
    s.elapsedSeconds = elapsedSeconds;
    s.jobs = jobs;
    std::vector<int> moves;
    double stars = 0, sim = 0, wall = 0;
    for (const RunRecord& r : runs) {
        if (!r.error.empty()) {
            // Records are in index order, so this is the failure with the lowest index, not the
            // earliest in time.
            if (s.failed++ == 0) s.firstError = r.error;
            continue;
        }
        s.wins += r.win;
        s.stars[std::clamp(r.stars, 0, 3)] += 1;
        stars += r.stars;
        sim += r.simulatedSeconds;
        wall += r.wallSeconds;
        moves.push_back(r.moves);
    }
    const auto played = static_cast<double>(moves.size());
    // Failed runs stay out of the averages: with 100 runs, 4 failed and 48 won, the rate is 48 /
    // 96 = 0.5. If none was played, the figures keep their zeros.
    if (played > 0) {
        s.winRate = s.wins / played;
        s.meanStars = stars / played;
        s.meanMoves = std::accumulate(moves.begin(), moves.end(), 0.0) / played;
        s.medianMoves = Percentile(moves, 0.5);
        s.p90Moves = Percentile(moves, 0.9);
        s.meanSimulatedSeconds = sim / played;
        s.meanWallMs = 1000 * wall / played;
    }
    return s;
}

TuneStats Tune(const LevelProfile& level, const TuneOptions& options) {
    const Clock::time_point t0 = Clock::now();
    const std::vector<RunRecord> runs = PlayRuns(level, options);
    return Summarize(runs, Since(t0), JobsFor(options));
}

// Doubles the limit until the target is met, then halves the gap to the last limit that missed it.
// This relies on the win rate not falling as the limit grows. The limit returned was itself played
// and met the target, and the one just below it was played and missed, unless the result is 1.
LimitSearch SearchLimit(const LevelProfile& level, double target, int maxLimit, const TuneOptions& options,
                        const std::function<void(int, double)>& onProbe) {
    LimitSearch search;
    std::map<int, double> rates;
    auto rate = [&](int limit) {
        if (const auto it = rates.find(limit); it != rates.end()) return it->second;
        std::shared_ptr<LevelProfile> probe = level.GetClone();
        probe->limit = limit;
        const double r = Tune(*probe, options).winRate;
        rates[limit] = r;
        search.probes.emplace_back(limit, r);
        if (onProbe) onProbe(limit, r);
        return r;
    };
    maxLimit = std::max(maxLimit, 1);
    // Below `lo` the rate is short of the target, at `hi` it reaches it.
    int lo = 0;
    int hi = std::clamp(level.limit, 1, maxLimit);
    while (rate(hi) < target) {
        if (hi >= maxLimit) return search;
        lo = hi;
        // With a limit of 20 and a maxLimit of 50 the tries are 20, 40 and 50. The 64-bit product
        // cannot overflow.
        hi = static_cast<int>(std::min<int64_t>(int64_t{hi} * 2, maxLimit));
    }
    while (hi - lo > 1) {
        // From lo 20 and hi 40 this tries 30, then 25 if 30 was enough, else 35. mid lies strictly
        // between the two, so limit 0 is never played.
        const int mid = lo + (hi - lo) / 2;
        (rate(mid) >= target ? hi : lo) = mid;
    }
    search.found = true;
    search.limit = hi;
    search.winRate = rates[hi];
    return search;
}

std::string FormatStats(const TuneStats& s, bool timed) {
    char buf[1024];
    std::string out;
    const int played = s.runs - s.failed;
    // The speed counts failed runs too, and an elapsed time of 0 prints a speed of 0 instead of
    // dividing by it.
    std::snprintf(buf, sizeof buf, "runs      %d on %d worker%s in %.2f s (%.0f runs per second)\n", s.runs, s.jobs,
                  s.jobs == 1 ? "" : "s", s.elapsedSeconds, s.elapsedSeconds > 0 ? s.runs / s.elapsedSeconds : 0.0);
    out += buf;
    if (s.failed > 0) {
        std::snprintf(buf, sizeof buf, "failed    %d (first: %s)\n", s.failed, s.firstError.c_str());
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "win rate  %.1f%% (%d of %d)%s\n", 100 * s.winRate, s.wins, played,
                  timed ? ", won: goals reached before the time ran out" : "");
    out += buf;
    std::snprintf(buf, sizeof buf, "stars     mean %.2f  (none %d, one %d, two %d, three %d)\n", s.meanStars, s.stars[0], s.stars[1],
                  s.stars[2], s.stars[3]);
    out += buf;
    std::snprintf(buf, sizeof buf, "moves     mean %.1f  median %.0f  90%% %.0f\n", s.meanMoves, s.medianMoves, s.p90Moves);
    out += buf;
    std::snprintf(buf, sizeof buf, "per run   %.1f s of play, %.1f ms of wall time\n", s.meanSimulatedSeconds, s.meanWallMs);
    out += buf;
    return out;
}

}  // namespace Kestrel::Levels
