#pragma once
// The level map: a vertically scrolling world in which each episode of the stage in the level
// registry is a painted location with fifteen level buttons. Locations are spawned from their
// templates while they are near the screen and destroyed once they scroll out of view; the map's
// camera scrolls with drag and inertia and zooms with a pinch, the wheel or +/-. The map lives on
// the "LevelList" panel: it is built each time the panel is shown and taken down when it hides.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "game/map/map_layout.h"

namespace Kestrel {

namespace Engine {
class Camera;
class GameObject;
class Transform;
}  // namespace Engine
class Cloud;
class MapLocation;

class LevelMap : public Engine::Component {
public:
    static inline LevelMap* main = nullptr;
    // The layout the map's templates were made from (set when the map is installed).
    static inline std::shared_ptr<const MapLayout> layout;

    // Settings.
    float mapSize = 1024;
    Engine::Ref<Engine::Camera> mapCamera;
    float spawnOffset = 0.1f;
    Engine::Ref<Engine::Transform> content;
    float friction = 10;  // kept with the settings; the inertia decays by fResistanceFactor
    std::vector<std::string> baseLocations;
    std::string startLocation, prevLocation, nextLocation, championLocation, comingsoonLocation;
    Engine::Ref<Engine::Transform> cloud_content;
    float radius = 4.77f;
    float cloudsforce = 5.0f;
    float fResistanceFactor = 0.98f;
    float fStopThreashold = 0.01f;
    float ScrollSensitivity = 0.008f;
    float vCorrectionCamera = 2.5f;

    // Runtime.
    std::vector<std::string> locations;                           // template names of the stage
    std::map<int, Engine::Ref<MapLocation>> locationsList;        // index -> spawned location
    std::vector<int> locationLevelNumber;                         // levels before each location
    std::vector<Engine::Ref<Cloud>> clouds;
    bool bTranslating = false;
    Engine::Vector3 v3StartPos, v3LastPos, v3Delta;
    float fStartTime = 0;
    int prevStage = -1;
    float camSizeMin = 0, camSizeMax = 0;

    void UpdateMapParameters();
    // Screen side of `o`: 1 below the spawn margin, -1 at or above the top margin, else 0.
    int IsVisible(const Engine::Transform* o) const;
    void AddLocation(MapLocation* location);
    void RemoveLocation(MapLocation* location);
    MapLocation* ShowNextLocation(MapLocation* location);
    MapLocation* ShowPreviuosLocation(MapLocation* location);
    void Zoom(float z);
    // Scrolls by a pointer movement in screen pixels (only the vertical part counts).
    void Move(Engine::Vector3 delta);
    // A full rebuild, when the map is shown.
    void Refresh();
    // Gives the board the background of the location that holds `level`: the last whose first
    // level number lies below it, the first when none does.
    void ApplyBackgroundOf(int level);

    void InitLocations();
    void Rebuild();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    MapLocation* Spawn(int index, Engine::Vector3 localPosition);
    void InitClouds();
    void TurnClouds(float deltaY);
    void HandleMouse();
    void HandleTouches();
    void Press(Engine::Vector3 position);
    void Drag(Engine::Vector3 position);
    void Release(Engine::Vector3 position);
    // A press and release in one place on the map: the level button or gateway under it.
    void Click(Engine::Vector3 screen);
    float CameraSize() const;
    void SetCameraSize(float size);

    bool pressed_ = false;
    bool dragged_ = false;
    float lastPinch_ = -1;
    uint64_t resizeListener_ = 0;
};

}  // namespace Kestrel
