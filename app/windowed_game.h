#pragma once
// The game in a window (or drawn off-screen for a screenshot): the main scene with its pages,
// playing one level after another from a play list.
#include <string>

#include "app/options.h"
#include "game/flow/game_flow.h"
#include "game/scene/scene_builder.h"

namespace Kestrel {
namespace Engine {
class World;
}
}  // namespace Kestrel

namespace Kestrel::App {

// The levels the window plays, in order: the one of --level, or those the game ships (listed in
// content/levels/play/levels.json). False, with the reason, when no level can be read.
bool LoadPlayList(const Options& options, GameFlow::PlayList& out, std::string* error);

class WindowedGame {
public:
    explicit WindowedGame(GameFlow::PlayList list);
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Builds the main scene in `world` and starts the first level; false, with the reason, when
    // the game's content is damaged or the level cannot be built.
    bool Start(Engine::World& world, std::string* error);

    MainScene& scene() { return scene_; }

private:
    GameFlow::PlayList list_;
    MainScene scene_;
};

}  // namespace Kestrel::App
