/*
 * Registers a factory for each board effect with the content assistant, under the name by which
 * callers ask for it. The bursts share one factory shape driven by a table of timings, while the
 * lightning bolt and the bomb shower are assembled separately. Each factory builds its object
 * inactive, fills in the components and activates it last, so activation finds the fields already
 * set.
 */
#include "game/pieces/effects/effect_templates.h"

#include <string>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/pieces/effects/field_bombs.h"
#include "game/pieces/effects/lightning.h"
#include "game/pieces/effects/particle_effect.h"

namespace Kestrel {
using Engine::GameObject;
using Engine::World;

namespace {
struct Burst {
    // Serves as template key, object name and skeleton name at once, so renaming one means
    // renaming all three.
    const char* name;
    float duration;
    float startLifetime;
    bool playOnAwake;
};

// Every effect draws its skeleton of the same name; the burst's timing says when it is gone.
constexpr Burst kBursts[] = {
    {"HLineEffect", 0.6f, 0.4f, true},      {"VLineEffect", 0.6f, 0.4f, true},
    {"RLineEffect", 0.5f, 0.3f, true},      {"PuzzleEffect", 0.5f, 0.3f, true},
    {"CrossMixEffect", 0.8f, 0.6f, false},  // its mix starts it
    {"RVHLineMixEffect", 0.8f, 0.6f, true}, {"RRLineMixEffect", 0.8f, 0.6f, true},
};

void RegisterBurst(Engine::ContentAssistant& content, const Burst& burst) {
    // The lambda outlives this call, so it captures its own copy of the row instead of the
    // reference parameter.
    const Burst b = burst;
    content.Register(b.name, [b](World& world) {
        GameObject* go = world.CreateGameObject(b.name);
        go->SetActive(false);
        go->AddComponent<Engine::SkeletonAnimation>()->skeletonName = b.name;
        go->AddComponent<Engine::MeshRenderer>()->sortingLayerName = "Effects";
        auto* system = go->AddComponent<ParticleSystem>();
        system->duration = b.duration;
        system->startLifetime = b.startLifetime;
        // When false, as for CrossMixEffect, nothing shows until the spawner calls Play, as
        // CrossMixRoutine does.
        system->playOnAwake = b.playOnAwake;
        go->AddComponent<ParticleEffect>();
        go->SetActive(true);
        return go;
    });
}
}  // namespace

void RegisterEffectTemplates(Engine::ContentAssistant& content) {
    for (const Burst& burst : kBursts) RegisterBurst(content, burst);

    content.Register("Lightning", [](World& world) {
        GameObject* go = world.CreateGameObject("Lightning");
        go->SetActive(false);
        auto* line = go->AddComponent<Engine::LineRenderer>();
        line->texture = "Lightning";
        line->startWidth = 0.12f;
        line->endWidth = 0.12f;
        // The fade-out clip only; the bolt itself is the line.
        go->AddComponent<Engine::SkeletonAnimation>()->skeletonName = "Lightning";
        // Only the drawing order is set here; CreateLightning fills in the ends, bend and colour
        // once it has the bolt.
        auto* bolt = go->AddComponent<Lightning>();
        bolt->sortingLayer = "Effects";
        bolt->sortingOrder = 10;
        go->SetActive(true);
        return go;
    });

    content.Register("FieldBombs", [](World& world) {
        GameObject* go = world.CreateGameObject("FieldBombs");
        go->SetActive(false);
        go->AddComponent<Engine::SkeletonAnimation>()->skeletonName = "FieldBombs";
        go->AddComponent<Engine::MeshRenderer>()->sortingLayerName = "Effects";
        // No ParticleEffect timer is attached: the strike lasts longer the more chips it hits, so
        // FieldBombs destroys the object itself when done.
        go->AddComponent<FieldBombs>();
        go->SetActive(true);
        return go;
    });
}

}  // namespace Kestrel
