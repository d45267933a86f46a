/*
 * Holds the effects of the start boosters. The result steers SUBooster::Run, which calls Apply
 * again on a later still board until it returns true.
 */
#include "game/pieces/boosters/su_booster_kinds.h"

#include "game/board/field_assistant.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

bool SUBoosterPowerup::Apply() {
    FieldAssistant* field = FieldAssistant::main;
    return field && field->AddPowerup(powerup) != nullptr;
}

bool SUBoosterMove::Apply() {
    if (SessionAssistant* session = SessionAssistant::main) session->movesCount += 3;
    return true;
}

bool SUBoosterTime::Apply() {
    if (SessionAssistant* session = SessionAssistant::main) session->timeLeft += 5.0f;
    return true;
}

}  // namespace Kestrel
