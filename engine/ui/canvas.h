#pragma once
// Root of an interface: maps canvas units to screen pixels. The scale follows a reference
// resolution, matching width and height by `matchWidthOrHeight` (0 = width, 1 = height).
#include "engine/component.h"
#include "engine/math.h"

namespace Kestrel::Engine {

class Canvas : public Component {
public:
    Vector2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;  // canvases with a higher order are drawn and hit on top

    // Pixels per canvas unit on the current screen.
    float scaleFactor() const;
    // The canvas' size in canvas units.
    Vector2 size() const;

    static const std::vector<Canvas*>& All() { return all_; }
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Canvas*> all_;
};

}  // namespace Kestrel::Engine
