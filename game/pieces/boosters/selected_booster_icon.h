#pragma once
// The icon of the booster page: the sprite of the chosen booster, found by the booster's store
// name among `names`.
#include <functional>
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

    // The store's name of a good by its id; the shop installs it.
    static inline std::function<std::string(std::string_view id)> storeName;

    void Awake() override;
    // Shows the chosen booster's icon (BoosterButton::boosterSelectedId, by its store name).
    void OnEnable() override;
    // Shows the icon standing at the first place of `name` in `names` (the store's name of
    // BoosterButton::boosterSelectedId); an unknown name changes nothing.
    void Show(std::string_view name);
};

}  // namespace Kestrel
