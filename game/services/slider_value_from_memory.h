#pragma once
// A slider that shows a stored decimal value (a volume, say) each time it is shown.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"

namespace Kestrel {

class SliderValueFromMemory : public Engine::Component {
public:
    std::string key;
    Engine::Ref<Engine::Slider> slider;

    void OnEnable() override;

    // {"type": "SliderValueFromMemory", "key": "set_Volume"} on an element with a slider.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
