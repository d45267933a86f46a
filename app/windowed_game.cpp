#include "app/windowed_game.h"

#include "app/level_runner.h"
#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/flow/game_flow.h"

namespace Kestrel::App {
namespace {
constexpr const char* kShippedList = "levels/play/levels.json";
}  // namespace

bool LoadPlayList(const Options& options, GameFlow::PlayList& out, std::string* error) {
    out = {};
    std::string reason;
    if (options.level) {
        std::shared_ptr<LevelProfile> level = ReadLevelFile(*options.level, options.levelNumber, &reason);
        if (!level) {
            if (error) *error = reason;
            return false;
        }
        out.levels.push_back(std::move(level));
        return true;
    }
    std::string text;
    Engine::Json doc;
    if (!Engine::Application::ReadResource(kShippedList, text) || !Engine::ParseJson(text, doc, &reason) || !doc.is_object() ||
        !doc.contains("levels") || !doc["levels"].is_array()) {
        if (error) *error = std::string("the shipped levels cannot be read (") + kShippedList + (reason.empty() ? "" : ": " + reason) + ")";
        return false;
    }
    for (const auto& entry : doc["levels"]) {
        if (!entry.is_string()) continue;
        const std::string path = "levels/play/" + entry.get<std::string>();
        std::string levelText;
        Engine::Json level;
        std::string why;
        std::shared_ptr<LevelProfile> profile;
        if (Engine::Application::ReadResource(path, levelText) && Engine::ParseJson(levelText, level, &why))
            profile = FieldAssistant::JsonToLevelProfile(level, &why);
        if (!profile) {
            // One bad file leaves the others playable.
            Engine::Log::Warning(path + " cannot be played: " + (why.empty() ? "missing" : why));
            continue;
        }
        out.levels.push_back(std::move(profile));
    }
    if (out.levels.empty()) {
        if (error) *error = std::string("none of the shipped levels in ") + kShippedList + " can be played";
        return false;
    }
    return true;
}

WindowedGame::WindowedGame(GameFlow::PlayList list) : list_(std::move(list)) {}

bool WindowedGame::Start(Engine::World& world, std::string* error) {
    scene_ = BuildMainScene(world);
    if (!scene_.errors.empty()) {
        if (error) *error = "the game's content is damaged:\n" + scene_.errors;
        return false;
    }
    GameFlow* flow = scene_.Get<GameFlow>();
    return flow && flow->Begin(std::move(list_), error);
}

}  // namespace Kestrel::App
