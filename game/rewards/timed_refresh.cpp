/*
 * Runs Refresh at once and then every second; an overriding OnEnable must call this one to start
 * the loop.
 */
#include "game/rewards/timed_refresh.h"

namespace Kestrel {

void TimedRefresh::OnEnable() {
    Refresh();
    StartCoroutine(EverySecond());
}

Engine::Routine TimedRefresh::EverySecond() {
    while (true) {
        co_await Engine::WaitForSecondsRealtime(1);
        Refresh();
    }
}

}  // namespace Kestrel
