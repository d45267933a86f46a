/*
 * Holds the state of the interactive widgets and announces changes through events. A click enters
 * through the virtual OnPointerClick, which Button and Toggle turn into their own event after
 * checking that they are interactable.
 */
#pragma once
// Interactive widgets. Clicks are delivered by EventSystem from the pointer state.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"

namespace Kestrel::Engine {

class Graphic;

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
        // Setting the current value again raises no event. The new state is stored before the
        // event, so listeners that read isOn see it.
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
