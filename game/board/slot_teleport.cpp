/*
 * Sends a resting piece from one cell to another. Start registers the teleport with its cell,
 * Initialize resolves the target coordinate and marks that cell as a teleport target, and Update
 * hands the piece to AnimationAssistant once both cells allow it.
 */
#include "game/board/slot_teleport.h"

#include "engine/time.h"
#include "engine/world.h"
#include "game/board/slot.h"
#include "game/pieces/animation_assistant.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

void SlotTeleport::Awake() { slot = GetComponent<Slot>(); }

void SlotTeleport::Start() {
    if (slot) slot->slotTeleport = this;
}

void SlotTeleport::Initialize() {
    if (!enabled()) return;
    target = Slot::GetSlot(target_postion);
    if (!target) {
        // Removed at once, so nothing that walks the board this frame still sees it.
        if (slot && slot->slotTeleport.get() == this) slot->slotTeleport = nullptr;
        // The component is destroyed here, so nothing may touch its members afterwards.
        gameObject->world->DestroyImmediate(this);
        return;
    }
    target->teleportTarget = true;
}

void SlotTeleport::Update() {
    // Not on a board that is still being built.
    if (const SessionAssistant* session = SessionAssistant::main; session && !session->enabled()) return;
    Slot* s = slot.get();
    Slot* t = target.get();
    if (!s || !t) return;
    Chip* c = s->chip();
    if (!c || c->busy() || t->chip() || s->block || t->block) return;
    // A piece still travelling to the cell has a local offset from it; only zero means it has
    // arrived.
    if (c->transform->localPosition != Engine::Vector3::zero()) return;
    const float now = Engine::Time::time;
    if (now < lastTime + delay) return;
    lastTime = now;
    if (AnimationAssistant* aa = AnimationAssistant::main) aa->TeleportChip(c, t);
}

}  // namespace Kestrel
