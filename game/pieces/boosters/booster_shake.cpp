#include "game/pieces/boosters/booster_shake.h"

#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "game/pieces/boosters/booster_use.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

Engine::Routine BoosterShake::Logic() {
    SetVisible(shaker, false);
    // Only a confirmation given on this booster's page counts.
    BoosterUse::busy = false;
    while (!BoosterUse::busy) co_await Engine::NextFrame{};
    BoosterUse::busy = false;
    SetVisible(shaker, true);
    co_await WaitStillBoard();

    AudioAssistant::Shot("BoosterShaker");
    co_await PlayOnce(shaker, clip);

    // The session's own reshuffle may have started meanwhile (the board is out of play while it
    // runs, and a shuffle asked for then does nothing): this one waits for it.
    auto ready = [] {
        const SessionAssistant* s = SessionAssistant::main;
        return s && s->CanIWait() && !s->IsShuffling();
    };
    if (!ready()) co_await Engine::WaitUntil(ready);
    SessionAssistant* session = SessionAssistant::main;
    Engine::RoutineHandle shuffling = session->StartCoroutine(session->Shuffle(true, false));
    co_await shuffling;

    Consume(itemId);
    co_await Finish();
}

}  // namespace Kestrel
