/*
 * Moves a displayed value towards the session's bombsCount and shows it as the fill of an image.
 * OnEnable jumps straight to the count; after that Update closes the gap at a limited rate.
 * Without a session the count is zero.
 */
#include "game/pieces/boosters/bombs_fill.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "game/profile/project_parameters.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

float BombsFill::Max() {
    return ProjectParameters::main ? static_cast<float>(ProjectParameters::main->bombs_max) : 50.f;
}

void BombsFill::OnEnable() {
    if (Engine::Image* fill = imgFill.get()) boosterTransform = fill->transform;
    current = SessionAssistant::main ? SessionAssistant::main->bombsCount : 0;
    ShowFill();
}

void BombsFill::Update() {
    const float most = Max();
    target = SessionAssistant::main ? SessionAssistant::main->bombsCount : 0;
    if (target >= most) Play();
    // With a size of 50 the step is 15 a second, so going from 0 to 30 takes two seconds.
    const float step = most * kFillPerSecond * Engine::Time::unscaledDeltaTime;
    current = target > current ? std::min(target, current + step) : std::max(target, current - step);
    ShowFill();
}

void BombsFill::ShowFill() {
    Engine::Image* fill = imgFill.get();
    if (!fill) return;
    const float most = Max();
    // A meter of no size shows empty rather than dividing by it.
    fill->fillAmount = most > 0 ? std::clamp(current / most, 0.f, 1.f) : 0.f;
}

void BombsFill::Play() {
    // Update calls this every frame while the meter is full, so a running animation is left to end
    // before it starts again.
    if (entry && !entry->IsComplete()) return;
    if (Engine::SkeletonAnimation* a = anim.get(); a && a->HasAnimation(animationName))
        entry = a->SetAnimation(0, animationName, false);
}

}  // namespace Kestrel
