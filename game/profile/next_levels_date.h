#pragma once
// When the next levels arrive, as the remote configuration announces it; the level map shows it
// past the last level of the game.
#include "engine/date_time.h"

namespace Kestrel {

struct NextLevelsDate {
    // The start of that day in local time; the minimum time when nothing (readable) was announced.
    static inline Engine::DateTime nextTimeLevels = Engine::DateTime::MinValue();
};

}  // namespace Kestrel
