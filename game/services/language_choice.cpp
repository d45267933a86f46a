/*
 * Keeps the language controls in agreement with LocalizationAssistant. A press on a toggle or on a
 * drop-down's row ends in LanguageChoice::Choose, which changes the language and then refreshes
 * the item counters, toggles and drop-downs. The controls are reached through one static list per
 * type, which each joins in Awake. They keep no copy of the language in use but read it from the
 * assistant on each Refresh.
 */
#include "game/services/language_choice.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/profile/item_counter.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/ui_build.h"

namespace Kestrel {
using Engine::SystemLanguage;

namespace {
// One list for each component type, made on first use. It lasts as long as the program and so
// outlives the controls in it, which is why it holds Refs and not plain pointers.
template <class T>
std::vector<Engine::Ref<T>>& Live() {
    static std::vector<Engine::Ref<T>> all;
    return all;
}

template <class T>
void Join(T* self) {
    auto& all = Live<T>();
    // Entries whose control is gone are dropped at each join, so the list does not grow as pages
    // come and go; OnDestroy need not take anything out.
    std::erase_if(all, [](const Engine::Ref<T>& r) { return !r; });
    all.emplace_back(self);
}

template <class T>
void RefreshEach() {
    // Should a refresh lead to a Join, the live list would change under the loop; the copy does
    // not. Each Ref is still checked, as a control may have gone.
    auto copy = Live<T>();  // a refresh may show or hide elements
    for (auto& r : copy)
        if (T* t = r.get()) t->Refresh();
}
}  // namespace

void LanguageChoice::Choose(SystemLanguage language) {
    LocalizationAssistant* localization = LocalizationAssistant::main;
    if (!localization) return;
    // Must come before the refreshes, which read the language in use back from the assistant.
    localization->LearnLanguage(language);
    ItemCounter::RefreshAll();
    LanguageToggle::RefreshAll();
    LanguageDropdown::RefreshAll();
}

// ---- toggles -----------------------------------------------------------------------------------

void LanguageToggle::Press() { LanguageChoice::Choose(language); }

void LanguageToggle::Refresh() {
    // Without an assistant no language counts as the one in use, so the mark is hidden.
    const bool current = LocalizationAssistant::main && LocalizationAssistant::main->current_language == language;
    if (Engine::GameObject* mark = checked.get(); mark && mark->activeSelf() != current) mark->SetActive(current);
}

void LanguageToggle::RefreshAll() { RefreshEach<LanguageToggle>(); }

void LanguageToggle::Awake() {
    Join(this);
    // The listener holds a Ref and not `this`, so a click that comes after the toggle has gone
    // does nothing.
    Engine::Ref<LanguageToggle> self(this);
    click_ = UIBuild::ListenToClick(*this, button_, [self] {
        if (LanguageToggle* t = self.get()) t->Press();
    });
}

void LanguageToggle::OnDestroy() {
    // The button may have gone before the toggle, and a click_ of 0 means there is no listener to
    // take off.
    if (Engine::Button* b = button_.get(); b && click_) b->onClick.RemoveListener(click_);
}

bool LanguageToggle::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    SystemLanguage language;
    if (!Engine::ParseSystemLanguage(element.name, language))
        return p.Fail("a LanguageToggle's element is named after its language (\"Korean\"), not \"" + element.name + "\"");
    Engine::Transform* checked = element.transform->Find("checked");
    if (!checked) return p.Fail("a LanguageToggle needs a child \"checked\", shown while its language is in use");
    auto* toggle = element.AddComponent<LanguageToggle>();
    toggle->language = language;
    toggle->checked = checked->gameObject;
    // The language and the mark are set only after AddComponent, so a Refresh made while adding
    // could not have used them; this one can.
    toggle->Refresh();
    return true;
}

// ---- drop-down ---------------------------------------------------------------------------------

void LanguageDropdown::Toggle() {
    Engine::GameObject* l = list.get();
    if (l && l->activeSelf())
        Close();
    else
        Open();
}

void LanguageDropdown::Open() {
    Engine::GameObject* l = list.get();
    const LocalizationAssistant* localization = LocalizationAssistant::main;
    if (!l || !localization) return;
    for (Engine::Transform* child : l->transform->children()) gameObject->world->Destroy(child->gameObject);
    // The rows are made from the assistant's present list at each opening, so they follow both the
    // languages offered and the one in use.
    const std::vector<SystemLanguage> offered = localization->languages;
    for (size_t i = 0; i < offered.size(); ++i) {
        const SystemLanguage language = offered[i];
        Engine::GameObject* row = gameObject->world->CreateUIObject("Option_" + std::string(Engine::SystemLanguageName(language)), l->transform);
        auto* rt = UIBuild::Rect(row);
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        // Rows hang from the top of the list, 4 units shorter than their spacing: at a rowHeight
        // of 60, row 2 starts 120 below the top and is 56 high.
        rt->sizeDelta = {0, rowHeight_ - 4};
        rt->anchoredPosition = {0, -static_cast<float>(i) * rowHeight_};
        const bool current = language == localization->current_language;
        Engine::Image* back = UIBuild::AddImage(row, current ? "UIButtonGreen" : "UIButton", true);
        back->type = Engine::Image::Type::Sliced;
        back->preserveAspect = false;
        // Each language in its own words: a player who cannot read the present one still finds theirs.
        Engine::Text* caption = UIBuild::AddText(UIBuild::Stretched(*row, "Caption"), localization->Caption(language), 28);
        caption->color = Engine::Color{1, 1, 1, 1};
        auto* button = row->AddComponent<Engine::Button>();
        button->targetGraphic = back;
        Engine::Ref<LanguageDropdown> self(this);
        // The language is captured by value, since the loop's variable is gone when the press
        // comes. The choice is made even if the drop-down no longer exists.
        button->onClick.AddListener([self, language] {
            if (LanguageDropdown* d = self.get()) d->Close();
            LanguageChoice::Choose(language);
        });
    }
    l->SetActive(true);
}

void LanguageDropdown::Close() {
    // Called on enabling and disabling too, so the list may well be closed already.
    if (Engine::GameObject* l = list.get(); l && l->activeSelf()) l->SetActive(false);
}

void LanguageDropdown::Refresh() {
    const LocalizationAssistant* localization = LocalizationAssistant::main;
    if (Engine::Text* t = label.get(); t && localization) t->text = localization->Caption(localization->current_language);
}

void LanguageDropdown::RefreshAll() { RefreshEach<LanguageDropdown>(); }

void LanguageDropdown::Awake() {
    Join(this);
    Engine::Ref<LanguageDropdown> self(this);
    click_ = UIBuild::ListenToClick(*this, button_, [self] {
        if (LanguageDropdown* d = self.get()) d->Toggle();
    });
}

void LanguageDropdown::OnEnable() {
    // Each showing starts with the list closed and the label read afresh.
    Close();
    Refresh();
}

void LanguageDropdown::OnDestroy() {
    if (Engine::Button* b = button_.get(); b && click_) b->onClick.RemoveListener(click_);
}

bool LanguageDropdown::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::Text* label = nullptr;
    Engine::GameObject* list = nullptr;
    float rowHeight = 60;
    // The height of 60 stands unless the parameters give another.
    if (!p.ChildComponent("label", label) || !p.Child("list", list) || !p.Number("rowHeight", rowHeight)) return false;
    if (!label) return p.Fail("a LanguageDropdown needs the \"label\" that shows the language in use");
    if (!list) return p.Fail("a LanguageDropdown needs the \"list\" that holds the languages when open");
    // Both limits are accepted; at 20 a row is still 16 high once the gap is taken off.
    if (rowHeight < 20 || rowHeight > 200) return p.Fail("\"rowHeight\" must be 20 to 200");
    auto* dropdown = element.AddComponent<LanguageDropdown>();
    dropdown->label = label;
    dropdown->list = list;
    dropdown->rowHeight_ = rowHeight;
    // Hidden from the start, so that the first Toggle opens it.
    list->SetActive(false);
    return true;
}

}  // namespace Kestrel
