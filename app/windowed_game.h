#pragma once
// The game in a window (or drawn off-screen for a screenshot): from its loader and title page to
// the level map and its levels; or one level file played on its own (--level FILE); or a page
// opened at once (--page NAME, for screenshots and tests).
#include <string>

#include "app/options.h"
#include "game/scene/scene_builder.h"

namespace Kestrel {
namespace Engine {
class World;
}
}  // namespace Kestrel

namespace Kestrel::App {

class WindowedGame {
public:
    explicit WindowedGame(Options options);
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Starts what the options ask for. False, with the reason, when the level file cannot be
    // read or played, or the game's content is damaged (the loader's scene is built on a later
    // frame; a damaged content then ends the run through `failed`).
    bool Start(Engine::World& world, std::string* error);

    // Valid once the main scene is built (at once with --level or --page, after the loader
    // otherwise).
    MainScene& scene() { return scene_; }
    bool sceneBuilt() const { return built_; }
    // The content was found damaged when the loader built the scene.
    const std::string& failed() const { return failed_; }

private:
    bool BuildScene(Engine::World& world, std::string* error);

    Options options_;
    MainScene scene_;
    bool built_ = false;
    std::string failed_;
};

}  // namespace Kestrel::App
