#include "game/pieces/boosters/booster_cut.h"

#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "game/board/field_assistant.h"
#include "game/board/jam.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"

namespace Kestrel {

bool BoosterCut::Acceptable(const Slot* cell) {
    if (!cell) return false;
    const Chip* chip = cell->chip();
    return !chip || chip->chipType != "Sugar";
}

Engine::Routine BoosterCut::Logic() {
    SetVisible(spoon, false);
    co_await WaitStillBoard();

    Engine::Ref<Slot> target;
    while (true) {
        if (Slot* pressed = PressedCell()) target = pressed;
        if (Acceptable(target.get())) {
            transform->SetPosition(target->transform->position());
            SetVisible(spoon, true);
            co_await PlayOnce(spoon, clip);
            // The board may have changed under the character; the choice is made again then.
            if (Acceptable(target.get())) break;
            SetVisible(spoon, false);
        }
        co_await Engine::NextFrame{};
    }

    CPanel::uiAnimation += 1;
    SetVisible(spoon, false);
    Consume(itemId);

    SessionAssistant* session = SessionAssistant::main;
    FieldAssistant* field = FieldAssistant::main;
    const Utils::int2 coord = target->coord;
    if (session) session->EventCounter();
    if (field) {
        field->BlockCrush(coord, false, false);
        field->BiscuitCrush(coord);
    }
    // Counted again, so that a bomb struck here is not held back as one born in this event.
    if (session) session->EventCounter();
    if (Slot* cell = target.get())
        if (Chip* chip = cell->chip()) {
            chip->jamType = Jam::GetType(cell);
            chip->DestroyChip();
        }

    CPanel::uiAnimation -= 1;
    co_await Finish();
}

}  // namespace Kestrel
