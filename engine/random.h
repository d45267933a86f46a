#pragma once
// One seedable generator for the whole game, so a seed replays a whole run. The generator and
// the range mappings are our own, identical on every platform and compiler.
#include <cstdint>

#include "engine/math.h"

namespace Kestrel::Engine {

class Random {
public:
    static void InitState(uint64_t seed);
    // Integer in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // Float in [min, max] (inclusive).
    static float Range(float min, float max);
    // Float in [0, 1].
    static float value();
    static Vector2 insideUnitCircle();
    static uint64_t seed() { return seed_; }

    // Raw 32 random bits.
    static uint32_t NextU32();

private:
    static inline uint64_t seed_ = 0x5eed;
    static inline uint64_t s_[2] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull};
};

}  // namespace Kestrel::Engine
