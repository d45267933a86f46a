/*
 * Tracks how many sugar drops are alive and collects each at its exit. Awake counts the drop and
 * locks its chip against destruction; Update watches for it to rest on an exit cell, then unlocks
 * it and starts the destruction that Destroying plays out and credits to the session.
 */
#include "game/pieces/sugar_chip.h"

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/pieces/goal_icons.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void SugarChip::SetLive(bool value) {
    // Makes repeated calls harmless: a drop already set to not live is not subtracted again by
    // OnDestroy.
    if (live_ == value) return;
    live_ = value;
    live_count += value ? 1 : -1;
}

void SugarChip::Awake() {
    IChipLogic::Awake();
    SetLive(true);
    // Matches and bombs must not take it; only its exit does.
    if (Chip* c = chip()) c->destroyable = false;
    AudioAssistant::Shot("SugarCreate");
}

void SugarChip::OnDestroy() { SetLive(false); }

void SugarChip::Update() {
    Chip* c = chip();
    // Update goes on running while Destroying waits, so the `destroying` test keeps a drop from
    // being collected twice.
    if (!c || c->destroying || !c->slot) return;
    const SessionAssistant* session = SessionAssistant::main;
    if (!session || !session->CanIWait()) return;
    const Slot* cell = c->slot.get();
    // A local position of exactly zero is what counts as being at rest in the cell.
    if (!cell->sugarDropSlot || c->transform->localPosition != Engine::Vector3::zero()) return;
    // Must come before DestroyChip, because Awake locked the chip.
    c->destroyable = true;
    c->DestroyChip();
}

Engine::Routine SugarChip::Destroying() {
    Chip* c = chip();
    if (!c) co_return;
    c->SetBusy(true);
    AudioAssistant::Shot("SugarCrush");
    co_await Engine::WaitForSeconds(SessionAssistant::GetDelayTime(0.2f));
    c->SetBusy(false);
    c->ParentRemove();
    // The goal icon is registered under the drop's object name.
    if (Engine::Transform* icon = GoalIcons::GetTargetItem(gameObject->name)) {
        c->SetSortingLayer("UI", 10);
        c->Play(Chip::ani_drop);
        auto landed = GoalIcons::FlyTo(transform, icon)->WaitForCompletion();
        co_await landed;
    }
    // Credited after the flight when there is a goal icon, and at once when there is none.
    if (SessionAssistant* session = SessionAssistant::main) session->targetSugarDropsCount += 1;
    gameObject->world->Destroy(gameObject);
}

}  // namespace Kestrel
