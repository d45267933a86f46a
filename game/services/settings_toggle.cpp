/*
 * Connects one settings switch to the assistant that owns its setting, without storing the state
 * here. Build validates the element and picks the kind from its name; Awake listens for clicks; a
 * click runs Press, which asks the owner to flip the setting and then calls Refresh. Refresh reads
 * the state back through IsOn and shows the disable child when it is off.
 */
#include "game/services/settings_toggle.h"

#include "engine/application.h"
#include "engine/game_object.h"
#include "game/services/frame_assistant.h"
#include "game/services/notification_assistant.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/ui_build.h"

namespace Kestrel {

// Matching is exact and case-sensitive; on false, kind is left unassigned, so the caller must
// check the result first.
bool SettingsToggle::KindOf(const std::string& name, Kind& kind) {
    if (name == "Music") kind = Kind::Music;
    else if (name == "SFX") kind = Kind::SFX;
    else if (name == "Notification") kind = Kind::Notification;
    else if (name == "Battery") kind = Kind::Battery;
    else return false;
    return true;
}

bool SettingsToggle::IsOn() const {
    switch (kind) {
        case Kind::Music: return AudioAssistant::main && AudioAssistant::main->isMusicOn;
        case Kind::SFX: return AudioAssistant::main && AudioAssistant::main->isSfxOn;
        case Kind::Notification: return NotificationAssistant::main && NotificationAssistant::main->isNotification;
        case Kind::Battery: return FrameAssistant::main && FrameAssistant::main->isBattery;
    }
    return false;
}

void SettingsToggle::Press() {
    // With isNotification true, on becomes false, SetNotificationOn(false) clears the flag, and
    // Refresh then finds IsOn false and activates disable. A missing assistant reads as off, so
    // nothing changes and disable stays shown.
    const bool on = !IsOn();
    switch (kind) {
        case Kind::Music:
            if (AudioAssistant* audio = AudioAssistant::main) audio->SetMusicOn(on);
            break;
        case Kind::SFX:
            if (AudioAssistant* audio = AudioAssistant::main) audio->SetSfxOn(on);
            break;
        case Kind::Notification:
            if (NotificationAssistant* n = NotificationAssistant::main) n->SetNotificationOn(on);
            break;
        case Kind::Battery:
            if (FrameAssistant* frames = FrameAssistant::main) frames->SetBattery(on);
            break;
    }
    Refresh();
}

void SettingsToggle::Refresh() {
    const bool off = !IsOn();
    if (Engine::GameObject* d = disable.get(); d && d->activeSelf() != off) d->SetActive(off);
}

void SettingsToggle::Awake() {
    // The listener captures a Ref instead of this, so a click arriving after the toggle is gone
    // can be ignored.
    Engine::Ref<SettingsToggle> self(this);
    click_ = UIBuild::ListenToClick(*this, button_, [self] {
        if (SettingsToggle* t = self.get()) t->Press();
    });
}

void SettingsToggle::OnEnable() { Refresh(); }

void SettingsToggle::OnDestroy() {
    if (Engine::Button* b = button_.get(); b && click_) b->onClick.RemoveListener(click_);
}

bool SettingsToggle::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Kind kind;
    if (!KindOf(element.name, kind))
        return p.Fail("a SettingsToggle's element is named after its setting (Music, SFX, Notification or Battery), not \"" +
                      element.name + "\"");
    bool onlyMobile = false;
    if (!p.Bool("OnlyMobile", onlyMobile)) return false;
    Engine::Transform* disable = element.transform->Find("disable");
    if (!disable) return p.Fail("a SettingsToggle needs a child \"disable\", shown while its setting is off");
    auto* toggle = element.AddComponent<SettingsToggle>();
    toggle->kind = kind;
    toggle->OnlyMobile = onlyMobile;
    toggle->disable = disable->gameObject;
    // kind and disable are set only after AddComponent, so the child's visibility has to be
    // brought in line here.
    toggle->Refresh();
    if (onlyMobile && !Engine::Application::isMobilePlatform()) element.SetActive(false);
    return true;
}

}  // namespace Kestrel
