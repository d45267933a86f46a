#pragma once
// A scroll view: `content` hangs from the top (or, scrolling sideways, the left) of the viewport
// (this element's rectangle) and is moved by the mouse wheel over the viewport or by dragging it. Interfaces are
// not clipped while drawn, so each row (child of the content) shows only while it lies wholly
// inside the viewport; rows half way out are hidden and cannot be pressed. A press that turned
// into a drag is no click.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace Kestrel::Engine {

class RectTransform;

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    // Scrolls sideways instead of up and down.
    bool horizontal = false;
    // Canvas units one wheel step moves.
    float scrollSensitivity = 90;

    // How far the content is scrolled from its top (or left) edge, in canvas units.
    float offset() const;
    void SetOffset(float units);
    // The most the content can scroll: its length less the viewport's (0 when it fits).
    float maxOffset() const;
    // 1 with the top in view, 0 at the bottom, as the usual scroll views count.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    // Scrolls the least that brings `row` (a child of the content) wholly into view.
    void ScrollIntoView(const RectTransform* row);
    // Shows the rows that lie inside the viewport and hides the others (done every frame; call
    // it after moving the content or changing the rows to see the result at once).
    void UpdateRows();

    // A drag of a scroll view is going on: the pointer's release is no click.
    static bool dragging() { return dragging_; }

    void LateUpdate() override;
    void OnDisable() override;

private:
    RectTransform* viewport() const;
    bool pressedInside_ = false;
    bool draggingThis_ = false;
    Vector2 pressAt_;
    float pressOffset_ = 0;
    static inline bool dragging_ = false;
};

}  // namespace Kestrel::Engine
