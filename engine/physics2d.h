#pragma once
// 2D picking: colliders on physics layers and a raycast limited by a layer mask.
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace Kestrel::Engine {

// Named physics layers (32 at most). Names are registered on first use.
class LayerMask {
public:
    // The layer index of a name, registering it if new; -1 when all 32 are taken or the name is empty.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static int GetMask(std::initializer_list<std::string_view> names);
    static constexpr int Everything = ~0;
};

class Collider2D : public Component {
public:
    Vector2 offset;
    // Axis-aligned bounds in world space.
    virtual Rect WorldBounds() const = 0;
    virtual bool OverlapPoint(Vector2 world) const;

    static const std::vector<Collider2D*>& All() { return all_; }
    void OnEnable() final;
    void OnDisable() final;

private:
    static inline std::vector<Collider2D*> all_;
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};
    Rect WorldBounds() const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    Rect WorldBounds() const override;
    bool OverlapPoint(Vector2 world) const override;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Transform* transform = nullptr;
    Vector2 point;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    // A ray from `origin` along `direction`; a zero direction tests the point itself. The hit
    // nearest to the origin wins; among equals, the collider enabled first.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = LayerMask::Everything);
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = LayerMask::Everything);
};

}  // namespace Kestrel::Engine
