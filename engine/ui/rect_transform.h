#pragma once
// Layout of interface elements: anchors in the parent's rectangle, a pivot, an anchored position
// and a size delta, in canvas units.
#include "engine/math.h"
#include "engine/transform.h"

namespace Kestrel::Engine {

class Canvas;

class RectTransform : public Transform {
public:
    RectTransform() { isRect_ = true; }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    // The rectangle in the parent's space (canvas units): min corner and size.
    Rect rect() const;
    // The rectangle in canvas units, relative to the canvas' bottom-left corner.
    Rect CanvasRect() const;
    // The rectangle in screen pixels (bottom-left origin).
    Rect ScreenRect() const;
    // How far the element is turned about the screen axis (its own z angle and its parents'),
    // in degrees counterclockwise. Its rectangle is the unturned one about its pivot; children
    // are laid out in the turned frame.
    float CanvasRotation() const;
    Vector2 ScreenCenter() const { return ScreenRect().center(); }
    // Where the element's centre lies in the world, as seen by `camera` (Camera::main by default).
    Vector3 WorldCenter(const class Camera* camera = nullptr) const;

    void SetSizeWithCurrentAnchors(bool horizontal, float size);
    // Stretches to fill the parent.
    void Stretch();

    Canvas* FindCanvas() const;
};

}  // namespace Kestrel::Engine
