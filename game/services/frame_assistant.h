#pragma once
// Battery saving: the window draws half as many frames a second while the player's switch
// ("set_Battery") is on.
#include <cstdint>
#include <string_view>

#include "engine/component.h"

namespace Kestrel {

class FrameAssistant : public Engine::Component {
public:
    static inline FrameAssistant* main = nullptr;
    static constexpr std::string_view keyBattery = "set_Battery";

    int32_t BaseFPS = 60;
    bool isBattery = false;

    // Takes effect at once and is kept for the next start.
    void SetBattery(bool on);
    int32_t TargetFrameRate() const { return isBattery ? BaseFPS / 2 : BaseFPS; }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Kestrel
