#pragma once
// Position, rotation and scale of a game object, and its place in the hierarchy.
// Rotation is kept as Euler angles in degrees; the board is 2D, so world-space maths uses the z
// angle, and a turn about x or y shows as a narrowing along the other axis.
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace Kestrel::Engine {

// 2D affine map with a z offset: world = M * local.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + b y + tx; y' = c x + d y + ty
    float sz = 1, tz = 0;                               // z' = sz z + tz
    Vector3 Apply(Vector3 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, sz * p.z + tz}; }
    Vector3 ApplyVector(Vector3 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y, sz * v.z}; }
    Affine2D operator*(const Affine2D& o) const;
    Affine2D Inverse() const;
};

class Transform : public Component {
public:
    Vector3 localPosition;
    Vector3 localEulerAngles;
    Vector3 localScale{1, 1, 1};

    Transform* parent() const { return parent_; }
    // Keeps the world position (and scale) by default, as the engine this mirrors does.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A child by name, or a path of names separated by '/'; inactive children are found too.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(childCount() - 1); }
    bool IsChildOf(const Transform* other) const;

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 world);
    Vector3 lossyScale() const;

    Affine2D LocalMatrix() const;
    Affine2D WorldMatrix() const;
    Vector3 TransformPoint(Vector3 local) const { return WorldMatrix().Apply(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldMatrix().Inverse().Apply(world); }

    // Whether this is a RectTransform, without a dynamic_cast (layout asks on every element).
    bool isRect() const { return isRect_; }

protected:
    bool isRect_ = false;

private:
    friend class GameObject;
    friend class World;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace Kestrel::Engine
