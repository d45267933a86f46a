/*
 * Carries out three requests on its own object: switching the skeleton clip, destroying the object
 * and playing a sound.
 */
#include "game/pieces/effects/chip_animation_event.h"

#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void ChipAnimationEvent::PlayAnimation(std::string_view name) {
    // Without a skeleton or a clip of that name, whatever is playing carries on.
    if (auto* anim = GetComponent<Engine::SkeletonAnimation>(); anim && anim->HasAnimation(name))
        anim->SetAnimation(0, name, false);
}

void ChipAnimationEvent::DestroySelf() { gameObject->world->Destroy(gameObject); }

void ChipAnimationEvent::SoundShot(std::string_view sound_name) { AudioAssistant::Shot(sound_name); }

}  // namespace Kestrel
