#pragma once
// One spawned location of the level map: its connectors, its level buttons, the cover shown
// until the player arrives, and the board background it gives to play.
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

class MapLocation : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> nextLocationConnector;
    Engine::Ref<Engine::Transform> previousLocationConnector;
    int number = 0;  // index in LevelMap::locations
    Engine::Ref<Engine::Transform> locators_folder;
    Engine::Ref<Engine::GameObject> Clouds;
    Engine::Ref<MapLocation> nextLocation;
    Engine::Ref<MapLocation> previousLocation;
    std::string background;

    // The visibility check after each scroll step: destroys the location once both connectors
    // are off screen on one side, and spawns the neighbours whose connector came into view.
    void OnPositionChanged();
    void CreateButtons();
    // Friends' icons and the treasure of the level on locator `locator`.
    void CreateUserIcon(Engine::Transform* locator, int level);
    void CreateTreasure(Engine::Transform* locator, int level);
    // Sets the board background to this location's and tells the interface the screen changed.
    void ApplyBackground();

    void Start() override;
    void OnDestroy() override;

private:
    bool removed_ = false;
};

}  // namespace Kestrel
