/*
 * Runs as a coroutine that checks the pressed cell each frame until it holds a plain chip, plays
 * the character over it, then spends the item, puts the bomb in the cell and destroys that bomb to
 * set it off.
 */
#include "game/pieces/boosters/booster_finger.h"

#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

bool BoosterFinger::Acceptable(const Slot* cell) {
    const Chip* chip = cell ? cell->chip() : nullptr;
    return chip && chip->chipType == "SimpleChip" && !chip->destroying;
}

Engine::Routine BoosterFinger::Logic() {
    SetVisible(finger, false);
    co_await WaitStillBoard();

    Engine::Ref<Slot> target;
    while (true) {
        if (Slot* pressed = PressedCell()) target = pressed;
        if (Acceptable(target.get())) {
            AudioAssistant::Shot("MagicFinger");
            SetVisible(finger, true);
            transform->SetPosition(target->transform->position());
            co_await PlayOnce(finger, clip);
            // The chip may have gone while the animation played. A cell that no longer qualifies
            // hides the character and the wait goes on, with nothing spent.
            if (Acceptable(target.get())) break;
            SetVisible(finger, false);
        }
        co_await Engine::NextFrame{};
    }

    Consume(itemId);

    Slot* cell = target.get();
    // The colour is read before AddPowerup puts the bomb in this cell.
    const int32_t colour = cell->chip()->id;
    FieldAssistant* field = FieldAssistant::main;
    if (Chip* bomb = field ? field->AddPowerup(cell->coord, "UltraColorBomb") : nullptr) {
        bomb->id = colour;
        if (SessionAssistant* session = SessionAssistant::main) session->EventCounter();
        bomb->DestroyChip();
    }

    SetVisible(finger, false);
    co_await Finish();
}

}  // namespace Kestrel
