/*
 * Builds the interface from JSON: panels and overlays become trees of game objects under one
 * holder, and pages become records that name the panels they use. LoadFolder reads the files,
 * MergePageFiles joins them into one document, and LoadDocument builds it; Load enters at that
 * last step with a document already joined. The helpers report bad input by throwing ReadError,
 * which LoadDocument and BuildElement catch, undo what was built and turn into an error text.
 * Behaviours come from a shared table that has to be filled before elements using them are built.
 */
#include "game/shell/page_table.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/skeleton_animation.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {
namespace {
using Engine::Json;

// The table is a local static, created at the first call, so a registration made during static
// initialisation of another source finds it ready.
std::map<std::string, PageTable::Behaviour, std::less<>>& Behaviours() {
    static std::map<std::string, PageTable::Behaviour, std::less<>> table;
    return table;
}

// Thrown by Fail at any depth of the recursion and caught in LoadDocument and BuildElement, so the
// helpers between need no error returns.
struct ReadError {
    std::string message;
};

// `where` grows with the depth and leads to the faulty element: a nameless third child of the
// first panel, Shop, reads "panels[0] (Shop).children[2]: needs a "name"".
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ReadError{where + ": " + what}; }

// Only an absent key gives the fallback; a value of another type, null included, is an error.
std::string Text(const Json& o, const char* key, const std::string& where, const std::string& fallback = "") {
    if (!o.contains(key)) return fallback;
    if (!o[key].is_string()) Fail(where, std::string("\"") + key + "\" must be a text");
    return o[key].get<std::string>();
}

std::vector<std::string> Names(const Json& o, const char* key, const std::string& where) {
    std::vector<std::string> out;
    if (!o.contains(key)) return out;
    const Json& list = o[key];
    if (!list.is_array()) Fail(where, std::string("\"") + key + "\" must be a list of names");
    for (const Json& n : list) {
        if (!n.is_string()) Fail(where, std::string("\"") + key + "\" must be a list of names");
        out.push_back(n.get<std::string>());
    }
    return out;
}

Engine::Vector2 Pair(const Json& rect, const char* key, Engine::Vector2 fallback, const std::string& where) {
    if (!rect.contains(key)) return fallback;
    const Json& v = rect[key];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        Fail(where, std::string("\"") + key + "\" must be two numbers");
    return {v[0].get<float>(), v[1].get<float>()};
}

void ReadRect(const Json& element, Engine::RectTransform& rt, const std::string& where) {
    // Stretched first, so an element without "rect" keeps that layout and a partial "rect" changes
    // only the values it names: each Pair call falls back on what is already set.
    rt.Stretch();
    if (!element.contains("rect")) return;
    const Json& r = element["rect"];
    if (!r.is_object()) Fail(where, "\"rect\" must be an object");
    rt.anchorMin = Pair(r, "anchorMin", rt.anchorMin, where);
    rt.anchorMax = Pair(r, "anchorMax", rt.anchorMax, where);
    rt.pivot = Pair(r, "pivot", rt.pivot, where);
    rt.anchoredPosition = Pair(r, "anchoredPosition", rt.anchoredPosition, where);
    rt.sizeDelta = Pair(r, "sizeDelta", rt.sizeDelta, where);
}

// A show or hide clip: a bare clip name, or {"clip", "length", "effect"}. "" when absent.
std::string ReadClip(const Json& panel, const char* key, bool hiding, std::vector<Engine::AnimationClipData>& clips,
                     const std::string& where) {
    // null counts as absent, so a file can say outright that a panel has no clip.
    if (!panel.contains(key) || panel[key].is_null()) return "";
    const Json& c = panel[key];
    Engine::AnimationClipData clip;
    clip.hiding = hiding;
    const std::string at = where + "." + key;
    if (c.is_string()) {
        clip.name = c.get<std::string>();
    } else if (c.is_object()) {
        clip.name = Text(c, "clip", at);
        if (c.contains("length")) {
            if (!c["length"].is_number() || c["length"].get<double>() < 0) Fail(at, "\"length\" must be seconds (0 or more)");
            clip.length = c["length"].get<float>();
        }
        if (c.contains("effect")) {
            const std::string effect = Text(c, "effect", at);
            if (!Engine::ParsePanelEffect(effect, clip.effect)) Fail(at, "unknown effect \"" + effect + "\"");
        }
    } else {
        Fail(where, std::string("\"") + key + "\" must be a clip name or a clip object");
    }
    // A clip without a name is no clip: {"length": 1} passes the checks above but adds nothing,
    // and the panel gets "".
    if (clip.name.empty()) return "";
    // `clips` holds the clips of this panel alone. The panel refers to them by name, so "Pop" for
    // both show and hide would be ambiguous and fails at the hide clip.
    for (const auto& known : clips)
        if (known.name == clip.name) Fail(at, "clip \"" + clip.name + "\" is given twice");
    clips.push_back(clip);
    return clip.name;
}

void AddBehaviours(const Json& element, Engine::GameObject& go, const std::string& where) {
    if (!element.contains("behaviours")) return;
    const Json& list = element["behaviours"];
    if (!list.is_array()) Fail(where, "\"behaviours\" must be a list");
    for (const Json& b : list) {
        std::string type;
        Json params = Json::object();
        if (b.is_string()) {
            type = b.get<std::string>();
        } else if (b.is_object()) {
            type = Text(b, "type", where);
            // The maker receives the whole object, "type" included; a behaviour given as a bare
            // name gets an empty object instead.
            params = b;
        } else {
            Fail(where, "a behaviour is a type name or an object with a \"type\"");
        }
        auto it = Behaviours().find(type);
        // A misspelt or unregistered type stops the whole build instead of leaving an element
        // without its behaviour.
        if (it == Behaviours().end()) Fail(where, "unknown behaviour \"" + type + "\"");
        std::string why;
        if (!it->second(go, params, &why)) Fail(where + " behaviour " + type, why);
    }
}

// Creates one element and, by recursion, its children. `panel` is true only for the roots in
// "panels", which alone get the clips and a CPanel. The element comes back switched off: children,
// overlays and BuildElement's root are then set by StartsActive, while panels stay off until the
// page system shows them.
Engine::GameObject* BuildTree(const Json& element, Engine::Transform* parent, bool panel, std::set<std::string>& names,
                                 const std::string& where) {
    if (!element.is_object()) Fail(where, "expected an object");
    const std::string name = Text(element, "name", where);
    if (name.empty()) Fail(where, "needs a \"name\"");
    // The set is touched for panels only, so children and overlays may repeat a name.
    if (panel && !names.insert(name).second) Fail(where, "panel \"" + name + "\" is defined twice");
    const std::string at = where + " (" + name + ")";

    Engine::GameObject* go = parent->gameObject->world->CreateUIObject(name, parent);
    // Built switched off: components wake when the page system first shows the element.
    go->SetActive(false);
    ReadRect(element, *static_cast<Engine::RectTransform*>(go->transform), at);
    std::string why;
    if (!UIElements::AddWidgets(*go, element, &why)) Fail(at, why);
    if (panel) {
        std::vector<Engine::AnimationClipData> clips;
        const std::string show = ReadClip(element, "show", false, clips, at);
        const std::string hide = ReadClip(element, "hide", true, clips, at);
        go->AddComponent<Engine::CanvasGroup>();
        // The animation holds the clip data and CPanel only the names, where "" means ReadClip
        // added no clip.
        go->AddComponent<Engine::ClipAnimation>()->clips = std::move(clips);
        CPanel* p = go->AddComponent<CPanel>();
        p->show = show;
        p->hide = hide;
    }
    if (element.contains("children")) {
        const Json& children = element["children"];
        if (!children.is_array()) Fail(at, "\"children\" must be a list");
        for (size_t i = 0; i < children.size(); ++i) {
            Engine::GameObject* child = BuildTree(children[i], go->transform, false, names, at + ".children[" + std::to_string(i) + "]");
            child->SetActive(UIElements::StartsActive(children[i]));  // shown with its panel
        }
    }
    // Runs once the loop has created all the children, and before the behaviours are made.
    if (!UIElements::LinkChildren(*go, element, &why)) Fail(at, why);
    // After the children: behaviours find the parts they drive among them.
    AddBehaviours(element, *go, at);
    return go;
}

// `panels` has to be complete by now, since both lists are checked against it; LoadDocument
// therefore builds all panels before it reads a page.
UIAssistant::Page ReadPage(const Json& p, const std::set<std::string>& panels, const std::string& where) {
    if (!p.is_object()) Fail(where, "expected an object");
    UIAssistant::Page page;
    page.name = Text(p, "name", where);
    if (page.name.empty()) Fail(where, "needs a \"name\"");
    const std::string at = where + " (" + page.name + ")";
    page.panels = Names(p, "panels", at);
    page.ignoring_panels = Names(p, "ignoring_panels", at);
    for (const auto* list : {&page.panels, &page.ignoring_panels})
        for (const std::string& n : *list)
            if (!panels.count(n)) Fail(at, "names panel \"" + n + "\", which is not defined");
    // An absent soundtrack becomes "-", which keeps it distinct from an empty one written in the
    // file.
    page.soundtrack = Text(p, "soundtrack", at, "-");
    if (p.contains("setTimeScale")) {
        if (!p["setTimeScale"].is_boolean()) Fail(at, "\"setTimeScale\" must be true or false");
        page.setTimeScale = p["setTimeScale"].get<bool>();
    }
    if (p.contains("timeScale")) {
        if (!p["timeScale"].is_number() || p["timeScale"].get<double>() < 0) Fail(at, "\"timeScale\" must be a number, 0 or more");
        page.timeScale = p["timeScale"].get<float>();
    }
    return page;
}
}  // namespace

// Registering a type again replaces its earlier maker.
void PageTable::RegisterBehaviour(std::string type, Behaviour make) { Behaviours()[std::move(type)] = std::move(make); }

bool PageTable::HasBehaviour(std::string_view type) { return Behaviours().count(type) > 0; }

bool PageTable::Load(UIAssistant& ui, std::string_view jsonText, std::string* error) {
    Json doc;
    std::string parseError;
    if (!Engine::ParseJson(jsonText, doc, &parseError)) {
        if (error) *error = parseError;
        return false;
    }
    return LoadDocument(ui, doc, error);
}

bool PageTable::MergePageFiles(const std::vector<std::pair<std::string, std::string>>& files, Json& document,
                               std::string* error) {
    struct Entry {
        double order;
        std::string file;
        const char* kind;
        Json element;
    };
    std::vector<Entry> elements;
    Json pages = Json::array();
    std::vector<Json> docs(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [path, text] = files[i];
        auto fail = [&](const std::string& why) {
            if (error) *error = path + ": " + why;
            return false;
        };
        std::string parseError;
        Json& doc = docs[i];
        if (!Engine::ParseJson(text, doc, &parseError)) return fail(parseError);
        if (!doc.is_object()) return fail("expected an object");
        if (!doc.contains("order") || !doc["order"].is_number()) return fail("needs a number \"order\"");
        // "ui/pages/Shop.json" gives "Shop", the name each part of that file must carry.
        const std::string stem = std::filesystem::path(path).stem().string();
        bool any = false;
        for (const char* kind : {"page", "panel", "overlay"}) {
            if (!doc.contains(kind)) continue;
            any = true;
            const Json& part = doc[kind];
            if (!part.is_object() || !part.contains("name") || !part["name"].is_string() || part["name"].get<std::string>() != stem)
                return fail(std::string("its \"") + kind + "\" must be an object named \"" + stem + "\" like the file");
            // Pages stay in the order of the files; "order" places only panels and overlays.
            if (std::string(kind) == "page")
                pages.push_back(part);
            else
                elements.push_back({doc["order"].get<double>(), path, kind, part});
        }
        if (!any) return fail("holds no \"page\", \"panel\" or \"overlay\"");
    }
    // A stable sort keeps files of equal order in their given sequence: A with 20, B with 10 and C
    // with 20 come out as B, A, C. LoadDocument creates the elements in this sequence.
    std::stable_sort(elements.begin(), elements.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    Json panels = Json::array(), overlays = Json::array();
    // Splitting after the sort leaves both lists in order.
    for (Entry& e : elements) (std::string(e.kind) == "panel" ? panels : overlays).push_back(std::move(e.element));
    document = Json::object();
    document["panels"] = std::move(panels);
    document["overlays"] = std::move(overlays);
    document["pages"] = std::move(pages);
    return true;
}

// All files are read before anything is built, and one unreadable file ends the load, so no
// partial set of pages appears.
bool PageTable::LoadFolder(UIAssistant& ui, const char* folder, std::string* error) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& path : Engine::Application::ListResources(folder, ".json")) {
        std::string text;
        if (!Engine::Application::ReadResource(path, text)) {
            if (error) *error = path + " cannot be read";
            return false;
        }
        files.emplace_back(path, std::move(text));
    }
    if (files.empty()) {
        // An empty folder is a failure too, since the game would otherwise start without a page.
        if (error) *error = std::string("no page files in ") + folder;
        return false;
    }
    Json doc;
    return MergePageFiles(files, doc, error) && LoadDocument(ui, doc, error);
}

Engine::GameObject* PageTable::BuildElement(const Json& element, Engine::Transform* parent, std::string* error) {
    if (!parent) return nullptr;
    // A fault can strike deep in the tree, after the root already hangs under the parent. If the
    // parent had 3 children and now has 4, the handler destroys the last one until 3 are left.
    // DestroyImmediate is needed there, because the loop waits for the count to fall.
    const int before = parent->childCount();
    try {
        // Needed only for the signature: with `panel` false, BuildTree leaves it empty.
        std::set<std::string> names;
        Engine::GameObject* go = BuildTree(element, parent, false, names, "element");
        go->SetActive(UIElements::StartsActive(element));
        return go;
    } catch (const ReadError& e) {
        // What was built before the fault goes again.
        Engine::World* world = parent->gameObject->world;
        while (parent->childCount() > before) world->DestroyImmediate(parent->GetChild(parent->childCount() - 1)->gameObject);
        if (error) *error = e.message;
        return nullptr;
    }
}

bool PageTable::LoadDocument(UIAssistant& ui, const Json& doc, std::string* error) {
    Engine::World* world = ui.gameObject->world;
    // Everything is built below this one object, so a failed load is undone by destroying it.
    Engine::GameObject* holder = world->CreateUIObject("Panels", ui.transform);
    static_cast<Engine::RectTransform*>(holder->transform)->Stretch();
    try {
        if (!doc.is_object() || !doc.contains("panels") || !doc["panels"].is_array() || !doc.contains("pages") ||
            !doc["pages"].is_array())
            Fail("pages", "expected an object with the lists \"panels\" and \"pages\"");
        // Filled while the panels are built, then used to check the pages. Overlays add nothing to
        // it, so a page that lists an overlay as a panel is refused.
        std::set<std::string> names;
        const Json& panels = doc["panels"];
        for (size_t i = 0; i < panels.size(); ++i)
            BuildTree(panels[i], holder->transform, true, names, "panels[" + std::to_string(i) + "]");
        // Overlays are not panels: always shown, over every page (the fly-in layer).
        if (doc.contains("overlays")) {
            const Json& overlays = doc["overlays"];
            if (!overlays.is_array()) Fail("overlays", "expected a list of elements");
            for (size_t i = 0; i < overlays.size(); ++i) {
                const std::string at = "overlays[" + std::to_string(i) + "]";
                Engine::GameObject* overlay = BuildTree(overlays[i], holder->transform, false, names, at);
                overlay->SetActive(UIElements::StartsActive(overlays[i]));
            }
        }
        std::vector<UIAssistant::Page> pages;
        std::set<std::string> pageNames;
        const Json& list = doc["pages"];
        for (size_t i = 0; i < list.size(); ++i) {
            UIAssistant::Page page = ReadPage(list[i], names, "pages[" + std::to_string(i) + "]");
            if (!pageNames.insert(page.name).second) Fail("pages[" + std::to_string(i) + "]", "page \"" + page.name + "\" is defined twice");
            pages.push_back(std::move(page));
        }
        // Assigned only when the whole document has passed; after a failure the assistant still
        // has its previous pages.
        ui.pages = std::move(pages);
    } catch (const ReadError& e) {
        world->DestroyImmediate(holder);
        if (error) *error = e.message;
        return false;
    }
    // Clears what an earlier attempt may have left in the caller's string.
    if (error) error->clear();
    return true;
}

}  // namespace Kestrel
