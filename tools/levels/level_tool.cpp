/*
 * Runs the commands of the level tool: the first argument names one, and Args sorts the rest into
 * files and options. Commands report to `out`, complain to `err` and return an exit code. A
 * mistake in the command line is thrown as UsageError, which RunLevelTool turns into the usage
 * text and kExitUsage; a file or level that fails gives kExitProblems. Commands over several files
 * carry on after a bad one and keep the failure in their status. Tuning edits a level in place
 * inside its LevelFile, so writing that back keeps the rest of the document.
 */
#include "tools/levels/level_tool.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "engine/application.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "tools/levels/difficulty_report.h"
#include "tools/levels/episode_packer.h"
#include "tools/levels/level_file.h"
#include "tools/levels/level_generator.h"
#include "tools/levels/level_tuner.h"
#include "tools/levels/level_validator.h"

namespace Kestrel::Levels {
namespace {
struct UsageError {
    std::string message;
};

// A command's arguments: files, and --flags with or without a value.
struct Args {
    std::vector<std::string> files;
    std::map<std::string, std::string> values;
    std::set<std::string> switches;

    // args[0] is the command, so reading starts at 1. A flag in `withValue` takes the next
    // argument whatever it looks like, even one that begins with "--". A value joined with "="
    // makes an unknown option, and a flag given twice keeps its last value.
    Args(const std::vector<std::string>& args, const std::set<std::string>& withValue, const std::set<std::string>& bare) {
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (!a.starts_with("--")) {
                files.push_back(a);
            } else if (withValue.contains(a)) {
                if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
                values[a] = args[++i];
            } else if (bare.contains(a)) {
                switches.insert(a);
            } else {
                throw UsageError{"unknown option " + a + " for " + args[0]};
            }
        }
    }
    std::optional<std::string> Text(const std::string& flag) const {
        const auto it = values.find(flag);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    // An absent flag gives none, so that the caller can choose a default with value_or; a flag
    // that is present but wrong throws.
    template <class T>
    std::optional<T> Number(const std::string& flag, T least, T most = std::numeric_limits<T>::max()) const {
        const std::optional<std::string> text = Text(flag);
        if (!text) return std::nullopt;
        T v{};
        // from_chars stops at the first character it cannot use, so the end has to be checked as
        // well: "12x" reads as 12 and is then refused. It also reports a number too large for T,
        // and a minus sign when T is unsigned.
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
        if (ec != std::errc{} || end != text->data() + text->size() || v < least || v > most)
            throw UsageError{flag + " needs a number from " + std::to_string(least) + " to " + std::to_string(most) + ", not \"" +
                             *text + "\""};
        return v;
    }
};

TuneOptions TuneOptionsOf(const Args& a) {
    TuneOptions o;
    o.runs = a.Number<int>("--runs", 1, 1000000).value_or(o.runs);
    // 0 stands for no --jobs and cannot be typed, as the least accepted value is 1. The usage text
    // promises one worker per core in that case.
    o.jobs = a.Number<int>("--jobs", 1, 1024).value_or(0);
    o.seed = a.Number<uint64_t>("--seed", 0).value_or(o.seed);
    return o;
}

// The target is a set of flags, so a level may have several goals; their names are joined by
// commas, and no listed flag gives "None".
std::string GoalNames(FieldTarget target) {
    std::string out;
    for (const auto& [name, flag] : Utils::EnumTraits<FieldTarget>::members)
        if (HasFlag(target, flag)) out += (out.empty() ? "" : ",") + std::string(name);
    return out.empty() ? "None" : out;
}

std::string_view DifficultyName(Difficults d) {
    for (const auto& [name, value] : Utils::EnumTraits<Difficults>::members)
        if (value == d) return name;
    return "Normal";
}

// A file that cannot be read counts as one problem and does not stop the others. Warnings go to
// `out` and leave the exit code alone; errors go to `err` and make it kExitProblems.
int Validate(const Args& a, std::ostream& out, std::ostream& err) {
    if (a.files.empty()) throw UsageError{"validate needs at least one file"};
    int errors = 0, warnings = 0, levels = 0;
    for (const std::string& path : a.files) {
        LevelFile file;
        std::string error;
        if (!LevelFile::Read(path, file, &error)) {
            err << error << "\n";
            errors += 1;
            continue;
        }
        levels += static_cast<int>(file.Levels().size());
        for (const Problem& p : CheckFile(file)) {
            (p.error ? err : out) << FormatProblem(path, p) << "\n";
            (p.error ? errors : warnings) += 1;
        }
    }
    out << a.files.size() << (a.files.size() == 1 ? " file, " : " files, ") << levels << " levels: " << errors
        << (errors == 1 ? " problem, " : " problems, ") << warnings << (warnings == 1 ? " warning\n" : " warnings\n");
    return errors > 0 ? kExitProblems : kExitOk;
}

// Serves both commands, which differ in the one step between reading and writing.
int Pack(const Args& a, bool pack, std::ostream& out, std::ostream& err) {
    if (a.files.empty()) throw UsageError{std::string(pack ? "pack" : "unpack") + " needs at least one file"};
    const std::filesystem::path dir = a.Text("--out").value_or(".");
    const int episode = a.Number<int>("--episode", 1, 9999).value_or(0);
    if (episode > 0 && a.files.size() > 1) throw UsageError{"--episode names the episode of a single file"};
    int status = kExitOk;
    for (const std::string& path : a.files) {
        LevelFile file;
        PackedFile packed;
        std::string error;
        // The chain stops at the first step that fails, so nothing is written for a file that
        // could not be read or converted, and `error` is printed for that step.
        const bool done = LevelFile::Read(path, file, &error) &&
                          (pack ? PackEpisode(file, episode, packed, &error) : UnpackEpisode(file, episode, packed, &error)) &&
                          Engine::WriteFileAtomically((dir / packed.name).string(), packed.text, &error);
        if (!done) {
            err << error << "\n";
            status = kExitProblems;
            continue;
        }
        out << path << " -> " << (dir / packed.name).string() << "\n";
    }
    return status;
}

// The level a tune works on: the file's level object, or the episode's level --level-number.
Engine::Json* ChooseLevel(LevelFile& file, const Args& a) {
    // The pointer returned leads into file.doc, so `file` must outlive it, and a change made
    // through it is what file.Write saves.
    const std::optional<int> number = a.Number<int>("--level-number", 0);
    if (!file.episode) {
        // For a single level the number is optional but has to match when given; a level without a
        // readable number matches none.
        if (number && LevelNumber(file.doc) != number) throw UsageError{file.path + " holds no level " + std::to_string(*number)};
        return &file.doc;
    }
    if (!number) throw UsageError{file.path + " is an episode; choose its level with --level-number K"};
    Engine::Json* level = file.FindLevel(*number);
    if (!level) throw UsageError{file.path + " holds no level " + std::to_string(*number)};
    return level;
}

// Has two modes after a common start: without --target-win-rate the level is played and measured,
// and with it a limit is searched and the file rewritten.
int Tune(const Args& a, std::ostream& out, std::ostream& err) {
    if (a.files.size() != 1) throw UsageError{"tune plays one file"};
    LevelFile file;
    std::string error;
    if (!LevelFile::Read(a.files[0], file, &error)) {
        err << error << "\n";
        return kExitProblems;
    }
    Engine::Json* json = ChooseLevel(file, a);
    const std::shared_ptr<LevelProfile> level = FieldAssistant::JsonToLevelProfile(*json, &error);
    if (!level) {
        err << file.path << ": the level cannot be read: " << error << "\n";
        return kExitProblems;
    }
    const TuneOptions options = TuneOptionsOf(a);
    const bool timed = level->limitation == Limitation::Time;
    const char* unit = timed ? " s" : " moves";
    out << "level " << level->level << " (" << GoalNames(level->target) << ", " << level->limit << unit << ", "
        << DifficultyName(level->difficult) << ")\n";

    const std::optional<std::string> targetText = a.Text("--target-win-rate");
    if (!targetText) {
        // A steady clock, so that a change of the system time during the runs cannot distort the
        // seconds measured.
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<RunRecord> runs = PlayRuns(*level, options);
        const TuneStats stats =
            Summarize(runs, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), JobsFor(options));
        if (a.switches.contains("--each"))
            for (size_t i = 0; i < runs.size(); ++i) {
                // Run i belongs to seed S + i: with --seed 12 the third record is seed 14, and
                // --seed 14 --runs 1 plays that one alone.
                const RunRecord& r = runs[i];
                out << "  seed " << options.seed + i << ": ";
                if (!r.error.empty())
                    out << "failed: " << r.error << "\n";
                else
                    out << (r.win ? "won" : "lost") << ", " << r.stars << " stars, score " << r.score << ", " << r.moves
                        << " moves, " << r.simulatedSeconds << " s of play, " << r.wallSeconds * 1000 << " ms\n";
            }
        out << FormatStats(stats, timed);
        return stats.failed > 0 ? kExitProblems : kExitOk;
    }

    double target = 0;
    // The range test below is a negation so that "nan", which from_chars accepts for a double, is
    // refused too: its comparisons are false. "90%" fails because the percent sign is left over.
    const auto [end, ec] = std::from_chars(targetText->data(), targetText->data() + targetText->size(), target);
    if (ec != std::errc{} || end != targetText->data() + targetText->size() || !(target > 0 && target <= 1))
        throw UsageError{"--target-win-rate needs a rate above 0 and at most 1, not \"" + *targetText + "\""};
    constexpr int kMostLimit = 100000;
    // Four times the present limit, but at least 120 seconds or 50 moves: 30 moves give 120, while
    // 10 moves give 40 and so 50. The product is taken in 64 bits because a large limit from the
    // file could overflow an int.
    const int byDefault = static_cast<int>(std::clamp<int64_t>(4 * int64_t{level->limit}, timed ? 120 : 50, kMostLimit));
    const int maxLimit = a.Number<int>("--max-limit", 1, kMostLimit).value_or(byDefault);
    const LimitSearch search = SearchLimit(*level, target, maxLimit, options, [&](int limit, double rate) {
        out << "  limit " << limit << unit << ": win rate " << 100 * rate << "%\n";
    });
    if (!search.found) {
        err << file.path << ": level " << level->level << ": no limit up to " << maxLimit << unit << " gives a win rate of "
            << 100 * target << "%\n";
        // Nothing has been changed yet, so a search without a result leaves the file as it was.
        return kExitProblems;
    }
    // The limit keeps the form the file gave it (a number, or a number in a text).
    const bool asText = json->contains("limit") && (*json)["limit"].is_string();
    (*json)["limit"] = asText ? Engine::Json(std::to_string(search.limit)) : Engine::Json(search.limit);
    // Saves the whole document; an episode's other levels are as they were read, and of the chosen
    // one "limit" alone was set.
    if (!file.Write(&error)) {
        err << error << "\n";
        return kExitProblems;
    }
    out << "limit " << search.limit << unit << " gives a win rate of " << 100 * search.winRate << "% (target " << 100 * target
        << "%); written to " << file.path << "\n";
    return kExitOk;
}

// Gathers one row for each readable level of all the files, then prints the table before it draws
// the plot, so the numbers are out even when the picture fails.
int Report(const Args& a, std::ostream& out, std::ostream& err) {
    if (a.files.empty()) throw UsageError{"report needs at least one episode"};
    const TuneOptions options = TuneOptionsOf(a);
    const std::string plot = a.Text("--plot").value_or("difficulty.png");
    std::vector<CurveRow> rows;
    std::string title;
    int status = kExitOk;
    for (const std::string& path : a.files) {
        LevelFile file;
        std::string error;
        if (!LevelFile::Read(path, file, &error)) {
            err << error << "\n";
            status = kExitProblems;
            continue;
        }
        title += (title.empty() ? "Difficulty: " : ", ") + std::filesystem::path(path).filename().string();
        for (Engine::Json* json : file.Levels()) {
            const std::shared_ptr<LevelProfile> level = FieldAssistant::JsonToLevelProfile(*json, &error);
            if (!level) {
                err << path << ": a level cannot be read: " << error << "\n";
                status = kExitProblems;
                // Skips this level alone; the rest of the episode is still played.
                continue;
            }
            CurveRow row;
            row.level = level->level;
            row.hard = level->difficult == Difficults::Hard;
            row.difficulty = DifficultyName(level->difficult);
            row.goals = GoalNames(level->target);
            row.limit = level->limit;
            row.timed = level->limitation == Limitation::Time;
            // The Tune of two arguments, not the command above, which takes three.
            row.stats = Tune(*level, options);
            // A level with failed runs keeps its row in the table; the failure shows in the exit
            // code.
            if (row.stats.failed > 0) status = kExitProblems;
            rows.push_back(std::move(row));
        }
    }
    // Orders the curve by level number whatever the order of the files. std::sort is not stable,
    // so rows with the same number may change places.
    std::sort(rows.begin(), rows.end(), [](const CurveRow& x, const CurveRow& y) { return x.level < y.level; });
    out << FormatCurveTable(rows);
    std::string error;
    if (!DrawCurvePng(rows, title, plot, &error)) {
        err << error << "\n";
        return kExitProblems;
    }
    out << "plot: " << plot << "\n";
    return status;
}

// Builds the recipe in layers: the defaults of LevelRecipe, then the --recipe file, then the
// options, each replacing what came before.
int Generate(const Args& a, std::ostream& out, std::ostream& err) {
    if (!a.files.empty()) throw UsageError{"generate takes no file; the recipe comes with --recipe FILE or options"};
    LevelRecipe recipe;
    std::string error;
    if (const std::optional<std::string> path = a.Text("--recipe")) {
        std::string text;
        if (!Engine::ReadWholeFile(*path, text, 1u << 20, &error) || !recipe.Apply(text, &error)) {
            err << *path << ": " << error << "\n";
            return kExitProblems;
        }
    }
    // These calls set a lower bound of 1 and leave the real ranges to Check. value_or keeps the
    // recipe's own value when the option is absent.
    recipe.number = a.Number<int>("--number", 1).value_or(recipe.number);
    recipe.width = a.Number<int>("--width", 1).value_or(recipe.width);
    recipe.height = a.Number<int>("--height", 1).value_or(recipe.height);
    recipe.colors = a.Number<int>("--colors", 1).value_or(recipe.colors);
    recipe.limit = a.Number<int>("--limit", 1).value_or(recipe.limit);
    recipe.seed = a.Number<uint64_t>("--seed", 0).value_or(recipe.seed);
    recipe.symmetry = a.Text("--symmetry").value_or(recipe.symmetry);
    recipe.goal = a.Text("--goal").value_or(recipe.goal);
    if (const std::optional<std::string> features = a.Text("--features")) {
        // The option replaces the recipe's list and does not add to it, so an empty text leaves no
        // features.
        recipe.features.clear();
        // find gives npos after the last comma, which min turns into the text's length; start then
        // becomes length + 1 and ends the loop. In "holes,,walls" the commas are at 5 and 6, so
        // the second part is empty and skipped, and the last runs from 7 to 12.
        for (size_t start = 0; start <= features->size();) {
            const size_t comma = std::min(features->find(',', start), features->size());
            if (comma > start) recipe.features.push_back(features->substr(start, comma - start));
            start = comma + 1;
        }
    }
    // Comes after all the layers, so that an option can replace a bad value from the recipe file,
    // and before GenerateLevel, which does not test its recipe.
    if (!recipe.Check(&error)) throw UsageError{error};
    const std::string text = GenerateLevel(recipe).dump(1) + "\n";
    if (const std::optional<std::string> path = a.Text("--out")) {
        if (!Engine::WriteFileAtomically(*path, text, &error)) {
            err << error << "\n";
            return kExitProblems;
        }
        out << "level " << recipe.number << " -> " << *path << "\n";
    } else {
        // The level goes out alone, with no status line, so the output can be redirected into a
        // file as it is.
        out << text;
    }
    return kExitOk;
}
}  // namespace

// The options named here must agree with the sets RunLevelTool hands to Args: one missing there is
// refused as unknown, even if its command reads it.
std::string ToolUsage() {
    return "usage: plumtide-levels COMMAND ...   (plumtide-levels --version: the game's version)\n"
           "  validate FILE...             check every level: readable, buildable, goals reachable\n"
           "  pack FILE... [--out DIR] [--episode N]\n"
           "                               compress plain episodes to DIR/ep_NNNN_vVV.ep\n"
           "  unpack FILE... [--out DIR] [--episode N]\n"
           "                               decompress episodes to DIR/ep_NNNN.json\n"
           "  tune FILE [--level-number K] [--runs N] [--jobs J] [--seed S] [--each]\n"
           "       [--target-win-rate R [--max-limit L]]\n"
           "                               let the bot play the level N times (seeds S, S+1 ...) on J\n"
           "                               worker processes (default: one per core); with a target,\n"
           "                               find the smallest limit that wins that often and write it\n"
           "  report EPISODE... [--runs N] [--jobs J] [--seed S] [--plot FILE.png]\n"
           "                               the difficulty curve: a table, and a plot (difficulty.png)\n"
           "  generate [--recipe FILE] [--number N] [--width W] [--height H] [--symmetry none|mirror|rotate]\n"
           "           [--colors C] [--goal G] [--features holes,walls,blockers] [--limit M] [--seed S]\n"
           "           [--out FILE]        a first draft of a level (goals: score, jelly, glass, blocks,\n"
           "                               colours, stones, bunnies, sugar, jam, duel)\n";
}

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The game's own chatter while levels are built and played would bury the tool's report.
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    // Help that was asked for goes to `out` with kExitOk. No arguments at all is a mistake, so the
    // same text goes to `err` with kExitUsage.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << ToolUsage();
        return args.empty() ? kExitUsage : kExitOk;
    }
    const std::string& command = args[0];
    if (command == "--version") {
        out << "plumtide-levels " << Engine::Application::version << "\n";
        return kExitOk;
    }
    // Each Args is built inside the try because its constructor already throws on a bad option.
    // Exceptions of other types pass on to the caller.
    try {
        if (command == "validate") return Validate(Args(args, {}, {}), out, err);
        if (command == "pack" || command == "unpack") return Pack(Args(args, {"--out", "--episode"}, {}), command == "pack", out, err);
        if (command == "tune")
            return Tune(Args(args, {"--level-number", "--runs", "--jobs", "--seed", "--target-win-rate", "--max-limit"}, {"--each"}),
                        out, err);
        if (command == "report") return Report(Args(args, {"--runs", "--jobs", "--seed", "--plot"}, {}), out, err);
        if (command == "generate")
            return Generate(Args(args,
                                 {"--recipe", "--number", "--width", "--height", "--symmetry", "--colors", "--goal",
                                  "--features", "--limit", "--seed", "--out"},
                                 {}),
                            out, err);
        throw UsageError{"unknown command \"" + command + "\""};
    } catch (const UsageError& e) {
        err << "plumtide-levels: " << e.message << "\n" << ToolUsage();
        return kExitUsage;
    }
}

}  // namespace Kestrel::Levels
