#pragma once
// What the friends lists share: rows made from the row template a page gives, stacked from the
// top of their container (inside a scroll view when there is one), and the picture rule of every
// row and avatar.
#include <string>

#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
class RectTransform;
class SpriteRenderer;
}  // namespace Engine
struct FBUserInfo;

namespace FriendRows {

// A new row under `grid` built from `rowTemplate` (an element as the page files write them);
// none, logged, when the template is malformed.
Engine::GameObject* Make(const Engine::Json& rowTemplate, Engine::RectTransform* grid);
// Destroys every row (at the end of the frame); how many there were.
int Clear(Engine::RectTransform* grid);
// Rows still there (destroyed ones count until the frame ends).
int Count(Engine::RectTransform* grid);
// Stacks the active rows from the top (or, `sideways`, from the left), `spacing` apart, makes the
// container as long as they are and scrolls its scroll view (if any) back to the start.
void Layout(Engine::RectTransform* grid, float spacing, bool sideways = false);

// The picture of a person: a companion's own picture for a companion; a companion's picture
// for anyone without one of their own (no URL, or the network's silhouette); otherwise the
// downloaded picture, which replaces the placeholder when it arrives.
void ShowPicture(Engine::Image* image, const FBUserInfo& person);
void ShowPicture(Engine::SpriteRenderer* sprite, const FBUserInfo& person);

// Reads a row template from a behaviour's parameters: the object under "row". False, with the
// reason, when it is missing or cannot be built.
bool ReadTemplate(const Engine::Json& params, Engine::Json& out, std::string* error);

}  // namespace FriendRows
}  // namespace Kestrel
