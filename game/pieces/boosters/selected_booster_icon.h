#pragma once
// The icon of the booster page: the sprite of the chosen booster, found by the booster's store
// name among `names`.
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class Image;
}

class SelectedBoosterIcon : public Engine::Component {
public:
    Engine::Ref<Engine::Image> image;  // found on creation
    std::vector<std::string> icons;
    std::vector<std::string> names;

    void Awake() override;
    // Shows the icon standing at the first place of `name` in `names` (the store's name of
    // BoosterButton::boosterSelectedId); an unknown name changes nothing.
    void Show(std::string_view name);
};

}  // namespace Kestrel
