/*
 * Turns the widget members of a page element into components and keeps the tables of named actions
 * and states that those widgets use. An element is built in two steps: AddWidgets first, then,
 * once its children exist, LinkChildren, which connects sliders and toggles to the child objects
 * they drive. Buttons and toggles store an action's name and go through Invoke when used, so the
 * action must be registered before the element is built. Errors travel back as false with a
 * reason, and an object whose build failed may be left half set up.
 */
#include "game/shell/ui_elements.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/shell/localized_text.h"

namespace Kestrel::UIElements {
namespace {
using Engine::Json;

// A static inside a function is made at its first use, so registering works even from another
// file's static initialisation.
std::map<std::string, Action, std::less<>>& Actions() {
    static std::map<std::string, Action, std::less<>> table;
    return table;
}

// Returns false in every case, so a caller can report and leave in one statement. A null error
// pointer just drops the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the present value of a switch for ToggleView. The key is the toggle's action name, so a
// state has to be registered under the same name as its action.
std::map<std::string, State, std::less<>>& States() {
    static std::map<std::string, State, std::less<>> table;
    return table;
}

// Shows a slider's value as the fill of an image, whoever sets the value.
class SliderView : public Engine::Component {
public:
    Engine::Ref<Engine::Slider> slider;
    Engine::Ref<Engine::Image> fill;
    // Polled in LateUpdate, so a value set during the frame's Update is shown in that same frame
    // without the setter knowing of this view.
    void LateUpdate() override {
        Engine::Slider* s = slider.get();
        Engine::Image* f = fill.get();
        if (!s || !f) return;
        const float span = s->maxValue - s->minValue;
        // A range of 0 to 20 at value 5 fills 0.25. An empty or reversed range gives 0 instead of
        // a division by zero, and values outside the range are clamped.
        f->fillAmount = span > 0 ? std::clamp((s->value - s->minValue) / span, 0.f, 1.f) : 0.f;
    }
};

// Keeps a toggle's mark in step with its state, and reads the state from its action's owner
// each time it is shown.
class ToggleView : public Engine::Component {
public:
    Engine::Ref<Engine::Toggle> toggle;
    Engine::Ref<Engine::GameObject> mark;
    std::string action;
    void OnEnable() override {
        // Shown again: the switch may have changed elsewhere; showing it changes nothing.
        if (Engine::Toggle* t = toggle.get()) {
            // Looked up at each showing, so a state registered after the toggle was built is still
            // found. Without one the toggle keeps the value it has.
            auto state = States().find(action);
            if (state != States().end() && state->second) t->isOn = state->second();
        }
        // Sets the mark at once, so that it does not show the old state until the next LateUpdate.
        LateUpdate();
    }
    void LateUpdate() override {
        Engine::Toggle* t = toggle.get();
        Engine::GameObject* m = mark.get();
        // The mark is missing until LinkChildren has run, and stays so when the file names none.
        // SetActive is called on a difference, not each frame.
        if (t && m && m->activeSelf() != t->isOn) m->SetActive(t->isOn);
    }
};

// Lays the active children out left to right, centred on the element, each at its own width.
class RowLayout : public Engine::Component {
public:
    float spacing = 0;
    // Runs every frame, so a child that is shown, hidden or resized moves the others without any
    // call to this class. The first pass measures, the second places; both must skip the same
    // children or the row would be off centre.
    void LateUpdate() override {
        float total = 0;
        int count = 0;
        for (Engine::Transform* child : transform->children()) {
            if (!child->isRect() || !child->gameObject->activeSelf()) continue;
            auto* rt = static_cast<Engine::RectTransform*>(child);
            // sizeDelta.x is taken as the width, which holds for children of fixed size but not
            // for ones stretched across the parent.
            total += rt->sizeDelta.x;
            ++count;
        }
        if (count == 0) return;
        total += spacing * static_cast<float>(count - 1);
        // Too many for the width: all of them smaller, rather than spilling over.
        const auto* own = transform->isRect() ? static_cast<const Engine::RectTransform*>(transform) : nullptr;
        const float width = own ? own->rect().width : 0;
        // Three children 100 wide with spacing 10 need 320. In a width of 160 that gives k = 0.5,
        // so x starts at -80 and the children cover -80 to -30, -25 to 25 and 30 to 80. A width of
        // 0 or less, or an element without a rectangle, leaves the scale at 1.
        const float k = width > 0 && total > width ? width / total : 1;
        float x = -total * k / 2;
        for (Engine::Transform* child : transform->children()) {
            if (!child->isRect() || !child->gameObject->activeSelf()) continue;
            auto* rt = static_cast<Engine::RectTransform*>(child);
            // Written each frame, so the row owns its children's scale and a "scale" given to a
            // child in the page file does not last.
            child->localScale = {k, k, 1};
            const float w = rt->sizeDelta.x * k;
            // Only the horizontal anchor and position are set; the height and vertical place stay
            // as the page gave them.
            rt->anchorMin.x = rt->anchorMax.x = 0.5f;
            // x is the child's left edge, while anchoredPosition refers to the pivot, hence the
            // share of the width added here.
            rt->anchoredPosition.x = x + w * rt->pivot.x;
            x += w + spacing * k;
        }
    }
};

// Each time the element is shown it comes in from an offset and/or a scale to where it is laid
// out, on real time (pages that pause the game animate all the same).
class Entrance : public Engine::Component {
public:
    Engine::Vector2 offset;
    float fromScale = 1;
    float seconds = 0.4f;
    float delay = 0;
    Engine::Ease ease = Engine::Ease::OutBack;

    // The rest pose is read once, before OnEnable moves the element. A place assigned later is not
    // picked up: the next showing or hiding returns to this one.
    void Awake() override {
        if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform)) rest_ = rt->anchoredPosition;
        restScale_ = transform->localScale;
    }
    void OnEnable() override {
        auto* rt = dynamic_cast<Engine::RectTransform*>(transform);
        if (!rt) return;
        // Ends an entrance still under way, so that two tweens do not write the same transform.
        Engine::DOKill(transform);
        // Placed at the start by hand, because with a delay the tween may not write anything until
        // the delay is over and the element would show at rest first.
        rt->anchoredPosition = rest_ + offset;
        transform->localScale = restScale_ * fromScale;
        Engine::Ref<Engine::RectTransform> self(rt);
        const Engine::Vector2 from = rest_ + offset, to = rest_;
        const Engine::Vector3 s0 = restScale_ * fromScale, s1 = restScale_;
        // One tween from 0 to 1 drives position and scale together. With an offset of 100 the
        // element is 50 away from rest at k = 0.5; an ease such as OutBack takes k briefly past 1,
        // which carries it a little beyond rest and back.
        auto move = Engine::Tweens::To([] { return 0.f; },
                                       [self, from, to, s0, s1](float k) {
                                           if (Engine::RectTransform* r = self.get()) {
                                               r->anchoredPosition = from + (to - from) * k;
                                               r->localScale = s0 + (s1 - s0) * k;
                                           }
                                       },
                                       1.f, seconds);
        // SetTarget ties the tween to the transform, which is how the DOKill calls in OnEnable and
        // OnDisable find it.
        move->SetEase(ease).SetDelay(delay).SetUpdate(true).SetTarget(transform);
    }
    void OnDisable() override {
        // Hidden halfway, the element would otherwise stay at a point between start and rest. The
        // kill comes first so that the tween cannot overwrite the restored pose.
        Engine::DOKill(transform);
        if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform)) rt->anchoredPosition = rest_;
        transform->localScale = restScale_;
    }

private:
    Engine::Vector2 rest_;
    Engine::Vector3 restScale_{1, 1, 1};
};

// Action names already warned about, so that a button pressed repeatedly logs its missing action
// once.
std::set<std::string>& Reported() {
    static std::set<std::string> names;
    return names;
}

// A missing key counts as success and leaves `out` untouched, so callers put the default there
// beforehand. A key of the wrong type is an error, not a reason to use the default. ReadBool,
// ReadText and ReadColorMember follow the same rule.
bool ReadNumber(const Json& o, const char* key, float& out, std::string* error) {
    if (!o.contains(key)) return true;
    if (!o[key].is_number()) return Fail(error, std::string("\"") + key + "\" must be a number");
    out = o[key].get<float>();
    return true;
}

bool ReadBool(const Json& o, const char* key, bool& out, std::string* error) {
    if (!o.contains(key)) return true;
    if (!o[key].is_boolean()) return Fail(error, std::string("\"") + key + "\" must be true or false");
    out = o[key].get<bool>();
    return true;
}

bool ReadText(const Json& o, const char* key, std::string& out, std::string* error) {
    if (!o.contains(key)) return true;
    if (!o[key].is_string()) return Fail(error, std::string("\"") + key + "\" must be a text");
    out = o[key].get<std::string>();
    return true;
}

bool ReadColorMember(const Json& o, Engine::Color& out, std::string* error) {
    if (!o.contains("color")) return true;
    // Read into a local array first, because ReadColor may have written some channels before it
    // fails; `out` changes only for a valid color.
    float c[4];
    if (!ReadColor(o["color"], c)) return Fail(error, "\"color\" must be \"#rrggbb\", \"#rrggbbaa\" or three or four numbers 0..1");
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool AddImage(Engine::GameObject& go, const Json& o, std::string* error) {
    if (!o.is_object()) return Fail(error, "\"image\" must be an object");
    auto* image = go.AddComponent<Engine::Image>();
    // Members are read straight into the new component, so whatever the file leaves out keeps the
    // component's own default.
    if (!ReadText(o, "sprite", image->sprite, error) || !ReadColorMember(o, image->color, error) ||
        !ReadNumber(o, "fillAmount", image->fillAmount, error) || !ReadBool(o, "preserveAspect", image->preserveAspect, error) ||
        !ReadBool(o, "raycastTarget", image->raycastTarget, error))
        return false;
    std::string type = "Simple", method = "Horizontal";
    if (!ReadText(o, "type", type, error) || !ReadText(o, "fillMethod", method, error)) return false;
    using T = Engine::Image::Type;
    using M = Engine::Image::FillMethod;
    static const std::map<std::string, T, std::less<>> types{{"Simple", T::Simple}, {"Sliced", T::Sliced}, {"Filled", T::Filled}};
    static const std::map<std::string, M, std::less<>> methods{
        {"Horizontal", M::Horizontal}, {"Vertical", M::Vertical}, {"Radial360", M::Radial360}};
    // Names match exactly, upper and lower case included; an unknown one is refused instead of
    // falling back to "Simple".
    auto t = types.find(type);
    if (t == types.end()) return Fail(error, "unknown image type \"" + type + "\"");
    auto m = methods.find(method);
    if (m == methods.end()) return Fail(error, "unknown fill method \"" + method + "\"");
    image->type = t->second;
    image->fillMethod = m->second;
    return true;
}

bool AddText(Engine::GameObject& go, const Json& o, std::string* error) {
    if (!o.is_object()) return Fail(error, "\"text\" must be an object");
    auto* text = go.AddComponent<Engine::Text>();
    // Read as a float because ReadNumber deals in floats, starting from the component's own size
    // as default. A size of 23.6 passes the range check and is rounded to 24.
    float size = static_cast<float>(text->fontSize);
    std::string align = "MiddleCenter";
    if (!ReadText(o, "text", text->text, error) || !ReadNumber(o, "fontSize", size, error) ||
        !ReadBool(o, "bold", text->bold, error) || !ReadBool(o, "outline", text->outline, error) ||
        !ReadText(o, "font", text->font, error) ||
        !ReadColorMember(o, text->color, error) || !ReadText(o, "alignment", align, error))
        return false;
    if (size < 1 || size > 400) return Fail(error, "\"fontSize\" must be between 1 and 400");
    text->fontSize = static_cast<int>(std::lround(size));
    using A = Engine::Text::Align;
    static const std::map<std::string, A, std::less<>> aligns{
        {"UpperLeft", A::UpperLeft},   {"UpperCenter", A::UpperCenter},   {"UpperRight", A::UpperRight},
        {"MiddleLeft", A::MiddleLeft}, {"MiddleCenter", A::MiddleCenter}, {"MiddleRight", A::MiddleRight},
        {"LowerLeft", A::LowerLeft},   {"LowerCenter", A::LowerCenter},   {"LowerRight", A::LowerRight}};
    auto a = aligns.find(align);
    if (a == aligns.end()) return Fail(error, "unknown alignment \"" + align + "\"");
    text->alignment = a->second;
    std::string key;
    if (!ReadText(o, "key", key, error)) return false;
    // Without a key the literal "text" stands by itself and does not follow the language.
    if (!key.empty()) LocalizedText::Attach(go, std::move(key));
    return true;
}

bool AddButton(Engine::GameObject& go, const Json& o, std::string* error) {
    if (!o.is_object()) return Fail(error, "\"button\" must be an object");
    std::string action, argument;
    if (!ReadText(o, "action", action, error) || !ReadText(o, "argument", argument, error)) return false;
    if (action.empty()) return Fail(error, "a button needs an \"action\"");
    // Checked while building, so a misspelt name fails when the page is loaded and not at the
    // first press.
    if (!HasAction(action)) return Fail(error, "no page action named \"" + action + "\"");
    auto* button = go.AddComponent<Engine::Button>();
    // Finds the image or text that AddWidgets put on the object just before; with neither there is
    // no target graphic.
    button->targetGraphic = go.GetComponent<Engine::Graphic>();
    Engine::Ref<Engine::Transform> self(go.transform);
    // The name and argument are captured by value because the JSON element need not outlive the
    // build. The transform is held by a Ref and tested at each press.
    button->onClick.AddListener([action, argument, self] {
        // A short squeeze says the press was taken, also while the game is paused.
        if (Engine::Transform* t = self.get()) {
            // Ends the squeeze of an earlier press first, so that quick presses do not each start
            // from an already squeezed scale.
            Engine::DOKill(t, true);
            Engine::DOPunchScale(t, {-0.08f, -0.08f, 0}, 0.18f, 4, 1)->SetUpdate(true).SetTarget(t);
        }
        Invoke(action, argument);
    });
    return true;
}

bool AddToggle(Engine::GameObject& go, const Json& o, std::string* error) {
    if (!o.is_object()) return Fail(error, "\"toggle\" must be an object");
    std::string action;
    if (!ReadText(o, "action", action, error)) return false;
    if (action.empty()) return Fail(error, "a toggle needs an \"action\"");
    if (!HasAction(action)) return Fail(error, "no page action named \"" + action + "\"");
    auto* toggle = go.AddComponent<Engine::Toggle>();
    toggle->targetGraphic = go.GetComponent<Engine::Graphic>();
    // The action receives the new state as the text "on" or "off"; a toggle has no "argument"
    // member of its own.
    toggle->onValueChanged.AddListener([action](bool on) { Invoke(action, on ? "on" : "off"); });
    auto* view = go.AddComponent<ToggleView>();
    view->toggle = toggle;
    // The name doubles as the key for the state lookup. The mark is filled in later by
    // LinkChildren, since the children do not exist yet.
    view->action = action;
    return true;
}
}  // namespace

// Registering a name again replaces the earlier action, also for buttons already built, since they
// look it up by name at each press.
void RegisterAction(std::string name, Action action) { Actions()[std::move(name)] = std::move(action); }

bool HasAction(const std::string& name) { return Actions().count(name) > 0; }

void RegisterState(std::string name, State state) { States()[std::move(name)] = std::move(state); }

// An unknown name gives false and one warning per name; otherwise true, which says that the action
// ran, not that it achieved anything.
bool Invoke(const std::string& name, const std::string& argument) {
    auto it = Actions().find(name);
    if (it == Actions().end()) {
        if (Reported().insert(name).second) Engine::Log::Warning("no interface action named '" + name + "'");
        return false;
    }
    Action copy = it->second;  // the action may replace itself
    copy(argument);
    return true;
}

// For "#ff8000" the pairs give 255, 128 and 0, so the channels become 1, about 0.5 and 0, with
// alpha left at 1. On false some channels may already be written, so the caller must not use them.
bool ReadColor(const Json& v, float out[4]) {
    out[3] = 1;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // Seven characters are the sign and three pairs, nine add the alpha pair. Checking the
        // length first also keeps s[i + 1] below within the text.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        for (size_t i = 1; i < s.size(); i += 2) {
            const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return false;
            out[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        return true;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        const float f = v[i].get<float>();
        // Written as a negation so that a NaN, which fails both comparisons, is refused too.
        if (!(f >= 0 && f <= 1)) return false;
        out[i] = f;
    }
    return true;
}

// Reads the flag without applying it. A missing or malformed value counts as active; AddWidgets is
// the one that reports the malformed one.
bool StartsActive(const Json& element) {
    return !element.contains("active") || !element["active"].is_boolean() || element["active"].get<bool>();
}

// The order matters: image and text come before button and toggle, which take the graphic already
// on the object as their target. Children play no part here; links to them wait for LinkChildren.
bool AddWidgets(Engine::GameObject& go, const Json& element, std::string* error) {
    if (element.contains("active") && !element["active"].is_boolean()) return Fail(error, "\"active\" must be true or false");
    if (element.contains("scale")) {
        if (!element["scale"].is_number()) return Fail(error, "\"scale\" must be a number");
        const float s = element["scale"].get<float>();
        go.transform->localScale = {s, s, 1};
    }
    if (element.contains("canvas")) {
        const Json& c = element["canvas"];
        if (!c.is_object()) return Fail(error, "\"canvas\" must be an object");
        auto* canvas = go.AddComponent<Engine::Canvas>();
        float order = 0;
        if (!ReadNumber(c, "sortingOrder", order, error)) return false;
        // Read as a float and cut to a whole number, so 2.9 becomes 2.
        canvas->sortingOrder = static_cast<int>(order);
    }
    if (element.contains("image") && !AddImage(go, element["image"], error)) return false;
    if (element.contains("text") && !AddText(go, element["text"], error)) return false;
    if (element.contains("button") && !AddButton(go, element["button"], error)) return false;
    if (element.contains("toggle") && !AddToggle(go, element["toggle"], error)) return false;
    if (element.contains("slider")) {
        if (!element["slider"].is_object()) return Fail(error, "\"slider\" must be an object");
        // The slider displays a value and takes no input. Its visible part is the child image that
        // LinkChildren connects.
        go.AddComponent<Engine::Slider>()->interactable = false;
    }
    if (element.contains("entrance")) {
        const Json& e = element["entrance"];
        if (!e.is_object()) return Fail(error, "\"entrance\" must be an object");
        auto* entrance = go.AddComponent<Entrance>();
        if (e.contains("offset")) {
            const Json& o = e["offset"];
            if (!o.is_array() || o.size() != 2 || !o[0].is_number() || !o[1].is_number())
                return Fail(error, "\"offset\" must be two numbers");
            entrance->offset = {o[0].get<float>(), o[1].get<float>()};
        }
        std::string ease = "OutBack";
        if (!ReadNumber(e, "fromScale", entrance->fromScale, error) || !ReadNumber(e, "seconds", entrance->seconds, error) ||
            !ReadNumber(e, "delay", entrance->delay, error) || !ReadText(e, "ease", ease, error))
            return false;
        // `ease` holds the default name when the file gives none, so this line sets the ease in
        // either case.
        if (!Engine::ParseEase(ease, entrance->ease)) return Fail(error, "unknown ease \"" + ease + "\"");
    }
    if (element.contains("row")) {
        const Json& r = element["row"];
        if (!r.is_object()) return Fail(error, "\"row\" must be an object");
        auto* row = go.AddComponent<RowLayout>();
        if (!ReadNumber(r, "spacing", row->spacing, error)) return false;
    }
    return true;
}

// Needs the children in place and AddWidgets done with success, since it looks for the Slider and
// ToggleView added there.
bool LinkChildren(Engine::GameObject& go, const Json& element, std::string* error) {
    // Gives three results: false for a bad value or an unknown child, true with a null `out` when
    // no path is given, and true with the object found.
    auto child = [&](const Json& o, const char* key, Engine::GameObject*& out) {
        std::string path;
        if (!ReadText(o, key, path, error)) return false;
        out = nullptr;
        if (path.empty()) return true;
        Engine::Transform* t = go.transform->Find(path);
        if (!t) return Fail(error, std::string("\"") + key + "\" names \"" + path + "\", which is not a child");
        out = t->gameObject;
        return true;
    };
    if (element.contains("slider")) {
        Engine::GameObject* fill = nullptr;
        if (!child(element["slider"], "fill", fill)) return false;
        if (fill) {
            auto* image = fill->GetComponent<Engine::Image>();
            if (!image) return Fail(error, "the slider's \"fill\" has no image");
            // fillAmount has an effect on a filled image, so the type from the file is overridden;
            // the fill method chosen there is kept.
            image->type = Engine::Image::Type::Filled;
            auto* view = go.AddComponent<SliderView>();
            // The view sits on the slider's object, not on the fill image, and reaches both
            // through Refs that it tests each frame.
            view->slider = go.GetComponent<Engine::Slider>();
            view->fill = image;
        }
    }
    if (element.contains("toggle")) {
        Engine::GameObject* mark = nullptr;
        if (!child(element["toggle"], "on", mark)) return false;
        // A toggle without an "on" child stores null here and works without a mark.
        if (auto* view = go.GetComponent<ToggleView>()) view->mark = mark;
    }
    return true;
}

}  // namespace Kestrel::UIElements
