#pragma once
// A countdown label: shows 25 when it is shown, then one less every second down to 0. It only
// counts; what happens at 0 is up to the page it is on.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class CountDownTimer : public Engine::Component {
public:
    Engine::Ref<Engine::Text> txtTimer;
    int32_t TimerCount = 25;

    void OnEnable() override;
    void OnDisable() override;

    // {"type": "CountDownTimer", "text": "Label"} (the element's own text when absent)
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    Engine::Routine Counting();
    void Show();
};

}  // namespace Kestrel
