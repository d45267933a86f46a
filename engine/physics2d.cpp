/*
 * Picks colliders by ray or point, filtered by layer. Colliders add themselves to a shared list
 * when enabled and leave it when disabled, and Physics2D::Raycast walks that list in order. Rays
 * are tested against WorldBounds, points through OverlapPoint, which circles refine. Layer names
 * live in one process-wide table that LayerMask fills on demand.
 */
#include "engine/physics2d.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/game_object.h"

namespace Kestrel::Engine {
namespace {
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

// A lookup can change the table: an unknown name takes the first free index from 8 up, so a
// misspelt name uses up a layer. The indices below 8 are never handed out, even those without a
// name.
int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    auto& names = LayerNames();
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    for (int i = 8; i < 32; ++i)
        if (names[static_cast<size_t>(i)].empty()) {
            names[static_cast<size_t>(i)] = std::string(name);
            return i;
        }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return "";
    return LayerNames()[static_cast<size_t>(layer)];
}

// Sets one bit per layer: "Default" and "UI" give 1 | 32 = 33. New names are registered on the
// way, and names without a layer are left out.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

bool Collider2D::OverlapPoint(Vector2 world) const { return WorldBounds().Contains(world); }

void Collider2D::OnEnable() {
    // The search prevents duplicates. Enabling again after a disable puts the collider at the end,
    // which changes who wins a tie in Raycast.
    if (std::find(all_.begin(), all_.end(), this) == all_.end()) all_.push_back(this);
}
void Collider2D::OnDisable() { std::erase(all_, this); }

Rect BoxCollider2D::WorldBounds() const {
    Vector3 s = transform->lossyScale();
    Vector3 c = transform->TransformPoint(Vector3(offset));
    // A mirrored object has a negative scale; without fabs the width would be negative and
    // Contains would match nothing.
    float w = std::fabs(size.x * s.x), h = std::fabs(size.y * s.y);
    return {c.x - w / 2, c.y - h / 2, w, h};
}

Rect CircleCollider2D::WorldBounds() const {
    Vector3 s = transform->lossyScale();
    Vector3 c = transform->TransformPoint(Vector3(offset));
    // A circle stays a circle under uneven scale by taking the larger axis: radius 0.5 at scale
    // (1, 3) gives 1.5.
    float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
    return {c.x - r, c.y - r, 2 * r, 2 * r};
}

bool CircleCollider2D::OverlapPoint(Vector2 world) const {
    Rect b = WorldBounds();
    // The bounds are a square around the circle, so half their width is the scaled radius.
    return (world - b.center()).magnitude() <= b.width / 2;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    RaycastHit2D best;
    float bestT = std::numeric_limits<float>::infinity();
    // A squared length of 1e-12 is a length of 1e-6, the limit below which normalized() gives
    // zero.
    bool pointTest = direction.sqrMagnitude() < 1e-12f;
    Vector2 dir = pointTest ? Vector2{} : direction.normalized();
    for (Collider2D* c : Collider2D::All()) {
        if (!c->isActiveAndEnabled() || !(layerMask & (1 << c->gameObject->layer))) continue;
        float t;
        if (pointTest) {
            if (!c->OverlapPoint(origin)) continue;
            t = 0;
        } else {
            // Slab test against the bounds.
            Rect b = c->WorldBounds();
            // The ray is inside the box between tmin and tmax, and each axis narrows that range.
            // Starting at 0 ignores what lies behind the origin and gives distance 0 when the
            // origin is inside. From (0, 0) along (1, 0), a box spanning x 2 to 4 and y -1 to 1 is
            // hit at 2; with distance 1 it is missed.
            float tmin = 0, tmax = distance;
            const float o[2] = {origin.x, origin.y}, d[2] = {dir.x, dir.y};
            const float lo[2] = {b.x, b.y}, hi[2] = {b.x + b.width, b.y + b.height};
            bool miss = false;
            for (int k = 0; k < 2 && !miss; ++k) {
                // Parallel to this pair of edges there is nothing to divide by: the origin is
                // either between them or the ray misses.
                if (std::fabs(d[k]) < 1e-12f) {
                    if (o[k] < lo[k] || o[k] > hi[k]) miss = true;
                    continue;
                }
                float t1 = (lo[k] - o[k]) / d[k], t2 = (hi[k] - o[k]) / d[k];
                // Along a negative direction the far edge comes first.
                if (t1 > t2) std::swap(t1, t2);
                tmin = std::max(tmin, t1);
                tmax = std::min(tmax, t2);
                if (tmin > tmax) miss = true;
            }
            if (miss) continue;
            t = tmin;
        }
        // The strict comparison keeps the earlier collider on a tie.
        if (t < bestT) {
            bestT = t;
            best.collider = c;
            best.transform = c->transform;
            best.distance = t;
            best.point = origin + dir * t;
        }
    }
    return best;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    // The zero direction selects the point test, which does not use the distance. Each hit there
    // has distance 0, so the collider enabled first wins.
    return Raycast(point, Vector2{}, 0, layerMask).collider;
}

}  // namespace Kestrel::Engine
