/*
 * Makes and updates the interface parts that reward screens build in code. Child creates a placed
 * object and the Add functions put a graphic, text or button on it or compose larger parts from
 * such children. ShowProgress, ShowOnly and PlayStamp later change what was built, relying on the
 * child names and image types set here. No state is kept between calls, so callers hold on to the
 * returned pointers.
 */
#include "game/rewards/reward_widgets.h"

#include <algorithm>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {
using Engine::Vector2;

Engine::GameObject* RewardWidgets::Child(Engine::GameObject& parent, std::string name, Vector2 position, Vector2 size) {
    Engine::GameObject* go = parent.world->CreateUIObject(std::move(name), parent.transform);
    auto* rt = static_cast<Engine::RectTransform*>(go->transform);
    // With both anchors on one point, sizeDelta is the size itself and the position is an offset
    // from the parent's centre: {-214, 0} lies 214 units to its left.
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
}

Engine::Image* RewardWidgets::AddImage(Engine::GameObject& go, std::string sprite, bool raycastTarget) {
    auto* image = go.AddComponent<Engine::Image>();
    image->sprite = std::move(sprite);
    // The default for icons; frames, bars and cards that must stretch switch it off afterwards.
    image->preserveAspect = true;
    image->raycastTarget = raycastTarget;
    return image;
}

Engine::Text* RewardWidgets::AddText(Engine::GameObject& go, std::string text, int fontSize, Engine::Color color, bool bold,
                                     Engine::Text::Align alignment) {
    auto* t = go.AddComponent<Engine::Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    t->bold = bold;
    t->alignment = alignment;
    return t;
}

Engine::Button* RewardWidgets::AddButton(Engine::GameObject& go, std::function<void()> onClick) {
    auto* button = go.AddComponent<Engine::Button>();
    // Takes the graphic already on the object, so AddImage has to come before AddButton.
    button->targetGraphic = go.GetComponent<Engine::Graphic>();
    // The listener holds a Ref and checks it at each press instead of keeping a raw pointer to the
    // transform.
    Engine::Ref<Engine::Transform> self(go.transform);
    button->onClick.AddListener([self, onClick = std::move(onClick)] {
        if (Engine::Transform* t = self.get()) {
            // Ends a squeeze that is still running at its final scale, so quick presses do not
            // start from a shrunken button and add up.
            Engine::DOKill(t, true);
            Engine::DOPunchScale(t, {-0.08f, -0.08f, 0}, 0.18f, 4, 1)->SetUpdate(true).SetTarget(t);
        }
        // An empty std::function would throw when called; a button without an action just
        // squeezes.
        if (onClick) onClick();
    });
    return button;
}

RewardWidgets::ProgressBar RewardWidgets::AddProgressBar(Engine::GameObject& parent, Vector2 position, Vector2 size) {
    Engine::GameObject* frame = Child(parent, "barFrame", position, size);
    auto* back = AddImage(*frame, "UIBarFrame");
    back->preserveAspect = false;
    back->type = Engine::Image::Type::Sliced;
    ProgressBar bar;
    bar.fill = AddImage(*Child(*frame, "bar", {0, 0}, size), "UIBarFill");
    bar.fill->preserveAspect = false;
    // fillAmount, which ShowProgress sets, has an effect only on a Filled image.
    bar.fill->type = Engine::Image::Type::Filled;
    // Made after the fill so that, as the later sibling, it is drawn over it.
    bar.text = AddText(*Child(*frame, "text", {0, 0}, size), "0/0", 20, {1, 1, 1}, true);
    return bar;
}

void RewardWidgets::ShowProgress(Engine::Image* fill, Engine::Text* text, int current, int target) {
    // The target check avoids a division by zero and gives an empty bar. 3 of 5 fills 0.6 and
    // reads "3/5"; 7 of 5 is held at 1 and reads "5/5".
    if (fill) fill->fillAmount = target > 0 ? std::clamp(float(current) / float(target), 0.f, 1.f) : 0.f;
    if (text) text->text = std::to_string(std::min(current, target)) + "/" + std::to_string(target);
}

Engine::GameObject* RewardWidgets::AddStamp(Engine::GameObject& parent, std::string sprite, Vector2 position, Vector2 size) {
    // The child is named "imgGreat" whatever sprite it carries.
    Engine::GameObject* stamp = Child(parent, "imgGreat", position, size);
    AddImage(*stamp, std::move(sprite));
    stamp->SetActive(false);
    return stamp;
}

const std::vector<std::string>& RewardWidgets::ItemIds() {
    // Each id serves as inventory key, child name and sprite suffix at once, so a new one needs an
    // icon sprite to match.
    static const std::vector<std::string> ids = {"coins",   "life",     "limitlife", "spoon", "finger", "shaker",
                                                 "hand",    "bombs",    "rainbow",   "ladybird", "move", "time"};
    return ids;
}

void RewardWidgets::AddItemIcons(Engine::GameObject& parent, Vector2 size) {
    for (const std::string& id : ItemIds()) {
        Engine::GameObject* icon = Child(parent, id, {0, 0}, size);
        AddImage(*icon, "Icon_" + id);
        // All start hidden on the same spot; ShowOnly with an item id then reveals the right one.
        icon->SetActive(false);
    }
}

// Names are compared exactly. An unknown name hides every child and returns false, and a null
// parent is accepted.
bool RewardWidgets::ShowOnly(Engine::Transform* parent, std::string_view name) {
    if (!parent) return false;
    bool any = false;
    for (Engine::Transform* child : parent->children()) {
        const bool show = child->gameObject->name == name;
        child->gameObject->SetActive(show);
        any = any || show;
    }
    return any;
}

void RewardWidgets::PlayStamp(Engine::GameObject& stamp, float fromScale) {
    Engine::Transform* t = stamp.transform;
    // A landing still under way would go on writing scale and rotation against the new one.
    Engine::DOKill(t);
    stamp.SetActive(true);
    // The starting pose is set at once, so the stamp does not appear in its old pose before the
    // first step of the tween.
    t->localScale = {fromScale, fromScale, 1};
    t->localEulerAngles = {0, 135, 0};
    auto land = Engine::Tweens::To([] { return 0.f; },
                                   [t, fromScale](float k) {
                                       // Runs from fromScale at k = 0 to 1 at k = 1. With
                                       // fromScale 2 and k = 0.5 the scale is 1.5 and the turn
                                       // 67.5 degrees.
                                       const float s = fromScale + (1 - fromScale) * k;
                                       t->localScale = {s, s, 1};
                                       t->localEulerAngles = {0, 135 * (1 - k), 0};
                                   },
                                   1.f, 1.f);
    // The target ties the tween to the transform, which is how DOKill above finds it on the next
    // call.
    land->SetEase(Engine::Ease::InOutQuart).SetTarget(t);
    land->OnComplete([] { AudioAssistant::Shot("Stamp"); });
}

std::string RewardWidgets::Clock(Engine::TimeSpan left) {
    // Whole seconds, with fractions dropped and a time already past shown as 00:00. 3725 seconds
    // give h = 1, m = 62 % 60 = 2 and s = 5, so "1:02:05"; 45 seconds give "00:45".
    const long long total = std::max<long long>(0, left.ticks / Engine::TimeSpan::TicksPerSecond);
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    char buf[32];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, s);
    else
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, s);
    return buf;
}

}  // namespace Kestrel
