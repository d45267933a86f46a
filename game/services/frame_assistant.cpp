#include "game/services/frame_assistant.h"

#include "engine/application.h"
#include "game/profile/kestrel_prefs.h"

namespace Kestrel {

void FrameAssistant::Awake() {
    main = this;
    isBattery = KestrelPrefs::GetBool(keyBattery, false);
    Engine::Application::targetFrameRate = TargetFrameRate();
}

void FrameAssistant::OnDestroy() {
    if (main != this) return;
    main = nullptr;
    // The rate belongs to this scene's setting; whatever runs next starts from the usual one.
    Engine::Application::targetFrameRate = BaseFPS;
}

void FrameAssistant::SetBattery(bool on) {
    isBattery = on;
    Engine::Application::targetFrameRate = TargetFrameRate();
    KestrelPrefs::SetBool(keyBattery, on);
}

}  // namespace Kestrel
