/*
 * Computes where objects sit in the world and maintains the parent and child lists. Only local
 * values are stored; world position, angles and scale are worked out on each request by walking up
 * the parents, so nothing is cached that could go stale. Objects without a parent are listed in
 * the world's roots, so reordering and reparenting work on either list in the same way.
 */
#include "engine/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/world.h"

namespace Kestrel::Engine {

// The result applies `o` first and then this map, so a parent goes on the left of its child.
Affine2D Affine2D::operator*(const Affine2D& o) const {
    Affine2D r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.tx = a * o.tx + b * o.ty + tx;
    r.ty = c * o.tx + d * o.ty + ty;
    r.sz = sz * o.sz;
    r.tz = sz * o.tz + tz;
    return r;
}

Affine2D Affine2D::Inverse() const {
    Affine2D r;
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) {
        // A collapsed parent (scale 0): keep translation so positions stay finite.
        r.tx = -tx;
        r.ty = -ty;
    } else {
        r.a = d / det;
        r.b = -b / det;
        r.c = -c / det;
        r.d = a / det;
        r.tx = -(r.a * tx + r.b * ty);
        r.ty = -(r.c * tx + r.d * ty);
    }
    // A flat z scale inverts to 1 to avoid dividing by zero.
    r.sz = std::fabs(sz) < 1e-12f ? 1.f : 1.f / sz;
    r.tz = -tz * r.sz;
    return r;
}

Affine2D Transform::LocalMatrix() const {
    float th = localEulerAngles.z * Mathf::Deg2Rad;
    float cs = std::cos(th), sn = std::sin(th);
    // A turn about y narrows x by its cosine: 60 degrees halves the width, and 180 mirrors it.
    float sx = localScale.x * std::cos(localEulerAngles.y * Mathf::Deg2Rad);
    float sy = localScale.y * std::cos(localEulerAngles.x * Mathf::Deg2Rad);
    Affine2D m;
    m.a = cs * sx;
    m.b = -sn * sy;
    m.c = sn * sx;
    m.d = cs * sy;
    m.tx = localPosition.x;
    m.ty = localPosition.y;
    m.sz = localScale.z;
    m.tz = localPosition.z;
    return m;
}

Affine2D Transform::WorldMatrix() const {
    Affine2D m = LocalMatrix();
    for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition;
    // localPosition is already in the parent's space, so this object's own matrix is left out.
    return parent_->WorldMatrix().Apply(localPosition);
}

void Transform::SetPosition(Vector3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Vector3 Transform::eulerAngles() const {
    Vector3 e = localEulerAngles;
    // Plain sums of angles, which SetEulerAngles undoes by subtracting the parent's sum.
    for (const Transform* p = parent_; p; p = p->parent_) e += p->localEulerAngles;
    return e;
}

void Transform::SetEulerAngles(Vector3 world) { localEulerAngles = parent_ ? world - parent_->eulerAngles() : world; }

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale;
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale);
    return s;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// An empty path or a missing step gives null, never this object. Among siblings of equal name the
// first wins, with no backtracking if the rest of the path fails under it.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : gameObject->world->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : gameObject->world->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the removal, so the index counts places among the remaining siblings.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    World* world = gameObject->world;
    // World values must be read before relinking, since each is computed through `parent_`.
    Vector3 worldPos = position();
    Vector3 worldScale = lossyScale();
    Vector3 worldEuler = eulerAngles();

    auto& oldList = parent_ ? parent_->children_ : world->roots_;
    std::erase(oldList, this);
    parent_ = newParent;
    (newParent ? newParent->children_ : world->roots_).push_back(this);

    if (worldPositionStays) {
        SetPosition(worldPos);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // Under a parent scaled to zero the world value is kept as it is. Otherwise a world scale
        // of 2 under a parent of 4 becomes 0.5.
        auto div = [](float v, float p) { return std::fabs(p) < 1e-12f ? v : v / p; };
        localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        SetEulerAngles(worldEuler);
    }
    // The new parent may be inactive, so the active state is worked out again; a root has nothing
    // above it to switch it off.
    gameObject->RefreshActive(newParent ? newParent->gameObject->activeInHierarchy() : true);
}

}  // namespace Kestrel::Engine
