/*
 * Builds the objects of a tutorial: a holder named after it, pages beneath the holder, and on a
 * page the bubble with its buttons or hint, and the pointer. Holders and pages are created
 * switched off, and OpenFirstPage later switches on one holder with its first child. Pages must
 * therefore be added to their holder in reading order.
 */
#include "game/tutorial/tutorial_look.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/shell/localized_text.h"
#include "game/shell/ui_build.h"
#include "game/tutorial/tutorial_pointer.h"

namespace Kestrel::TutorialLook {
namespace {
using Engine::GameObject;
using Engine::Vector2;
using namespace UIBuild;

constexpr Engine::Color kInk{0.29f, 0.16f, 0.37f, 1};  // the panels' dark plum
constexpr Vector2 kBubbleSize{660, 210};
constexpr float kEdge = 16;        // from the screen's edge to the bubble
constexpr float kButtonRow = 92;   // the bubble's bottom strip that holds the buttons
}  // namespace

GameObject* NewTutorial(GameObject& container, const std::string& name) {
    GameObject* holder = Stretched(container, name);
    holder->SetActive(false);
    return holder;
}

GameObject* OpenFirstPage(Engine::Transform& container, const std::string& name) {
    GameObject* chosen = nullptr;
    // All off first, so that only the chosen page is shown (and wakes) when its tutorial is.
    for (Engine::Transform* child : container.children()) {
        child->gameObject->SetActive(false);
        for (Engine::Transform* page : child->children()) page->gameObject->SetActive(false);
        // A holder without pages is passed over, which keeps GetChild(0) below valid. An empty
        // name matches nothing, so the call then just switches everything off and returns null.
        if (!name.empty() && child->gameObject->name == name && child->childCount() > 0) chosen = child->gameObject;
    }
    if (!chosen) return nullptr;
    chosen->transform->GetChild(0)->gameObject->SetActive(true);
    chosen->SetActive(true);
    return chosen;
}

GameObject* NewPage(GameObject& parent, size_t index) {
    GameObject* page = Stretched(parent, "Page" + std::to_string(index + 1));
    page->SetActive(false);
    return page;
}

GameObject* Bubble(GameObject& page, const TutorialContent::Page& content, bool withButtons) {
    GameObject* bubble = nullptr;
    // Any value other than "bottom" and "middle" puts the bubble at the top. The offset's sign
    // moves it inward from the edge it is anchored to: up by 16 from the bottom, down by 16 from
    // the top.
    if (content.bubble == "bottom")
        bubble = Placed(page, "Bubble", {0.5f, 0}, kBubbleSize, {0, kEdge});
    else if (content.bubble == "middle")
        bubble = Placed(page, "Bubble", {0.5f, 0.5f}, kBubbleSize);
    else
        bubble = Placed(page, "Bubble", {0.5f, 1}, kBubbleSize, {0, -kEdge});
    Engine::Image* back = AddImage(bubble, "UIPanel", false);
    back->type = Engine::Image::Type::Sliced;
    back->preserveAspect = false;
    GameObject* text = Stretched(*bubble, "Text");
    Engine::RectTransform* rt = Rect(text);
    // The text keeps 20 free above it and `bottom` below. With buttons its height is 210 - 112 =
    // 98 and its centre moves up by (92 - 20) / 2 = 36; without them the height is 146 and the
    // shift 12.
    const float bottom = withButtons ? kButtonRow : 44;
    rt->sizeDelta = {-56, -(20 + bottom)};
    rt->anchoredPosition = {0, (bottom - 20) / 2};
    Engine::Text* label = AddText(text, content.text, 30);
    if (!content.key.empty()) LocalizedText::Attach(*text, content.key);
    label->color = kInk;
    label->alignment = Engine::Text::Align::MiddleCenter;
    return bubble;
}

GameObject* BubbleButton(GameObject& bubble, const std::string& name, const std::string& captionKey, const std::string& sprite,
                         bool right) {
    // Raised by 18 and 66 high, the button ends at 84, within the 92 that Bubble leaves free. Both
    // corners can be filled at once: 150 + 190 and two margins of 22 take 384 of the bubble's 660.
    GameObject* button = Placed(bubble, name, {right ? 1.f : 0.f, 0}, {right ? 190.f : 150.f, 66}, {right ? -22.f : 22.f, 18});
    Engine::Image* back = AddImage(button, sprite, true);
    back->type = Engine::Image::Type::Sliced;
    back->preserveAspect = false;
    button->AddComponent<Engine::Button>()->targetGraphic = back;
    Engine::Text* label = AddLocalizedText(Stretched(*button, "Caption"), captionKey, right ? 30 : 26);
    label->color = Engine::Color{1, 1, 1, 1};
    return button;
}

void BubbleHint(GameObject& bubble, const std::string& key) {
    // The line covers heights 12 to 46 over nearly the whole width, where BubbleButton's buttons
    // would also stand, so it belongs in a bubble without them.
    GameObject* hint = Placed(bubble, "Hint", {0.5f, 0}, {kBubbleSize.x - 60, 34}, {0, 12});
    Engine::Text* label = AddLocalizedText(hint, key, 22);
    label->bold = false;
    label->color = Engine::Color{kInk.r, kInk.g, kInk.b, 0.75f};
}

void Pointer(GameObject& page, const std::string& path) {
    auto* pointer = page.AddComponent<TutorialPointer>();
    // Just the path is handed over; nothing here looks the element up while the page is being
    // built.
    pointer->target = path;
    GameObject* ring = Placed(page, "Ring", {0, 0}, {120, 120});
    Rect(ring)->pivot = {0.5f, 0.5f};
    // Without a fixed aspect the ring can be stretched around an element that is not square.
    AddImage(ring, "TutorialRing", false)->preserveAspect = false;
    // Within the 120 square the pivot set below lies 36 from the left and 98.4 from the bottom.
    GameObject* hand = Placed(page, "Hand", {0, 0}, {120, 120});
    // The fingertip is the point that is placed.
    Rect(hand)->pivot = {0.3f, 0.82f};
    AddImage(hand, "TutorialHand", false);
    pointer->ring = Rect(ring);
    pointer->hand = Rect(hand);
}

}  // namespace Kestrel::TutorialLook
