#pragma once
// Points at an interface element from a tutorial page: a ring around it and a hand tapping it,
// moving from below the element to its centre once a second, for good. The element is named by
// its panel and the path of names below it ("Field/HudBottom/Boosters/Booster_spoon"), so the
// ring follows wherever the page files put it and whatever shape the window has.
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class RectTransform;
}

class TutorialPointer : public Engine::Component {
public:
    std::string target;
    Engine::Ref<Engine::RectTransform> ring;
    Engine::Ref<Engine::RectTransform> hand;

    // The element `target` names, or none (an unknown panel or path, or one not on screen).
    Engine::RectTransform* Target() const;

    void OnEnable() override;
    void LateUpdate() override;

private:
    float phase_ = 0;
    bool warned_ = false;
    void Place();
};

}  // namespace Kestrel
