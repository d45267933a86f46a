#pragma once
// The language choice of the settings pages, in two forms:
//   "LanguageToggle" on an element named after a language ("Korean"): its child "checked" shows
//   while that language is in use; pressing it makes it the one in use.
//   "LanguageDropdown": a button showing the language in use (its child "Label"); pressing it
//   opens the list of the languages the game offers, each in its own words, over the page, and
//   choosing one makes it the one in use.
// After a change every item counter and every language toggle shows again; the texts of the
// pages follow the language by themselves.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"

namespace Kestrel {

namespace Engine {
class Text;
}

namespace LanguageChoice {
// Makes `language` the one in use and shows the choice again everywhere.
void Choose(Engine::SystemLanguage language);
}  // namespace LanguageChoice

class LanguageToggle : public Engine::Component {
public:
    Engine::SystemLanguage language = Engine::SystemLanguage::English;
    Engine::Ref<Engine::GameObject> checked;

    void Press();
    void Refresh();
    static void RefreshAll();

    void Awake() override;
    void OnEnable() override { Refresh(); }
    void OnDestroy() override;

    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    Engine::Ref<Engine::Button> button_;
    uint64_t click_ = 0;
};

class LanguageDropdown : public Engine::Component {
public:
    Engine::Ref<Engine::Text> label;
    Engine::Ref<Engine::GameObject> list;  // the open list; its rows are made each time it opens

    void Toggle();
    void Open();
    void Close();
    void Refresh();
    static void RefreshAll();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { Close(); }
    void OnDestroy() override;

    // {"type": "LanguageDropdown", "label": "Label", "list": "List", "rowHeight": 60}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    float rowHeight_ = 60;
    Engine::Ref<Engine::Button> button_;
    uint64_t click_ = 0;
};

}  // namespace Kestrel
