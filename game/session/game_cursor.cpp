/*
 * Keeps a sprite on the selected cell: choosing a cell shows the marker, puts it under the board's
 * root and moves it there. Awake must find the renderer before it calls SetSlot(nullptr), or that
 * call could not hide the marker.
 */
#include "game/session/game_cursor.h"

#include "engine/game_object.h"
#include "engine/rendering.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"

namespace Kestrel {

void GameCursor::Awake() {
    gameObject->name = "Cursor";
    sr = GetComponent<Engine::SpriteRenderer>();
    if (Engine::GameObject* root = Slot::folder.get()) transform->SetParent(root->transform);
    SetSlot(nullptr);
}

Slot* GameCursor::GetSlot() const { return selectedSlot.get(); }

void GameCursor::SetSlot(Slot* slot) {
    selectedSlot = slot;
    if (Engine::SpriteRenderer* r = sr.get()) r->visible = slot != nullptr;
    // With no cell the marker keeps its last parent and position; only its visibility changes.
    if (!slot) return;
    // The board is rebuilt every level; the marker follows it.
    if (Engine::GameObject* root = Slot::folder.get(); root && transform->parent() != root->transform)
        transform->SetParent(root->transform);
    transform->SetPosition(slot->transform->position());
}

void GameCursor::SetSortLayer(std::string_view name, int order) {
    if (Engine::SpriteRenderer* r = sr.get()) {
        r->sortingLayerName = std::string(name);
        r->sortingOrder = order;
    }
}

}  // namespace Kestrel
