/*
 * Loads a stored float into a slider whenever the component is enabled; nothing here writes the
 * value back. Build requires a non-empty key and an existing slider on the element, then fills in
 * the component.
 */
#include "game/services/slider_value_from_memory.h"

#include "engine/game_object.h"
#include "game/profile/kestrel_prefs.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {

void SliderValueFromMemory::OnEnable() {
    Engine::Slider* s = slider.get();
    if (!s || key.empty()) return;
    // Nothing stored yet: the slider keeps the value it was laid out with.
    s->SetValue(static_cast<float>(KestrelPrefs::GetFloat(key, s->value)));
}

bool SliderValueFromMemory::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string key;
    if (!p.Text("key", key)) return false;
    if (key.empty()) return p.Fail("a SliderValueFromMemory needs the \"key\" of its stored value");
    auto* slider = element.GetComponent<Engine::Slider>();
    if (!slider) return p.Fail("a SliderValueFromMemory goes on an element with a \"slider\"");
    auto* view = element.AddComponent<SliderValueFromMemory>();
    view->key = std::move(key);
    view->slider = slider;
    // key and slider are assigned after AddComponent, and OnEnable does nothing without them, so
    // it is called explicitly here to show the stored value at once.
    view->OnEnable();
    return true;
}

}  // namespace Kestrel
