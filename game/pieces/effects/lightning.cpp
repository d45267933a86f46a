/*
 * Draws a jagged line between two transforms and redraws it on each update. CreateLightning fills
 * in a bolt from the template, Start sizes the line from those values, and Update then tracks the
 * ends, refreshes the jitter and draws. Once an end is lost, Remove starts a coroutine that plays
 * the fade-out clip and destroys the object, while Update reads that clip's progress to thin the
 * line's opacity.
 */
#include "game/pieces/effects/lightning.h"

#include <algorithm>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/skeleton_animation.h"
#include "engine/time.h"
#include "engine/world.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"

namespace Kestrel {
using Engine::Vector3;

namespace {
bool Alive(const Engine::Ref<Engine::Transform>& t) { return t && t->gameObject->activeInHierarchy(); }

bool AnimationRunning(const Engine::SkeletonAnimation* anim) {
    if (!anim) return false;
    auto entry = anim->GetCurrent(0);
    // Looping clips don't count as running, otherwise FadeOut would wait on them forever.
    return entry && !entry->loop && !entry->complete;
}
}  // namespace

Lightning* Lightning::CreateLightning(int32_t bend, Engine::Transform* start, Engine::Transform* end, Engine::Color color) {
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    Lightning* bolt = content ? content->GetItem<Lightning>("Lightning") : nullptr;
    if (!bolt) return nullptr;
    bolt->bend = std::max<int32_t>(0, bend);
    bolt->start = start;
    bolt->end = end;
    bolt->color = color;
    return bolt;
}

void Lightning::Start() {
    started_ = true;
    line = GetComponent<Engine::LineRenderer>();
    // The point count is fixed here, so a later change to bend has no effect on Jitter or Draw.
    bendPoint.assign(static_cast<size_t>(std::max<int32_t>(0, bend)), Vector3::zero());
    if (Engine::LineRenderer* l = line.get()) {
        l->startColor = color;
        l->endColor = color;
        l->SetPositionCount(static_cast<int>(bendPoint.size()) + 2);
        l->sortingLayerName = sortingLayer;
        l->sortingOrder = sortingOrder;
        l->useWorldSpace = true;
    }
    if (Engine::GameObject* root = Slot::folder.get()) transform->SetParent(root->transform);
}

void Lightning::Update() {
    if (!started_) return;
    // When an end is gone or inactive, a and b keep their last positions and the bolt fades out in
    // place.
    if (!Alive(start) || !Alive(end)) {
        Remove();
    } else if (!destroing) {
        a = start->position();
        b = end->position();
    }
    distance = Vector3::Distance(a, b);
    // At frequency 20 the offsets change every 0.05 s at most; lastTime starts at -100 so the
    // first update already jitters.
    if (Engine::Time::time > lastTime + 1 / frequency) {
        lastTime = Engine::Time::time;
        Jitter();
    }
    float alpha = 1;
    if (destroing)
        if (auto* anim = GetComponent<Engine::SkeletonAnimation>())
            if (auto entry = anim->GetCurrent(0); entry && entry->animation == fadeOutClip)
                alpha = 1 - std::clamp(entry->Normalized(), 0.f, 1.f);
    Draw(alpha);
}

void Lightning::Jitter() {
    // Offsets scale with length: a bolt 5 units long strays up to 0.5 either way on x and y.
    for (Vector3& p : bendPoint)
        p = Vector3(distance * (2 * Engine::Random::value() - 1) * 0.1f, distance * (2 * Engine::Random::value() - 1) * 0.1f, 0);
}

void Lightning::Draw(float alpha) {
    Engine::LineRenderer* l = line.get();
    if (!l) return;
    const int n = static_cast<int>(bendPoint.size());
    l->SetPositionCount(n + 2);
    l->SetPosition(0, a);
    // Spaces the points evenly before adding jitter: with three of them, at 1/4, 1/2 and 3/4 of
    // the way from a to b.
    for (int i = 1; i <= n; ++i)
        l->SetPosition(i, a + (b - a) * (static_cast<float>(i) / static_cast<float>(n + 1)) + bendPoint[static_cast<size_t>(i - 1)]);
    l->SetPosition(n + 1, b);
    // Fades a copy, since scaling color itself would compound the fade on each update.
    Engine::Color c = color;
    c.a *= alpha;
    l->startColor = c;
    l->endColor = c;
}

void Lightning::Remove() {
    if (destroing) return;
    destroing = true;
    StartCoroutine(FadeOut());
}

Engine::Routine Lightning::FadeOut() {
    Engine::SkeletonAnimation* anim = GetComponent<Engine::SkeletonAnimation>();
    while (AnimationRunning(anim)) co_await Engine::NextFrame{};
    if (anim && anim->HasAnimation(fadeOutClip)) {
        anim->SetAnimation(0, fadeOutClip, false);
        while (AnimationRunning(anim)) co_await Engine::NextFrame{};
    }
    gameObject->world->Destroy(gameObject);
}

}  // namespace Kestrel
