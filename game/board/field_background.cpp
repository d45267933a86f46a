/*
 * Applies the shared background picture and picks a new offset on enabling and on each screen
 * resize.
 */
#include "game/board/field_background.h"

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {

void FieldBackground::Awake() {
    image = GetComponent<Engine::Image>();
    // The listener holds a Ref, so a resize after this component is destroyed does nothing.
    Engine::Ref<FieldBackground> self = this;
    UIAssistant::onScreenResize.AddListener([self] {
        if (FieldBackground* b = self.get()) b->LoadBackground();
    });
}

void FieldBackground::OnEnable() { LoadBackground(); }

void FieldBackground::LoadBackground() {
    if (Engine::Image* i = image.get(); i && !background.empty()) i->sprite = background;
    // Assigned, not added: with rectRange 20 each axis stays within 20 units however often this
    // runs.
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform))
        rt->anchoredPosition = {Engine::Random::Range(-rectRange, rectRange), Engine::Random::Range(-rectRange, rectRange)};
}

}  // namespace Kestrel
