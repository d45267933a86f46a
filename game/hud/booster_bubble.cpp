/*
 * Flies one booster icon from where it was won to the booster target. The static call takes a
 * bubble from the content and fills in its start, target and id; Start then places it on the
 * canvas and picks the icon, and the Fly coroutine plays the stages and destroys the object. The
 * fields must be set before Start runs, since it reads them.
 */
#include "game/hud/booster_bubble.h"

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/hud/ui_effects.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {
using Engine::Vector2;

Engine::GameObject* BoosterBubble::Bubbling(Engine::Transform* start, const std::string& id) {
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    if (!content || !start) return nullptr;
    BoosterBubble* bubble = content->GetItem<BoosterBubble>("BoosterBubble");
    if (!bubble) return nullptr;
    // The start is stored as a canvas point, so the flight does not depend on the source element
    // staying alive.
    bubble->start = UIEffects::CanvasPoint(start);
    bubble->target = UIEffects::targetBooster;
    bubble->id = id;
    return bubble->gameObject;
}

void BoosterBubble::Start() {
    if (Engine::GameObject* h = hale.get()) h->SetActive(false);
    // The parent comes first: scale and position are then set relative to the slot the bubble
    // flies in.
    if (Engine::Transform* slot = UIEffects::uiSlot.get()) transform->SetParent(slot, false);
    transform->localScale = Engine::Vector3::one();
    UIEffects::PlaceAt(transform, start);
    if (Engine::Transform* list = items.get())
        for (Engine::Transform* icon : list->children()) icon->gameObject->SetActive(icon->gameObject->name == id);
    StartCoroutine(Fly());
}

// Moves along a straight line in canvas units with the given easing, over `seconds`.
namespace {
// The tween runs a plain factor from 0 to 1 and the position is worked out from it: from x 100 to
// x 300, a factor of 0.25 places the bubble at 150.
std::shared_ptr<Engine::Tween> MoveTo(Engine::Transform* t, Vector2 from, Vector2 to, float seconds, Engine::Ease ease) {
    auto move = Engine::Tweens::To([] { return 0.f; },
                                   [t, from, to](float k) { UIEffects::PlaceAt(t, from + (to - from) * k); }, 1.f, seconds);
    move->SetEase(ease).SetTarget(t);
    return move;
}

// Without a canvas above it the result is the zero point.
Vector2 ScreenMiddle(const Engine::Transform* t) {
    if (const auto* rt = dynamic_cast<const Engine::RectTransform*>(t))
        if (const Engine::Canvas* canvas = rt->FindCanvas()) return canvas->size() * 0.5f;
    return {};
}
}  // namespace

Engine::Routine BoosterBubble::Fly() {
    // To the middle of the screen, then up to twice the size.
    const Vector2 middle = ScreenMiddle(transform);
    auto arrive = Engine::Tweens::NewSequence();
    arrive->Append(MoveTo(transform, start, middle, 0.3f, Engine::Ease::InOutQuart));
    // Appended, so the growth starts once the move has ended: 0.3 s and 0.3 s, 0.6 s together.
    arrive->Append(Engine::DOScale(transform, 2.f, 0.3f)->SetEase(Engine::Ease::InOutQuart).shared_from_this());
    arrive->SetTarget(transform);
    auto arrived = arrive->WaitForCompletion();
    co_await arrived;

    if (Engine::GameObject* h = hale.get()) h->SetActive(true);
    AudioAssistant::Shot("Stamp");
    co_await Engine::WaitForSeconds(1);
    if (Engine::GameObject* h = hale.get()) h->SetActive(false);

    // Looked up after the pause, so a target that has moved meanwhile is still hit; if it is gone,
    // the bubble stays in the middle for this last stage.
    const Vector2 to = target ? UIEffects::CanvasPoint(target.get()) : middle;
    auto leave = MoveTo(transform, middle, to, 0.3f, Engine::Ease::InCubic);
    auto left = leave->WaitForCompletion();
    co_await left;
    gameObject->world->Destroy(gameObject);
}

}  // namespace Kestrel
