#pragma once
// Interactive widgets. Clicks are delivered by EventSystem from the pointer state.
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"

namespace Kestrel::Engine {

class Graphic;

// A list of callbacks, invoked in the order added.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    void AddListener(Handler h) { handlers_.push_back(std::move(h)); }
    void RemoveAllListeners() { handlers_.clear(); }
    void Invoke(Args... args) {
        auto copy = handlers_;  // a handler may change the list
        for (auto& h : copy) h(args...);
    }
    size_t size() const { return handlers_.size(); }

private:
    std::vector<Handler> handlers_;
};

class Selectable : public Component {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    virtual void OnPointerClick() {}
};

class Button : public Selectable {
public:
    Event<> onClick;
    void OnPointerClick() override {
        if (IsInteractable()) onClick.Invoke();
    }
};

class Toggle : public Selectable {
public:
    bool isOn = false;
    Event<bool> onValueChanged;
    void SetIsOn(bool v) {
        if (v == isOn) return;
        isOn = v;
        onValueChanged.Invoke(v);
    }
    void OnPointerClick() override {
        if (IsInteractable()) SetIsOn(!isOn);
    }
};

class Slider : public Selectable {
public:
    float minValue = 0, maxValue = 1, value = 0;
    Event<float> onValueChanged;
    void SetValue(float v);
};

}  // namespace Kestrel::Engine
