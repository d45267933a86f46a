#pragma once
// What the tutorial tests share: the shipped levels, a log that keeps its lines, and a board
// fixture with the level driver and a few ways to look at the tutorial on screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/scene/level_driver.h"
#include "game/shell/ui_assistant.h"
#include "game/tutorial/tutorial_page.h"
#include "tests/support/board_fixture.h"

namespace TutorialTests {

using namespace Kestrel;

// Every level the game ships: the episodes' and the authored ones (the tournament).
inline std::vector<std::shared_ptr<LevelProfile>> ShippedLevels() {
    std::vector<std::shared_ptr<LevelProfile>> levels;
    auto read = [&levels](const std::string& path, bool episode) {
        std::string text;
        Engine::Json doc;
        EXPECT_TRUE(Engine::Application::ReadResource(path, text)) << path;
        EXPECT_TRUE(Engine::ParseJson(text, doc)) << path;
        if (!episode) {
            if (auto p = FieldAssistant::JsonToLevelProfile(doc)) levels.push_back(p);
            return;
        }
        for (const Engine::Json& l : doc["levels"]) {
            std::string why;
            auto p = FieldAssistant::JsonToLevelProfile(l, &why);
            EXPECT_TRUE(p) << path << ": " << why;
            if (p) levels.push_back(p);
        }
    };
    for (const std::string& path : Engine::Application::ListResources("episodes", ".json")) read(path, true);
    for (const std::string& path : Engine::Application::ListResources("levels/authored", ".json")) read(path, false);
    return levels;
}

// The log's lines while it lives (info lines included).
class LogLines {
public:
    LogLines() {
        Engine::Log::SetMinimumLevel(Engine::LogLevel::Info);
        previous_ = Engine::Log::SetSink([this](Engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogLines() {
        Engine::Log::SetSink(previous_);
        Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    }
    bool Has(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    Engine::Log::Sink previous_;
};

// "MATCH_BASIC/Page1" for the page on screen, "" for none.
inline std::string ShownPage() {
    const TutorialPage* page = TutorialPage::shown;
    if (!page || !page->transform->parent()) return "";
    return page->transform->parent()->gameObject->name + "/" + page->gameObject->name;
}

struct TutorialBoard {
    Testing::BoardFixture f;
    LevelDriver driver{f.world, f.scene};

    TutorialBoard() { Engine::Input::Reset(); }
    ~TutorialBoard() { Engine::Input::Reset(); }

    // Starts the level as a player does and runs until it can be played (its tutorial up).
    bool Start(std::shared_ptr<LevelProfile> profile) {
        std::string error;
        const bool started = driver.Start(std::move(profile), &error);
        EXPECT_TRUE(started) << error;
        return started;
    }
    // Runs until `done` holds, at most `seconds`; whether it came to hold.
    bool RunUntil(const std::function<bool()>& done, float seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            f.RunFrames(1);
        }
        return done();
    }
    std::string Page() const { return f.scene.Get<UIAssistant>()->CurrentPage; }
};

}  // namespace TutorialTests
