/*
 * Registers the builders for cells and board decorations under the names they are asked for by.
 * Nothing is built here: each registered function makes a fresh object in the world it is given,
 * sized from the slotOffset passed at registration.
 */
#include "game/board/board_templates.h"

#include <string>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/physics2d.h"
#include "engine/rendering.h"
#include "engine/world.h"
#include "game/board/slot.h"
#include "game/board/slot_gravity.h"
#include "game/board/slot_teleport.h"

namespace Kestrel {
using Engine::GameObject;
using Engine::World;

namespace {
Engine::SpriteRenderer* AddSprite(GameObject* go, const std::string& sprite, const char* layer, int order,
                                  Engine::Vector2 size) {
    auto* r = go->AddComponent<Engine::SpriteRenderer>();
    r->sprite = sprite;
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    r->size = size;
    return r;
}

void RegisterCell(Engine::ContentAssistant& content, const std::string& name, float offset) {
    // Name and offset are captured by value because the builder runs after this function has
    // returned.
    content.Register(name, [name, offset](World& world) {
        // Built inactive so every component finds the others when it wakes.
        GameObject* go = world.CreateGameObject(name);
        go->SetActive(false);
        go->layer = Engine::LayerMask::NameToLayer("Slot");
        go->AddComponent<Slot>();
        go->AddComponent<SlotGravity>();
        go->AddComponent<SlotTeleport>();
        AddSprite(go, name, "Slots", 0, {offset, offset});
        go->AddComponent<Engine::BoxCollider2D>()->size = {offset, offset};
        // Activation comes last, once the slot, gravity, teleport, sprite and collider are all in
        // place.
        go->SetActive(true);
        return go;
    });
}

void RegisterDecoration(Engine::ContentAssistant& content, const std::string& name, const char* layer, int order,
                        Engine::Vector2 size) {
    // The layer is captured as a bare pointer, so it must outlive the registration; the string
    // literals passed below do.
    content.Register(name, [name, layer, order, size](World& world) {
        GameObject* go = world.CreateGameObject(name);
        AddSprite(go, name, layer, order, size);
        return go;
    });
}

}  // namespace

// With a slotOffset of 0.5, cells, warps and sugar drops are 0.5 square and a wall is 0.5 by 0.06.
void RegisterBoardTemplates(Engine::ContentAssistant& content, float slotOffset) {
    RegisterCell(content, "SlotEmpty0", slotOffset);
    RegisterCell(content, "SlotEmpty1", slotOffset);
    RegisterDecoration(content, "Warp", "Slots", 1, {slotOffset, slotOffset});
    RegisterDecoration(content, "SugarDrop", "Slots", 1, {slotOffset, slotOffset});
    RegisterDecoration(content, "Wall", "SlotFront", 0, {slotOffset, slotOffset * 0.12f});
}

}  // namespace Kestrel
