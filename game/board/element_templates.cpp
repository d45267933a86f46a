/*
 * Registers one builder per element name; a builder runs later, with the world it is handed, and
 * returns an object that is complete and active. One-skeleton elements go through RegisterSimple
 * and multi-level ones through RegisterStacked. The candle and the lollipop have builders of their
 * own, as neither fits those two shapes.
 */
#include "game/board/element_templates.h"

#include <string>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/board/bag.h"
#include "game/board/biscuit.h"
#include "game/board/block.h"
#include "game/board/candle.h"
#include "game/board/chocolate.h"
#include "game/board/glass.h"
#include "game/board/jam.h"
#include "game/board/key_box.h"
#include "game/board/thorn.h"
#include "game/board/weed.h"

namespace Kestrel {
using Engine::GameObject;
using Engine::World;

namespace {
// Puts the skeleton and its renderer on the same object, which the elements rely on when they look
// for either with GetComponent. It does not change whether the object is active; that is up to the
// caller.
Engine::SkeletonAnimation* AddSkeleton(GameObject* go, const std::string& skeleton, const std::string& skin,
                                       const char* layer, int order) {
    auto* anim = go->AddComponent<Engine::SkeletonAnimation>();
    anim->skeletonName = skeleton;
    anim->skin = skin;
    auto* r = go->AddComponent<Engine::MeshRenderer>();
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return anim;
}

// Templates are built inactive so that every component finds the others when it wakes.
template <class Kind>
void RegisterSimple(Engine::ContentAssistant& content, const std::string& name, const char* layer, int order) {
    // The builder outlives this call, so it captures by value. `layer` is copied only as a pointer
    // and must stay valid as long as the registration, as string literals do.
    content.Register(name, [name, layer, order](World& world) {
        GameObject* go = world.CreateGameObject(name);
        go->SetActive(false);
        AddSkeleton(go, name, "default", layer, order);
        go->AddComponent<Kind>();
        go->SetActive(true);
        return go;
    });
}

// A stack of skeletons, one per level, each a child drawing skin "1", "2" ...
template <class Kind>
void RegisterStacked(Engine::ContentAssistant& content, const std::string& name, const char* layer, int order) {
    content.Register(name, [name, layer, order](World& world) {
        GameObject* go = world.CreateGameObject(name);
        go->SetActive(false);
        auto* kind = go->AddComponent<Kind>();
        // GetLevels is asked before the object is switched on, so it must already give the full
        // count for a newly added component. With three levels, `i` runs from 0 to 2 and makes
        // children "_1" to "_3".
        for (int i = 0; i < kind->GetLevels(); ++i) {
            const std::string skin = std::to_string(i + 1);
            GameObject* level = world.CreateGameObject(name + "_" + skin, go->transform);
            // The order of the list matters: index 0 holds skin "1", index 1 holds skin "2", and
            // so on.
            kind->skeletons.emplace_back(AddSkeleton(level, name, skin, layer, order));
        }
        go->SetActive(true);
        return go;
    });
}
}  // namespace

void RegisterElementTemplates(Engine::ContentAssistant& content, float slotOffset) {
    RegisterStacked<Block>(content, "Block", "SlotFront", 0);
    RegisterSimple<Bag>(content, "Bag", "SlotFront", 0);
    RegisterSimple<Chocolate>(content, "Chocolate", "SlotFront", 0);
    RegisterSimple<KeyBox>(content, "KeyBox", "SlotFront", 0);
    RegisterSimple<Thorn>(content, "Thorn", "SlotFront", 0);
    RegisterSimple<Weed>(content, "Weed", "SlotFront", 0);
    content.Register("Candle", [](World& world) {
        GameObject* go = world.CreateGameObject("Candle");
        go->SetActive(false);
        AddSkeleton(go, "Candle", "default", "SlotFront", 0);
        auto* candle = go->AddComponent<Candle>();
        GameObject* fire = world.CreateGameObject("CandleFire", go->transform);
        // Order 1 over the candle's 0 keeps the same one-step gap that Candle::SetSortingLayer
        // applies later.
        AddSkeleton(fire, "CandleFire", "default", "SlotFront", 1);
        // Without this link Initialize could not hide the flame and BlockCrush could not light it.
        candle->candleFire = fire;
        go->SetActive(true);
        return go;
    });

    // Layers lie under the pieces: jam lowest, jelly and glass above it.
    RegisterStacked<Biscuit>(content, "Biscuit", "Slots", 2);
    RegisterSimple<Glass>(content, "Glass", "Slots", 2);
    // The name also picks the skeleton, so the two jams share a class and differ only in their
    // art.
    RegisterSimple<Jam>(content, "Jam A", "Slots", 1);
    RegisterSimple<Jam>(content, "Jam B", "Slots", 1);

    // A single renderer has no sibling to find, so this object is not switched off while it is
    // built.
    content.Register("Lollipop", [slotOffset](World& world) {
        GameObject* go = world.CreateGameObject("Lollipop");
        auto* r = go->AddComponent<Engine::SpriteRenderer>();
        r->sprite = "Lollipop";
        r->sortingLayerName = "Foreground";
        r->size = {slotOffset, slotOffset};
        return go;
    });
}

}  // namespace Kestrel
