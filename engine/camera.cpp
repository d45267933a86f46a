/*
 * Converts between screen pixels and world units for an orthographic camera, and keeps the list of
 * enabled cameras from which the main one is chosen. Both conversions are centred on the camera's
 * position and use orthographicSize as half the visible height.
 */
#include "engine/camera.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/input.h"

namespace Kestrel::Engine {

float Camera::aspect() const { return Screen::height > 0 ? float(Screen::width) / float(Screen::height) : 1.f; }

float Camera::UnitsPerPixel() const { return Screen::height > 0 ? 2 * orthographicSize / float(Screen::height) : 0; }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 p = transform->position();
    float w = float(std::max(Screen::width, 1)), h = float(std::max(Screen::height, 1));
    // At 1920x1080 with size 5, pixel x 1920 maps to 1 * 5 * 1.78, about 8.89 units right of the
    // camera.
    float x = p.x + (screen.x / w * 2 - 1) * orthographicSize * aspect();
    float y = p.y + (screen.y / h * 2 - 1) * orthographicSize;
    return {x, y, screen.z + p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 p = transform->position();
    float w = float(std::max(Screen::width, 1)), h = float(std::max(Screen::height, 1));
    float sx = ((world.x - p.x) / (orthographicSize * aspect()) + 1) / 2 * w;
    float sy = ((world.y - p.y) / orthographicSize + 1) / 2 * h;
    return {sx, sy, world.z - p.z};
}

Camera* Camera::main() {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    for (Camera* c : cameras_) {
        if (!c->isActiveAndEnabled()) continue;
        // Depth decides only between tagged cameras; on a tie the one enabled earlier stays.
        if (c->gameObject->tag == "MainCamera" && (!tagged || c->depth > tagged->depth)) tagged = c;
        if (!first) first = c;
    }
    return tagged ? tagged : first;
}

void Camera::OnEnable() {
    if (std::find(cameras_.begin(), cameras_.end(), this) == cameras_.end()) cameras_.push_back(this);
}

void Camera::OnDisable() { std::erase(cameras_, this); }

}  // namespace Kestrel::Engine
