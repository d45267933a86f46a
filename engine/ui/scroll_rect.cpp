/*
 * Turns wheel steps, pointer drags and direct requests into a clamped offset of the content, and
 * hides each row that does not lie wholly inside the viewport. The offset has no field of its own:
 * it is read from the content's anchored position, and the scrolling methods here write it through
 * SetOffset. LateUpdate takes the wheel first, then press, drag and release, and refreshes the
 * rows last. The shared drag flag is lowered there too, so EventSystem::Update still sees it
 * raised in the frame of the release.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace Kestrel::Engine {
namespace {
// A press moves this many pixels before it counts as a drag rather than a click.
constexpr float kDragPixels = 12;
}  // namespace

RectTransform* ScrollRect::viewport() const { return dynamic_cast<RectTransform*>(transform); }

float ScrollRect::offset() const {
    const RectTransform* c = content.get();
    if (!c) return 0;
    return horizontal ? -c->anchoredPosition.x : c->anchoredPosition.y;
}

float ScrollRect::maxOffset() const {
    const RectTransform* c = content.get();
    const RectTransform* v = viewport();
    if (!c || !v) return 0;
    // A content of 1200 units in a viewport of 500 can scroll 700; one of 300 gives 0 rather than
    // -200, which also keeps the bounds of the clamp in SetOffset in order.
    return horizontal ? std::max(0.f, c->rect().width - v->rect().width) : std::max(0.f, c->rect().height - v->rect().height);
}

void ScrollRect::SetOffset(float units) {
    RectTransform* c = content.get();
    if (!c) return;
    const float to = std::clamp(units, 0.f, maxOffset());
    if (horizontal)
        c->anchoredPosition.x = -to;
    else
        c->anchoredPosition.y = to;
    UpdateRows();
}

float ScrollRect::verticalNormalizedPosition() const {
    const float most = maxOffset();
    // With 700 to scroll, an offset of 175 gives 0.75. Content that fits counts as being at the
    // top, which also avoids dividing by zero.
    return most <= 0 ? 1.f : 1.f - offset() / most;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) { SetOffset((1.f - std::clamp(value, 0.f, 1.f)) * maxOffset()); }

void ScrollRect::ScrollIntoView(const RectTransform* row) {
    const RectTransform* v = viewport();
    const RectTransform* c = content.get();
    if (!row || !v || !c) return;
    // Positions seen from the viewport, in its units: how far the row's top and bottom lie below
    // the viewport's top.
    const Rect view = v->CanvasRect(), r = row->CanvasRect();
    // Where the row starts and ends, seen from the viewport's leading edge, in its units.
    float start, end, length;
    if (horizontal) {
        // CanvasRect includes the accumulated scale while offsets do not, so distances are
        // converted back: a viewport 400 units wide that covers 200 canvas units gives a factor of
        // 2.
        const float scale = view.width > 0 ? v->rect().width / view.width : 1.f;
        start = (r.x - view.x) * scale;
        end = (r.x + r.width - view.x) * scale;
        length = v->rect().width;
    } else {
        const float scale = view.height > 0 ? v->rect().height / view.height : 1.f;
        start = (view.y + view.height - (r.y + r.height)) * scale;
        end = (view.y + view.height - r.y) * scale;
        length = v->rect().height;
    }
    float to = offset();
    // A row starting at -30 lowers the offset by 30; one ending at 560 in a length of 500 raises
    // it by 60. The start is tested first, so it wins when a long row sticks out at both ends.
    if (start < 0)
        to += start;
    else if (end > length)
        to += end - length;
    SetOffset(to);
}

void ScrollRect::UpdateRows() {
    RectTransform* c = content.get();
    const RectTransform* v = viewport();
    if (!c || !v) return;
    const Rect view = v->ScreenRect();
    constexpr float kSlack = 1.f;
    for (Transform* child : c->children()) {
        auto* row = dynamic_cast<RectTransform*>(child);
        if (!row) continue;
        const Rect r = row->ScreenRect();
        const bool inside = horizontal ? r.x >= view.x - kSlack && r.x + r.width <= view.x + view.width + kSlack
                                       : r.y >= view.y - kSlack && r.y + r.height <= view.y + view.height + kSlack;
        CanvasGroup* group = row->gameObject->GetComponent<CanvasGroup>();
        // Rows get their group on first need. The three values below are rewritten on each
        // refresh, so an alpha set elsewhere on a row's own group does not last.
        if (!group) group = row->gameObject->AddComponent<CanvasGroup>();
        group->alpha = inside ? 1.f : 0.f;
        group->blocksRaycasts = inside;
        group->interactable = inside;
    }
}

void ScrollRect::LateUpdate() {
    RectTransform* v = viewport();
    if (!v || !content) return;
    const Vector3 m = Input::mousePosition();
    const Vector2 pointer{m.x, m.y};
    const Rect view = v->ScreenRect();
    const bool over = view.Contains(pointer);
    const float pixelsPerUnit = horizontal ? (v->rect().width > 0 ? view.width / v->rect().width : 1.f)
                                           : (v->rect().height > 0 ? view.height / v->rect().height : 1.f);

    if (over && Input::mouseScrollDelta().y != 0)
        SetOffset(offset() - Input::mouseScrollDelta().y * scrollSensitivity);

    if (Input::GetMouseButtonDown(0)) {
        pressedInside_ = over;
        pressAt_ = pointer;
        // Drags are measured from this offset and the press position, not added up frame by frame,
        // so pulling back to the press point restores the starting offset.
        pressOffset_ = offset();
    }
    if (pressedInside_ && Input::GetMouseButton(0)) {
        // Screen y points up: pulling the pointer up (or left) moves further along the list.
        const float moved = horizontal ? pressAt_.x - pointer.x : pointer.y - pressAt_.y;
        // A list that fits never starts a drag, so a press that wanders on it can still end as a
        // click.
        if (!draggingThis_ && std::fabs(moved) > kDragPixels && maxOffset() > 0) draggingThis_ = dragging_ = true;
        // Pixels become units: 60 pixels at 1.5 pixels per unit scroll 40. The lower bound
        // prevents a division by zero.
        if (draggingThis_) SetOffset(pressOffset_ + moved / std::max(pixelsPerUnit, 1e-3f));
    }
    if (!Input::GetMouseButton(0)) {
        pressedInside_ = false;
        // The static flag is shared by all scroll views, so only the one that raised it lowers it.
        if (draggingThis_) draggingThis_ = dragging_ = false;
    }
    UpdateRows();
}

void ScrollRect::OnDisable() {
    pressedInside_ = false;
    // A view disabled during its drag must release the shared flag itself, or later clicks would
    // be dropped.
    if (draggingThis_) draggingThis_ = dragging_ = false;
}

}  // namespace Kestrel::Engine
