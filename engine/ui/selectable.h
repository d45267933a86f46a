#pragma once
// Interactive widgets. Clicks are delivered by EventSystem from the pointer state.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"

namespace Kestrel::Engine {

class Graphic;

// A list of callbacks, invoked in the order added. A listener that goes away before the event
// does keeps the token AddListener gave it and leaves with RemoveListener.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;
    Token AddListener(Handler h) {
        handlers_.emplace_back(++lastToken_, std::move(h));
        return lastToken_;
    }
    void RemoveListener(Token token) {
        std::erase_if(handlers_, [token](const auto& entry) { return entry.first == token; });
    }
    void RemoveAllListeners() { handlers_.clear(); }
    void Invoke(Args... args) {
        auto copy = handlers_;  // a handler may change the list
        for (auto& entry : copy) entry.second(args...);
    }
    size_t size() const { return handlers_.size(); }

private:
    std::vector<std::pair<Token, Handler>> handlers_;
    Token lastToken_ = 0;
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
