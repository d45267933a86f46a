#pragma once
// What the goal and result tests share: starting a level from a picture whose profile a test has
// adjusted, the pages shown, and running until something holds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/key_value_store.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_assistant.h"
#include "game/scene/level_driver.h"
#include "game/session/session_assistant.h"
#include "game/shell/ui_assistant.h"
#include "tests/support/board_fixture.h"
#include "tests/support/bomb_markers.h"
#include "tests/support/element_markers.h"

namespace GoalTests {

using Kestrel::FieldTarget;
using Kestrel::LevelProfile;
using Kestrel::Limitation;
using Kestrel::SessionAssistant;
using Kestrel::Testing::BoardFixture;

// One move: (2, 0) with (2, 1) lines up three reds at the bottom; the top row makes new pieces.
constexpr const char* kOneMove = R"(
    Rg Gg Bg Yg Og
    G  B  Y  O  R
    B  Y  O  R  G
    Y  O  R  G  B
    R  R  G  B  Y)";

inline void UseNotation() {
    Kestrel::Testing::UseBombMarkers();
    Kestrel::Testing::UseElementMarkers();
}

// Starts `profile` as a player starts it and runs until it can be played on a still board.
inline bool Start(BoardFixture& f, std::shared_ptr<LevelProfile> profile) {
    Kestrel::LevelDriver driver(f.world, f.scene);
    std::string error;
    const bool started = driver.Start(std::move(profile), &error);
    EXPECT_TRUE(started) << error;
    return started;
}

// Runs frame by frame until `done` holds; false (and a failure) after `seconds`.
inline bool RunUntil(BoardFixture& f, const std::function<bool()>& done, float seconds, const char* what) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
        if (done()) return true;
        f.RunFrames(1);
    }
    ADD_FAILURE() << what << " did not happen within " << seconds << " s";
    return false;
}

// The pages shown from now on, in order.
inline std::shared_ptr<std::vector<std::string>> RecordPages() {
    auto pages = std::make_shared<std::vector<std::string>>();
    Kestrel::UIAssistant::onShowPage.AddListener([pages](const std::string& p) { pages->push_back(p); });
    return pages;
}

inline bool Shown(const std::vector<std::string>& pages, const std::string& page) {
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

// A profile for the level, kept in memory.
inline Kestrel::ProfileAssistant* AddProfile(BoardFixture& f) { return f.scene.Get<Kestrel::ProfileAssistant>(); }

}  // namespace GoalTests
