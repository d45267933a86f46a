#pragma once
// Easing curves by name, as tweens and the game's step lists use them.
#include <string_view>

namespace Kestrel::Engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// Eased progress for t in [0, 1] (values outside are clamped).
float Evaluate(Ease ease, float t);
// Parses a name such as "InOutQuad" (case-insensitive); false when unknown.
bool ParseEase(std::string_view name, Ease& out);
std::string_view EaseName(Ease ease);

}  // namespace Kestrel::Engine
