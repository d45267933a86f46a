/*
 * Answers direction questions from one constant table with a row per Side, reached through Row,
 * which the one-line lookups share. RotateSide works on the clockwise order in allSides instead.
 * The rest wraps engine calls for time, network, language and pointer, plus a coroutine that waits
 * for a condition to hold steadily.
 */
#include "game/utils/utils.h"

#include "engine/application.h"
#include "engine/time.h"
#include "engine/ui/event_system.h"

namespace Kestrel::Utils {
namespace {
struct SideRow {
    int2 offset;
    Side mirror, horizontal, vertical;
    // Degrees counter-clockwise from Right, so Top is 90 and BottomRight 315.
    float angle;
};
// Indexed by the integer value of Side.
constexpr SideRow kSides[9] = {
    {{0, 0}, Side::Null, Side::Null, Side::Null, 0},                   // Null
    {{0, 1}, Side::Bottom, Side::Null, Side::Top, 90},                 // Top
    {{0, -1}, Side::Top, Side::Null, Side::Bottom, 270},               // Bottom
    {{1, 0}, Side::Left, Side::Right, Side::Null, 0},                  // Right
    {{-1, 0}, Side::Right, Side::Left, Side::Null, 180},               // Left
    {{1, 1}, Side::BottomLeft, Side::Right, Side::Top, 45},            // TopRight
    {{-1, 1}, Side::BottomRight, Side::Left, Side::Top, 135},          // TopLeft
    {{1, -1}, Side::TopLeft, Side::Right, Side::Bottom, 315},          // BottomRight
    {{-1, -1}, Side::TopRight, Side::Left, Side::Bottom, 225},         // BottomLeft
};
// A value outside 0..8 reads the Null row, so its offset is (0, 0) and its mirror Null.
const SideRow& Row(Side s) {
    auto i = static_cast<int>(s);
    return kSides[i >= 0 && i < 9 ? i : 0];
}
}  // namespace

int2 Utils::SideOffset(Side s) { return Row(s).offset; }
Side Utils::MirrorSide(Side s) { return Row(s).mirror; }
Side Utils::SideHorizontal(Side s) { return Row(s).horizontal; }
Side Utils::SideVertical(Side s) { return Row(s).vertical; }
float Utils::SideToAngle(Side s) { return Row(s).angle; }

Side Utils::RotateSide(Side side, int steps) {
    int pos = 0;
    for (int i = 0; i < 8; ++i)
        if (allSides[static_cast<size_t>(i)] == side) pos = i;
    // TopLeft sits at 7; three steps give 10, which wraps to 2, Right.
    pos += steps;
    if (pos >= 8)
        pos -= 8;
    else if (pos < 0)
        pos += 8;
    // In C++ the remainder keeps its sign, hence the second + 8: Top turned by -20 reaches -12,
    // then -4, then 4, Bottom.
    if (pos < 0 || pos >= 8) pos = ((pos % 8) + 8) % 8;  // outside the documented range: keep it in bounds
    return allSides[static_cast<size_t>(pos)];
}

Engine::Routine Utils::WaitFor(std::function<bool()> condition, float delay) {
    float held = 0;
    while (true) {
        // The comparison is strict, so even a zero delay needs the condition to hold on one pass
        // and ends on a later frame.
        if (held > delay) co_return;
        if (condition())
            held += Engine::Time::smoothDeltaTime;
        else
            held = 0;
        co_await Engine::NextFrame{};
    }
}

Engine::DateTime Utils::GetMidnight() { return Engine::DateTime::Today().AddDays(1); }
Engine::DateTime Utils::Get9AM() { return Engine::DateTime::Today().AddDays(1).AddHours(9); }

bool Utils::IsNetwrokAvailable() {
    return Engine::Application::internetReachability() != Engine::NetworkReachability::NotReachable;
}

std::string Utils::GetISOLanguage() {
    return Engine::Application::systemLanguage == Engine::SystemLanguage::Korean ? "_kr" : "";
}

bool Utils::IsPointerOverInterface() { return Engine::EventSystem::IsPointerOverGameObject(); }

}  // namespace Kestrel::Utils
