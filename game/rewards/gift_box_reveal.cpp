/*
 * Plays a fixed opening sequence each time the page is enabled. OnEnable puts the box, prize and
 * claim back to their closed state and starts Open, a routine that steps through shake, burst and
 * prize, and shows the claim last. Opened() turns true at the end, about 1.15 seconds after the
 * start.
 */
#include "game/rewards/gift_box_reveal.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {

void GiftBoxReveal::OnEnable() {
    opened_ = false;
    if (Engine::Image* b = box.get()) {
        b->sprite = closedSprite;
        // Running tweens are stopped before the angle and scale are reset; otherwise one left from
        // an earlier opening could overwrite them.
        Engine::DOKill(b->transform);
        b->transform->localEulerAngles.z = 0;
        b->transform->localScale = {1, 1, 1};
    }
    if (Engine::GameObject* p = prize.get()) p->SetActive(false);
    if (Engine::GameObject* c = claim.get()) c->SetActive(false);
    StartCoroutine(Open());
}

Engine::Routine GiftBoxReveal::Open() {
    if (Engine::Image* b = box.get()) {
        Engine::Transform* t = b->transform;
        // As k runs from 0 to 1 the box makes four full swings that fade out. The first peak, at k
        // = 0.0625, is 8 * 0.9375 = 7.5 degrees.
        auto shake = Engine::Tweens::To([] { return 0.f; },
                                        [t](float k) { t->localEulerAngles.z = 8.f * std::sin(k * 6.2831853f * 4) * (1 - k); },
                                        1.f, 0.7f);
        shake->SetEase(Engine::Ease::Linear).SetUpdate(true).SetTarget(t);
    }
    // Slightly longer than the 0.7 second shake, so the sprite changes on a box at rest.
    co_await Engine::WaitForSecondsRealtime(0.75f);
    if (Engine::Image* b = box.get()) {
        b->sprite = openSprite;
        b->transform->localEulerAngles.z = 0;
        Engine::DOPunchScale(b->transform, {0.15f, 0.15f, 0}, 0.35f, 5, 1)->SetUpdate(true).SetTarget(b->transform);
    }
    AudioAssistant::Shot("RainbowHeartCreate");
    if (Engine::GameObject* p = prize.get()) {
        p->SetActive(true);
        Engine::Transform* t = p->transform;
        t->localScale = {0.3f, 0.3f, 1};
        Engine::DOScale(t, 1.f, 0.4f)->SetEase(Engine::Ease::OutBack).SetUpdate(true).SetTarget(t);
    }
    // Matches the 0.4 second growth of the prize, so the claim appears once the prize has its full
    // size.
    co_await Engine::WaitForSecondsRealtime(0.4f);
    if (Engine::GameObject* c = claim.get()) c->SetActive(true);
    opened_ = true;
}

bool GiftBoxReveal::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::Image* boxImage = nullptr;
    Engine::GameObject *prizeObject = nullptr, *claimObject = nullptr;
    // Added before the lookups because the sprite names are read straight into its fields, which
    // already hold default names.
    auto* reveal = element.AddComponent<GiftBoxReveal>();
    if (!p.ChildComponent("box", boxImage) || !p.Child("prize", prizeObject) || !p.Child("claim", claimObject) ||
        !p.Text("closedSprite", reveal->closedSprite) || !p.Text("openSprite", reveal->openSprite))
        return false;
    reveal->box = boxImage;
    reveal->prize = prizeObject;
    reveal->claim = claimObject;
    return true;
}

}  // namespace Kestrel
