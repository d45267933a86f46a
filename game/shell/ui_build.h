#pragma once
// Building interface elements in code, for the page behaviours that lay out rows of buttons
// (boosters, shop goods) from the configuration rather than from a page file.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "game/profile/item_mask.h"

namespace Kestrel {

namespace Engine {
class Image;
class RectTransform;
class Text;
}  // namespace Engine

namespace UIBuild {

Engine::RectTransform* Rect(Engine::GameObject* go);
// A child filling its parent, `inset` in from every edge.
Engine::GameObject* Stretched(Engine::GameObject& parent, const std::string& name, float inset = 0);
// A child box of `size` at `anchor` of the parent, its pivot there too.
Engine::GameObject* Placed(Engine::GameObject& parent, const std::string& name, Engine::Vector2 anchor, Engine::Vector2 size,
                           Engine::Vector2 offset = {});
// An image keeping its picture's aspect.
Engine::Image* AddImage(Engine::GameObject* go, const std::string& sprite, bool raycast, Engine::Color color = {});
Engine::Text* AddText(Engine::GameObject* go, const std::string& text, int fontSize);
// A text showing the phrase of `key` in the language in use, and following it.
Engine::Text* AddLocalizedText(Engine::GameObject* go, const std::string& key, int fontSize);
ItemMask* AddMask(Engine::GameObject* go, ItemMask::ComparisonOperator op, int value);
// The owner's button, or a new one (the page file gives the look, the behaviour the action),
// set to call `onClick`; returns the listener's token.
template <class F>
uint64_t ListenToClick(Engine::Component& owner, Engine::Ref<Engine::Button>& button, F onClick) {
    button = owner.GetComponent<Engine::Button>();
    if (!button) button = owner.gameObject->AddComponent<Engine::Button>();
    return button->onClick.AddListener(std::move(onClick));
}
// In the corner: the count of the element's item while the player holds some, a "+" (to the
// shop) while none. The item is set with ShowItemOn.
void AddCountBadge(Engine::GameObject& parent);

}  // namespace UIBuild
}  // namespace Kestrel
