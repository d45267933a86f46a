// LocalizationAssistant: the language a start picks, phrases by key (a missing key shows
// itself), reading the language files, the fallback font, and page texts that follow a change of
// language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/fonts.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"
#include "game/profile/kestrel_prefs.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/page_table.h"

using namespace Kestrel;
using Engine::SystemLanguage;

namespace {
namespace fs = std::filesystem;

// Gives each test its own content folder with an English, a Korean and a German file, plus an
// empty settings store. The content path, the device language and the fallback fonts are global,
// so they are put back or cleared afterwards.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
        // Both values are static and changed by the tests; TearDown restores them from these
        // copies.
        savedContent_ = Engine::Application::contentPath();
        savedLanguage_ = Engine::Application::systemLanguage;
        // The test's name is part of the folder name, so two tests of this fixture never write
        // into each other's files. A folder left by a run that was cut short is removed before
        // use.
        dir_ = fs::temp_directory_path() / ("plumtide_l10n_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "languages");
        Write("English", R"({"hello": "Hello", "title": "Settings"})");
        Write("Korean", R"({"hello": "안녕하세요", "title": "설정"})");
        Write("German", R"({"hello": "Hallo", "title": "Einstellungen"})");
        // Comes after the files are written and before any assistant exists, because a starting
        // assistant reads its phrases from below this path.
        Engine::Application::SetContentPath(dir_.string());
        world = std::make_unique<Engine::World>();
    }
    void TearDown() override {
        // The assistant and the texts go before the path and language they were using are changed
        // back.
        world.reset();
        Engine::Application::SetContentPath(savedContent_);
        Engine::Application::systemLanguage = savedLanguage_;
        Engine::Fonts::ClearFallbackFonts();
        fs::remove_all(dir_);
    }
    void Write(const std::string& language, const std::string& text) {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file, so a load on the next line sees the whole text. An existing file is
        // overwritten.
        std::ofstream(dir_ / "languages" / (language + ".json")) << text;
    }
    // Builds settings that offer the given languages. Only Korean and Japanese have a font entry,
    // each pairing an asset name that ends in the language's name with the font family to use.
    static LocalizationAssistant::Settings Offered(std::vector<SystemLanguage> languages) {
        LocalizationAssistant::Settings s;
        s.languages = std::move(languages);
        s.language_assets = {{"NotoSansCJK-Korean", "Noto Sans CJK KR"}, {"NotoSansCJK-Japanese", "Noto Sans CJK JP"}};
        return s;
    }
    // Configure does the work of a start: the tests read the language and the phrases right after
    // it, without a tick.
    LocalizationAssistant* Start(const LocalizationAssistant::Settings& settings) {
        auto* l = world->CreateGameObject("LocalizationAssistant")->AddComponent<LocalizationAssistant>();
        l->Configure(settings);
        return l;
    }

    std::unique_ptr<Engine::World> world;

private:
    fs::path dir_;
    std::string savedContent_;
    SystemLanguage savedLanguage_ = SystemLanguage::English;
};

TEST_F(LocalizationTest, AStartTakesTheDevicesLanguageWhenOfferedElseEnglish) {
    const std::vector<SystemLanguage> offered{SystemLanguage::English, SystemLanguage::Korean, SystemLanguage::German};
    // With useSystem set, defaultLanguage plays no part: an Italian device with German as default
    // still ends in English. With it cleared the device is ignored, so a Korean device starts in
    // German. English is the last resort in both cases.
    struct Case {
        SystemLanguage device;
        bool useSystem;
        SystemLanguage defaultLanguage;
        SystemLanguage expected;
        const char* hello;
    } cases[] = {
        {SystemLanguage::Korean, true, SystemLanguage::English, SystemLanguage::Korean, "안녕하세요"},
        {SystemLanguage::Italian, true, SystemLanguage::German, SystemLanguage::English, "Hello"},  // not offered
        {SystemLanguage::Korean, false, SystemLanguage::German, SystemLanguage::German, "Hallo"},
        {SystemLanguage::Korean, false, SystemLanguage::French, SystemLanguage::English, "Hello"},  // default not offered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Engine::SystemLanguageName(c.device)) + (c.useSystem ? " device" : " default"));
        Engine::Application::systemLanguage = c.device;
        auto s = Offered(offered);
        s.use_system_language_by_default = c.useSystem;
        s.default_language = c.defaultLanguage;
        LocalizationAssistant* l = Start(s);
        EXPECT_EQ(LocalizationAssistant::main, l);
        EXPECT_EQ(l->current_language, c.expected);
        EXPECT_EQ(LocalizationAssistant::Text("hello"), c.hello);
        // A start also writes its choice to the store, by name, even when that choice is the
        // English fallback.
        EXPECT_EQ(KestrelPrefs::GetString("Language"), Engine::SystemLanguageName(c.expected));
        // Removed at once rather than at the end of a frame, so the next case starts with no older
        // assistant beside it.
        world->DestroyImmediate(l->gameObject);
    }
}

TEST_F(LocalizationTest, TheStoredLanguageIsNeverReadBack) {
    // The stored German contradicts the Korean device, and the device wins. The entry is written
    // on each change but has no say in a start.
    KestrelPrefs::SetString("Language", "German");
    Engine::Application::systemLanguage = SystemLanguage::Korean;
    LocalizationAssistant* l = Start(Offered({SystemLanguage::English, SystemLanguage::Korean, SystemLanguage::German}));
    EXPECT_EQ(l->current_language, SystemLanguage::Korean);
    l->LearnLanguage(SystemLanguage::German);
    EXPECT_EQ(KestrelPrefs::GetString("Language"), "German");
    // The new phrases are in place when LearnLanguage returns; no tick is needed.
    EXPECT_EQ((*l)["title"], "Einstellungen");
}

TEST_F(LocalizationTest, AMissingKeyShowsItselfAndStaysInTheTable) {
    LocalizationAssistant* l = Start(Offered({SystemLanguage::English}));
    // The first lookup puts the key into the table as its own phrase, and the second finds it
    // there, so the count below is 1 and not 2.
    EXPECT_EQ((*l)["no_such_key"], "no_such_key");
    EXPECT_EQ((*l)["no_such_key"], "no_such_key");
    EXPECT_EQ(l->phrases.count("no_such_key"), 1u);
    // Unlike the index operator, TextOr only looks: the missing key gives the fallback and leaves
    // no entry.
    EXPECT_EQ(LocalizationAssistant::TextOr("other_key", "fallback"), "fallback");
    EXPECT_EQ(l->phrases.count("other_key"), 0u);
    // Set replaces the entry that the failed lookup left behind.
    l->Set("no_such_key", "Now it has one");
    // A phrase without a placeholder ignores the argument.
    EXPECT_EQ(LocalizationAssistant::Format("no_such_key", 3), "Now it has one");
    l->Set("count", "{0} of {0}");
    // Each {0} is replaced, not just the first.
    EXPECT_EQ(LocalizationAssistant::Format("count", 7), "7 of 7");
}

TEST_F(LocalizationTest, ABrokenOrMissingLanguageFileGivesAnEmptyTable) {
    // Pairs the content of German.json with the number of phrases expected from it. A list at the
    // top level gives none, while an object keeps its texts and drops the other values: of "ok",
    // "number" and "nested" only "ok" is left, hence 1.
    struct Case {
        const char* text;  // nullptr: no file
        size_t phrases;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"not json", 0},
        {R"(["a", "list"])", 0},
        {R"({"ok": "Ja", "number": 5, "nested": {"a": "b"}})", 1},  // only texts are phrases
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        // Removes what the round before wrote, and in the first round the file from SetUp;
        // otherwise the case without a file would read the old one.
        fs::remove(fs::path(Engine::Application::contentPath()) / "languages" / "German.json");
        if (c.text) Write("German", c.text);
        // Load is static and hands back a table, so no assistant is needed, and failing input
        // shows up as an empty table.
        EXPECT_EQ(LocalizationAssistant::Load(SystemLanguage::German).size(), c.phrases);
    }
    LocalizationAssistant* l = Start(Offered({SystemLanguage::English, SystemLanguage::German}));
    l->LearnLanguage(SystemLanguage::German);
    // The file still holds the last case, which has "ok" but no "hello". Getting the key back
    // instead of the English "Hello" shows that a change of language replaces the whole table and
    // carries no old phrases over.
    EXPECT_EQ((*l)["hello"], "hello");
    EXPECT_EQ((*l)["ok"], "Ja");
}

TEST_F(LocalizationTest, EachLanguageGetsTheFallbackFontNamedAfterIt) {
    // SetUp writes no Japanese file. An empty object is enough, as only the fonts are checked
    // here.
    Write("Japanese", "{}");
    LocalizationAssistant* l = Start(Offered({SystemLanguage::English, SystemLanguage::Korean, SystemLanguage::Japanese,
                                              SystemLanguage::German}));
    // The order matters: Japanese after Korean must replace the font, not add a second one, and
    // German after Japanese must leave the list empty.
    struct Case {
        SystemLanguage language;
        std::vector<std::string> fonts;
    } cases[] = {
        {SystemLanguage::Korean, {"Noto Sans CJK KR"}},
        {SystemLanguage::Japanese, {"Noto Sans CJK JP"}},
        {SystemLanguage::German, {}},
        {SystemLanguage::English, {}},
    };
    for (const Case& c : cases) {
        l->LearnLanguage(c.language);
        EXPECT_EQ(Engine::Fonts::fallbackFonts(), c.fonts) << Engine::SystemLanguageName(c.language);
    }
}

TEST_F(LocalizationTest, KeyedPageTextsFollowTheLanguage) {
    LocalizationAssistant* l = Start(Offered({SystemLanguage::English, SystemLanguage::Korean}));
    Engine::GameObject* root = world->CreateUIObject("Root");
    Engine::Json shown, hidden;
    // The text is what the page file itself carries and the key names the phrase. Both texts equal
    // the English phrases, so they read the same before the first change.
    ASSERT_TRUE(Engine::ParseJson(R"({"name": "Title", "text": {"text": "Settings", "key": "title"}})", shown));
    // Built inactive, so it is not on screen when the language changes.
    ASSERT_TRUE(Engine::ParseJson(R"({"name": "Later", "active": false, "text": {"text": "Hello", "key": "hello"}})", hidden));
    std::string error;
    Engine::GameObject* title = PageTable::BuildElement(shown, root->transform, &error);
    Engine::GameObject* later = PageTable::BuildElement(hidden, root->transform, &error);
    ASSERT_TRUE(title && later) << error;
    auto text = [](Engine::GameObject* go) { return go->GetComponent<Engine::Text>()->text; };
    EXPECT_EQ(text(title), "Settings");

    l->LearnLanguage(SystemLanguage::Korean);
    // One frame for the visible title to take up the new phrase. The hidden text is read without a
    // tick, since it takes its phrase when it is switched on.
    world->Tick(1.f / 60.f);
    EXPECT_EQ(text(title), "설정");
    later->SetActive(true);  // shown after the change
    EXPECT_EQ(text(later), "안녕하세요");

    // Hidden while it holds the Korean text; switching it on after the next change must not bring
    // that back.
    later->SetActive(false);
    l->LearnLanguage(SystemLanguage::English);
    world->Tick(1.f / 60.f);
    EXPECT_EQ(text(title), "Settings");
    later->SetActive(true);
    EXPECT_EQ(text(later), "Hello");
}

TEST(SystemLanguage, LocalesNameTheirLanguage) {
    // Country, encoding and modifier do not matter for most entries: de_AT@euro is German and
    // es-419 Spanish. Chinese is the exception, where TW and CN choose between traditional and
    // simplified. C and POSIX count as English, but an empty locale is unknown.
    struct Case {
        const char* locale;
        SystemLanguage language;
    } cases[] = {
        {"ko_KR.UTF-8", SystemLanguage::Korean}, {"ja", SystemLanguage::Japanese},  {"de_AT@euro", SystemLanguage::German},
        {"fr_CA", SystemLanguage::French},       {"es-419", SystemLanguage::Spanish}, {"en_GB.utf8", SystemLanguage::English},
        {"C", SystemLanguage::English},          {"POSIX", SystemLanguage::English}, {"zh_TW", SystemLanguage::ChineseTraditional},
        {"zh_CN", SystemLanguage::ChineseSimplified}, {"xx_YY", SystemLanguage::Unknown}, {"", SystemLanguage::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(Engine::SystemLanguageOfLocale(c.locale), c.language) << c.locale;
    // Pins the number, so a reordered enum fails here.
    EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
    // Left without a value on purpose of the call below: it is read only after a parse that
    // succeeded.
    SystemLanguage parsed;
    EXPECT_TRUE(Engine::ParseSystemLanguage("Korean", parsed));
    EXPECT_EQ(parsed, SystemLanguage::Korean);
    // Names are matched with their case.
    EXPECT_FALSE(Engine::ParseSystemLanguage("korean", parsed));
}

}  // namespace
