/*
 * Keeps the global frame clocks: Advance turns one raw frame step into scaled and unscaled deltas
 * and running totals.
 */
#include "engine/time.h"

#include <algorithm>

namespace Kestrel::Engine {

void Time::Reset() {
    deltaTime = unscaledDeltaTime = smoothDeltaTime = 0;
    time = unscaledTime = 0;
    timeScale = 1;
    maximumDeltaTime = 1.f / 3.f;
    frameCount = 0;
    timeAsDouble = unscaledTimeAsDouble = realtimeSinceStartup = 0;
}

void Time::Advance(float unscaledDelta) {
    unscaledDelta = std::max(unscaledDelta, 0.f);
    ++frameCount;
    unscaledDeltaTime = unscaledDelta;
    // Capped before scaling: a 1 s hitch at half speed and the default cap gives about 0.167.
    deltaTime = std::min(unscaledDelta, maximumDeltaTime) * std::max(timeScale, 0.f);
    // Smoothed over a few frames; equal to the step when the step is fixed.
    smoothDeltaTime = frameCount == 1 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2f;
    timeAsDouble += deltaTime;
    unscaledTimeAsDouble += unscaledDelta;
    realtimeSinceStartup += unscaledDelta;
    // Derived from the double total, so float rounding does not build up.
    time = static_cast<float>(timeAsDouble);
    unscaledTime = static_cast<float>(unscaledTimeAsDouble);
}

}  // namespace Kestrel::Engine
