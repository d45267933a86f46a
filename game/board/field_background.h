#pragma once
// The picture behind the board: the current map location's, placed with a small random offset
// each time it is shown or the screen changes.
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class Image;
}

class FieldBackground : public Engine::Component {
public:
    // Set by the current map location; "" keeps the picture the element has.
    static inline std::string background;

    Engine::Ref<Engine::Image> image;
    float rectRange = 0;  // largest random offset, in interface units

    void LoadBackground();

    void Awake() override;
    void OnEnable() override;
};

}  // namespace Kestrel
