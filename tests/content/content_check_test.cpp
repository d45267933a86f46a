// Every name the shipped content and the code use must exist: page actions and their page
// arguments, page behaviours, pictures, sounds and music, templates, and the pages the code
// shows. A name that exists nowhere would otherwise show up only when a player reaches it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/content_assistant.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/localized_text.h"
#include "engine/json_full.h"
#include "game/shell/page_names.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/synth.h"
#include "platform/sdl/text_renderer.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Engine::Json;

namespace {

// What the page files name, with where.
struct Named {
    // The name is what gets looked up; where is only printed in the failure message, as a file
    // followed by the path of elements down to the use.
    std::string name, where;
};
// The vectors keep repeats, so a bad name used in three places is reported three times, each with
// its own place. pages is a set because it is tested for membership and compared as a whole with
// the names in the code.
struct PageNames {
    std::vector<Named> actions, pageArguments, behaviours, sprites, tracks, phraseKeys;
    std::set<std::string> pages;
};

// Goes down one element tree depth first and appends to out what each element names, checking
// nothing itself. The place grows with each level: an element "Play" under "Menu" in a file is
// recorded as file/Menu/Play, with "?" for an element without a name. Anything that is not an
// object is passed over.
void Walk(const Json& element, const std::string& where, PageNames& out) {
    if (!element.is_object()) return;
    const std::string at = where + "/" + element.value("name", std::string("?"));
    for (const char* widget : {"button", "toggle"}) {
        if (!element.contains(widget) || !element[widget].is_object()) continue;
        const Json& w = element[widget];
        const std::string action = w.value("action", std::string());
        // A button or toggle without an action is recorded too, under an empty name, so HasAction
        // is asked about that as well.
        out.actions.push_back({action, at});
        // Only these two actions have their argument read as a page name; for other actions it is
        // left unchecked. The argument must be a string here, since get throws on any other type.
        if ((action == "ShowPage" || action == "StackPage") && w.contains("argument"))
            out.pageArguments.push_back({w["argument"].get<std::string>(), at});
    }
    // A picture is found under whatever key its component has: "image": {"sprite": "x"} records x
    // at the element's place plus " image". This looks one level down only; deeper elements are
    // reached by the recursion over rows and children.
    for (const auto& [key, value] : element.items()) {
        if (value.is_object() && value.contains("sprite") && value["sprite"].is_string())
            out.sprites.push_back({value["sprite"].get<std::string>(), at + " " + key});
    }
    if (element.contains("text") && element["text"].is_object() && element["text"].contains("key"))
        out.phraseKeys.push_back({element["text"]["key"].get<std::string>(), at});
    if (element.contains("behaviours") && element["behaviours"].is_array())
        for (const Json& b : element["behaviours"]) {
            // A behaviour is written either as a bare string or as an object whose "type" is its
            // name. An object without a type is recorded with an empty name, so it still reaches
            // the lookup.
            out.behaviours.push_back({b.is_string() ? b.get<std::string>() : b.value("type", std::string()), at});
            // Only the object form can carry parameters. These two hold phrase keys, which join
            // the keys of the plain texts and are looked up in every language.
            if (b.is_object())
                for (const char* key : {"formatKey", "placeholderKey"})
                    if (b.contains(key) && b[key].is_string()) out.phraseKeys.push_back({b[key].get<std::string>(), at + " " + key});
            // Lists build their rows from a template among the behaviour's parameters.
            if (b.is_object() && b.contains("row")) Walk(b["row"], at + " row", out);
        }
    // Children get this element's full place, not the one passed in, which is what makes the
    // recorded path grow by a name per level.
    if (element.contains("children") && element["children"].is_array())
        for (const Json& child : element["children"]) Walk(child, at, out);
}

// Gathers the names from all the page files into one PageNames. It returns a value, so it uses
// EXPECT: the ASSERT macros of GoogleTest work only in functions returning void. A file that
// cannot be read is reported and the others are still gone through.
PageNames ReadPageFiles() {
    PageNames out;
    for (const std::string& path : Engine::Application::ListResources("ui/pages", ".json")) {
        std::string text;
        Json doc;
        EXPECT_TRUE(Engine::Application::ReadResource(path, text) && Engine::ParseJson(text, doc)) << path;
        if (doc.contains("page")) {
            // A page is known by the name inside the file, not by the file's own name. Two files
            // giving the same name count as one page here.
            out.pages.insert(doc["page"]["name"].get<std::string>());
            // "-" stands for no track, whether the file says so or leaves the soundtrack out, and
            // is not recorded. Any other value, even an empty one, is checked as a track.
            const std::string track = doc["page"].value("soundtrack", std::string("-"));
            if (track != "-") out.tracks.push_back({track, path});
        }
        // One file may hold both a panel and an overlay; each is walked from the file's path as
        // its root.
        for (const char* kind : {"panel", "overlay"})
            if (doc.contains(kind)) Walk(doc[kind], path, out);
    }
    return out;
}

// The game's sources (game/ and app/), as text.
std::vector<std::pair<std::string, std::string>> Sources() {
    std::vector<std::pair<std::string, std::string>> files;
    // The root comes from the build as a macro, so the search does not depend on the directory the
    // tests are run from. Paths are stored relative to it, which keeps the failure messages short.
    const std::filesystem::path root = PLUMTIDE_SOURCE_DIR_FOR_TESTS;
    for (const char* folder : {"game", "app"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream ss;
            ss << in.rdbuf();
            files.emplace_back(std::filesystem::relative(entry.path(), root).string(), ss.str());
        }
    return files;
}

// Every literal first argument of the calls named in `pattern` (a regex with one capture).
std::vector<Named> Literals(const std::vector<std::pair<std::string, std::string>>& files, const std::string& pattern) {
    // The patterns run over raw source text, so a call inside a comment counts like any other.
    // Capture group 1 must be the name: for Shot\("([^"]+)"\) the text Shot("pop") yields pop. The
    // regex is a named local because the iterators keep a pointer to it while they run.
    std::vector<Named> found;
    const std::regex re(pattern);
    for (const auto& [path, text] : files)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
            found.push_back({(*it)[1].str(), path});
    return found;
}

// GoogleTest makes a new fixture object for each test, so the scene is built and the pages and
// sources are read afresh every time. That costs time but lets a test change its scene without
// touching the next one's.
class ContentCheck : public ::testing::Test {
protected:
    Testing::BoardFixture fx;  // the main scene, built from the shipped content
    // Members are initialised in the order declared, so the scene exists before the pages are
    // read. A page file that fails to load is counted against whichever test is being set up.
    PageNames pages = ReadPageFiles();
    std::vector<std::pair<std::string, std::string>> sources = Sources();
};

TEST_F(ContentCheck, EveryNameThePageFilesUseExists) {
    // With no pages read, the loops below would have nothing to check and the test would pass.
    // They use EXPECT so that one run lists every missing name.
    ASSERT_FALSE(pages.pages.empty());
    for (const Named& a : pages.actions) EXPECT_TRUE(UIElements::HasAction(a.name)) << "action \"" << a.name << "\" at " << a.where;
    // Arguments are checked against the pages the files define, not against Pages::all; the next
    // test keeps those two the same.
    for (const Named& p : pages.pageArguments) EXPECT_TRUE(pages.pages.count(p.name)) << "page \"" << p.name << "\" at " << p.where;
    for (const Named& b : pages.behaviours)
        EXPECT_TRUE(PageTable::HasBehaviour(b.name)) << "behaviour \"" << b.name << "\" at " << b.where;
    const Platform::ArtCatalog& art = Platform::ArtCatalog::Get();
    for (const Named& s : pages.sprites) EXPECT_TRUE(art.Find(s.name)) << "picture \"" << s.name << "\" at " << s.where;
    for (const Named& t : pages.tracks) EXPECT_TRUE(Platform::IsSynthTrack(t.name)) << "music \"" << t.name << "\" in " << t.where;
}

TEST_F(ContentCheck, ThePagesTheCodeNamesAreExactlyThoseDefined) {
    std::set<std::string> named(Pages::all.begin(), Pages::all.end());
    // Comparing whole sets works both ways: a name in Pages::all without a page file fails, and so
    // does a page file whose name is not in Pages::all.
    EXPECT_EQ(named, pages.pages);
    // A match is itself the failure, even if the page exists. The lazy [^;]*? runs from the
    // bracket to the first quoted string before a semicolon, across line breaks too, so a literal
    // inside a conditional expression or a later argument is caught as well as one that comes
    // first.
    for (const Named& call : Literals(sources, R"re((?:ShowPage|StackPage|SetPanelVisible)\([^;]*?"([^"]*)")re"))
        ADD_FAILURE() << call.where << " shows the page \"" << call.name << "\" by a literal name; use Pages::" << call.name;
}

TEST_F(ContentCheck, EverySoundPictureAndTemplateTheCodeNamesExists) {
    // The closing bracket must follow the quote, so only a call whose whole argument is one
    // literal is checked. Names put together at run time are not seen by these patterns.
    for (const Named& s : Literals(sources, R"re(Shot\("([^"]+)"\))re"))
        EXPECT_TRUE(Platform::IsSynthEffect(s.name)) << "sound \"" << s.name << "\" in " << s.where;
    for (const Named& s : Literals(sources, R"re(PlayMusic\("([^"]+)"\))re"))
        EXPECT_TRUE(Platform::IsSynthTrack(s.name)) << "music \"" << s.name << "\" in " << s.where;
    const Platform::ArtCatalog& art = Platform::ArtCatalog::Get();
    for (const Named& s : Literals(sources, R"re(sprite = "([^"]+)";)re"))
        EXPECT_TRUE(art.Find(s.name)) << "picture \"" << s.name << "\" in " << s.where;
    Engine::ContentAssistant* content = fx.scene.Get<Engine::ContentAssistant>();
    ASSERT_TRUE(content);
    // The literal must end at a comma or a closing bracket. GetItem<Row>("row", parent) is
    // checked, while GetItem("row_" + id) is not, because "row_" alone is no template name.
    for (const Named& t : Literals(sources, R"re((?:GetItem(?:<\w+>)?|SpawnEffect)\("([^"]+)"\s*[,)])re"))
        EXPECT_TRUE(content->Has(t.name)) << "template \"" << t.name << "\" in " << t.where;
}

TEST_F(ContentCheck, TheConfiguredSoundsExist) {
    std::string text;
    Json project;
    ASSERT_TRUE(Engine::Application::ReadResource("config/project.json", text) && Engine::ParseJson(text, project));
    // A std::function, captured by reference, lets the lambda call itself. It searches the whole
    // document, so a clip name is found at any depth and a new section of the config needs no
    // change here.
    std::function<void(const Json&)> visit = [&](const Json& v) {
        if (v.is_object()) {
            for (const auto& [key, value] : v.items()) {
                if (key == "audioClipName" && value.is_string()) {
                    EXPECT_TRUE(Platform::IsSynthEffect(value.get<std::string>())) << "sound " << value << " in config/project.json";
                }
                visit(value);
            }
        } else if (v.is_array()) {
            for (const Json& x : v) visit(x);
        }
    };
    visit(project);
}

// The keys code asks for by a literal: every lower-case literal among the arguments of a call that
// asks for a phrase (keys are snake case, element names are not; a literal ending in "_" is the
// stem of a family of keys, checked from the tables below).
std::vector<Named> CodePhraseKeys(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<Named> found;
    // Each match ends just after the call's opening bracket, which is where the scan for its
    // arguments starts.
    const std::regex asks(R"re((?:LocalizationAssistant::(?:Text|Format|TextOr)|LocalizedText::Attach|AddLocalizedText|KeyLabel|BubbleButton|BubbleHint)\()re");
    const std::regex literal(R"re("([a-z][a-z0-9_]*)")re");
    for (const auto& [path, text] : files) {
        if (path.find("localization_assistant") != std::string::npos) continue;
        for (auto call = std::sregex_iterator(text.begin(), text.end(), asks); call != std::sregex_iterator(); ++call) {
            size_t at = static_cast<size_t>(call->position() + call->length());
            size_t end = at;
            // Finds the end of the call by counting brackets from a depth of 1. In Text("a", F(x))
            // the depth goes 1, 2, 1, 0, so the inner call does not end the scan. It stops one
            // past the closing bracket, or at the end of the text.
            for (int depth = 1; end < text.size() && depth > 0; ++end) depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
            const std::string arguments = text.substr(at, end - at);
            // Literals in nested calls count too, and a nested call that itself asks for a phrase
            // is matched again, so a key may be listed twice. That only repeats a check. arguments
            // has to be a named string, since the iterators point into it.
            for (auto it = std::sregex_iterator(arguments.begin(), arguments.end(), literal); it != std::sregex_iterator(); ++it) {
                const std::string key = (*it)[1].str();
                // The pattern needs at least one letter, so back() has a character to read.
                // "pack_" is dropped here, "pack" is kept.
                if (key.back() != '_') found.push_back({key, path});
            }
        }
    }
    return found;
}

Json ReadConfig(const std::string& path) {
    std::string text;
    Json j;
    EXPECT_TRUE(Engine::Application::ReadResource(path, text) && Engine::ParseJson(text, j)) << path;
    return j;
}

// The keys the tables make: the names and descriptions of goods, the start boosters' "pack_"
// texts, achievements and quests, the game's own adverts, the notifications and the tutorials.
std::vector<Named> TablePhraseKeys(const std::vector<std::pair<std::string, std::string>>& sources) {
    // Builds each key in the form the phrase tables use: an item with the id "bomb" gives
    // item_bomb_name and item_bomb_description. A new row in one of these tables therefore needs
    // its phrases in every language before the test passes again.
    std::vector<Named> keys;
    const Json shop = ReadConfig("config/shop.json");
    for (const Json& item : shop["items"]) {
        const std::string id = item["id"].get<std::string>();
        keys.push_back({"item_" + id + "_name", "config/shop.json"});
        keys.push_back({"item_" + id + "_description", "config/shop.json"});
    }
    for (const Json& c : shop["costumes"]) keys.push_back({"costume_" + c["goodId"].get<std::string>(), "config/shop.json"});
    const Json boosters = ReadConfig("config/boosters.json");
    for (const Json& b : boosters["startBoosters"])
        keys.push_back({"pack_" + b["boosterItemId"].get<std::string>(), "config/boosters.json"});
    const Json achievements = ReadConfig("config/achievements.json");
    for (const Json& a : achievements["aItems"]) {
        keys.push_back({"achievement_title_" + a["category"].get<std::string>(), "config/achievements.json"});
        keys.push_back({"achievement_content_" + a["category"].get<std::string>(), "config/achievements.json"});
    }
    const Json quests = ReadConfig("config/quests.json");
    // Quests use the same achievement_content_ family as achievements, but no title is asked for
    // them.
    for (const Json& q : quests["qItems"])
        keys.push_back({"achievement_content_" + q["category"].get<std::string>(), "config/quests.json"});
    const Json adverts = ReadConfig("config/house_ads.json");
    for (const Json& a : adverts["adverts"]) {
        keys.push_back({"house_ad_" + a["id"].get<std::string>() + "_title", "config/house_ads.json"});
        keys.push_back({"house_ad_" + a["id"].get<std::string>() + "_text", "config/house_ads.json"});
    }
    // The name of the enumerator is the phrase key itself, so renaming a noti_ value means
    // renaming its phrase in every language. The place recorded is the source file that uses it.
    for (const Named& kind : Literals(sources, R"re(NotiType::(noti_\w+))re")) keys.push_back(kind);
    const Json tutorials = ReadConfig("config/tutorials.json");
    for (const char* list : {"tutorials", "outer"})
        for (const auto& [name, pages] : tutorials[list].items())
            for (const Json& page : pages) {
                // A page without a key is reported, then skipped, so the remaining tutorials are
                // still read.
                EXPECT_TRUE(page.contains("key")) << "a page of the tutorial " << name << " has no \"key\"";
                if (page.contains("key")) keys.push_back({page["key"].get<std::string>(), "config/tutorials.json " + name});
            }
    return keys;
}

std::map<std::string, std::string> ReadPhrases(Engine::SystemLanguage language) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : LocalizationAssistant::Load(language)) out[k] = v;
    return out;
}

// A set, so order and repeats do not matter: "{0} of {1}" and "{1}: {0}, {0}" both give {0} and
// {1}. A translation may move its blanks about but not drop or add one. Only single digits in
// plain braces are recognised.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> out;
    const std::regex re(R"re(\{\d\})re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) out.insert(it->str());
    return out;
}

TEST_F(ContentCheck, EveryLanguageHoldsEveryPhraseTheGameAsksFor) {
    LocalizationAssistant* localization = LocalizationAssistant::main;
    ASSERT_TRUE(localization);
    ASSERT_FALSE(localization->languages.empty());
    std::vector<Named> keys = pages.phraseKeys;
    for (const Named& k : CodePhraseKeys(sources)) keys.push_back(k);
    for (const Named& k : TablePhraseKeys(sources)) keys.push_back(k);
    // If the walk found no keys in the pages, the check of them would be empty and still pass.
    ASSERT_FALSE(pages.phraseKeys.empty());
    const auto english = ReadPhrases(Engine::SystemLanguage::English);
    for (Engine::SystemLanguage language : localization->languages) {
        const std::string name(Engine::SystemLanguageName(language));
        const auto phrases = ReadPhrases(language);
        for (const Named& k : keys) EXPECT_TRUE(phrases.count(k.name)) << name << " lacks \"" << k.name << "\" (used in " << k.where << ")";
        // Every language says the same things: the same keys, the same blanks to fill.
        for (const auto& [key, text] : english) {
            auto it = phrases.find(key);
            if (it == phrases.end()) {
                ADD_FAILURE() << name << " lacks \"" << key << "\", which English has";
                continue;
            }
            // Reached only when the language has the key; otherwise the loop has already gone on,
            // as there is no text to compare.
            EXPECT_EQ(Placeholders(it->second), Placeholders(text)) << name << " \"" << key << "\": " << it->second;
            EXPECT_FALSE(it->second.empty()) << name << " \"" << key << "\" is empty";
        }
        // The other direction: with the loop above, this makes the keys of each language exactly
        // those of English, so a phrase removed from English must be removed everywhere.
        for (const auto& [key, text] : phrases) EXPECT_TRUE(english.count(key)) << name << " has \"" << key << "\", which English lacks";
    }
}

// A language drawn in a font that lacks its letters shows boxes: every phrase of every language
// must come out with real glyphs from the fonts the language asks for.
TEST_F(ContentCheck, EveryPhraseIsDrawnWithRealGlyphs) {
    LocalizationAssistant* localization = LocalizationAssistant::main;
    ASSERT_TRUE(localization);
    // Without its font a language cannot be judged, so one missing family skips the whole test.
    // This comes before any language is learnt, so leaving here has nothing to restore.
    for (const auto& asset : localization->language_assets)
        if (!Platform::FontFamilyInstalled(asset.family)) GTEST_SKIP() << "the font " << asset.family << " is not installed";
    const Engine::SystemLanguage before = localization->current_language;
    for (Engine::SystemLanguage language : localization->languages) {
        // The language must be learnt first, because the loop below reads the phrases of the
        // current one.
        localization->LearnLanguage(language);
        for (const auto& [key, text] : localization->phrases)
            EXPECT_EQ(Platform::TextRenderer::UnknownGlyphs(text, {}), 0)
                << Engine::SystemLanguageName(language) << " \"" << key << "\": " << text;
    }
    // EXPECT does not leave the test on a failure, so the language found at the start is put back
    // even when glyphs are missing.
    localization->LearnLanguage(before);
}

// A text laid out as the renderer draws it: at its size, or smaller (by tenths, down to half) while
// it is taller than its box.
Platform::TextRenderer::Extent Drawn(const std::string& text, Platform::TextStyle style, float boxHeight) {
    // The limit is taken from the size asked for, before any shrinking. Starting at 20 the sizes
    // tried are 18, 16, 14, 13, 12, 11 and 10; the next would be 9, below the limit of 10. style
    // is a copy, so the caller's size stays as it was. If even the smallest is too tall, the
    // extent returned is taller than the box, which is how the caller can tell.
    const float smallest = style.sizePx * 0.5f;
    auto e = Platform::TextRenderer::Measure(text, style);
    while (e.height > boxHeight + 0.5f && std::round(style.sizePx * 0.9f) >= smallest) {
        style.sizePx = std::round(style.sizePx * 0.9f);
        e = Platform::TextRenderer::Measure(text, style);
    }
    return e;
}

// Each keyed text of the pages must fit its box in every language as its English does: as drawn,
// no taller than the box, and on one line where the English is (a caption that wraps spills out
// of its button).
TEST_F(ContentCheck, EveryPageTextFitsItsBoxInEveryLanguage) {
    LocalizationAssistant* localization = LocalizationAssistant::main;
    ASSERT_TRUE(localization);
    std::vector<LocalizedText*> texts;
    fx.scene.Get<UIAssistant>()->gameObject->GetComponentsInChildren(texts, true);
    ASSERT_FALSE(texts.empty());
    const auto english = ReadPhrases(Engine::SystemLanguage::English);
    const Engine::SystemLanguage before = localization->current_language;
    for (Engine::SystemLanguage language : localization->languages) {
        // English is the measure the others are held to, so it is not compared with itself.
        if (language == Engine::SystemLanguage::English) continue;
        localization->LearnLanguage(language);
        for (LocalizedText* keyed : texts) {
            const Engine::Text* text = keyed->text.get();
            const auto* rt = text ? dynamic_cast<const Engine::RectTransform*>(text->transform) : nullptr;
            auto en = english.find(keyed->key);
            // A text without a rectangle has no box to fit, and a key English lacks has nothing to
            // be compared with; the phrase test reports missing keys.
            if (!rt || en == english.end()) continue;
            const Engine::Rect box = rt->rect();
            // A box thinner than a pixel would give a wrap width of 0 below, as the cast drops the
            // fraction.
            if (box.width < 1 || box.height < 1) continue;
            Platform::TextStyle style;
            style.sizePx = static_cast<float>(text->fontSize);
            style.bold = text->bold;
            style.wrapWidth = static_cast<int>(box.width);
            const auto base = Drawn(en->second, style, box.height);
            if (base.height > box.height + 0.5f) continue;  // the English itself does not fit
            const auto own = Drawn((*localization)[keyed->key], style, box.height);
            const bool fits = own.height <= box.height + 0.5f && (base.lines > 1 || own.lines == 1);
            EXPECT_TRUE(fits) << Engine::SystemLanguageName(language) << " \"" << keyed->key << "\" (" << (*localization)[keyed->key]
                              << ") takes " << own.lines << " lines, " << own.height << " px in a box " << box.width << " x "
                              << box.height << " at " << text->gameObject->name;
        }
    }
    localization->LearnLanguage(before);
}

}  // namespace
