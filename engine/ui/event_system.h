#pragma once
// Interface hit testing: which element lies under the pointer, and click delivery to buttons.
#include "engine/component.h"
#include "engine/math.h"

namespace Kestrel::Engine {

class Graphic;

class EventSystem : public Component {
public:
    // The topmost raycast-target graphic at a screen point, or none.
    static Graphic* RaycastAt(Vector2 screen);
    // True when an interface element lies under the current pointer position.
    static bool IsPointerOverGameObject();

    // Delivers clicks: a press and release over the same widget clicks it.
    void Update() override;

private:
    Ref<Component> pressed_;
};

}  // namespace Kestrel::Engine
