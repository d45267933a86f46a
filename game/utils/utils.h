#pragma once
// Direction arithmetic and small helpers shared by every part of the board.
#include <array>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "engine/date_time.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "game/utils/enum_common.h"
#include "game/utils/int2.h"
#include "game/utils/side.h"

namespace Kestrel::Utils {

class Utils {
public:
    // Fixed orders that every neighbour scan follows.
    static constexpr std::array<Side, 8> allSides = {Side::Top,    Side::TopRight,   Side::Right, Side::BottomRight,
                                                     Side::Bottom, Side::BottomLeft, Side::Left,  Side::TopLeft};
    static constexpr std::array<Side, 4> straightSides = {Side::Top, Side::Bottom, Side::Right, Side::Left};
    static constexpr std::array<Side, 4> slantedSides = {Side::TopLeft, Side::TopRight, Side::BottomRight,
                                                         Side::BottomLeft};

    static int2 SideOffset(Side s);
    static int SideOffsetX(Side s) { return SideOffset(s).x; }
    static int SideOffsetY(Side s) { return SideOffset(s).y; }
    static Side MirrorSide(Side s);
    static Side SideHorizontal(Side s);
    static Side SideVertical(Side s);
    static float SideToAngle(Side s);
    // Turns `steps` × 45° clockwise (steps in -8..8); Null counts as Top.
    static Side RotateSide(Side side, int steps);
    static Engine::Vector3 ScaleVector(Engine::Vector3 v, float x, float y, float z) { return {v.x * x, v.y * y, v.z * z}; }

    // A uniformly drawn element in enumeration order; the empty value for an empty collection.
    template <class C>
    static auto GetRandom(const C& collection) -> std::decay_t<decltype(*std::begin(collection))> {
        using T = std::decay_t<decltype(*std::begin(collection))>;
        auto count = static_cast<int>(std::distance(std::begin(collection), std::end(collection)));
        if (count <= 0) return T{};
        auto it = std::begin(collection);
        std::advance(it, Engine::Random::Range(0, count));
        return *it;
    }
    template <class C>
    static auto GetRandom(const C* collection) {
        using T = std::decay_t<decltype(*std::begin(*collection))>;
        return collection ? GetRandom(*collection) : T{};
    }

    // Finishes once `condition` has held without interruption for longer than `delay` seconds.
    static Engine::Routine WaitFor(std::function<bool()> condition, float delay);

    // Start of tomorrow, and tomorrow at 09:00 (local time).
    static Engine::DateTime GetMidnight();
    static Engine::DateTime Get9AM();
    static bool IsNetwrokAvailable();
    // "_kr" on a Korean device, else "".
    static std::string GetISOLanguage();
    // True when an interface element lies under the pointer.
    static bool IsPointerOverInterface();
};

class EasingFunctions {
public:
    static float easeInOutQuad(float t) { return t < 0.5f ? 2 * t * t : (4 - 2 * t) * t - 1; }
};

template <>
struct EnumTraits<Side> {
    static constexpr std::pair<std::string_view, Side> members[] = {
        {"Null", Side::Null},         {"Top", Side::Top},           {"Bottom", Side::Bottom},
        {"Right", Side::Right},       {"Left", Side::Left},         {"TopRight", Side::TopRight},
        {"TopLeft", Side::TopLeft},   {"BottomRight", Side::BottomRight}, {"BottomLeft", Side::BottomLeft},
    };
};

inline int2 int2::operator+(Side side) const { return *this + Utils::SideOffset(side); }

}  // namespace Kestrel::Utils
