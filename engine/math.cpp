/*
 * Holds the vector operations that divide by a length, each with a guard for the zero case.
 */
#include "engine/math.h"

namespace Kestrel::Engine {

float Vector2::Angle(Vector2 a, Vector2 b) {
    float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the cosine just past 1, where acos would give NaN.
    float d = std::clamp(Dot(a, b) / denom, -1.f, 1.f);
    return std::acos(d) * Mathf::Rad2Deg;
}

Vector2 Vector2::MoveTowards(Vector2 cur, Vector2 target, float maxDelta) {
    Vector2 d = target - cur;
    float m = d.magnitude();
    // Returning the target itself makes arrival exact, so == can detect it. From (0, 0) to (3, 4)
    // with maxDelta 1 the length is 5 and the step gives (0.6, 0.8).
    if (m <= maxDelta || m == 0.f) return target;
    return cur + d / m * maxDelta;
}

Vector3 Vector3::MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float m = d.magnitude();
    if (m <= maxDelta || m == 0.f) return target;
    return cur + d / m * maxDelta;
}

}  // namespace Kestrel::Engine
