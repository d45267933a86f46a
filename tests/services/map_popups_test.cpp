// The popups of the level map: what the start of play and the way back from a level put on top
// of the map, and the order the player sees them in (the last pushed first).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/profile/sync_assistant.h"
#include "tests/services/services_fixture.h"

namespace ServicesTests {
namespace {

using Kestrel::ServiceAssistant;

// Runs LevelMapPopup to its end and reads the resulting stack of pages from the top down. SetUp
// brings the game to the point where the popups can run, with an episode loaded and the first sync
// finished, and then switches off the weekly reward and the daily quest. A test turns on just what
// it needs in the profile and calls Open, which returns the pages in the order the player closes
// them, ending with LevelList.
class MapPopups : public ServicesTest {
protected:
    // The base SetUp has to come first, because it builds the scene that fx gives access to.
    // Loading and syncing are routines that advance only as frames run, so each is driven by
    // RunUntil before the next step.
    void SetUp() override {
        ServicesTest::SetUp();
        Kestrel::FieldAssistant& field = *fx->scene.Get<Kestrel::FieldAssistant>();
        Kestrel::Engine::RoutineHandle stage = field.LoadEpisode(0);
        ASSERT_TRUE(RunUntil([&] { return stage.done(); }));
        // The map's popups wait for the run's first sync.
        Kestrel::Engine::RoutineHandle synced = fx->scene.Get<Kestrel::SyncAssistant>()->SynchronizeAsync(false);
        ASSERT_TRUE(RunUntil([&] { return synced.done(); }));
        // Nothing due unless a test says so.
        profile().week_reward = Now().AddDays(1);
        profile().done_quest = true;
    }
    std::vector<std::string> Open(ServiceAssistant::EventPopup evt) {
        Kestrel::Engine::RoutineHandle popups = services().LevelMapPopup(evt);
        // EXPECT is used because an ASSERT can't return from a function that has a result. If the
        // routine never ends, the pages are still collected and shown in the failure.
        EXPECT_TRUE(RunUntil([&] { return popups.done(); }));
        return PagesClosedInTurn();
    }
};

TEST_F(MapPopups, WithNoLivesLeftMoreGamesComesFirstThenTheLivesPage) {
    // Zero lives is the only thing changed from SetUp, so both extra pages come from it.
    // NotEnoughLifes lies directly on the map and MoreGames on top of it.
    profile()["life"] = 0;
    EXPECT_EQ(Open(ServiceAssistant::EventPopup::NONE),
              (std::vector<std::string>{"MoreGames", "NotEnoughLifes", "LevelList"}));
}

TEST_F(MapPopups, WithLivesTheMapOpensAlone) {
    EXPECT_EQ(Open(ServiceAssistant::EventPopup::NONE), (std::vector<std::string>{"LevelList"}));
    EXPECT_TRUE(Tracked("i_scene_main").empty()) << "only the start of play counts as entering the game";
}

TEST_F(MapPopups, AtTheStartOfPlayTheDailyQuestComesBeforeTheWeeklyRewardAndTheLevel) {
    profile().current_level = 15;
    profile().week_reward = Now().AddDays(-1);
    profile().done_quest = false;
    // Each of the three popups is due here, so the list fixes their full order: closing DailyQuest
    // uncovers WeekReward, then the selected level, then the map.
    EXPECT_EQ(Open(ServiceAssistant::EventPopup::EVENT_STARTUP),
              (std::vector<std::string>{"DailyQuest", "WeekReward", "LevelSelectedPopup", "LevelList"}));
    ASSERT_NE(Kestrel::LevelProfile::main, nullptr);
    EXPECT_EQ(Kestrel::LevelProfile::main->level, 15) << "the player's level is the one selected";
    ASSERT_EQ(Tracked("i_scene_main").size(), 1u);
    EXPECT_EQ(Options(Tracked("i_scene_main")[0]), (std::vector<std::string>{"success"}));
}

TEST_F(MapPopups, StartUpPopupsFollowTheirRules) {
    struct Case {
        const char* what;
        int level;
        bool weekDue;
        bool questDone;
        bool weekOfferedBefore;
        std::vector<std::string> pages;
    } cases[] = {
        {"nothing due", 15, false, true, false, {"LevelSelectedPopup", "LevelList"}},
        {"the daily quest waits only from level 10", 9, false, false, false, {"LevelSelectedPopup", "LevelList"}},
        {"the daily quest from level 10", 10, false, false, false, {"DailyQuest", "LevelSelectedPopup", "LevelList"}},
        {"the weekly reward at any level", 2, true, true, false, {"WeekReward", "LevelSelectedPopup", "LevelList"}},
        {"the weekly reward once a run", 2, true, true, true, {"LevelSelectedPopup", "LevelList"}},
    };
    // The cases share one scene, so each starts again from LevelList and sets all the profile
    // values it depends on. Levels 9 and 10 differ only in the level and mark the boundary of the
    // daily quest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show("LevelList");
        profile().current_level = c.level;
        profile().week_reward = c.weekDue ? Now().AddDays(-1) : Now().AddDays(1);
        profile().done_quest = c.questDone;
        // The service remembers for the rest of the run that the reward was offered. Without
        // setting this each time, the fourth case would depend on what came before it.
        services().week_reward_showed = c.weekOfferedBefore;
        EXPECT_EQ(Open(ServiceAssistant::EventPopup::EVENT_STARTUP), c.pages);
    }
}

TEST_F(MapPopups, TheMapOpensOnceTheInterfaceHasSettledAndTheBoardIsGone) {
    // A real board is built so that Slot::folder is set beforehand; otherwise the null check at
    // the end would prove nothing.
    ASSERT_TRUE(fx->Build("R G B Y\nG B Y R\nB Y R G\nY R G B"));
    ASSERT_NE(Kestrel::Slot::folder.get(), nullptr);
    Show("YouLose");
    Kestrel::Engine::RoutineHandle popups = services().LevelMapPopup(ServiceAssistant::EventPopup::NONE);
    ASSERT_TRUE(RunUntil([&] { return popups.done(); }));
    Settle();
    EXPECT_EQ(ui().CurrentPage, "LevelList");
    EXPECT_EQ(Kestrel::Slot::folder.get(), nullptr) << "the board is gone";
}

}  // namespace
}  // namespace ServicesTests
