// The per-turn hazards. Each counts turns by kept swaps and acts once the board has come to rest
// after one; swaps made before it came to rest (the duel opponent right after the player) are
// handled together in one step. The turn counters belong to the element kinds and start afresh
// with every session.
#include <algorithm>

#include "engine/object.h"
#include "game/board/glass.h"
#include "game/board/thorn.h"
#include "game/utils/utils.h"
#include "game/board/weed.h"
#include "game/session/session_assistant.h"

namespace Kestrel {
namespace {
template <class Kind>
bool AnyLeft(const std::vector<Engine::Ref<Kind>>& all) {
    return std::any_of(all.begin(), all.end(), [](const Engine::Ref<Kind>& e) { return static_cast<bool>(e); });
}
}  // namespace

// One turn: a swap kept after `last` (which moves up to it), then the board at rest.
Engine::Routine SessionAssistant::NextTurn(int32_t& last) {
    co_await Utils::Utils::WaitFor([this, &last] { return swapEvent > last; }, GetDelayTime(0.1f));
    last = swapEvent;
    co_await Utils::Utils::WaitFor([this] { return CanIWait(); }, GetDelayTime(0.1f));
}

Engine::Routine SessionAssistant::IllnessRoutine() {
    int32_t last = swapEvent;
    Weed::lastWeedCrush = swapEvent;
    Weed::seed = 0;
    co_await Engine::WaitForSeconds(GetDelayTime(1));
    while (AnyLeft(Weed::all)) {
        co_await NextTurn(last);
        // A weed removed in this turn moved lastWeedCrush up to now: nothing new is owed, and
        // only what an earlier step could not place grows.
        if (Weed::lastWeedCrush < swapEvent) {
            Weed::seed = swapEvent - Weed::lastWeedCrush;
            Weed::lastWeedCrush = swapEvent;
        }
        Weed::Grow();
    }
}

Engine::Routine SessionAssistant::ThornRoutine() {
    int32_t last = swapEvent;
    Thorn::lastSwapEvent = swapEvent;
    co_await Engine::WaitForSeconds(GetDelayTime(1));
    while (AnyLeft(Thorn::all)) {
        co_await NextTurn(last);
        Thorn::lastSwapEvent += 1;
        if (Thorn::lastSwapEvent >= Thorn::punchCountTime) {
            Thorn::Moving();
            Thorn::lastSwapEvent = 0;
        }
    }
}

Engine::Routine SessionAssistant::GlassRoutine() {
    int32_t last = swapEvent;
    Glass::lastJamCCrush = swapEvent;
    Glass::seed = 0;
    co_await Engine::WaitForSeconds(GetDelayTime(1));
    while (AnyLeft(Glass::all)) {
        co_await NextTurn(last);
        if (Glass::lastJamCCrush < swapEvent) {
            Glass::seed = swapEvent - Glass::lastJamCCrush;
            Glass::lastJamCCrush = swapEvent;
        }
        Glass::Grow();
    }
}

}  // namespace Kestrel
