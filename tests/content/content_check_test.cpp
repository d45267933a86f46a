// Every name the shipped content and the code use must exist: page actions and their page
// arguments, page behaviours, pictures, sounds and music, templates, and the pages the code
// shows. A name that exists nowhere would otherwise show up only when a player reaches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/content_assistant.h"
#include "engine/json_full.h"
#include "game/shell/page_names.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/synth.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Engine::Json;

namespace {

// What the page files name, with where.
struct Named {
    std::string name, where;
};
struct PageNames {
    std::vector<Named> actions, pageArguments, behaviours, sprites, tracks;
    std::set<std::string> pages;
};

void Walk(const Json& element, const std::string& where, PageNames& out) {
    if (!element.is_object()) return;
    const std::string at = where + "/" + element.value("name", std::string("?"));
    for (const char* widget : {"button", "toggle"}) {
        if (!element.contains(widget) || !element[widget].is_object()) continue;
        const Json& w = element[widget];
        const std::string action = w.value("action", std::string());
        out.actions.push_back({action, at});
        if ((action == "ShowPage" || action == "StackPage") && w.contains("argument"))
            out.pageArguments.push_back({w["argument"].get<std::string>(), at});
    }
    for (const auto& [key, value] : element.items()) {
        if (value.is_object() && value.contains("sprite") && value["sprite"].is_string())
            out.sprites.push_back({value["sprite"].get<std::string>(), at + " " + key});
    }
    if (element.contains("behaviours") && element["behaviours"].is_array())
        for (const Json& b : element["behaviours"]) {
            out.behaviours.push_back({b.is_string() ? b.get<std::string>() : b.value("type", std::string()), at});
            // Lists build their rows from a template among the behaviour's parameters.
            if (b.is_object() && b.contains("row")) Walk(b["row"], at + " row", out);
        }
    if (element.contains("children") && element["children"].is_array())
        for (const Json& child : element["children"]) Walk(child, at, out);
}

PageNames ReadPageFiles() {
    PageNames out;
    for (const std::string& path : Engine::Application::ListResources("ui/pages", ".json")) {
        std::string text;
        Json doc;
        EXPECT_TRUE(Engine::Application::ReadResource(path, text) && Engine::ParseJson(text, doc)) << path;
        if (doc.contains("page")) {
            out.pages.insert(doc["page"]["name"].get<std::string>());
            const std::string track = doc["page"].value("soundtrack", std::string("-"));
            if (track != "-") out.tracks.push_back({track, path});
        }
        for (const char* kind : {"panel", "overlay"})
            if (doc.contains(kind)) Walk(doc[kind], path, out);
    }
    return out;
}

// The game's sources (game/ and app/), as text.
std::vector<std::pair<std::string, std::string>> Sources() {
    std::vector<std::pair<std::string, std::string>> files;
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
    std::vector<Named> found;
    const std::regex re(pattern);
    for (const auto& [path, text] : files)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
            found.push_back({(*it)[1].str(), path});
    return found;
}

class ContentCheck : public ::testing::Test {
protected:
    Testing::BoardFixture fx;  // the main scene, built from the shipped content
    PageNames pages = ReadPageFiles();
    std::vector<std::pair<std::string, std::string>> sources = Sources();
};

TEST_F(ContentCheck, EveryNameThePageFilesUseExists) {
    ASSERT_FALSE(pages.pages.empty());
    for (const Named& a : pages.actions) EXPECT_TRUE(UIElements::HasAction(a.name)) << "action \"" << a.name << "\" at " << a.where;
    for (const Named& p : pages.pageArguments) EXPECT_TRUE(pages.pages.count(p.name)) << "page \"" << p.name << "\" at " << p.where;
    for (const Named& b : pages.behaviours)
        EXPECT_TRUE(PageTable::HasBehaviour(b.name)) << "behaviour \"" << b.name << "\" at " << b.where;
    const Platform::ArtCatalog& art = Platform::ArtCatalog::Get();
    for (const Named& s : pages.sprites) EXPECT_TRUE(art.Find(s.name)) << "picture \"" << s.name << "\" at " << s.where;
    for (const Named& t : pages.tracks) EXPECT_TRUE(Platform::IsSynthTrack(t.name)) << "music \"" << t.name << "\" in " << t.where;
}

TEST_F(ContentCheck, ThePagesTheCodeNamesAreExactlyThoseDefined) {
    std::set<std::string> named(Pages::all.begin(), Pages::all.end());
    EXPECT_EQ(named, pages.pages);
    for (const Named& call : Literals(sources, R"re((?:ShowPage|StackPage|SetPanelVisible)\([^;]*?"([^"]*)")re"))
        ADD_FAILURE() << call.where << " shows the page \"" << call.name << "\" by a literal name; use Pages::" << call.name;
}

TEST_F(ContentCheck, EverySoundPictureAndTemplateTheCodeNamesExists) {
    for (const Named& s : Literals(sources, R"re(Shot\("([^"]+)"\))re"))
        EXPECT_TRUE(Platform::IsSynthEffect(s.name)) << "sound \"" << s.name << "\" in " << s.where;
    for (const Named& s : Literals(sources, R"re(PlayMusic\("([^"]+)"\))re"))
        EXPECT_TRUE(Platform::IsSynthTrack(s.name)) << "music \"" << s.name << "\" in " << s.where;
    const Platform::ArtCatalog& art = Platform::ArtCatalog::Get();
    for (const Named& s : Literals(sources, R"re(sprite = "([^"]+)";)re"))
        EXPECT_TRUE(art.Find(s.name)) << "picture \"" << s.name << "\" in " << s.where;
    Engine::ContentAssistant* content = fx.scene.Get<Engine::ContentAssistant>();
    ASSERT_TRUE(content);
    for (const Named& t : Literals(sources, R"re((?:GetItem(?:<\w+>)?|SpawnEffect)\("([^"]+)"\s*[,)])re"))
        EXPECT_TRUE(content->Has(t.name)) << "template \"" << t.name << "\" in " << t.where;
}

TEST_F(ContentCheck, TheConfiguredSoundsExist) {
    std::string text;
    Json project;
    ASSERT_TRUE(Engine::Application::ReadResource("config/project.json", text) && Engine::ParseJson(text, project));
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

}  // namespace
