/*
 * Small builders that create interface objects under a parent and put images, texts and item masks
 * on them. Stretched and Placed make the object and set its rectangle; the Add functions then
 * attach components to it and hand them back for further changes. AddCountBadge combines them into
 * a finished badge. Objects are created in the parent's world, and the returned pointers are plain
 * ones.
 */
#include "game/shell/ui_build.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/profile/item_counter.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/localized_text.h"

namespace Kestrel::UIBuild {
namespace {
constexpr Engine::Color kBadge{0.85f, 0.2f, 0.3f, 1};
constexpr Engine::Color kBuy{0.3f, 0.7f, 0.3f, 1};
}  // namespace

// The cast is unchecked, so the object must have a RectTransform, as those from CreateUIObject do.
Engine::RectTransform* Rect(Engine::GameObject* go) { return static_cast<Engine::RectTransform*>(go->transform); }

Engine::GameObject* Stretched(Engine::GameObject& parent, const std::string& name, float inset) {
    Engine::GameObject* go = parent.world->CreateUIObject(name, parent.transform);
    Engine::RectTransform* rt = Rect(go);
    rt->Stretch();
    // On a stretched rectangle sizeDelta is added to the parent's size: an inset of 10 gives -20
    // on each axis, 10 for either edge.
    rt->sizeDelta = {-2 * inset, -2 * inset};
    return go;
}

Engine::GameObject* Placed(Engine::GameObject& parent, const std::string& name, Engine::Vector2 anchor, Engine::Vector2 size,
                           Engine::Vector2 offset) {
    Engine::GameObject* go = parent.world->CreateUIObject(name, parent.transform);
    Engine::RectTransform* rt = Rect(go);
    // Using one point for both anchors and the pivot lines up matching points of child and parent:
    // {1, 0} puts the child's own corner on the same corner of the parent, and {0.5, 0.5} centres
    // it.
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition = offset;
    return go;
}

Engine::Image* AddImage(Engine::GameObject* go, const std::string& sprite, bool raycast, Engine::Color color) {
    auto* image = go->AddComponent<Engine::Image>();
    image->sprite = sprite;
    image->raycastTarget = raycast;
    image->color = color;
    image->preserveAspect = true;
    return image;
}

Engine::Text* AddText(Engine::GameObject* go, const std::string& text, int fontSize) {
    auto* label = go->AddComponent<Engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = true;
    return label;
}

Engine::Text* AddLocalizedText(Engine::GameObject* go, const std::string& key, int fontSize) {
    Engine::Text* label = AddText(go, LocalizationAssistant::Text(key), fontSize);
    // The phrase is already set above; the attached component keeps the key, so the text can
    // follow a change of language.
    LocalizedText::Attach(*go, key);
    return label;
}

ItemMask* AddMask(Engine::GameObject* go, ItemMask::ComparisonOperator op, int value) {
    auto* mask = go->AddComponent<ItemMask>();
    mask->mustBe = op;
    mask->value = value;
    return mask;
}

void AddCountBadge(Engine::GameObject& parent) {
    const Engine::Vector2 corner{1, 0};
    Engine::GameObject* owned = Stretched(parent, "Owned");
    // The two masks split the counts between them: with 0 held the "Buy" part matches, from 1
    // upwards the "Owned" part does. Change one limit and the other has to follow, or both or
    // neither would match.
    AddMask(owned, ItemMask::ComparisonOperator::EqualGreater, 1);
    Engine::GameObject* count = Placed(*owned, "Count", corner, {44, 44}, {4, -4});
    // Raycasts are off for both circles so that the badge does not take presses meant for the
    // button beneath it.
    AddImage(count, "Circle", false, kBadge);
    AddText(Stretched(*count, "Label"), "0", 24);
    count->AddComponent<ItemCounter>();
    Engine::GameObject* buy = Stretched(parent, "Buy");
    AddMask(buy, ItemMask::ComparisonOperator::Less, 1);
    Engine::GameObject* plus = Placed(*buy, "Plus", corner, {44, 44}, {4, -4});
    AddImage(plus, "Circle", false, kBuy);
    AddText(Stretched(*plus, "Label"), "+", 30);
}

}  // namespace Kestrel::UIBuild
