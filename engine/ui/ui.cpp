// Interface layout, hit testing and widgets.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"

namespace Kestrel::Engine {
namespace {
// Where one element lies, in canvas units. Its lower-left corner, before any turn, is the origin
// less pivot times size times scale; children are placed from these values alone.
struct Placement {
    Vector2 origin;       // canvas position of the element's pivot
    Vector2 scale{1, 1};  // accumulated scale
    Vector2 size;         // unscaled size
    Vector2 pivot{0.5f, 0.5f};
    float rotation = 0;   // accumulated turn about the screen axis, degrees counterclockwise
};

// An offset in the parent's frame, turned as the parent is turned.
Vector2 Turned(Vector2 v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * Mathf::Deg2Rad, c = std::cos(r), s = std::sin(r);
    // Turning (10, 0) by 90 degrees gives (0, 10).
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// At least one pixel each way, so the logarithms and divisions in the canvas scale stay finite
// when the screen reports a size of zero.
Vector2 ScreenSize() { return {float(std::max(Screen::width, 1)), float(std::max(Screen::height, 1))}; }

Vector2 OwnScale(const Transform* t) {
    // A turn about the y axis narrows the element as seen from the front: 60 degrees halves its
    // width. Past 90 degrees the cosine is negative and the element is mirrored, which CanvasRect
    // has to undo.
    return {t->localScale.x * std::cos(t->localEulerAngles.y * Mathf::Deg2Rad),
            t->localScale.y * std::cos(t->localEulerAngles.x * Mathf::Deg2Rad)};
}

// Where `t` lies, given where its parent lies (`p`).
Placement PlaceIn(const Placement& p, const Transform* t) {
    // The flag is set by RectTransform's constructor, so the static cast is valid without a
    // dynamic one at each level.
    const auto* rt = t->isRect() ? static_cast<const RectTransform*>(t) : nullptr;
    if (!rt) {
        // A plain transform inside an interface: a point at its local position, no size.
        Placement q;
        q.origin = p.origin + Turned({p.scale.x * t->localPosition.x, p.scale.y * t->localPosition.y}, p.rotation);
        Vector2 os = OwnScale(t);
        q.scale = {p.scale.x * os.x, p.scale.y * os.y};
        // With no size, the anchors of any child all fall on this point, and the child's size is
        // its size delta alone.
        q.size = {};
        q.rotation = p.rotation + t->localEulerAngles.z;
        return q;
    }
    // Parent rectangle in its own pivot-relative units.
    Vector2 pmin{-p.pivot.x * p.size.x, -p.pivot.y * p.size.y};
    Vector2 amin{pmin.x + p.size.x * rt->anchorMin.x, pmin.y + p.size.y * rt->anchorMin.y};
    Vector2 amax{pmin.x + p.size.x * rt->anchorMax.x, pmin.y + p.size.y * rt->anchorMax.y};
    // A parent 400 wide with its pivot at 0.5 spans -200 to 200; anchors 0.25 and 0.75 land on
    // -100 and 100, and a size delta of -20 leaves a width of 180.
    Vector2 size = amax - amin + rt->sizeDelta;
    Vector2 local{amin.x + (amax.x - amin.x) * rt->pivot.x + rt->anchoredPosition.x,
                  amin.y + (amax.y - amin.y) * rt->pivot.y + rt->anchoredPosition.y};
    Placement q;
    // The offset uses only the parent's scale and turn. The element's own are added below, so they
    // affect its children's positions but not its own pivot.
    q.origin = p.origin + Turned({p.scale.x * local.x, p.scale.y * local.y}, p.rotation);
    Vector2 os = OwnScale(t);
    q.scale = {p.scale.x * os.x, p.scale.y * os.y};
    q.size = size;
    q.pivot = rt->pivot;
    q.rotation = p.rotation + t->localEulerAngles.z;
    return q;
}

Placement ScreenPlacement() {
    Vector2 s = ScreenSize();
    // Without a canvas, one unit is one pixel.
    return {s * 0.5f, {1, 1}, s, {0.5f, 0.5f}};
}

// The hierarchy is laid out from the topmost canvas above the element (a root canvas spans the
// screen; a canvas nested in an interface is laid out by its rect like any other element), or
// from the screen when there is none, down to the element.
Placement PlaceDeep(const Transform* t) {
    if (const Canvas* c = t->gameObject->GetComponent<Canvas>(); c && !(t->parent() && t->parent()->GetComponentInParent<Canvas>())) {
        Vector2 s = c->size();
        return {s * 0.5f, {1, 1}, s, {0.5f, 0.5f}};
    }
    return PlaceIn(t->parent() ? PlaceDeep(t->parent()) : ScreenPlacement(), t);
}

// Gives the same result as PlaceDeep without recursion: it climbs once to collect the chain in a
// fixed array, then lays it out from the top down. Every rectangle query runs through here, and
// nothing is cached, so results follow the current field values.
Placement Place(const Transform* t) {
    constexpr size_t kMaxDepth = 64;
    std::array<const Transform*, kMaxDepth> chain;  // t first, its root last
    size_t depth = 0;
    size_t top = kMaxDepth;  // index of the topmost element with a canvas
    const Canvas* canvas = nullptr;
    for (const Transform* n = t; n; n = n->parent()) {
        // Reached only when there are more than 64 elements up to the root; a chain of exactly 64
        // still fits.
        if (depth == kMaxDepth) return PlaceDeep(t);
        if (n->gameObject->canvasCount() > 0)
            if (const Canvas* c = n->gameObject->GetComponent<Canvas>()) {
                // Overwritten on the way up, so the topmost canvas remains.
                top = depth;
                canvas = c;
            }
        chain[depth++] = n;
    }
    Placement p;
    size_t i = depth;  // chain[i - 1] is the next element to lay out
    if (canvas) {
        Vector2 s = canvas->size();
        p = {s * 0.5f, {1, 1}, s, {0.5f, 0.5f}};
        // The canvas itself is already placed by its size, so layout starts with its child on the
        // path. When `t` is that canvas, this is 0 and the loop below does nothing.
        i = top;
    } else {
        p = ScreenPlacement();
    }
    for (; i > 0; --i) p = PlaceIn(p, chain[i - 1]);
    return p;
}

float CanvasScale(const Transform* t) {
    for (; t; t = t->parent())
        if (t->gameObject->canvasCount() > 0)
            if (const Canvas* c = t->gameObject->GetComponent<Canvas>()) return c->scaleFactor();
    // Matches ScreenPlacement, whose units are already pixels.
    return 1.f;
}
}  // namespace

// ---- RectTransform ---------------------------------------------------------------------------
Rect RectTransform::rect() const {
    Placement p = Place(this);
    // Unscaled and measured from the element's own pivot: a width of 200 with the pivot at 0.5
    // starts at -100.
    return {-pivot.x * p.size.x, -pivot.y * p.size.y, p.size.x, p.size.y};
}

Rect RectTransform::CanvasRect() const {
    Placement p = Place(this);
    float w = p.size.x * p.scale.x, h = p.size.y * p.scale.y;
    float x = p.origin.x - w * p.pivot.x, y = p.origin.y - h * p.pivot.y;
    // A mirrored element has a negative extent, which would break containment tests. With the
    // origin at 100, a width of -40 and a centred pivot, x is first 120, then becomes 80 with a
    // width of 40.
    if (w < 0) { x += w; w = -w; }
    if (h < 0) { y += h; h = -h; }
    return {x, y, w, h};
}

float RectTransform::CanvasRotation() const { return Place(this).rotation; }

Rect RectTransform::ScreenRect() const {
    Rect r = CanvasRect();
    float k = CanvasScale(this);
    return {r.x * k, r.y * k, r.width * k, r.height * k};
}

Vector3 RectTransform::WorldCenter(const Camera* camera) const {
    if (!camera) camera = Camera::main();
    Vector2 c = ScreenCenter();
    // With no camera at all, the result is in screen pixels rather than world units.
    if (!camera) return {c.x, c.y, 0};
    Vector3 w = camera->ScreenToWorldPoint({c.x, c.y, 0});
    w.z = 0;
    return w;
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    Rect parentRect;
    // Solves PlaceIn's size formula for the size delta: with a parent 400 wide and anchors 0 and
    // 1, a wanted width of 300 gives -100. The result holds for the parent's present size; with
    // spread anchors the element resizes with it later.
    if (auto* pr = dynamic_cast<RectTransform*>(parent())) parentRect = pr->rect();
    if (horizontal)
        sizeDelta.x = size - parentRect.width * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - parentRect.height * (anchorMax.y - anchorMin.y);
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

Canvas* RectTransform::FindCanvas() const {
    for (const Transform* t = this; t; t = t->parent())
        if (t->gameObject->canvasCount() > 0)
            if (auto* c = t->gameObject->GetComponent<Canvas>()) return c;
    return nullptr;
}

// ---- Canvas ----------------------------------------------------------------------------------
float Canvas::scaleFactor() const {
    Vector2 s = ScreenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
    float lw = std::log2(s.x / referenceResolution.x), lh = std::log2(s.y / referenceResolution.y);
    // Blending logarithms makes opposite ratios cancel: twice the reference width and half its
    // height give 1 at a match of 0.5, where a plain average would give 1.25.
    return std::pow(2.f, lw + (lh - lw) * std::clamp(matchWidthOrHeight, 0.f, 1.f));
}

Vector2 Canvas::size() const { return ScreenSize() / scaleFactor(); }

void Canvas::OnEnable() {
    // The search keeps a canvas from being listed twice if it is enabled again without being
    // disabled.
    if (std::find(all_.begin(), all_.end(), this) == all_.end()) all_.push_back(this);
}
void Canvas::OnDisable() { std::erase(all_, this); }

// ---- Graphic ---------------------------------------------------------------------------------
RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform); }

void Graphic::OnEnable() {
    if (std::find(all_.begin(), all_.end(), this) == all_.end()) all_.push_back(this);
}
void Graphic::OnDisable() { std::erase(all_, this); }

// ---- widgets ---------------------------------------------------------------------------------
void Slider::SetValue(float v) {
    // The clamp needs minValue to be no greater than maxValue.
    v = std::clamp(v, minValue, maxValue);
    if (v == value) return;
    value = v;
    onValueChanged.Invoke(v);
}

// ---- EventSystem -----------------------------------------------------------------------------
Graphic* EventSystem::RaycastAt(Vector2 screen) {
    // Sorts a copy, so the shared list keeps its enabling order; the stable sort uses that order
    // between canvases with equal sortingOrder.
    std::vector<Canvas*> canvases(Canvas::All().begin(), Canvas::All().end());
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Graphic* top = nullptr;
    // Later in depth-first order is drawn later, so it is on top.
    std::function<void(const Transform*)> visit = [&](const Transform* t) {
        if (!t->gameObject->activeInHierarchy()) return;
        // Drops the whole subtree, including graphics whose own raycastTarget is set. ScrollRect
        // relies on this to keep hidden rows from being pressed.
        if (const auto* group = t->gameObject->GetComponent<CanvasGroup>(); group && !group->blocksRaycasts) return;
        for (const auto& c : t->gameObject->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled() || !g->raycastTarget) continue;
            auto* rt = g->rectTransform();
            // No early exit: a later hit replaces an earlier one, so the last in drawing order
            // wins.
            if (rt && rt->ScreenRect().Contains(screen)) top = g;
        }
        for (const Transform* ch : t->children()) visit(ch);
    };
    // Nested canvases are reached while walking the one above them, so starting from them too
    // would visit their graphics twice and out of order.
    for (Canvas* c : canvases)
        if (!c->transform->parent() || !c->transform->parent()->GetComponentInParent<Canvas>()) visit(c->transform);
    return top;
}

bool EventSystem::IsPointerOverGameObject() {
    Vector3 m = Input::mousePosition();
    return RaycastAt({m.x, m.y}) != nullptr;
}

void EventSystem::Update() {
    auto selectableAt = [](Vector2 p) -> Selectable* {
        Graphic* g = RaycastAt(p);
        if (!g) return nullptr;
        // A hit on a label or picture inside a button resolves to that button. Only the topmost
        // graphic is asked, so one that belongs to no widget blocks the widgets beneath it.
        auto* s = g->GetComponentInParent<Selectable>();
        return s && s->IsInteractable() ? s : nullptr;
    };
    Vector3 m = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) pressed_ = selectableAt({m.x, m.y});
    if (Input::GetMouseButtonUp(0)) {
        Selectable* s = selectableAt({m.x, m.y});
        Component* p = pressed_;
        // Cleared before the click is delivered and even when there is none, so a press never
        // carries over to a later release.
        pressed_ = nullptr;
        // A press that scrolled a list was no click on the row it started on.
        if (s && s == p && !ScrollRect::dragging()) s->OnPointerClick();
    }
}

}  // namespace Kestrel::Engine
