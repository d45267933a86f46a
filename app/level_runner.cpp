/*
 * Plays levels without a window, for the command line and for tools that want a result. A file
 * becomes a LevelProfile through ReadDocument and the two readers above it, and a HeadlessLevel
 * supplies the world, scene and driver that play it. AutoplayToResult returns the outcome as data,
 * while RunLevel writes messages and returns an exit status. Both check scene.errors before they
 * start the driver. The main key-value store and LevelProfile::main are shared by the whole
 * process, so two HeadlessLevels must not be in use at once.
 */
#include "app/level_runner.h"

#include <optional>
#include <ostream>
#include <sstream>

#include "engine/application.h"
#include "engine/key_value_store.h"
#include "engine/json_full.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/board/episode_levels.h"
#include "game/board/episode_text.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/profile/project_parameters.h"
#include "game/scene/scene_builder.h"
#include "game/scene/level_driver.h"
#include "game/session/session_assistant.h"

namespace Kestrel::App {
namespace {
// A level file is a few kilobytes; an episode of fifteen levels well under a megabyte.
constexpr size_t kMaxFileBytes = 16 << 20;

// The "number" of a level object in an episode, if it has one.
std::optional<long long> NumberOf(const Engine::Json& level) {
    // The key is tested before it is read, because indexing a constant JSON object needs the key
    // to exist. A number written as 2.0 or "2" does not count.
    if (!level.is_object() || !level.contains("number") || !level["number"].is_number_integer()) return std::nullopt;
    return level["number"].get<long long>();
}

std::string LevelNumbers(const Engine::Json& levels) {
    std::string list;
    // Levels without a usable number are passed over, so the list in a message can be shorter than
    // the episode. Numbers 1, 2 and 5 give "1, 2, 5".
    for (const auto& l : levels)
        if (const std::optional<long long> number = NumberOf(l)) list += (list.empty() ? "" : ", ") + std::to_string(*number);
    return list.empty() ? "none" : list;
}

// The scene reads the profile from the main store as it is built, so a fresh one in memory goes in
// first.
Engine::World& FreshWorld(Engine::World& world) {
    // Both settings are global and stay in force after the HeadlessLevel is gone. The world is
    // handed back unchanged so that this call fits inside the constructor's initializer and runs
    // before the scene is built.
    Engine::Application::isHeadless = true;
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    return world;
}
}  // namespace

// This relies on the order of the members in the class: world exists before FreshWorld receives
// it, and driver is made last from the finished world and scene.
HeadlessLevel::HeadlessLevel() : scene(BuildMainScene(FreshWorld(world))) {}

// The current level is held in a static pointer that would otherwise outlive this world and be
// seen by the next run.
HeadlessLevel::~HeadlessLevel() { LevelProfile::main.reset(); }

AutoplayOutcome AutoplayToResult(const LevelProfile& level, uint64_t seed, bool ownTimeLimit) {
    AutoplayOutcome outcome;
    // Seeding comes before the scene is built, so random draws made during building also follow
    // from the seed.
    Engine::Random::InitState(seed);
    HeadlessLevel run;
    if (!run.scene.errors.empty()) {
        outcome.error = "the game's content is damaged: " + run.scene.errors;
        return outcome;
    }
    if (ownTimeLimit && run.scene.Get<ProjectParameters>()) run.scene.Get<ProjectParameters>()->tournament_timeleft = 0;
    // The driver gets a clone, so the caller's level stays as it was and can be played again with
    // another seed. A failed start and a failed play both end up as a negative count, with the
    // reason already in outcome.error.
    const int played = run.driver.Start(level.GetClone(), &outcome.error) ? run.driver.PlayToEnd(&outcome.error) : -1;
    if (played < 0) return outcome;
    const SessionAssistant& s = *run.scene.Get<SessionAssistant>();
    // The results are copied out now because the session belongs to run, which is destroyed on
    // return.
    outcome.win = s.result == SessionAssistant::Result::Win;
    outcome.goalsReached = s.CheckReachedTheTarget();
    outcome.stars = s.stars;
    outcome.score = s.score;
    outcome.moves = played;
    outcome.simulatedSeconds = run.driver.simulatedSeconds();
    return outcome;
}

namespace {
// The JSON object of a level file or an episode (plain or compressed); false, with the reason.
bool ReadDocument(const std::string& path, Engine::Json& doc, std::string& reason) {
    std::string raw;
    // A file over the limit of 16 << 20 bytes, which is 16777216, is refused here, before any
    // unpacking or parsing. The reason is passed on as the reader gave it.
    if (!Engine::ReadWholeFile(path, raw, kMaxFileBytes, &reason)) return false;
    if (!Engine::ParseJson(ReadEpisodeText(raw), doc, &reason)) {
        reason = path + " is not a level file: " + reason;
        return false;
    }
    // Text such as [1,2] is valid JSON, yet the callers look up keys in doc and need an object.
    if (!doc.is_object()) {
        reason = path + " is not a level file: expected a JSON object";
        return false;
    }
    return true;
}
}  // namespace

std::vector<std::shared_ptr<LevelProfile>> ReadLevelsOfFile(const std::string& path, std::string* error) {
    std::string reason;
    Engine::Json doc;
    std::vector<std::shared_ptr<LevelProfile>> levels;
    if (ReadDocument(path, doc, reason)) {
        EpisodeLevels episode;
        // The presence of "levels" alone decides whether the file is treated as an episode or as a
        // single level.
        if (!doc.contains("levels")) {
            if (std::shared_ptr<LevelProfile> level = FieldAssistant::JsonToLevelProfile(doc, &reason)) levels.push_back(level);
            else reason = path + ": " + reason;
        } else if (EpisodeLevels::FromJson(doc, episode, &reason)) {
            levels = std::move(episode.levels);
        } else {
            reason = path + ": " + reason;
        }
    }
    // An episode with an empty list parses without a reason, so the message is made up here. On
    // success *error is left untouched.
    if (levels.empty() && error) *error = reason.empty() ? path + " holds no level" : reason;
    return levels;
}

std::shared_ptr<LevelProfile> ReadLevelFile(const std::string& path, std::optional<int> levelNumber, std::string* error) {
    std::string reason;
    // Gives each failure below the same ending: the message is stored if the caller wants one, and
    // a null profile is returned.
    auto fail = [&](std::string why) -> std::shared_ptr<LevelProfile> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    Engine::Json doc;
    if (!ReadDocument(path, doc, reason)) return fail(reason);

    // Points into doc, so no level is copied; doc has to live until the profile has been made.
    const Engine::Json* level = &doc;
    if (doc.contains("levels")) {
        const Engine::Json& levels = doc["levels"];
        if (!levels.is_array()) return fail(path + ": \"levels\" must be a list of level objects");
        if (!levelNumber)
            return fail(path + " is an episode; choose a level with --level-number (it holds " + LevelNumbers(levels) + ")");
        level = nullptr;
        // The search does not stop at the first hit, so if two levels share a number the later one
        // is used. The comparison is made in long long, so 4294967297 in a file is not mistaken
        // for level 1.
        for (const auto& l : levels)
            if (NumberOf(l) == *levelNumber) level = &l;
        if (!level)
            return fail(path + " has no level " + std::to_string(*levelNumber) + " (it holds " + LevelNumbers(levels) + ")");
    }
    std::shared_ptr<LevelProfile> profile = FieldAssistant::JsonToLevelProfile(*level, &reason);
    if (!profile) return fail(path + ": " + reason);
    // For a single level file this is the only check of the requested number: asking for 7 from a
    // file that holds level 3 fails.
    if (levelNumber && profile->level != *levelNumber)
        return fail(path + " holds level " + std::to_string(profile->level) + ", not " + std::to_string(*levelNumber));
    return profile;
}

// Expects options.level to be set, as main makes sure before calling. The file is read before the
// scene is built, so a wrong path fails early.
int RunLevel(const Options& options, std::ostream& out, std::ostream& err) {
    std::string error;
    std::shared_ptr<LevelProfile> profile = ReadLevelFile(*options.level, options.levelNumber, &error);
    if (!profile) {
        err << "plumtide: " << error << "\n";
        return 1;
    }
    HeadlessLevel run;
    MainScene& scene = run.scene;
    LevelDriver& driver = run.driver;
    if (!scene.errors.empty()) {
        err << "plumtide: the game's content is damaged:\n" << scene.errors;
        return 1;
    }
    if (!driver.Start(profile, &error)) {
        err << "plumtide: level " << profile->level << ": " << error << "\n";
        return 1;
    }
    for (size_t i = 0; i < options.swaps.size(); ++i) {
        const SwapOption& s = options.swaps[i];
        std::ostringstream name;
        name << "swap " << (i + 1) << " (" << s.x1 << "," << s.y1 << ":" << s.x2 << "," << s.y2 << ")";
        const LevelDriver::SwapOutcome outcome = driver.PlayerSwap({s.x1, s.y1}, {s.x2, s.y2}, &error);
        // A refused swap ends the run without a dump, since later swaps were chosen for the board
        // it would have left. A swap that made no match is only reported, and the next one is
        // tried.
        if (outcome == LevelDriver::SwapOutcome::Refused) {
            err << "plumtide: " << name.str() << " is impossible: " << error << "\n";
            return 1;
        }
        if (outcome == LevelDriver::SwapOutcome::Returned)
            err << "plumtide: " << name.str() << " made no match; the pieces went back\n";
    }
    if (options.autoplay && *options.autoplay > 0) {
        const int played = driver.Autoplay(*options.autoplay, &error);
        if (played < *options.autoplay)
            err << "plumtide: autoplay stopped after " << played << " of " << *options.autoplay << " moves: " << error << "\n";
    }
    int status = 0;
    if (options.autoplayToEnd) {
        // A failure here sets the status instead of returning, so that a requested dump still
        // shows where the level got stuck. Status 1 stays distinct from 0 for a win and 3 for a
        // loss.
        if (driver.PlayToEnd(&error) < 0) {
            err << "plumtide: level " << profile->level << ": " << error << "\n";
            status = 1;
        } else {
            status = scene.Get<SessionAssistant>()->result == SessionAssistant::Result::Win ? kExitWin : kExitLoss;
        }
    }
    if (options.dump) out << driver.Dump() << "\n";
    return status;
}

}  // namespace Kestrel::App
