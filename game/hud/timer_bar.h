#pragma once
// The time bar of timed levels: shows the seconds left over the level's limit, gliding towards
// the clock rather than jumping a second at a time.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

class TimerBar : public Engine::Component {
public:
    Engine::Ref<Engine::Slider> slider;
    float target = 0;
    float current = 0;

    void OnEnable() override;
    void Update() override;

    // {"type": "TimerBar"}: the slider on the element or one of its children.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    void Show();
};

}  // namespace Kestrel
