/*
 * Connects the map to the scene. InstallMap has the map table read into a MapLayout, from which it
 * registers factories for the locations and the person's icon, along with the buttons' skeletons
 * and art names. The factories build their object trees when run, and share ownership of the
 * layout so that it is still there then. The page behaviours, the play action and the session's
 * background hook are registered outside the table's callback; the last two look up LevelMap::main
 * at each call.
 */
#include "game/map/install.h"

#include <memory>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/physics2d.h"
#include "engine/rendering.h"
#include "engine/scene_context.h"
#include "engine/skeleton_animation.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/gate_way_stage.h"
#include "game/map/level_button.h"
#include "game/map/level_map.h"
#include "game/map/map_friend.h"
#include "game/map/map_hud.h"
#include "game/map/map_layout.h"
#include "game/map/map_location.h"
#include "game/board/level.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"
#include "game/session/session_assistant.h"
#include "game/shop/store_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {
namespace {
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
using Engine::World;

// The position is relative to the parent, which must not be null.
GameObject* Child(World& world, const std::string& name, GameObject* parent, Vector2 at) {
    GameObject* go = world.CreateGameObject(name, parent->transform);
    go->transform->localPosition = {at.x, at.y, 0};
    return go;
}

// Within one sorting layer a higher order draws on top; the callers below rely on this to stack
// the parts of a button or icon.
Engine::SpriteRenderer* Sprite(GameObject* go, const std::string& art, const char* layer, int order, Vector2 size) {
    auto* r = go->AddComponent<Engine::SpriteRenderer>();
    r->sprite = art;
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    r->size = size;
    return r;
}

// The layer given to the objects here that carry a collider: level buttons and gateways.
int MapLayer() { return Engine::LayerMask::NameToLayer("Map"); }

// One level button on a locator: its face (animated for the current level), number, stars, the
// Hard marker and the lock, with a collider for presses.
void AddButton(World& world, GameObject* locator, const MapLayout& layout) {
    const MapLayout::Button& art = layout.button;
    locator->layer = MapLayer();
    // The press area is as large as the button's art, so changing the size in the layout changes
    // both.
    locator->AddComponent<Engine::BoxCollider2D>()->size = art.size;
    LevelButton* button = locator->AddComponent<LevelButton>();

    GameObject* face = Child(world, "Face", locator, {0, 0});
    face->AddComponent<Engine::MeshRenderer>()->sortingLayerName = "Slots";
    auto* skeleton = face->AddComponent<Engine::SkeletonAnimation>();
    skeleton->skeletonName = art.plain;
    // Each part is handed to the LevelButton as it is made, so these assignments must be kept when
    // a part is renamed or moved.
    button->animation = skeleton;

    GameObject* number = Child(world, "Number", locator, {0, 0.02f});
    auto* text = number->AddComponent<Engine::TextMesh>();
    text->sortingLayerName = "Slots";
    text->sortingOrder = 2;
    // The digits scale with the button: a height of 1 gives a character size of 0.42.
    text->characterSize = art.size.y * 0.42f;
    text->color = {1, 1, 1, 1};
    button->level_number = text;

    // Three stars in an arc under the button.
    GameObject* stars = Child(world, "Stars", locator, {0, 0});
    const Vector2 starAt[3] = {{-0.31f, -0.36f}, {0, -0.45f}, {0.31f, -0.36f}};
    // All three start with the unlit art. Their order under the parent, 0 to 2, runs from left to
    // right.
    for (int i = 0; i < 3; ++i) Sprite(Child(world, "Star" + std::to_string(i), stars, starAt[i]), art.starOff, "Slots", 3, {0.32f, 0.32f});
    button->stars = stars->transform;

    // The Hard marker is a ring of flames around and under the button.
    GameObject* hard = Child(world, "Hard", locator, {0, 0});
    // Order -1 puts the ring behind the face. At 1.36 times the button's size it shows a rim of
    // 0.18 on each side of a button 1 wide.
    Sprite(hard, art.hard, "Slots", -1, {art.size.x * 1.36f, art.size.y * 1.36f});
    hard->SetActive(false);
    button->isHard = hard;
    GameObject* lock = Child(world, "Lock", locator, {0.30f, -0.24f});
    // Order 4 keeps the lock above the number at 2 and the stars at 3.
    Sprite(lock, art.lock, "Slots", 4, {0.36f, 0.36f});
    lock->SetActive(false);
    button->isLocked = lock;
}

void RegisterLocation(Engine::ContentAssistant& content, std::shared_ptr<const MapLayout> layout, const MapLocationLayout& l) {
    // The name is copied because the factory outlives this call; it finds the location again by
    // name in the shared layout instead of keeping a reference to the parameter.
    const std::string name = l.name;
    content.Register(name, [layout, name](World& world) -> GameObject* {
        const MapLocationLayout* l = layout->Find(name);
        if (!l) return nullptr;
        GameObject* root = world.CreateGameObject(name);
        // The tree is built while its root is inactive, so nothing in it is active in the scene
        // before its references are set. The root is switched on as the last step.
        root->SetActive(false);
        MapLocation* location = root->AddComponent<MapLocation>();
        location->background = l->background;
        GameObject* tiles = Child(world, "Tiles", root, {0, 0});
        for (size_t i = 0; i < l->tiles.size(); ++i) {
            const auto& tile = l->tiles[i];
            GameObject* go = Child(world, "Tile" + std::to_string(i), tiles, tile.rect.center());
            // The index is the drawing order, so where tiles overlap the later one in the layout
            // lies on top. Decorations below follow the same rule.
            Sprite(go, tile.sprite, "Background", static_cast<int>(i), tile.rect.size());
        }
        for (size_t i = 0; i < l->decorations.size(); ++i) {
            const auto& d = l->decorations[i];
            GameObject* go = Child(world, "Decoration" + std::to_string(i), root, d.at);
            Sprite(go, d.sprite, "Default", static_cast<int>(i), d.size);
            // A gentle bob, out of step from one decoration to the next.
            auto bob = Engine::DOLocalMove(go->transform, {d.at.x, d.at.y + 0.12f, 0}, 1.6f + 0.3f * static_cast<float>(i % 3));
            // The bob rises 0.12 and returns without end. One leg takes 1.6, 1.9 or 2.2 seconds by
            // turns, so the fourth decoration has the same pace as the first.
            bob->SetEase(Engine::Ease::InOutQuad).SetLoops(-1, Engine::LoopType::Yoyo);
        }
        // The connectors are empty objects that carry nothing but a position relative to the root.
        location->previousLocationConnector = Child(world, "PreviousConnector", root, l->previousConnector)->transform;
        location->nextLocationConnector = Child(world, "NextConnector", root, l->nextConnector)->transform;
        GameObject* folder = Child(world, "Locators", root, {0, 0});
        // Buttons are created in the order of the layout's list, so reordering that list changes
        // which index each position gets.
        for (size_t i = 0; i < l->locators.size(); ++i)
            AddButton(world, Child(world, "Locator" + std::to_string(i), folder, l->locators[i]), *layout);
        location->locators_folder = folder->transform;
        // The cover's centre is raised by half the height, so it spans from the root's origin
        // upwards: a location 10 high is covered from y 0 to 10.
        GameObject* cover = Child(world, "Clouds", root, {0, l->size.y / 2});
        Sprite(cover, layout->icons.cover, "SlotFront", 0, l->size);
        cover->SetActive(false);
        location->Clouds = cover;
        if (l->gateway) {
            GameObject* gate = Child(world, "Gateway", root, *l->gateway);
            gate->layer = MapLayer();
            gate->AddComponent<Engine::BoxCollider2D>()->size = {2.4f, 2.4f};
            auto* gateway = gate->AddComponent<GateWayStage>();
            // The direction comes from the name alone: the layout's prevLocation leads back, and
            // any other location with a gateway leads on.
            gateway->gateway = name == layout->prevLocation ? GateWayStage::GateWayType::WARP_PREV : GateWayStage::GateWayType::WARP_NEXT;
        }
        if (l->comingSoonText) {
            GameObject* sign = Child(world, "ComingSoon", root, l->comingSoonText->center());
            auto* text = sign->AddComponent<Engine::TextMesh>();
            text->sortingLayerName = "Slots";
            // The sign's text follows the height of its rectangle: 1.5 high gives a character size
            // of 0.6.
            text->characterSize = l->comingSoonText->height * 0.4f;
            text->color = {0.35f, 0.2f, 0.1f, 1};
        }
        root->SetActive(true);
        return root;
    });
}

// The person's icon on the map: a frame, the picture in it and room for costumes.
void RegisterIcon(Engine::ContentAssistant& content, std::shared_ptr<const MapLayout> layout) {
    content.Register("MapMe", [layout](World& world) {
        GameObject* root = world.CreateGameObject("MapMe");
        // Kept inactive until its fields are set, as the locations are.
        root->SetActive(false);
        MapFriend* face = root->AddComponent<MapFriend>();
        // A pin 0.8 x 1 whose tip stands 0.3 above the button; the picture sits in its round
        // window, drawn first, and the frame's rim covers the picture's corners.
        GameObject* picture = Child(world, "Picture", root, {0, 0.852f});
        face->picture = Sprite(picture, layout->icons.silhouette, "Foreground", 100, {0.464f, 0.464f});
        GameObject* me = Child(world, "Frame", root, {0, 0.8f});
        Sprite(me, layout->icons.me, "Foreground", 101, {0.8f, 1.0f});
        // Both frames have the same name and place, so they can be told apart only through bg_me
        // and bg_friend.
        GameObject* other = Child(world, "Frame", root, {0, 0.8f});
        Sprite(other, layout->icons.friendFrame, "Foreground", 101, {0.8f, 1.0f});
        face->bg_me = me;
        face->bg_friend = other;
        // Costumes share the picture's centre. The shop's list is read each time an icon is built,
        // so an icon made while there is no StoreAssistant gets none.
        GameObject* costumes = Child(world, "Costumes", root, {0, 0.852f});
        face->costumesTab = costumes->transform;
        // One picture per costume the shop rents, named after it; the face sits low in a
        // costume's square, so the square is raised a little over the picture.
        if (const StoreAssistant* shop = StoreAssistant::main)
            for (const auto& costume : shop->costumes) {
                // The child is named by the goodId alone, while its sprite adds the "Costume_"
                // prefix. Order 102 draws it over both picture and frame, and it starts hidden.
                GameObject* c = Child(world, costume.goodId, costumes, {0, 0.1f});
                Sprite(c, "Costume_" + costume.goodId, "Foreground", 102, {0.62f, 0.62f});
                c->SetActive(false);
            }
        root->SetActive(true);
        return root;
    });
}

void RegisterButtonArt(const MapLayout& layout) {
    // A skeleton has a single size, so the longer side is used: a button of 1.2 by 1 gives 1.2.
    const float size = std::max(layout.button.size.x, layout.button.size.y);
    for (const std::string& art : {layout.button.plain, layout.button.locked, layout.button.current}) {
        Engine::SkeletonData data;
        data.name = art;
        data.size = size;
        // Each of the three skeletons gets both clips, so either clip name can be played whichever
        // art a button shows.
        data.clips = {{"CurrentLevel_Unlock", 0.7f, Engine::ClipEffect::Pop}, {"CurrentLevel", 1.2f, Engine::ClipEffect::Pulse}};
        Engine::SkeletonData::Register(std::move(data));
    }
    // The names are matched by position, so this order has to follow the fields of
    // LevelButton::art.
    LevelButton::art = {layout.button.plain, layout.button.locked, layout.button.current, layout.button.starOn,
                        layout.button.starOff};
}
}  // namespace

void InstallMap(Engine::SceneContext& scene) {
    // The callback holds the scene by reference, so the scene must still exist whenever the table
    // is read.
    scene.LoadTable("config/map.json", true, [&scene](const std::string& text, std::string* error) {
        auto layout = std::make_shared<MapLayout>();
        // The table is read into a fresh layout that is published only on success, so a failed
        // read leaves the earlier layout and registrations untouched.
        if (!MapLayout::Read(text, *layout, error)) return false;
        LevelMap::layout = layout;
        for (const auto& [name, location] : layout->locations) RegisterLocation(scene.content, layout, location);
        RegisterIcon(scene.content, layout);
        RegisterButtonArt(*layout);
        return true;
    });
    PageTable::RegisterBehaviour("LevelMap", [](GameObject& element, const Engine::Json&, std::string*) {
        element.AddComponent<LevelMap>();
        return true;
    });
    PageTable::RegisterBehaviour("LifeTimeLabel", [](GameObject& element, const Engine::Json&, std::string*) {
        element.AddComponent<LifeTimeLabel>();
        return true;
    });
    PageTable::RegisterBehaviour("CurrentLevelLabel", [](GameObject& element, const Engine::Json&, std::string*) {
        element.AddComponent<CurrentLevelLabel>();
        return true;
    });
    // The map's play button opens the player's current level as its button would.
    UIElements::RegisterAction("PlayCurrentLevel", [](const std::string&) {
        const ProfileAssistant* profile = ProfileAssistant::main;
        // The press is ignored without a loaded profile or while the panels are not settled.
        if (!profile || !profile->local_profile || !CPanel::Settled()) return;
        const int level = profile->local_profile->current_level;
        // The background is applied before the level is loaded; without a map the level is loaded
        // all the same.
        if (LevelMap* map = LevelMap::main) map->ApplyBackgroundOf(level);
        Level::LoadLevel(level, true, false);
    });
    // Through this hook the session can change the background without calling the map directly. It
    // does nothing while no map exists.
    SessionAssistant::applyMapBackground = [](int32_t level) {
        if (LevelMap* map = LevelMap::main) map->ApplyBackgroundOf(level);
    };
}

}  // namespace Kestrel
