#pragma once
// Integer cell coordinate: x to the right, y upward, (0,0) the bottom-left cell.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

namespace Kestrel::Utils {

enum class Side : int32_t;

struct int2 {
    int32_t x = 0;
    int32_t y = 0;

    constexpr int2() = default;
    constexpr int2(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    static const int2 right, up, left, down, Null;

    constexpr int2 operator+(int2 o) const { return {Wrap(int64_t(x) + o.x), Wrap(int64_t(y) + o.y)}; }
    constexpr int2 operator-(int2 o) const { return {Wrap(int64_t(x) - o.x), Wrap(int64_t(y) - o.y)}; }
    constexpr int2 operator*(int32_t k) const { return {Wrap(int64_t(x) * k), Wrap(int64_t(y) * k)}; }
    int2 operator+(Side side) const;
    constexpr bool operator==(const int2&) const = default;

    // True when min_x <= x <= max_x and min_y <= y <= max_y.
    constexpr bool IsItHit(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y) const {
        return min_x <= x && x <= max_x && min_y <= y && y <= max_y;
    }
    // "(3, -1)".
    std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

private:
    // Arithmetic wraps around like 32-bit machine integers.
    static constexpr int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
};

constexpr int2 operator*(int32_t k, int2 a) { return a * k; }

inline constexpr int2 int2::right{1, 0};
inline constexpr int2 int2::up{0, 1};
inline constexpr int2 int2::left{-1, 0};
inline constexpr int2 int2::down{0, -1};
inline constexpr int2 int2::Null{INT32_MIN, INT32_MIN};

}  // namespace Kestrel::Utils

// The hash is x + y (32-bit wrap-around), so coordinates on one anti-diagonal share a bucket.
template <>
struct std::hash<Kestrel::Utils::int2> {
    size_t operator()(const Kestrel::Utils::int2& v) const noexcept {
        return static_cast<uint32_t>(static_cast<uint32_t>(v.x) + static_cast<uint32_t>(v.y));
    }
};
