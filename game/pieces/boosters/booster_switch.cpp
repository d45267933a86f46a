/*
 * Swaps the board's swap action for an empty one while the player picks two chips, then restores
 * it, plays the hand and asks the session for the real swap. Flags record what is being held, so
 * both Logic and Disable can give it back and neither does so twice.
 */
#include "game/pieces/boosters/booster_switch.h"

#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/control_assistant.h"
#include "game/session/game_cursor.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

bool BoosterSwitch::Acceptable(const Slot* cell) {
    const Chip* chip = cell ? cell->chip() : nullptr;
    // The session refuses a swap out of a cell with a blocker.
    return chip && !chip->destroying && !cell->block;
}

// The flag makes a second call do nothing, so Disable may follow a finished choice. An empty saved
// action falls back to the session's SwapChip.
void BoosterSwitch::RestoreSwap() {
    if (!swapHeld_) return;
    swapHeld_ = false;
    ControlAssistant::swap = heldSwap_ ? heldSwap_ : &SessionAssistant::SwapChip;
}

// Gives back the swap action and the interaction when Logic is cut short while it still holds
// them.
void BoosterSwitch::Disable() {
    RestoreSwap();
    if (interactionHeld_) {
        interactionHeld_ = false;
        if (SessionAssistant* session = SessionAssistant::main) session->iteraction = true;
    }
    if (ControlAssistant* control = ControlAssistant::main) control->InitCursor();
}

Engine::Routine BoosterSwitch::Logic() {
    SetVisible(hand, false);
    co_await WaitStillBoard();

    Engine::Ref<Chip> a, b;
    // The current action is saved before the empty one replaces it, so that RestoreSwap can put it
    // back. Until then a call to the board's swap action moves nothing.
    heldSwap_ = ControlAssistant::swap;
    swapHeld_ = true;
    ControlAssistant::swap = [](Chip*, Utils::Side) {};
    while (true) {
        if (Slot* cell = PressedCell(); Acceptable(cell)) {
            Chip* chip = cell->chip();
            ControlAssistant* control = ControlAssistant::main;
            if (!a) {
                a = chip;
                // The first choice stays marked until the second.
                if (GameCursor* cursor = control ? control->gameCursor.get() : nullptr) cursor->SetSlot(cell);
            } else if (chip == a.get()) {
                // Pressing the first chip again drops the choice and its mark.
                a = nullptr;
                if (control) control->InitCursor();
            } else {
                b = chip;
            }
        }
        if (a && b) break;
        co_await Engine::NextFrame{};
    }

    if (ControlAssistant* control = ControlAssistant::main) control->InitCursor();
    RestoreSwap();
    transform->SetPosition(Engine::Vector3::zero());
    SetVisible(hand, true);
    SessionAssistant* session = SessionAssistant::main;
    if (session) {
        session->iteraction = false;
        interactionHeld_ = true;
    }
    co_await PlayOnce(hand, clip);

    AudioAssistant::Shot("BoosterHand");
    // Looked up again, as the session may have changed during the animation.
    session = SessionAssistant::main;
    if (session) {
        session->iteraction = true;
        interactionHeld_ = false;
    }
    // The item goes with the swap: a swap the session refuses (a chip gone meanwhile) costs
    // nothing.
    if (session && a && b && !session->swaping) {
        session->SwapByPlayer(a.get(), b.get(), true, false);
        if (session->swaping) {
            Consume(itemId);
            // The swap's own deduction takes this move back off when it ends.
            session->swapEvent -= 1;
            session->movesCount += 1;
        }
    }

    SetVisible(hand, false);
    co_await Finish();
}

}  // namespace Kestrel
