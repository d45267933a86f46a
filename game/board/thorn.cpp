/*
 * Moves the thorns across the board. Moving picks a cell for each thorn and starts its Jump, a
 * coroutine that swallows the piece there, blocks the cell, flies over, releases the old cell and
 * then swallows the plain pieces around. The static list is filled by Initialize and emptied by
 * OnDestroy, and input is held back during a jump.
 */
#include "game/board/thorn.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/tween.h"
#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/board/slot_gravity.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

namespace {
bool HoldsFreePlainPiece(const Slot* s) {
    const Chip* c = s ? s->chip() : nullptr;
    return s && !s->block && c && c->chipType == "SimpleChip";
}

void SetInteraction(bool value) {
    if (SessionAssistant* session = SessionAssistant::main) session->iteraction = value;
}
}  // namespace

void Thorn::Awake() { anim = GetComponent<Engine::SkeletonAnimation>(); }

void Thorn::Initialize() {
    eventCountBorn = Elements::CurrentEventCount();
    if (std::find(all.begin(), all.end(), Engine::Ref<Thorn>(this)) == all.end()) all.emplace_back(this);
}

void Thorn::OnDestroy() {
    std::erase_if(all, [this](const Engine::Ref<Thorn>& t) { return !t || t.get() == this; });
}

void Thorn::Moving() {
    std::vector<Slot*> taken;
    // A copy, so that the loop stays valid if the list of thorns changes while jumps are being
    // started.
    const std::vector<Engine::Ref<Thorn>> thorns = all;
    for (const auto& ref : thorns) {
        Thorn* thorn = ref.get();
        if (!thorn) continue;
        std::vector<Slot*> candidates;
        for (auto& [position, cell] : Slot::all)
            if (Slot* s = cell.get(); HoldsFreePlainPiece(s) && std::find(taken.begin(), taken.end(), s) == taken.end())
                candidates.push_back(s);
        if (candidates.empty()) continue;
        Slot* pick = Utils::Utils::GetRandom(candidates);
        taken.push_back(pick);
        thorn->target = pick;
        thorn->Punch();
    }
    SlotGravity::Reshading();
}

void Thorn::Punch() { StartCoroutine(Jump()); }

Engine::Routine Thorn::Jump() {
    // Held locally because `target` can be reassigned while the coroutine waits; the reference is
    // tested again after each wait, since the cell may be gone by then.
    Engine::Ref<Slot> to = target;
    if (!to) co_return;
    if (Chip* c = to->chip()) c->HideChip();
    // Both cells stay blocked while the thorn is in the air.
    to->block = this;
    AudioAssistant::Shot("ThornMove");
    SetInteraction(false);
    auto flight = Engine::DOMove(transform, to->transform->position(), 0.5f);
    auto landed = flight->WaitForCompletion();
    co_await landed;
    if (!to) {
        SetInteraction(true);
        co_return;
    }

    // The old cell is released only if this thorn is still its block, and not when the jump ends
    // where it began, which would unblock the landing cell.
    if (Slot* from = slot.get(); from && from != to.get() && from->block.get() == this) from->block = nullptr;
    // From here `slot` equals `target`, which is how the duel's turn wait sees that this thorn has
    // landed.
    slot = to;
    transform->SetParent(to->transform);
    auto entry = Elements::PlayOnce(anim, "punch");
    co_await Elements::WaitForClip(anim, entry);

    if (to)
        for (Side side : Utils::Utils::allSides) {
            // Neighbours are found by coordinate, not through nearSlot, so walls do not shield
            // them.
            Slot* n = Slot::GetSlot(to->coord + side);
            if (HoldsFreePlainPiece(n)) n->chip()->HideChip();
        }
    SlotGravity::Reshading();
    SetInteraction(true);
}

void Thorn::SetSortingLayer(std::string layerName, int order) {
    Elements::SetLayer(GetComponent<Engine::MeshRenderer>(), std::move(layerName), order);
}

}  // namespace Kestrel
