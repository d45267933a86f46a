/*
 * Publishes the layout rectangle set aside for the board through static fields. On enabling, the
 * area makes itself the current one, measures itself and only then calls the camera's resize
 * handler, so that the handler runs with fresh values.
 */
#include "game/board/field_area.h"

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/board/game_camera.h"

namespace Kestrel {

void FieldArea::Awake() {
    // The area only marks the place; its picture, if any, is for laying out the screen.
    if (Engine::Image* image = GetComponent<Engine::Image>()) image->SetEnabled(false);
}

void FieldArea::OnEnable() {
    main = this;
    UpdateParameters();
    if (GameCamera* camera = GameCamera::main) camera->OnScreenResize();
}

void FieldArea::UpdateParameters() {
    auto* rt = dynamic_cast<Engine::RectTransform*>(transform);
    // Without a RectTransform the statics keep their earlier values.
    if (!rt) return;
    size = rt->rect().size();
    position = rt->anchoredPosition;
    Engine::Transform* parent = rt->parent();
    if (auto* prt = dynamic_cast<Engine::RectTransform*>(parent))
        screen_size = prt->rect().size();
    else if (Engine::Canvas* canvas = rt->FindCanvas())
        screen_size = canvas->size();
    else
        screen_size = size;
}

}  // namespace Kestrel
