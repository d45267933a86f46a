#pragma once
// The look of the tutorial pages, built from their content: the text bubble with its buttons, and
// the ring and hand that point at an interface element.
#include <string>

#include "game/tutorial/tutorial_content.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace TutorialLook {

// A tutorial's object in its container, switched off, named after its type.
Engine::GameObject* NewTutorial(Engine::GameObject& container, const std::string& name);
// Switches on only the tutorial named `name` (none for "") in `container`, and only its first
// page; returns it, or none when the container has no pages by that name.
Engine::GameObject* OpenFirstPage(Engine::Transform& container, const std::string& name);
// A page filling its parent, switched off, named "Page1", "Page2" ... by `index` from 0.
Engine::GameObject* NewPage(Engine::GameObject& parent, size_t index);
// The bubble holding the page's text, placed as the page says. Room is left along its bottom for
// the buttons when `withButtons`.
Engine::GameObject* Bubble(Engine::GameObject& page, const TutorialContent::Page& content, bool withButtons);
// A button in the bubble's bottom corner (`right` or left), showing the phrase of `captionKey`.
Engine::GameObject* BubbleButton(Engine::GameObject& bubble, const std::string& name, const std::string& captionKey,
                                 const std::string& sprite, bool right);
// A line of small text along the bubble's bottom ("Tap to continue"), the phrase of `key`.
void BubbleHint(Engine::GameObject& bubble, const std::string& key);
// The ring and the hand over the element `path` names (see TutorialPointer).
void Pointer(Engine::GameObject& page, const std::string& path);

}  // namespace TutorialLook
}  // namespace Kestrel
