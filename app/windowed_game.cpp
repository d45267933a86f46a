/*
 * Starts one of three runs, chosen in a fixed order: a level file wins over a page, and with
 * neither the loader comes first. The first two build the main scene inside Start, so errors
 * return to the caller. The loader calls back later, when Start has already returned true.
 */
#include "app/windowed_game.h"

#include "app/level_runner.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "game/flow/game_flow.h"
#include "game/flow/game_loader.h"

namespace Kestrel::App {

WindowedGame::WindowedGame(Options options) : options_(std::move(options)) {}

bool WindowedGame::BuildScene(Engine::World& world, std::string* error) {
    scene_ = BuildMainScene(world);
    // Set before the error check: a damaged scene still counts as built.
    built_ = true;
    if (!scene_.errors.empty()) {
        if (error) *error = "the game's content is damaged:\n" + scene_.errors;
        return false;
    }
    return true;
}

bool WindowedGame::Start(Engine::World& world, std::string* error) {
    if (options_.level) {
        std::string reason;
        auto levels = ReadLevelsOfFile(*options_.level, &reason);
        if (levels.empty()) {
            if (error) *error = reason.empty() ? "no level in " + *options_.level : reason;
            return false;
        }
        if (!BuildScene(world, error)) return false;
        GameFlow* flow = scene_.Get<GameFlow>();
        return flow && flow->PlayLevels(levels, options_.levelNumber, error, options_.play);
    }
    if (options_.page) {
        if (!BuildScene(world, error)) return false;
        if (GameFlow* flow = scene_.Get<GameFlow>()) flow->OpenPage(*options_.page);
        return true;
    }
    GameLoader* loader = world.CreateGameObject("GameLoader")->AddComponent<GameLoader>();
    // The callback keeps `this` and a reference to the world, so both must outlive the loader.
    loader->loadScene = [this, &world] {
        std::string why;
        if (!BuildScene(world, &why)) {
            // No caller is left to take the reason, so it is kept for failed() and the run is
            // asked to quit.
            failed_ = why;
            Engine::Application::Quit();
            return;
        }
        if (GameFlow* flow = scene_.Get<GameFlow>()) flow->ShowTitle();
    };
    return true;
}

}  // namespace Kestrel::App
