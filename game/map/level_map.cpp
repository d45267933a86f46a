/*
 * Runs the scrolling stage map with its own camera and content root, which Awake creates and the
 * enable handlers switch on and off. Showing the map leads through Rebuild and InitLocations to
 * Spawn, which places one location. Update then feeds pointer input to Press, Drag and Release,
 * ending in a click or in a glide that goes on through Move. Move shifts the camera, then lets the
 * spawned locations react to the new view. An index means the same place in locations,
 * locationLevelNumber and locationsList, so the three must stay in step.
 */
#include "game/map/level_map.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/rendering.h"
#include "engine/time.h"
#include "engine/ui/event_system.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/field_background.h"
#include "game/board/gate_way_stage.h"
#include "game/map/cloud.h"
#include "game/map/level_button.h"
#include "game/map/map_location.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {
namespace {
using Engine::Vector3;

// The map is built away from the board, so that nothing of one is ever picked through the other.
constexpr Vector3 kMapOrigin{1000, 0, 0};
// A press that moves less than this many pixels before it is released is a click.
constexpr float kClickSlop = 12;

// Falls back to level 1 when there is no local profile, as the buttons' own lock test does.
int CurrentLevel() {
    ProfileAssistant* profile = ProfileAssistant::main;
    return profile && profile->local_profile ? profile->local_profile->current_level : 1;
}
}  // namespace

void LevelMap::Awake() {
    main = this;
    Engine::World& world = *gameObject->world;
    if (const MapLayout* l = layout.get()) {
        baseLocations = l->baseLocations;
        startLocation = l->startLocation;
        prevLocation = l->prevLocation;
        nextLocation = l->nextLocation;
        championLocation = l->championLocation;
        comingsoonLocation = l->comingsoonLocation;
    }
    Engine::GameObject* cameraObject = world.CreateGameObject("MapCamera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform->SetPosition({kMapOrigin.x, kMapOrigin.y, -10});
    Engine::Camera* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->depth = 1;
    camera->backgroundColor = {0.55f, 0.8f, 0.95f, 1};
    mapCamera = camera;
    Engine::GameObject* contentObject = world.CreateGameObject("MapContent");
    contentObject->transform->SetPosition(kMapOrigin);
    content = contentObject->transform;
    Engine::GameObject* cloudsObject = world.CreateGameObject("MapClouds", cameraObject->transform);
    // The 10 cancels the camera's z of -10, so the clouds lie in the map's plane while following
    // the camera as its children.
    cloudsObject->transform->localPosition = {0, 0, 10};
    cloud_content = cloudsObject->transform;

    // The listener captures this object, so OnDestroy has to remove it by the stored id.
    resizeListener_ = UIAssistant::onScreenResize.AddListener([this] { UpdateMapParameters(); });
    UpdateMapParameters();
    SetCameraSize(camSizeMax);
    // Turns the setting from a share of the screen into pixels, once: 0.1 on a 1080 by 1920 screen
    // becomes 192. IsVisible compares against pixels, so this must not run a second time.
    spawnOffset *= static_cast<float>(std::max(Engine::Screen::width, Engine::Screen::height));
    InitClouds();
    // Both roots start hidden; OnEnable shows them.
    cameraObject->SetActive(false);
    contentObject->SetActive(false);
}

// The clouds hang under the camera, so they go before it. The static pointer is cleared only if it
// still names this map, which keeps a newer instance in place.
void LevelMap::OnDestroy() {
    UIAssistant::onScreenResize.RemoveListener(resizeListener_);
    for (Engine::Ref<Engine::Transform>* part : {&content, &cloud_content})
        if (Engine::Transform* t = part->get(); t && t->gameObject->world) t->gameObject->world->Destroy(t->gameObject);
    if (Engine::Camera* camera = mapCamera.get()) camera->gameObject->world->Destroy(camera->gameObject);
    if (main == this) main = nullptr;
}

void LevelMap::OnEnable() {
    if (Engine::Transform* c = content.get()) c->gameObject->SetActive(true);
    if (Engine::Camera* camera = mapCamera.get()) camera->gameObject->SetActive(true);
    UpdateMapParameters();
    // Locations left standing for the same stage are kept. OnDisable empties the list, so a map
    // that was hidden is rebuilt here.
    const FieldAssistant* field = FieldAssistant::main;
    if (!locationsList.empty() && field && field->currentStage == prevStage) return;
    Rebuild();
}

void LevelMap::OnDisable() {
    // Taken out first: a location leaves the list itself as it is destroyed.
    std::map<int, Engine::Ref<MapLocation>> spawned;
    spawned.swap(locationsList);
    for (auto& [index, location] : spawned)
        if (MapLocation* l = location.get()) l->gameObject->world->DestroyImmediate(l->gameObject);
    // Glide and press state are dropped too, or the next showing would carry on with an old
    // gesture.
    bTranslating = false;
    pressed_ = false;
    if (Engine::Transform* c = content.get()) c->gameObject->SetActive(false);
    if (Engine::Camera* camera = mapCamera.get()) camera->gameObject->SetActive(false);
}

// Runs the hide and show handlers by hand to force a rebuild. A hidden map needs nothing, since
// its next showing rebuilds it.
void LevelMap::Refresh() {
    if (!gameObject->activeInHierarchy()) return;
    OnDisable();
    OnEnable();
}

float LevelMap::CameraSize() const { return mapCamera ? mapCamera->orthographicSize : camSizeMax; }

void LevelMap::SetCameraSize(float size) {
    if (Engine::Camera* camera = mapCamera.get()) camera->orthographicSize = size;
}

// Picks the size at which the view is mapSize / 100 units wide. For 1024 on 1080 by 1920 that is
// 1024 * 1920 * 0.5 / 108000, about 9.1, giving a width of 10.24 units. On a wide screen the
// maximum can fall below 3.5; the minimum then equals it and zooming has no range. Any zoom in
// effect is reset.
void LevelMap::UpdateMapParameters() {
    const float w = static_cast<float>(std::max(Engine::Screen::width, 1));
    const float h = static_cast<float>(std::max(Engine::Screen::height, 1));
    camSizeMax = mapSize * h * 0.5f / (w * 100);
    camSizeMin = std::min(3.5f, camSizeMax);
    // An orthographic camera has no field of view to set; its size is the whole story.
    SetCameraSize(camSizeMax);
}

// Measures in screen pixels, with spawnOffset as the margin. At a height of 1920 and a margin of
// 192, a y of -200 gives 1 and a y of 2112 gives -1. A null transform or a missing camera also
// gives 0.
int LevelMap::IsVisible(const Engine::Transform* o) const {
    const Engine::Camera* camera = mapCamera.get();
    if (!o || !camera) return 0;
    const float y = camera->WorldToScreenPoint(o->position()).y;
    if (y < -spawnOffset) return 1;
    if (y >= static_cast<float>(Engine::Screen::height) + spawnOffset) return -1;
    return 0;
}

// The location's number is the key, so a second location with the same number replaces the first.
void LevelMap::AddLocation(MapLocation* location) {
    if (location) locationsList[location->number] = location;
}

// Erases the entry only if it still holds this very location; otherwise one that leaves late would
// take its replacement off the list.
void LevelMap::RemoveLocation(MapLocation* location) {
    if (!location) return;
    auto it = locationsList.find(location->number);
    if (it != locationsList.end() && it->second.get() == location) locationsList.erase(it);
}

// Gives null for an index outside the stage, a missing content root or a template that yields
// nothing. An object without a MapLocation is destroyed at once, so no stray stays in the world.
// The position is in the content root's space.
MapLocation* LevelMap::Spawn(int index, Vector3 localPosition) {
    if (index < 0 || index >= static_cast<int>(locations.size()) || !content) return nullptr;
    Engine::ContentAssistant* templates = Engine::ContentAssistant::main;
    Engine::GameObject* go = templates ? templates->GetItem(locations[static_cast<size_t>(index)]) : nullptr;
    if (!go) return nullptr;
    MapLocation* location = go->GetComponent<MapLocation>();
    if (!location) {
        go->world->DestroyImmediate(go);
        return nullptr;
    }
    go->transform->SetParent(content.get(), false);
    go->transform->localPosition = localPosition;
    go->transform->localScale = {1, 1, 1};
    // The number comes before AddLocation, which files the location under it.
    location->number = index;
    AddLocation(location);
    return location;
}

// Returns the neighbour if it is already spawned, so repeated calls create no duplicates. Past the
// last index there is nothing to show and the result is null.
MapLocation* LevelMap::ShowNextLocation(MapLocation* location) {
    if (!location) return nullptr;
    const int index = location->number + 1;
    if (index >= static_cast<int>(locations.size())) return nullptr;
    auto it = locationsList.find(index);
    if (it != locationsList.end() && it->second) return it->second.get();
    const Engine::Transform* connector = location->nextLocationConnector.get();
    // The connector's world position is brought into content space, because the content root sits
    // away from the world's origin and Spawn takes local coordinates.
    const Vector3 at = connector && content ? content->InverseTransformPoint(connector->position()) : Vector3{};
    MapLocation* next = Spawn(index, at);
    if (next) {
        location->nextLocation = next;
        next->previousLocation = location;
    }
    return next;
}

MapLocation* LevelMap::ShowPreviuosLocation(MapLocation* location) {
    if (!location) return nullptr;
    const int index = location->number - 1;
    if (index < 0) return nullptr;
    auto it = locationsList.find(index);
    if (it != locationsList.end() && it->second) return it->second.get();
    // The new location's next connector meets this one's previous connector.
    const Engine::Transform* connector = location->previousLocationConnector.get();
    const Vector3 meet = connector && content ? content->InverseTransformPoint(connector->position()) : Vector3{};
    MapLocation* previous = Spawn(index, meet);
    if (!previous) return nullptr;
    if (const Engine::Transform* own = previous->nextLocationConnector.get()) {
        const Vector3 offset = own->localPosition;
        // The shift can only be made after spawning, when the connector's offset is known. If the
        // meeting point is at y 20 and the connector at 15 within the location, the location moves
        // to 5. This counts on the connector being placed directly under the location's root.
        previous->transform->localPosition = meet - offset;
    }
    location->previousLocation = previous;
    previous->nextLocation = location;
    return previous;
}

// Lists the stage from bottom to top: an entry piece, the loaded episodes, then the way onward or
// the two closing pieces. Without a field it is treated as stage 0 with no episodes and gets the
// closing pieces.
void LevelMap::InitLocations() {
    const FieldAssistant* field = FieldAssistant::main;
    const int s = field ? field->currentStage : 0;
    const int loaded = field ? field->countLoadedEpisodes : 0;
    locations.clear();
    locations.push_back(s == 0 ? startLocation : prevLocation);
    // The starting template shifts by three per stage and wraps around: with five templates, stage
    // 2 and three episodes the picks are 6, 7 and 8 modulo 5, so 1, 2 and 3.
    for (int i = 0; i < loaded && !baseLocations.empty(); ++i)
        locations.push_back(baseLocations[static_cast<size_t>((3 * s + i) % static_cast<int>(baseLocations.size()))]);
    if (field && !field->lastStage) {
        locations.push_back(nextLocation);
    } else {
        locations.push_back(championLocation);
        locations.push_back(comingsoonLocation);
    }
    // Builds a running total of levels. With 90 levels before the stage and locator counts of 0,
    // 15 and 15, the entries are 90, 90, 105 and 120. A template missing from the layout adds
    // nothing.
    locationLevelNumber.assign(locations.size(), 0);
    locationLevelNumber[0] = FieldAssistant::countEpisodePerStage * FieldAssistant::countLevelsPerEpisode * s;
    for (size_t i = 0; i + 1 < locations.size(); ++i) {
        const MapLocationLayout* l = layout ? layout->Find(locations[i]) : nullptr;
        locationLevelNumber[i + 1] = locationLevelNumber[i] + (l ? static_cast<int>(l->locators.size()) : 0);
    }
}

void LevelMap::Rebuild() {
    const FieldAssistant* field = FieldAssistant::main;
    // Nothing to show before a stage is in the registry.
    if (!field || field->currentStage < 0 || !content) return;
    const int s = field->currentStage;
    // Whatever another stage left spawned goes first.
    std::map<int, Engine::Ref<MapLocation>> spawned;
    spawned.swap(locationsList);
    for (auto& [index, location] : spawned)
        if (MapLocation* l = location.get()) l->gameObject->world->DestroyImmediate(l->gameObject);
    InitLocations();

    // The count of levels below the current one, which can be compared directly with
    // locationLevelNumber.
    const int c = CurrentLevel() - 1;
    const int last = static_cast<int>(locations.size()) - 1;
    int k = 0;
    // The last location starting at or below c wins. With starts 90, 90, 105 and 120, a c of 104
    // picks index 1 and 105 picks index 2. The later of two equal starts wins, so an episode beats
    // an entry piece without levels.
    if (c > locationLevelNumber[0])
        for (int i = 0; i <= last; ++i)
            if (locationLevelNumber[static_cast<size_t>(i)] <= c) k = i;
    // When the search ends on either end piece, the view opens next to an end instead: at index 1
    // when the previously shown stage was lower, otherwise one before the last. prevStage starts
    // at -1, so the first showing takes index 1.
    if (k == 0 || k == last) k = prevStage < s ? 1 : last - 1;
    k = std::clamp(k, 0, last);

    MapLocation* shown = Spawn(k, {0, 0, 0});
    if (Engine::Camera* camera = mapCamera.get(); shown && camera) {
        Engine::Transform* button = nullptr;
        if (Engine::Transform* folder = shown->locators_folder.get(); folder && folder->childCount() > 0) {
            // Position of the current level's button within the location: c 104 with a start of 90
            // gives child 14. If the level lies elsewhere, the first button is used for index 1
            // and the last one for other locations.
            const int at = c - locationLevelNumber[static_cast<size_t>(k)];
            if (at >= 0 && at < folder->childCount())
                button = folder->GetChild(at);
            else
                button = folder->GetChild(k == 1 ? 0 : folder->childCount() - 1);
        }
        float y;
        if (button) {
            y = button->position().y;
        } else {
            // A location without buttons is centred between its connectors, or on its own root if
            // one is missing.
            const Engine::Transform* a = shown->previousLocationConnector.get();
            const Engine::Transform* b = shown->nextLocationConnector.get();
            y = a && b ? (a->position().y + b->position().y) / 2 : shown->transform->position().y;
        }
        Vector3 p = camera->transform->position();
        camera->transform->SetPosition({p.x, y, p.z});
    }
    // Stored last, since the choice of location above compares against the stage shown before.
    prevStage = s;
}

void LevelMap::ApplyBackgroundOf(int level) {
    // The board can ask for a background before the map was ever shown, so the tables are filled
    // here on demand.
    if (locations.empty()) InitLocations();
    size_t k = 0;
    for (size_t i = 0; i < locationLevelNumber.size(); ++i)
        if (locationLevelNumber[i] < level) k = i;
    const MapLocationLayout* l = layout && k < locations.size() ? layout->Find(locations[k]) : nullptr;
    if (!l) return;
    FieldBackground::background = l->background;
    // This event also reaches the map's own listener, which sets the zoom back to its maximum.
    UIAssistant::onScreenResize.Invoke();
}

// The argument is a rate in size units per second and positive values zoom out. At 60 frames a
// second, -60 shrinks the size by 1 in a frame. Unscaled time keeps it working while game time is
// paused.
void LevelMap::Zoom(float z) {
    SetCameraSize(std::clamp(CameraSize() + Engine::Time::unscaledDeltaTime * z, camSizeMin, camSizeMax));
}

void LevelMap::Move(Vector3 delta) {
    Engine::Camera* camera = mapCamera.get();
    if (!camera) return;
    const float h = static_cast<float>(std::max(Engine::Screen::height, 1));
    const float size = CameraSize();
    // The map follows the pointer: a pixel of pointer movement moves it a pixel.
    float dy = delta.y * 2 * size / h;
    const Vector3 p = camera->transform->position();
    // The camera goes against the pointer. At size 9.6 and height 1920, a 100 pixel move up is 100
    // * 19.2 / 1920, so the camera drops 1 unit and the map appears to rise.
    float y = p.y - dy;
    // Neither end of the map may leave the screen's edge: a move that would is cut to land on it
    // (the bottom wins when the whole stage is shorter than the screen).
    auto edge = [this](int index, bool next) -> const Engine::Transform* {
        // An end that is not spawned gives null and sets no limit; scrolling is bounded once that
        // end is in the list.
        auto it = locationsList.find(index);
        if (it == locationsList.end() || !it->second) return nullptr;
        return next ? it->second->nextLocationConnector.get() : it->second->previousLocationConnector.get();
    };
    if (const Engine::Transform* top = edge(static_cast<int>(locations.size()) - 1, true)) {
        const float limit = top->position().y + vCorrectionCamera;
        // The size is half the view's height, so y + size is its upper edge. With the connector at
        // 100, a correction of 2.5 and a size of 9, the camera stops at 93.5. Reaching an edge
        // also ends the glide.
        if (limit < y + size) {
            y = limit - size;
            bTranslating = false;
        }
    }
    if (const Engine::Transform* bottom = edge(0, false)) {
        const float limit = bottom->position().y - vCorrectionCamera;
        if (limit > y - size) {
            y = limit + size;
            bTranslating = false;
        }
    }
    camera->transform->SetPosition({p.x, y, p.z});
    // Each spawned location looks at its connectors; a copy, as the check spawns and destroys.
    std::vector<Engine::Ref<MapLocation>> spawned;
    for (auto& [index, location] : locationsList) spawned.push_back(location);
    // Runs after the camera has moved, so the locations judge the new view. A reference is tested
    // as it comes up, because an earlier location's check may have destroyed it.
    for (const Engine::Ref<MapLocation>& location : spawned)
        if (MapLocation* l = location.get()) l->OnPositionChanged();
    // Passes on the movement left after the limits, so the clouds stand still when an edge blocks
    // the scroll.
    TurnClouds(p.y - y);
}

void LevelMap::InitClouds() {
    clouds.clear();
    if (!layout || !cloud_content) return;
    const int n = layout->cloudCount;
    Engine::World& world = *gameObject->world;
    for (int i = 0; i < n; ++i) {
        Engine::GameObject* go = world.CreateGameObject("Cloud" + std::to_string(i), cloud_content.get());
        auto* sprite = go->AddComponent<Engine::SpriteRenderer>();
        sprite->sprite = layout->cloudSprites[static_cast<size_t>(i) % layout->cloudSprites.size()];
        sprite->sortingLayerName = "Effects";
        sprite->sortingOrder = i;
        sprite->size = {2.6f, 1.3f};
        sprite->color = {1, 1, 1, 0.9f};
        // Spread across the width, alternating sides.
        go->transform->localPosition = {(i % 2 == 0 ? -1.f : 1.f) * (1.2f + 2.6f * static_cast<float>((i / 2) % 2)), 0, 0};
        Cloud* cloud = go->AddComponent<Cloud>();
        // Spaces the clouds evenly around a full turn: four of them get 0, 90, 180 and 270
        // degrees.
        cloud->angle = 360.f * static_cast<float>(i) / static_cast<float>(n);
        cloud->force = cloudsforce;
        cloud->radius = radius;
        cloud->Turn(0);
        clouds.push_back(cloud);
    }
}

void LevelMap::TurnClouds(float deltaY) {
    for (const Engine::Ref<Cloud>& cloud : clouds)
        if (Cloud* c = cloud.get()) c->Turn(deltaY);
}

void LevelMap::Update() {
    // Input over the interface is ignored unless the press began on the map; such a drag continues
    // even when the pointer passes over a panel.
    if (!Engine::EventSystem::IsPointerOverGameObject() || pressed_) {
        if (Engine::Input::touchCount() >= 2)
            HandleTouches();
        else
            HandleMouse();
    }
    const float wheel = Engine::Input::mouseScrollDelta().y;
    if (wheel != 0) Zoom(-wheel * 60);
    if (Engine::Input::GetKey(Engine::KeyCode::Plus)) Zoom(-6);
    if (Engine::Input::GetKey(Engine::KeyCode::Minus)) Zoom(6);
    if (bTranslating) {
        // v3Delta points from the end of the drag to its start, so it is negated to keep the map
        // going the same way. It decays per frame, not per second: 20 pixels a frame at 0.98 falls
        // below 0.01 after about 380 frames.
        Move(Vector3{} - v3Delta);
        v3Delta = v3Delta * fResistanceFactor;
        if (v3Delta.magnitude() < fStopThreashold) bTranslating = false;
    }
}

void LevelMap::HandleMouse() {
    const Vector3 position = Engine::Input::mousePosition();
    if (Engine::Input::GetMouseButtonDown(0)) {
        Press(position);
    } else if (Engine::Input::GetMouseButtonUp(0)) {
        // A release counts only after a press taken by the map, so one that began on the interface
        // does not click a level.
        if (pressed_) Release(position);
    } else if (Engine::Input::GetMouseButton(0) && pressed_) {
        Drag(position);
    }
}

void LevelMap::HandleTouches() {
    const Engine::Touch a = Engine::Input::GetTouch(0);
    const Engine::Touch b = Engine::Input::GetTouch(1);
    const float now = (a.position - b.position).magnitude();
    // The first two-finger frame after a press only records the distance, because lastPinch_ is
    // -1. Later frames zoom by the relative change: spreading from 200 to 220 pixels gives -0.1,
    // which zooms in.
    if (lastPinch_ > 0 && now != lastPinch_) Zoom((lastPinch_ - now) / lastPinch_ * CameraSize() * 200);
    lastPinch_ = now;
    // The pinch cancels the press, so lifting the fingers neither clicks nor starts a glide.
    pressed_ = false;
    bTranslating = false;
}

// A new press catches a gliding map. It also forgets the last pinch distance, which would
// otherwise make the next pinch jump.
void LevelMap::Press(Vector3 position) {
    bTranslating = false;
    pressed_ = true;
    dragged_ = false;
    lastPinch_ = -1;
    v3StartPos = v3LastPos = position;
    fStartTime = Engine::Time::unscaledTime;
}

void LevelMap::Drag(Vector3 position) {
    const Vector3 delta = position - v3LastPos;
    v3LastPos = position;
    // Stays set for the whole press, so dragging away and back to the start is not taken for a
    // click.
    if ((position - v3StartPos).magnitude() > kClickSlop) dragged_ = true;
    if (delta.y != 0) Move(delta);
}

void LevelMap::Release(Vector3 position) {
    pressed_ = false;
    if (!dragged_ && (position - v3StartPos).magnitude() <= kClickSlop) {
        Click(position);
        return;
    }
    // The glide uses the average speed of the whole press: 300 pixels in 0.25 seconds is 1200 a
    // second, or 20 per frame at 60 frames. The floor of a millisecond prevents a division by
    // zero.
    const float held = std::max(Engine::Time::unscaledTime - fStartTime, 1e-3f);
    v3Delta = (v3StartPos - position) / held * Engine::Time::smoothDeltaTime;
    bTranslating = true;
}

void LevelMap::Click(Vector3 screen) {
    const Engine::Camera* camera = mapCamera.get();
    if (!camera) return;
    const Vector3 world = camera->ScreenToWorldPoint(screen);
    // The mask is one bit shifted by the layer's index, so colliders on other layers cannot take
    // the click.
    Engine::Collider2D* hit = Engine::Physics2D::OverlapPoint({world.x, world.y}, 1 << Engine::LayerMask::NameToLayer("Map"));
    if (!hit) return;
    if (LevelButton* button = hit->GetComponent<LevelButton>()) {
        button->OnPress();
    } else if (GateWayStage* gateway = hit->GetComponent<GateWayStage>()) {
        gateway->OnPress();
    }
}

}  // namespace Kestrel
