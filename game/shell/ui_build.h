#pragma once
// Building interface elements in code, for the page behaviours that lay out rows of buttons
// (boosters, shop goods) from the configuration rather than from a page file.
#include <string>

#include "engine/math.h"
#include "game/profile/item_mask.h"

namespace Kestrel {

namespace Engine {
class GameObject;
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
ItemMask* AddMask(Engine::GameObject* go, ItemMask::ComparisonOperator op, int value);
// In the corner: the count of the element's item while the player holds some, a "+" (to the
// shop) while none. The item is set with ShowItemOn.
void AddCountBadge(Engine::GameObject& parent);

}  // namespace UIBuild
}  // namespace Kestrel
