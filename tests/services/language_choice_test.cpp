// The language choice of the settings pages: the map's settings mark the language in use and
// change it at a press, the in-level settings do it through a drop-down of the offered languages
// in their own words, and every shown text (the settings' own, the map's counters) follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/profile/kestrel_prefs.h"
#include "game/services/language_choice.h"
#include "game/shell/localization_assistant.h"
#include "tests/services/services_fixture.h"

namespace ServicesTests {
namespace {

using Kestrel::LocalizationAssistant;
using Kestrel::Engine::SystemLanguage;

// Drives both settings pages by pressing buttons found by their path, then compares the current
// language, the stored preference and the texts on screen. The language lives in the shared
// LocalizationAssistant::main and so reaches beyond one page. Both tests start by expecting
// English, and TearDown returns to it for that reason.
class LanguageChoiceTest : public ServicesTest {
protected:
    void TearDown() override {
        if (LocalizationAssistant::main) LocalizationAssistant::main->LearnLanguage(SystemLanguage::English);
        ServicesTest::TearDown();
    }
    // Paths start below "Panels". A wrong path is recorded as a failure and gives null instead of
    // stopping the test, so callers have to cope with null.
    Kestrel::Engine::GameObject* Find(const std::string& path) {
        Kestrel::Engine::Transform* t = ui().transform->Find("Panels/" + path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject : nullptr;
    }
    // The placeholder turns a missing object or text into a readable mismatch instead of a crash.
    std::string TextOf(const std::string& path) {
        Kestrel::Engine::GameObject* go = Find(path);
        auto* text = go ? go->GetComponent<Kestrel::Engine::Text>() : nullptr;
        return text ? text->text : "<no text>";
    }
    // Hides the Press that other tests call with an action's name; this one takes a path. It
    // invokes the click directly, without a pointer, then runs one frame so that the page can
    // react.
    void Press(const std::string& path) {
        Kestrel::Engine::GameObject* go = Find(path);
        auto* button = go ? go->GetComponent<Kestrel::Engine::Button>() : nullptr;
        ASSERT_NE(button, nullptr) << path;
        button->onClick.Invoke();
        fx->RunFrames(1);
    }
    // Uses the result of Find unchecked, so the language must have a row in the map's settings.
    bool Checked(const std::string& language) { return Find("Settings/Window/LanguageRow/Languages/" + language + "/checked")->activeSelf(); }
};

TEST_F(LanguageChoiceTest, TheMapsSettingsMarkTheLanguageAndChangeItAtAPress) {
    Show("Settings");
    const std::vector<std::string> offered{"English", "Korean", "Japanese", "German", "French", "Spanish"};
    // Goes through the six languages, so a mark left on the old one fails as surely as one missing
    // from the new.
    for (const std::string& l : offered) EXPECT_EQ(Checked(l), l == "English") << l;
    EXPECT_EQ(TextOf("Settings/Window/Title"), "Settings");

    Press("Settings/Window/LanguageRow/Languages/Korean");
    EXPECT_EQ(LocalizationAssistant::main->current_language, SystemLanguage::Korean);
    // The preference holds the language's English name, not its caption.
    EXPECT_EQ(Kestrel::KestrelPrefs::GetString("Language"), "Korean");
    for (const std::string& l : offered) EXPECT_EQ(Checked(l), l == "Korean") << l;
    EXPECT_EQ(TextOf("Settings/Window/Title"), "설정");
    EXPECT_EQ(TextOf("Settings/Window/MusicRow/Music/Caption"), "켜짐");
    EXPECT_EQ(TextOf("LevelList/TopBar/Lives/Timer"), "가득") << "the page under the popup follows too";

    Press("Settings/Window/LanguageRow/Languages/German");
    EXPECT_EQ(TextOf("Settings/Window/Title"), "Einstellungen");
    // Leaving the page and coming back shows that the mark and title follow the current language
    // and not just the press.
    Show("LevelList");
    Show("Settings");
    EXPECT_TRUE(Checked("German"));
    EXPECT_EQ(TextOf("Settings/Window/Title"), "Einstellungen");
}

TEST_F(LanguageChoiceTest, TheInLevelDropDownListsTheOfferedLanguagesInTheirOwnWords) {
    Show("SettingsInGame");
    const std::string dropdown = "SettingsInGame/Window/LanguageRow/Language";
    EXPECT_EQ(TextOf(dropdown + "/Label"), "English");
    EXPECT_FALSE(Find(dropdown + "/List")->activeSelf());

    Press(dropdown);
    Kestrel::Engine::GameObject* list = Find(dropdown + "/List");
    ASSERT_TRUE(list->activeSelf());
    std::vector<std::string> captions;
    // Rows are read in child order, so the captions are checked for their order as well as their
    // words.
    for (Kestrel::Engine::Transform* row : list->transform->children())
        captions.push_back(row->Find("Caption")->gameObject->GetComponent<Kestrel::Engine::Text>()->text);
    EXPECT_EQ(captions, (std::vector<std::string>{"English", "한국어", "日本語", "Deutsch", "Français", "Español"}));

    // Rows are named by the English name of the language, while their captions use its own word.
    Press(dropdown + "/List/Option_Japanese");
    EXPECT_EQ(LocalizationAssistant::main->current_language, SystemLanguage::Japanese);
    EXPECT_FALSE(list->activeSelf()) << "a choice closes the list";
    EXPECT_EQ(TextOf(dropdown + "/Label"), "日本語");
    EXPECT_EQ(TextOf("SettingsInGame/Window/Title"), "設定");

    // The first press opens the list and the second closes it; Japanese from the earlier choice
    // must remain.
    Press(dropdown);
    Press(dropdown);
    EXPECT_FALSE(list->activeSelf()) << "a second press closes it unchosen";
    EXPECT_EQ(LocalizationAssistant::main->current_language, SystemLanguage::Japanese);
}

}  // namespace
}  // namespace ServicesTests
