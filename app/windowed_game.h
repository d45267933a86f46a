#pragma once
// The game in a window (or drawn off-screen for a screenshot): the main scene with its pages, one
// level after another from a play list, with the result pages' "Next" moving along the list.
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "game/scene/scene_builder.h"

namespace Kestrel {
class LevelProfile;
namespace Engine {
class World;
}
}  // namespace Kestrel

namespace Kestrel::App {

// The levels the window plays, in order: the one of --level, or those the game ships (listed in
// content/levels/play/levels.json).
struct PlayList {
    std::vector<std::shared_ptr<LevelProfile>> levels;
    size_t current = 0;
};
// False, with the reason, when no level can be read.
bool LoadPlayList(const Options& options, PlayList& out, std::string* error);

class WindowedGame {
public:
    explicit WindowedGame(PlayList list);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Builds the main scene in `world` and starts the first level; false, with the reason, when
    // the game's content is damaged or the level cannot be built.
    bool Start(Engine::World& world, std::string* error);
    // The next level of the list (after the last, the first again), shown on its level page.
    void PlayNextLevel();

    MainScene& scene() { return scene_; }
    const PlayList& list() const { return list_; }

private:
    PlayList list_;
    MainScene scene_;
};

}  // namespace Kestrel::App
