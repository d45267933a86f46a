#pragma once
// An entry of the shop for one good: from the level it unlocks at (the player's level reached)
// it opens the booster shop on that good's bundles; before, it shows "LV." and the level.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class Button;
class GameObject;
class Text;
}  // namespace Engine

class BoosterShopButton : public Engine::Component {
public:
    std::string boosterItemId;
    int32_t limit_level = 0;
    Engine::Ref<Engine::GameObject> active;
    Engine::Ref<Engine::GameObject> inactive;
    Engine::Ref<Engine::Text> txtLimitLevel;
    Engine::Ref<Engine::Button> button;  // found (or added) on creation

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnClick();

private:
    uint64_t clickToken_ = 0;
};

// The booster shop page: of its bundle buttons only those of the good chosen last
// (BoosterButton::boosterSelectedId) are shown, with that good's name and description.
class StoreBoosterTab : public Engine::Component {
public:
    Engine::Ref<Engine::Text> title;
    Engine::Ref<Engine::Text> description;
    Engine::Ref<Engine::GameObject> icon;     // an image showing "Icon_" + the good
    Engine::Ref<Engine::GameObject> bundles;  // holds the bundle buttons (the tab itself when none)

    void OnEnable() override;
};

}  // namespace Kestrel
