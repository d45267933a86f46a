/*
 * Publishes one interface layer and its two targets through static references, and converts
 * between object positions and canvas points. CanvasPoint gives a point that PlaceAt can move an
 * element to.
 */
#include "game/hud/ui_effects.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {

void UIEffects::Awake() {
    uiSlot = transform;
    targetCoin = targetCoins;
    targetBooster = targetBoosters;
}

void UIEffects::OnDestroy() {
    // Only the layer now published clears the references, so destroying an older one leaves its
    // successor's in place.
    if (uiSlot.get() == transform) {
        uiSlot = nullptr;
        targetCoin = nullptr;
        targetBooster = nullptr;
    }
}

Engine::Vector2 UIEffects::CanvasPoint(const Engine::Transform* t) {
    if (!t) return {};
    if (const auto* rt = dynamic_cast<const Engine::RectTransform*>(t)) return rt->CanvasRect().center();
    // A board object: through the board camera onto the screen, then into canvas units.
    Engine::Vector3 screen = t->position();
    if (const Engine::Camera* cam = Engine::Camera::main()) screen = cam->WorldToScreenPoint(t->position());
    // Screen pixels become canvas units by dividing by the scale factor: 1080 at factor 2 is 540.
    // Without a layer or canvas they pass through unchanged.
    float k = 1;
    if (const auto* slot = dynamic_cast<const Engine::RectTransform*>(uiSlot.get()))
        if (const Engine::Canvas* canvas = slot->FindCanvas()) k = canvas->scaleFactor();
    return {screen.x / k, screen.y / k};
}

void UIEffects::PlaceAt(Engine::Transform* element, Engine::Vector2 point) {
    auto* rt = dynamic_cast<Engine::RectTransform*>(element);
    if (!rt) return;
    // Moving by the difference between centres works whatever the anchors and pivot. The shift is
    // divided by the parent's scale, so going from 100 to 300 under a scale of 2 adds 100; a zero
    // scale counts as 1.
    const Engine::Vector2 now = rt->CanvasRect().center();
    const Engine::Vector3 scale = rt->parent() ? rt->parent()->lossyScale() : Engine::Vector3::one();
    const float sx = scale.x != 0 ? scale.x : 1, sy = scale.y != 0 ? scale.y : 1;
    rt->anchoredPosition += Engine::Vector2{(point.x - now.x) / sx, (point.y - now.y) / sy};
}

bool UIEffects::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject *coins = nullptr, *boosters = nullptr;
    if (!p.Child("targetCoins", coins) || !p.Child("targetBoosters", boosters)) return false;
    auto* effects = element.AddComponent<UIEffects>();
    if (coins) effects->targetCoins = coins->transform;
    if (boosters) effects->targetBoosters = boosters->transform;
    return true;
}

}  // namespace Kestrel
