#pragma once
// Receiver of the animation events placed on piece and effect templates.
#include <string_view>

#include "engine/component.h"

namespace Kestrel {

class ChipAnimationEvent : public Engine::Component {
public:
    static constexpr float crossFade = 0.2f;

    // Switches the object's animation to `name`. The skeleton stand-in does not blend, so the
    // cross-fade is a plain switch.
    void PlayAnimation(std::string_view name);
    void DestroySelf();
    void SoundShot(std::string_view sound_name);
};

}  // namespace Kestrel
