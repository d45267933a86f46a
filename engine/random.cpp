/*
 * Draws pseudo-random numbers from one static state, which InitState fills and NextU32 advances.
 * The other draws are built on NextU32, so repeating a run takes the same seed and the same order
 * of calls.
 */
#include "engine/random.h"

#include <cmath>

namespace Kestrel::Engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::InitState(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    s_[0] = SplitMix(x);
    s_[1] = SplitMix(x);
    // An all-zero state would yield zeros forever.
    if (s_[0] == 0 && s_[1] == 0) s_[1] = 1;
}

uint32_t Random::NextU32() {
    // xoroshiro128+ (upper bits are the strong ones).
    uint64_t s0 = s_[0], s1 = s_[1];
    uint64_t result = s0 + s1;
    s1 ^= s0;
    s_[0] = Rotl(s0, 24) ^ s1 ^ (s1 << 16);
    s_[1] = Rotl(s1, 37);
    return static_cast<uint32_t>(result >> 32);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Taken in 64 bits because max - min can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Unbiased bounded draw (multiply and reject the short tail).
    uint64_t m = uint64_t(NextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span. For a span of 6 it is 4, so low values 0 to 3 are drawn again.
        uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = uint64_t(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

// 24 bits fit a float exactly, and dividing by 2^24 - 1 makes 1 reachable.
float Random::value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vector2 Random::insideUnitCircle() {
    float a = value() * 2 * Mathf::PI;
    // The square root spreads points evenly by area.
    float r = std::sqrt(value());
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace Kestrel::Engine
