#pragma once
// Orthographic camera. Screen points are pixels from the bottom-left corner.
#include "engine/component.h"
#include "engine/math.h"

namespace Kestrel::Engine {

class Camera : public Component {
public:
    float orthographicSize = 5;  // half of the visible height in world units
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
    float depth = 0;

    float aspect() const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // World units per screen pixel.
    float UnitsPerPixel() const;

    // The camera drawing the world: of the enabled cameras tagged "MainCamera" the one with the
    // highest depth (the first of equals), else the first enabled camera. The level map's camera
    // lies above the board's while the map is shown.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Camera*> cameras_;
};

}  // namespace Kestrel::Engine
