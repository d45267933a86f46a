/*
 * Keeps a ring and a tapping hand on an interface element. The target is looked up by name and
 * measured again in every LateUpdate, after the frame's ordinary updates, so the pointer follows
 * an element that moves, and hides and reappears with it. A phase running from 0 to 1 each second
 * drives the hand.
 */
#include "game/tutorial/tutorial_pointer.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/rect_transform.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {
namespace {
// Room between the element and its ring, and where the tap starts and ends from the centre
// (canvas units).
constexpr float kRingMargin = 18;
const Engine::Vector2 kTapFrom{70, -90}, kTapTo{14, -18};
}  // namespace

Engine::RectTransform* TutorialPointer::Target() const {
    const UIAssistant* ui = UIAssistant::main;
    if (!ui || target.empty()) return nullptr;
    const size_t slash = target.find('/');
    // For "Field/HudBottom" the panel is "Field" and the path searched below it "HudBottom".
    // Without a slash the whole text is the panel's name and the panel itself is the target.
    CPanel* panel = ui->FindPanel(std::string_view(target).substr(0, slash));
    if (!panel) return nullptr;
    Engine::Transform* t = slash == std::string::npos ? panel->transform : panel->transform->Find(std::string_view(target).substr(slash + 1));
    if (!t || !t->isRect() || !t->gameObject->activeInHierarchy()) return nullptr;
    return static_cast<Engine::RectTransform*>(t);
}

void TutorialPointer::OnEnable() {
    phase_ = 0;
    Place();
}

void TutorialPointer::LateUpdate() {
    // Unscaled time keeps the hand moving while game time is stopped. The remainder carries over,
    // so 0.95 plus 0.1 gives 0.05.
    phase_ = std::fmod(phase_ + Engine::Time::unscaledDeltaTime, 1.f);
    Place();
}

void TutorialPointer::Place() {
    Engine::RectTransform* element = Target();
    for (const auto* part : {&ring, &hand})
        if (Engine::RectTransform* rt = part->get()) rt->gameObject->SetActive(element != nullptr);
    if (!element) {
        if (!warned_ && !target.empty()) Engine::Log::Warning("tutorial points at \"" + target + "\", which is not on screen");
        // Stays set, so a missing target is logged once and not every frame.
        warned_ = true;
        return;
    }
    const Engine::Rect aim = element->CanvasRect();
    auto place = [&aim](Engine::RectTransform* rt, Engine::Vector2 offset, Engine::Vector2 size) {
        const auto* parent = dynamic_cast<const Engine::RectTransform*>(rt->parent());
        const Engine::Rect frame = parent ? parent->CanvasRect() : Engine::Rect{};
        rt->anchorMin = rt->anchorMax = {0, 0};
        const Engine::Vector2 centre = aim.center();
        // With both anchors in the parent's lower left corner, the position is the distance from
        // there: a centre at 500 in a parent starting at 100 gives 400.
        rt->anchoredPosition = {centre.x - frame.x + offset.x, centre.y - frame.y + offset.y};
        // A zero size, as passed for the hand, leaves the present size alone.
        if (size.x > 0) rt->sizeDelta = size;
    };
    // The margin counts on both sides, so an element 100 wide gets a ring 136 wide.
    if (Engine::RectTransform* rt = ring.get()) place(rt, {0, 0}, {aim.width + 2 * kRingMargin, aim.height + 2 * kRingMargin});
    if (Engine::RectTransform* rt = hand.get()) {
        // Below the middle of the screen the hand comes from above, turned over, so it stays on
        // screen.
        const auto* canvas = dynamic_cast<const Engine::RectTransform*>(rt->parent());
        // On a canvas from 0 to 1000, an element centred at 200 counts as low and the hand's
        // offset changes sign: (70, -90) becomes (-70, 90).
        const bool low = canvas && aim.center().y < canvas->CanvasRect().y + canvas->CanvasRect().height / 2;
        const float turn = low ? -1.f : 1.f;
        rt->localEulerAngles = {0, 0, low ? 180.f : 0.f};
        // Straight line between the two offsets: halfway, at phase 0.5, the hand is at (42, -54).
        const Engine::Vector2 tap{kTapFrom.x + (kTapTo.x - kTapFrom.x) * phase_, kTapFrom.y + (kTapTo.y - kTapFrom.y) * phase_};
        place(rt, {tap.x * turn, tap.y * turn}, {0, 0});
    }
}

}  // namespace Kestrel
