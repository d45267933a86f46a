#pragma once
// A level lock of a start booster button: on the levels before `unlockFrom` the button shows a
// lock, cannot be pressed, and un-equips its booster.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class Button;
class GameObject;
class Image;
}  // namespace Engine
class SUBoosterButton;

class SUBoosterLocker : public Engine::Component {
public:
    int32_t unlockFrom = 5;
    Engine::Ref<Engine::Image> icon;  // the child "Icon"
    std::string unlockedIcon;         // its sprite at start
    std::string lockedIcon;
    Engine::Ref<Engine::Button> button;
    Engine::Ref<SUBoosterButton> sub;
    Engine::Ref<Engine::GameObject> selected;    // the child "Selected"
    Engine::Ref<Engine::GameObject> unselected;  // the child "Unselected"

    void Start() override;
    void OnEnable() override;

    bool locked() const { return locked_; }

private:
    bool locked_ = false;
    void Refresh();
};

}  // namespace Kestrel
