// soak_levels: plays every level of the given level files, episode files and folders to its
// result with the bot, for many seeds, each run a `plumtide --headless --level ... --autoplay`
// process of its own, and counts wins, losses, runs that never end, sanitizer reports and other
// failures. The exit status is 0 only when no run failed to end, reported a sanitizer finding or
// failed otherwise.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/json_full.h"
#include "game/board/episode_text.h"

// Command-line paths are expanded into files, then into targets, and each pair of target and seed
// becomes one child process. A single-threaded loop in main starts children up to the job limit,
// polls for any that finished, and kills those past the time limit. A child reports back through
// its exit status and its stderr log, which together decide the outcome. Outcomes are added to one
// tally per target, indexed like the target list, and the tallies are printed and summed once the
// last child has been reaped.
extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int seeds = 50;
    uint64_t firstSeed = 1;
    // Zero or less means one job per hardware thread; main replaces it before the first spawn.
    int jobs = 0;
    // Wall-clock limit for one run, not for the whole soak.
    double timeoutSeconds = 900;
    std::string plumtide = PLUMTIDE_BINARY;
    std::vector<std::string> paths;
};

// One level to play: a file, and the level in it when the file is an episode.
struct Target {
    std::string file;
    std::optional<int> number;
    std::string Name() const { return number ? file + " #" + std::to_string(*number) : file; }
};

// Win and Loss are both normal endings; the other three make the exit status 1.
enum class Outcome { Win, Loss, NeverEnded, Sanitizer, Failed };

// Each run adds one to runs and to exactly one of the other five counters, so those five always
// sum to runs.
struct Tally {
    int runs = 0, wins = 0, losses = 0, neverEnded = 0, sanitizer = 0, failed = 0;
    std::vector<std::string> examples;  // the first bad runs, with what they said
};

// A child that was started and not yet reaped. The target field indexes both the target list and
// the tallies.
struct Running {
    pid_t pid;
    size_t target;
    uint64_t seed;
    std::string log;
    Clock::time_point started;
    // Set once SIGKILL has been sent. The entry stays listed until waitpid returns the pid, and
    // the flag then tells a timeout from a crash.
    bool killed = false;
};

int Usage() {
    std::fputs(
        "usage: soak_levels [--seeds N] [--first-seed S] [--jobs J] [--timeout SECONDS] [--plumtide PATH] FILE_OR_FOLDER...\n"
        "  Plays every level of the level files, episode files and folders (searched for *.json) to its\n"
        "  result with the bot, N seeds each (default 50), J runs at a time (default: the cores).\n",
        stderr);
    // Status 2 means nothing was played, which keeps it apart from 1 for bad runs.
    return 2;
}

bool ReadSmallFile(const std::string& path, std::string& out) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // Files above 16 MiB are refused, so a runaway log is not loaded into memory; out is then left
    // untouched.
    if (ec || size > (16u << 20)) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

// The levels a file holds; none (with the reason) for a file that is not a level or an episode,
// such as a list of level files.
std::vector<Target> LevelsOf(const std::string& file, std::string& skipped) {
    std::string text;
    if (!ReadSmallFile(file, text)) {
        skipped = "cannot be read";
        return {};
    }
    Kestrel::Engine::Json doc;
    std::string error;
    if (!Kestrel::Engine::ParseJson(Kestrel::ReadEpisodeText(text), doc, &error) || !doc.is_object()) {
        skipped = "not a JSON object";
        return {};
    }
    // Without a "levels" key the whole document counts as one level, so it gets no number and is
    // later run without --level-number.
    if (!doc.contains("levels")) return {{file, std::nullopt}};
    std::vector<Target> out;
    if (doc["levels"].is_array())
        for (const auto& level : doc["levels"])
            if (level.is_object() && level.contains("number") && level["number"].is_number_integer())
                out.push_back({file, level["number"].get<int>()});
    // Entries that are not objects with an integer "number" are passed over silently; a reason is
    // given only when none qualifies.
    if (out.empty()) skipped = "no level objects (a list of level files?)";
    return out;
}

std::vector<std::string> Files(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& p : paths) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<std::string> found;
            for (const auto& e : fs::recursive_directory_iterator(p, ec))
                if (e.is_regular_file() && e.path().extension() == ".json") found.push_back(e.path().string());
            // Directory iteration order is unspecified, so sorting keeps the order of runs and of
            // the report the same from one soak to the next.
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else {
            // A path that does not exist also lands here, and LevelsOf then reports it as
            // unreadable.
            files.push_back(p);
        }
    }
    return files;
}

std::optional<pid_t> Spawn(const Options& o, const Target& t, uint64_t seed, const std::string& log) {
    std::vector<std::string> args = {o.plumtide, "--headless", "--level", t.file};
    if (t.number) {
        args.push_back("--level-number");
        args.push_back(std::to_string(*t.number));
    }
    args.insert(args.end(), {"--seed", std::to_string(seed), "--autoplay"});
    std::vector<char*> argv;
    // These pointers refer into the strings of args, so args must not grow or change from here
    // until posix_spawn returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Stderr is the only output kept, because Classify and LastLine work from its text.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the program must be given as a path. The child inherits
    // this process's environment, including any sanitizer options set there.
    const int rc = posix_spawn(&pid, o.plumtide.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::nullopt;
    return pid;
}

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Gives the last non-empty line as a short reason for the report: "a\nb\n\n" yields "b". Text
// beyond 300 characters is cut and marked with dots.
std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t nl = t.rfind('\n');
    std::string line = nl == std::string::npos ? t : t.substr(nl + 1);
    if (line.size() > 300) line = line.substr(0, 300) + "...";
    return line;
}

// The order of the tests matters. A sanitizer report wins over everything, since UBSan can print a
// finding and still let the program exit with 0. The killed flag comes next, and only then is the
// exit code trusted to mean a win or a loss.
Outcome Classify(int status, bool killed, const std::string& err) {
    // ASan and LeakSanitizer write "ERROR: ...Sanitizer", UBSan "runtime error:".
    if (Contains(err, "ERROR: AddressSanitizer") || Contains(err, "ERROR: LeakSanitizer") ||
        Contains(err, "runtime error:") || Contains(err, "UndefinedBehaviorSanitizer"))
        return Outcome::Sanitizer;
    if (killed) return Outcome::NeverEnded;
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0) return Outcome::Win;
        if (code == 3) return Outcome::Loss;
        if (Contains(err, "did not end within") || Contains(err, "did not come to rest") ||
            Contains(err, "did not start within") || Contains(err, "stayed blocked") || Contains(err, "did not end"))
            return Outcome::NeverEnded;
    }
    // Reached by death from a signal this program did not send, and by any other exit code without
    // one of the messages above.
    return Outcome::Failed;
}
}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances i past the value it takes. The && in the tests below calls it only after the
        // option name matched; with no value left it returns null, and the option falls through to
        // the usage message.
        auto value = [&]() -> const char* { return i + 1 < args.size() ? args[++i].c_str() : nullptr; };
        const char* v = nullptr;
        if (a == "--seeds" && (v = value())) {
            o.seeds = std::atoi(v);
        } else if (a == "--first-seed" && (v = value())) {
            o.firstSeed = std::strtoull(v, nullptr, 10);
        } else if (a == "--jobs" && (v = value())) {
            o.jobs = std::atoi(v);
        } else if (a == "--timeout" && (v = value())) {
            o.timeoutSeconds = std::atof(v);
        } else if (a == "--plumtide" && (v = value())) {
            o.plumtide = v;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            o.paths.push_back(a);
        }
    }
    // atoi and atof give 0 for text that is not a number, so such values for --seeds and --timeout
    // end here too.
    if (o.paths.empty() || o.seeds <= 0 || o.timeoutSeconds <= 0) return Usage();
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    if (o.jobs <= 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::vector<Target> targets;
    for (const std::string& file : Files(o.paths)) {
        std::string skipped;
        std::vector<Target> levels = LevelsOf(file, skipped);
        if (levels.empty()) std::printf("skipped %s: %s\n", file.c_str(), skipped.c_str());
        targets.insert(targets.end(), levels.begin(), levels.end());
    }
    if (targets.empty()) {
        std::fputs("soak_levels: no level to play\n", stderr);
        return 2;
    }
    std::printf("%zu levels x %d seeds, %d at a time, with %s\n", targets.size(), o.seeds, o.jobs, o.plumtide.c_str());
    // Shows the header at once even when stdout is a pipe or file, which is otherwise buffered
    // during a long soak.
    std::fflush(stdout);

    // The process id in the name keeps soaks running at the same time out of each other's logs.
    const std::string logDir = (fs::temp_directory_path() / ("soak_levels." + std::to_string(getpid()))).string();
    fs::create_directories(logDir);
    std::vector<Tally> tallies(targets.size());
    std::vector<Running> running;
    size_t next = 0;
    const size_t total = targets.size() * static_cast<size_t>(o.seeds);
    const auto began = Clock::now();
    while (next < total || !running.empty()) {
        while (next < total && running.size() < static_cast<size_t>(o.jobs)) {
            // The run number encodes target and seed, with all seeds of one target in a row. With
            // 50 seeds starting at 1, run 120 is target 2 (120 / 50) with seed 21 (1 + 120 % 50).
            const size_t target = next / static_cast<size_t>(o.seeds);
            const uint64_t seed = o.firstSeed + next % static_cast<size_t>(o.seeds);
            const std::string log = logDir + "/" + std::to_string(next) + ".err";
            ++next;
            if (const std::optional<pid_t> pid = Spawn(o, targets[target], seed, log)) {
                running.push_back({*pid, target, seed, log, Clock::now()});
            } else {
                // A run that could not start is counted here, since it never enters the running
                // list and no waitpid will report it.
                Tally& t = tallies[target];
                ++t.runs;
                ++t.failed;
                t.examples.push_back("seed " + std::to_string(seed) + ": cannot start " + o.plumtide);
            }
        }
        int status = 0;
        // WNOHANG returns 0 while children are still busy, so the loop can go on to check time
        // limits instead of blocking.
        const pid_t done = waitpid(-1, &status, WNOHANG);
        if (done <= 0) {
            for (Running& r : running)
                if (!r.killed && std::chrono::duration<double>(Clock::now() - r.started).count() > o.timeoutSeconds) {
                    // The pid cannot have been reused by another process, because an unreaped
                    // child keeps it. The run is counted later, when waitpid returns it.
                    kill(r.pid, SIGKILL);
                    r.killed = true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        auto it = std::find_if(running.begin(), running.end(), [done](const Running& r) { return r.pid == done; });
        if (it == running.end()) continue;
        std::string err;
        // The log is read only after the child was reaped, so its own output is complete; it is
        // then deleted to keep the folder small.
        ReadSmallFile(it->log, err);
        std::error_code ec;
        fs::remove(it->log, ec);
        Tally& t = tallies[it->target];
        ++t.runs;
        const Outcome outcome = Classify(status, it->killed, err);
        switch (outcome) {
            case Outcome::Win: ++t.wins; break;
            case Outcome::Loss: ++t.losses; break;
            case Outcome::NeverEnded: ++t.neverEnded; break;
            case Outcome::Sanitizer: ++t.sanitizer; break;
            case Outcome::Failed: ++t.failed; break;
        }
        if ((outcome == Outcome::NeverEnded || outcome == Outcome::Sanitizer || outcome == Outcome::Failed) &&
            t.examples.size() < 3)
            t.examples.push_back("seed " + std::to_string(it->seed) + ": " +
                                 (it->killed ? "killed after " + std::to_string(static_cast<int>(o.timeoutSeconds)) + " s"
                                             : LastLine(err)));
        // Invalidates the iterator, so everything needed from this entry has to be read before.
        running.erase(it);
    }
    std::error_code ec;
    fs::remove_all(logDir, ec);

    Tally sum;
    for (size_t i = 0; i < targets.size(); ++i) {
        const Tally& t = tallies[i];
        std::printf("%-48s %4d runs %4d wins %4d losses %3d never ended %3d sanitizer %3d failed\n",
                    targets[i].Name().c_str(), t.runs, t.wins, t.losses, t.neverEnded, t.sanitizer, t.failed);
        for (const std::string& e : t.examples) std::printf("    %s\n", e.c_str());
        sum.runs += t.runs;
        sum.wins += t.wins;
        sum.losses += t.losses;
        sum.neverEnded += t.neverEnded;
        sum.sanitizer += t.sanitizer;
        sum.failed += t.failed;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::printf("total: %d runs, %d wins, %d losses, %d never ended, %d sanitizer reports, %d failed (%.0f s)\n", sum.runs,
                sum.wins, sum.losses, sum.neverEnded, sum.sanitizer, sum.failed, seconds);
    // Losses do not affect the status, as losing is a valid result for the bot.
    return sum.neverEnded == 0 && sum.sanitizer == 0 && sum.failed == 0 ? 0 : 1;
}
