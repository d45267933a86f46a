/*
 * Finds what is wrong with levels, from unreadable JSON to goals that their cells cannot meet, and
 * returns it as a list of problems. A file is checked level by level: the JSON is parsed, the
 * profile is tested for being buildable, its goals are compared with its cells, and at last the
 * level is started headless. A level that cannot be read or built skips the later steps. Parsing
 * and starting put temporary handlers into the game's global hooks and restore them afterwards, so
 * two checks must not overlap.
 */
#include "tools/levels/level_validator.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "app/level_runner.h"
#include "engine/content_assistant.h"
#include "engine/log.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/session/session_assistant.h"
#include "tools/levels/level_file.h"

namespace Kestrel::Levels {
namespace {
using Cells = std::vector<const SlotSettings*>;

// The pointers are borrowed from level.slots, so the result must not outlive the level. Null
// entries are skipped.
Cells CellsOf(const LevelProfile& level) {
    // Of several entries for one cell the board keeps the first.
    Cells cells;
    std::set<std::pair<int, int>> seen;
    for (const auto& s : *level.slots)
        if (s && seen.insert({s->position.x, s->position.y}).second) cells.push_back(s.get());
    return cells;
}

template <class Pred>
int CountCells(const Cells& cells, Pred pred) {
    return static_cast<int>(std::count_if(cells.begin(), cells.end(), [&](const SlotSettings* s) { return pred(*s); }));
}

int BlocksOf(const Cells& cells, std::string_view type) {
    return CountCells(cells, [&](const SlotSettings& s) { return s.block_type == type; });
}

std::string Count(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }
}  // namespace

std::vector<Problem> GoalProblems(const LevelProfile& level) {
    std::vector<Problem> out;
    auto problem = [&](std::string text) { out.push_back({level.level, std::move(text), true}); };
    const Cells cells = CellsOf(level);
    const FieldTarget goals = level.target;
    // Worked out once, because both the sugar goal and the stone and bunny goals depend on it.
    const bool generators = CountCells(cells, [](const SlotSettings& s) { return s.generator; }) > 0;
    auto has = [&](FieldTarget g) { return HasFlag(goals, g); };

    if (goals == FieldTarget::None) out.push_back({level.level, "has no goal: it can only be lost", false});
    // Glass counts as jelly only when glass is a goal as well: a level with glass cells but no
    // biscuit cells passes with both goals set, and fails with the jelly goal alone.
    if (has(FieldTarget::Biscuit) &&
        CountCells(cells, [&](const SlotSettings& s) { return s.biscuit_level > 0 || (has(FieldTarget::Glass) && s.glass_level > 0); }) == 0)
        problem("the jelly goal has no cell with jelly (\"biscuit\")");
    if (has(FieldTarget::Glass) && CountCells(cells, [](const SlotSettings& s) { return s.glass_level > 0; }) == 0)
        problem("the glass goal has no cell with glass (\"glass_level\")");
    const std::pair<FieldTarget, const char*> blockGoals[] = {{FieldTarget::Block, "Block"},
                                                              {FieldTarget::Chocolate, "Chocolate"},
                                                              {FieldTarget::Candle, "Candle"},
                                                              {FieldTarget::Bag, "Bag"},
                                                              {FieldTarget::Weed, "Weed"}};
    for (const auto& [goal, type] : blockGoals)
        if (has(goal) && BlocksOf(cells, type) == 0)
            problem(std::string("the ") + type + " goal has no cell with the blocker \"" + type + "\"");
    if (has(FieldTarget::Lollipop)) {
        // A key box is never used up: each hit on it lets a lollipop out.
        if (level.targetLollipopCount <= 0) problem("the lollipop goal asks for no lollipop (\"target_lollipop_count\")");
        if (BlocksOf(cells, "KeyBox") == 0) problem("the lollipop goal has no cell with the blocker \"KeyBox\" to release them");
    }
    if (has(FieldTarget::Color)) {
        const std::vector<int32_t>& counts = *level.countOfEachTargetCount;
        // The 0LL start makes the sum 64 bits wide, so large counts cannot overflow it.
        if (std::accumulate(counts.begin(), counts.end(), 0LL) <= 0)
            problem("the colour goal asks for no piece (\"target_color_values\")");
        // Colours are counted from 0 here and from 1 in the message: a count at index 4 in a level
        // of 4 colours is reported as colour 5.
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] > 0 && static_cast<int>(i) >= level.colorCount)
                problem("the colour goal asks for colour " + std::to_string(i + 1) + " of a level with " +
                        Count(level.colorCount, "colour", "colours"));
    }
    if (has(FieldTarget::SugarDrop)) {
        if (level.targetSugarDropsCount <= 0) problem("the sugar goal asks for no drop (\"target_sdrop_count\")");
        if (CountCells(cells, [](const SlotSettings& s) { return s.HasTag("SugarDrop"); }) == 0)
            problem("the sugar goal has no exit (a cell tagged \"SugarDrop\")");
        if (!generators) problem("the sugar goal has no generator to bring the drops");
    }
    // Stones and bunnies are on the board from the start, or generators make them.
    struct PieceGoal {
        // One row per goal that collects pieces, so that both go through the same checks below.
        // chip is compared with the cells, portion and target decide which check applies, and the
        // remaining texts serve the messages.
        FieldTarget goal;
        const char* chip;
        const char* one;
        const char* many;
        int32_t target;
        const char* targetKey;
        float portion;
        const char* portionKey;
    };
    const PieceGoal pieceGoals[] = {
        {FieldTarget::Stone, "Stone", "stone", "stones", level.targetStoneCount, "target_stone_count", level.stonePortion, "stones"},
        {FieldTarget::Bunny, "BunnyChip", "bunny", "bunnies", level.targetBunnyCount, "target_bunny_count", level.bunnyPortion,
         "bunnyportion"},
    };
    for (const PieceGoal& g : pieceGoals) {
        if (!has(g.goal)) continue;
        const int onBoard = CountCells(cells, [&](const SlotSettings& s) { return s.chip == g.chip; });
        // Without a portion from the generators the goal is the pieces on the board; with one it
        // is the count the level asks for, made by the generators as play goes on.
        if (g.portion == 0) {
            if (onBoard == 0)
                problem(std::string("the ") + g.one + " goal has no " + g.one + " on the board and no generator makes them (\"" +
                        g.portionKey + "\")");
        } else if (g.target <= 0) {
            problem(std::string("the ") + g.one + " goal asks for no " + g.one + " (\"" + g.targetKey + "\")");
        } else if (onBoard < g.target && !generators) {
            // With a portion set, a target of 10 and 4 pieces on the board, this is a problem
            // without a generator cell; one such cell is enough to pass, however many pieces are
            // still to come.
            problem(std::string("the ") + g.one + " goal asks for " + std::to_string(g.target) + " " + g.many +
                    " but the board has " + std::to_string(onBoard) + " and no generator makes them (\"" + g.portionKey + "\")");
        }
    }
    if (has(FieldTarget::Jam) && CountCells(cells, [](const SlotSettings& s) { return !s.jam.empty(); }) == 0)
        problem("the jam goal has no cell with jam to spread from");
    if (has(FieldTarget::Duel)) {
        if (CountCells(cells, [](const SlotSettings& s) { return s.jam == "Jam B"; }) == 0)
            problem("the duel has no opponent: no cell with the opponent's jam \"Jam B\"");
        if (CountCells(cells, [](const SlotSettings& s) { return s.jam == "Jam A"; }) == 0)
            problem("the duel gives the player nothing: no cell with the player's jam \"Jam A\"");
    }
    return out;
}

namespace {
// What the game's scene knows: the piece kinds of the session and the templates of the content.
std::vector<Problem> NameProblems(const LevelProfile& level, const MainScene& scene) {
    std::vector<Problem> out;
    std::set<std::string> reported;
    auto unknown = [&](const std::string& what, const std::string& name) {
        // The key joins the kind of thing and its name, so an unknown blocker used in forty cells
        // is reported once, while the same name used as a piece kind is reported separately.
        if (reported.insert(what + name).second) out.push_back({level.level, what + " \"" + name + "\" is unknown to the game", true});
    };
    for (const SlotSettings* s : CellsOf(level)) {
        // Piece kinds are looked up in the session, blockers and jams among the content templates.
        // An empty name means the cell has none and is not looked up.
        if (!s->chip.empty() && !scene.Get<Kestrel::SessionAssistant>()->FindChipInfo(s->chip)) unknown("the piece kind", s->chip);
        if (!s->block_type.empty() && !scene.Get<Kestrel::Engine::ContentAssistant>()->Has(s->block_type)) unknown("the blocker", s->block_type);
        if (!s->jam.empty() && !scene.Get<Kestrel::Engine::ContentAssistant>()->Has(s->jam)) unknown("the jam", s->jam);
    }
    return out;
}

// Starts the level as a player does, headless; what the builder logs about it is a problem too.
std::vector<Problem> StartProblems(const LevelProfile& level) {
    std::vector<Problem> out;
    std::vector<std::string> logged;
    // The sink writes into the local list by reference, so the previous one has to be back in
    // place before this function returns. Info lines are dropped; anything else becomes an error.
    const Engine::Log::Sink previous = Engine::Log::SetSink([&logged](Engine::LogLevel l, std::string_view line) {
        if (l != Engine::LogLevel::Info) logged.emplace_back(line);
    });
    {
        // The inner block destroys the headless level while the sink is still set, so lines logged
        // during its teardown are collected too.
        App::HeadlessLevel run;
        if (!run.scene.errors.empty()) {
            out.push_back({level.level, "the game's content is damaged: " + run.scene.errors, true});
        } else {
            out = NameProblems(level, run.scene);
            std::string error;
            // An unknown name already explains why a start would go wrong, so the start is tried
            // only when the names are all known. It gets a clone, which leaves the checked level
            // as it was.
            if (out.empty() && !run.driver.Start(level.GetClone(), &error)) out.push_back({level.level, error, true});
        }
    }
    Engine::Log::SetSink(previous);
    for (const std::string& line : logged) out.push_back({level.level, "building the board: " + line, true});
    return out;
}
}  // namespace

std::vector<Problem> CheckLevel(const Engine::Json& json, bool mapLevel) {
    // Taken from the raw JSON, because a level that fails to parse has no profile to ask for its
    // number.
    std::optional<int> number = LevelNumber(json);
    bool unreadableGoal = false;
    const std::function<void()> previous = FieldAssistant::onNeedsUpdate;
    // The parser reports a goal it cannot read through this hook, not through its result, so the
    // flag is the only trace of it. The hook is put back right after parsing because it refers to
    // a local variable.
    FieldAssistant::onNeedsUpdate = [&unreadableGoal] { unreadableGoal = true; };
    std::string error;
    const std::shared_ptr<LevelProfile> level = FieldAssistant::JsonToLevelProfile(json, &error);
    FieldAssistant::onNeedsUpdate = previous;
    if (!level) return {{number, "cannot be read: " + error, true}};

    std::vector<Problem> out;
    auto problem = [&](std::string text) { out.push_back({level->level, std::move(text), true}); };
    if (unreadableGoal) problem("\"target\" names a goal this version cannot read");
    if (!FieldAssistant::CanBuild(*level, &error)) {
        // The goal checks and the headless start are of no use for a board that cannot be built,
        // so this ends the check. The problems found below do not stop it.
        problem("cannot be built: " + error);
        return out;
    }
    if (level->limit < 1) problem("the limit is " + std::to_string(level->limit) + ": nothing can be played");
    // Equal scores pass: 100, 100, 300 is accepted, while 300, 200, 500 is not.
    if (!(level->firstStarScore <= level->secondStarScore && level->secondStarScore <= level->thirdStarScore))
        problem("the star scores do not rise (\"star1\" " + std::to_string(level->firstStarScore) + ", \"star2\" " +
                std::to_string(level->secondStarScore) + ", \"star3\" " + std::to_string(level->thirdStarScore) + ")");
    if (mapLevel && level->limitation == Limitation::Time)
        out.push_back({level->level, "is timed: map levels are limited by moves, only the tournament level by time", false});
    std::vector<Problem> goals = GoalProblems(*level);
    out.insert(out.end(), goals.begin(), goals.end());
    std::vector<Problem> start = StartProblems(*level);
    out.insert(out.end(), start.begin(), start.end());
    return out;
}

std::vector<Problem> CheckFile(LevelFile& file) {
    std::vector<Problem> out;
    std::map<int, int> seen;
    // The 0 also stands for a file that is no episode, and it switches off the range check below.
    const int episode = file.episode ? file.EpisodeNumber().value_or(0) : 0;  // 0: not known
    const int per = FieldAssistant::countLevelsPerEpisode;
    if (file.episode) {
        int32_t version = 0;
        if (!file.doc.contains("version") || !FieldAssistant::JsonToInteger(file.doc["version"], version))
            out.push_back({std::nullopt, "the episode has no \"version\" that reads as an integer", true});
        // A wrong number of levels is a warning, unlike a missing version, and neither belongs to
        // a single level, so no number is given.
        if (file.doc["levels"].size() != static_cast<size_t>(per))
            out.push_back({std::nullopt, "the episode holds " + std::to_string(file.doc["levels"].size()) + " levels, not " +
                                             std::to_string(per), false});
    }
    for (Engine::Json* json : file.Levels()) {
        std::vector<Problem> level = CheckLevel(*json, file.episode);
        out.insert(out.end(), level.begin(), level.end());
        const std::optional<int> number = LevelNumber(*json);
        // Levels outside an episode may share a number or have none; the two checks below apply to
        // episodes.
        if (!file.episode || !number) continue;
        // Testing for exactly 2 reports a repeated number once, even when a third copy follows.
        if (++seen[*number] == 2) out.push_back({number, "appears more than once; only the first is played", true});
        // Episodes count from 1: with 20 levels in each, episode 3 holds the numbers (3 - 1) * 20
        // + 1 = 41 to 60.
        if (episode > 0 && (*number < (episode - 1) * per + 1 || *number > episode * per))
            out.push_back({number, "does not belong to episode " + std::to_string(episode) + " (levels " +
                                       std::to_string((episode - 1) * per + 1) + " to " + std::to_string(episode * per) + ")",
                           true});
    }
    return out;
}

// An error carries no word of its own, only a warning is marked: "a.json: warning: level 7: ...".
// The level part depends on a number being present, so a level numbered 0 is still named.
std::string FormatProblem(const std::string& path, const Problem& p) {
    return path + ": " + (p.error ? "" : "warning: ") + (p.level ? "level " + std::to_string(*p.level) + ": " : "") + p.text;
}

}  // namespace Kestrel::Levels
