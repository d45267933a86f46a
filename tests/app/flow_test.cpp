// The game from its start, headless: the loader, the title page, the level map with its level
// popup, a level played and won, and back to the map.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/windowed_game.h"
#include "engine/key_value_store.h"
#include "engine/world.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/map/level_map.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"

using namespace Kestrel;

namespace {

// One continuous walk in which each stage starts from the page the last one reached, so a missed
// page ends the test with an ASSERT.
TEST(GameFlowTest, FromTheTitleToTheMapToALevelAndBack) {
    // A new store replaces the main one before the game starts, so progress saved by an earlier
    // test cannot change the level that opens.
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    Engine::World world;
    App::WindowedGame game(App::Options{});
    std::string error;
    ASSERT_TRUE(game.Start(world, &error)) << error;
    // Checks the condition before each tick and gives up silently after `frames`; 600 frames are
    // 10 seconds of game time. The page check after each call reports a timeout.
    auto run = [&](int frames, const std::function<bool()>& until) {
        for (int f = 0; f < frames && !until(); ++f) world.Tick(1.f / 60.f);
    };
    // Builds a condition for `run`. UIAssistant::main may still be null while the loader works,
    // and the panels must have settled before the next action.
    auto on = [&](const char* page) {
        return [page] { return UIAssistant::main && UIAssistant::main->CurrentPage == page && CPanel::Settled(); };
    };
    run(600, on(Pages::TitleUI));
    ASSERT_TRUE(game.sceneBuilt()) << "the loader built the game";
    ASSERT_EQ(UIAssistant::main->CurrentPage, Pages::TitleUI);

    // Play: the player's stage loads and the map opens with the current level's popup over it.
    UIElements::Invoke("StartImmediate", "");
    run(1200, on(Pages::LevelSelectedPopup));
    ASSERT_EQ(UIAssistant::main->CurrentPage, Pages::LevelSelectedPopup);
    EXPECT_TRUE(Level::all.count(1)) << "stage 0 is in the registry";
    ASSERT_TRUE(LevelMap::main);
    EXPECT_FALSE(LevelMap::main->locationsList.empty()) << "the map was built under the popup";
    EXPECT_EQ(LevelProfile::main->level, 1);

    UIElements::Invoke("StartLevel", "");
    SessionAssistant* s = SessionAssistant::main;
    // The page alone is not enough: the score and moves set next belong to a session that is
    // already playing.
    run(1200, [&] { return on(Pages::Field)() && s->isPlaying; });
    ASSERT_EQ(UIAssistant::main->CurrentPage, Pages::Field);
    // A score at the third star with no moves left ends the level as a win.
    s->score = LevelProfile::main->thirdStarScore;
    s->movesCount = 0;
    run(3000, on(Pages::YouWin));
    ASSERT_EQ(UIAssistant::main->CurrentPage, Pages::YouWin);
    // The win moved the profile on from level 1.
    EXPECT_EQ(ProfileAssistant::main->local_profile->current_level, 2);

    UIElements::Invoke("ShowMap", "");
    run(600, on(Pages::LevelList));
    EXPECT_EQ(UIAssistant::main->CurrentPage, Pages::LevelList);
}

}  // namespace
