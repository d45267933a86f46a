#pragma once
// Frame time, shared by the whole program. The world advances it once per tick.
#include <cstdint>

namespace Kestrel::Engine {

class Time {
public:
    static inline float deltaTime = 0;          // unscaled delta clamped by maximumDeltaTime, × timeScale
    static inline float unscaledDeltaTime = 0;
    static inline float smoothDeltaTime = 0;
    static inline float time = 0;               // scaled time since the world started
    static inline float unscaledTime = 0;
    static inline float timeScale = 1;
    static inline float maximumDeltaTime = 1.f / 3.f;
    static inline uint64_t frameCount = 0;
    static inline double timeAsDouble = 0;
    static inline double unscaledTimeAsDouble = 0;
    static inline double realtimeSinceStartup = 0;

    static void Reset();
    // Advances the clocks by one frame of `unscaledDelta` seconds.
    static void Advance(float unscaledDelta);
};

}  // namespace Kestrel::Engine
