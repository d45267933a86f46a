#pragma once
// Pages and panels as data: one file a page, content/ui/pages/NAME.json, holding the page, the
// panel of the same name and the place of that panel among all others:
//
//   {"order": 30, "page": {"name": "Field", "panels": ["Field"], ...}, "panel": {"name": "Field", ...}}
//
// Panels are built in ascending "order" (later ones are drawn over earlier ones); a file may hold
// an "overlay" instead of a panel. Merged, the files make one document that lists panels —
// interface elements with an optional show and hide clip, a rectangle, child elements and
// behaviours bound by type name — and pages, each naming the panels it shows and those it leaves
// alone:
//
//   {"panels": [{"name": "Field",
//                "show": {"clip": "FieldShow", "length": 0.3, "effect": "Fade"}, "hide": "...",
//                "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
//                         "sizeDelta": [0, 0], "pivot": [0.5, 0.5]},
//                "behaviours": ["FieldArea", {"type": "FieldBackground", "rectRange": 20}],
//                "children": [ ...elements of the same shape, without clips... ]}],
//    "pages": [{"name": "Field", "panels": ["Field"], "ignoring_panels": [], "soundtrack": "Field",
//               "setTimeScale": true, "timeScale": 1}]}
//
// An element without "rect" fills its parent. A clip given as a bare name uses the default
// length and effect. Elements carry widgets ("image", "text", "button", ... see ui_elements.h);
// behaviours are added after the element's children, so they can find the parts they drive by
// name. "overlays", next to "panels", lists elements that are no panel and are always shown over
// every page.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Transform;
}
class UIAssistant;

class PageTable {
public:
    // Adds a behaviour to an element; `params` is the behaviour's object in the file (or an empty
    // object). False, with a reason, when the parameters are wrong.
    using Behaviour = std::function<bool(Engine::GameObject& element, const Engine::Json& params, std::string* error)>;
    static void RegisterBehaviour(std::string type, Behaviour make);
    static bool HasBehaviour(std::string_view type);

    // Builds the panels under the page system's object and sets its pages. A text that cannot be
    // read is refused with the reason, and nothing is built.
    static bool Load(UIAssistant& ui, std::string_view jsonText, std::string* error = nullptr);
    static bool LoadDocument(UIAssistant& ui, const Engine::Json& document, std::string* error = nullptr);
    // Merges the page files (path and text of each) into one document; false, with the reason
    // naming the file, when one cannot be read or two define the same name.
    static bool MergePageFiles(const std::vector<std::pair<std::string, std::string>>& files, Engine::Json& document,
                               std::string* error);
    // Builds one element and its children under `parent`, as the insides of panels are built: the
    // rows a behaviour makes from a template in its parameters. None, with the reason, when the
    // element is malformed (nothing of it is left under `parent` then).
    static Engine::GameObject* BuildElement(const Engine::Json& element, Engine::Transform* parent, std::string* error = nullptr);
    // Reads every page file of the content folder `folder` and builds them.
    static bool LoadFolder(UIAssistant& ui, const char* folder, std::string* error = nullptr);
};

}  // namespace Kestrel
