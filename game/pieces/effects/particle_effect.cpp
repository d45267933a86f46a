/*
 * Times a burst and cleans it up: ParticleSystem plays the clip, and ParticleEffect sets the
 * drawing order, schedules destruction and finds a parent.
 */
#include "game/pieces/effects/particle_effect.h"

#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"

namespace Kestrel {

void ParticleSystem::Start() {
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Play() {
    // Set even when the clip is missing; it also keeps Start from replaying a burst already
    // started by hand.
    playing_ = true;
    if (auto* anim = GetComponent<Engine::SkeletonAnimation>(); anim && anim->HasAnimation(clip))
        anim->SetAnimation(0, clip, false);
}

void ParticleEffect::Start() {
    ps = GetComponent<ParticleSystem>();
    if (auto* r = GetComponent<Engine::Renderer>()) {
        r->sortingLayerName = sortingLayer;
        r->sortingOrder = sortingOrder;
    }
    if (killAfterLifetime) {
        const ParticleSystem* system = ps.get();
        // HLineEffect gets 0.6 + 0.4 = 1 s, counted from this Start and not from Play.
        const float life = system ? system->duration + system->startLifetime : 0.f;
        gameObject->world->Destroy(gameObject, life);
    }
    if (!transform->parent())
        if (Engine::GameObject* root = Slot::folder.get()) transform->SetParent(root->transform);
}

}  // namespace Kestrel
