#pragma once
// One switch of the settings pages, told apart by its element's name: "Music" and "SFX" (the
// sound), "Notification" (local notifications; switching off cancels what is pending) and
// "Battery" (battery saving). Its child "disable" shows while the setting is off, refreshed
// whenever the switch is shown or pressed. Marked OnlyMobile, it is not shown on a desktop.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"

namespace Kestrel {

class SettingsToggle : public Engine::Component {
public:
    enum class Kind { Music, SFX, Notification, Battery };

    Kind kind = Kind::Music;
    bool OnlyMobile = false;
    Engine::Ref<Engine::GameObject> disable;

    bool IsOn() const;
    void Press();
    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // {"type": "SettingsToggle", "OnlyMobile": false} on an element named after its setting,
    // with a child "disable".
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
    // The setting an element name stands for; false for any other name.
    static bool KindOf(const std::string& name, Kind& kind);

private:
    Engine::Ref<Engine::Button> button_;
    uint64_t click_ = 0;
};

}  // namespace Kestrel
