#pragma once
// The widgets an element of the page files carries, read from members of the element's object
// (see page_table.h for the rest of the format):
//
//   "image":  {"sprite": "UIPanel", "color": "#ffffff" | [r, g, b, a], "type": "Simple|Sliced|Filled",
//              "fillMethod": "Horizontal|Vertical|Radial360", "fillAmount": 1, "preserveAspect": false,
//              "raycastTarget": true}
//   "text":   {"text": "Moves", "key": "moves", "fontSize": 32, "alignment": "MiddleCenter", "bold": false,
//              "outline": false, "color": "#ffffff", "font": ""}
//             with a "key", the text shown is the key's phrase in the language in use (and follows
//             it when the language changes); "text" is what shows without the localization
//   "button": {"action": "ShowPage", "argument": "Pause"}   a click runs the named action
//   "toggle": {"action": "Music", "on": "OnMark"}           the named child shows while it is on
//   "slider": {"fill": "Fill"}                               the named child's image shows the value
//   "canvas": {"sortingOrder": -1}                          a canvas of its own; below 0 it is drawn
//                                                            behind the board
//   "row":    {"spacing": 12}                                lays its active children out in a
//                                                            centred row, each at its own width,
//                                                            all smaller when they do not fit
//   "entrance": {"offset": [0, 800], "fromScale": 1, "seconds": 0.4, "ease": "OutBack", "delay": 0}
//                                                            each time it is shown it comes in
//                                                            from there to its place (real time)
//   "active": false                                          starts switched off
//   "scale":  1.2
//
// A button or toggle names an action registered before the page files are read (every part of
// the game registers its actions when it is installed); a name nobody registered is refused with
// the page file. Invoking an unknown name from code is logged once and does nothing.
#include <functional>
#include <string>

#include "engine/json.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

namespace UIElements {

// A control's action: `argument` is the control's "argument" text ("" when absent); a toggle
// passes "on" or "off".
using Action = std::function<void(const std::string& argument)>;
void RegisterAction(std::string name, Action action);
// Runs the action; false (logged once per name) when no action has that name.
bool Invoke(const std::string& name, const std::string& argument);
bool HasAction(const std::string& name);
// What a toggle bound to the action `name` shows when it is shown (its switch's current value).
using State = std::function<bool()>;
void RegisterState(std::string name, State state);

// Adds the element's widgets. False, with a reason, when a member is malformed.
bool AddWidgets(Engine::GameObject& go, const Engine::Json& element, std::string* error);
// Connects the widgets that name children (toggle marks, slider fills) once the children exist.
bool LinkChildren(Engine::GameObject& go, const Engine::Json& element, std::string* error);
// Whether the element starts switched on ("active", default true).
bool StartsActive(const Engine::Json& element);

// Colours in the page files: "#rrggbb", "#rrggbbaa" or a list of three or four numbers 0..1.
bool ReadColor(const Engine::Json& value, float out[4]);

}  // namespace UIElements
}  // namespace Kestrel
