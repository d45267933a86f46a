// Opening levels from the level registry, and going on to the next level, across stages.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "game/board/gate_way_stage.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "tests/board/episode_fixture.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using namespace Kestrel::Testing;

namespace {
// The registry, the pages and the main level profile are statics or scene objects that the tests
// share with the game code, so each test sets up its own levels first. Members are built in
// declaration order: the folders stand before the scene starts, and ui and profile are looked up
// in f, so they must stay below it.
class LevelRegistry : public ::testing::Test {
protected:
    EpisodeFolders folders{false};  // the game's own content; episodes come from the cache
    BoardFixture f;
    UIAssistant& ui = *f.scene.Get<Kestrel::UIAssistant>();
    UserProfile& profile = *f.scene.Get<Kestrel::ProfileAssistant>()->local_profile;

    void SetUp() override {
        // The registry is static, so levels from the scene's start or from an earlier test would
        // otherwise mix with the ones registered here.
        Level::all.clear();
        // LoadLevel refuses to open anything while a panel animates, so no test may begin before
        // the first page has settled.
        ASSERT_TRUE(RunUntil([] { return CPanel::Settled(); }));
    }
    // The condition is checked before each frame, so a condition that already holds costs no
    // frame. It is asked once more at the end, so success on the very last frame still counts.
    bool RunUntil(const std::function<bool()>& done, int frames = 1200) {
        for (int i = 0; i < frames && !done(); ++i) f.RunFrames(1);
        return done();
    }
    // A level of its own under `key`, moves- or time-limited.
    std::shared_ptr<LevelProfile> Register(int key, Limitation limitation) {
        // The same shared pointer goes into the registry and back to the caller, so a test can
        // compare LevelProfile::main with it by identity.
        auto level = f.Profile("R G B\nG B R\nB R G", {.number = key, .limitation = limitation});
        Level::all[key] = level;
        return level;
    }
};

// Lives are checked before the limit: a timed level with no life left ends on the same page as a
// moves level. With lives, a moves level stops at its popup and a timed one goes straight to
// loading.
TEST_F(LevelRegistry, LoadLevelOpensTheLevelItsLimitAndTheLivesSay) {
    struct Case {
        const char* name;
        Limitation limitation;
        int lives;
        const char* page;
    };
    const Case cases[] = {
        {"moves level", Limitation::Moves, 5, "LevelSelectedPopup"},
        {"timed level starts at once", Limitation::Time, 5, "Loading"},
        {"no life left", Limitation::Moves, 0, "NotEnoughLifes"},
        {"no life left, timed", Limitation::Time, 0, "NotEnoughLifes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ShowPage("LevelList");
        ASSERT_TRUE(RunUntil([] { return CPanel::Settled(); }));
        profile["life"] = c.lives;
        const std::shared_ptr<LevelProfile> level = Register(7, c.limitation);
        EXPECT_TRUE(Level::LoadLevel(7, true));
        EXPECT_EQ(LevelProfile::main, level) << "the registry's own profile";
        EXPECT_EQ(ui.CurrentPage, c.page);
        // The timed level goes on by itself from the loading page, so the case waits until it has
        // arrived; either page counts as arrived.
        if (c.limitation == Limitation::Time && c.lives > 0) {
            EXPECT_TRUE(RunUntil([&] { return ui.CurrentPage == "Field" || ui.CurrentPage == "GoalTime"; }));
        }
        // Back to the map for the next case.
        if (SessionAssistant* s = SessionAssistant::main) {
            // Routines are stopped before the field is removed, so none of them resumes on a board
            // that is gone.
            s->StopAllCoroutines();
            s->isPlaying = false;
        }
        f.scene.Get<Kestrel::FieldAssistant>()->StopAllCoroutines();
        f.scene.Get<Kestrel::FieldAssistant>()->RemoveField();
    }
}

TEST_F(LevelRegistry, LoadLevelRefusesWhatItCannotOpen) {
    const std::shared_ptr<LevelProfile> level = Register(3, Limitation::Moves);
    // Cleared first, so that a refused load which still set the profile would show up below.
    LevelProfile::main.reset();
    EXPECT_FALSE(Level::LoadLevel(4, true)) << "not in the registry";
    EXPECT_FALSE(LevelProfile::main);

    // A counter, not a flag: it is raised and lowered by one, which leaves any other count in it
    // intact.
    CPanel::uiAnimation += 1;
    EXPECT_FALSE(Level::LoadLevel(3, true)) << "while a panel animates";
    CPanel::uiAnimation -= 1;
    EXPECT_FALSE(LevelProfile::main);

    const std::string page = ui.CurrentPage;
    // With false as the second argument the level becomes the main profile, but the page stays as
    // it was.
    EXPECT_FALSE(Level::LoadLevel(3, false)) << "selected, not opened";
    EXPECT_EQ(LevelProfile::main, level);
    EXPECT_EQ(ui.CurrentPage, page);
}

// The third argument of LoadLevel stacks the popup: the page below goes into the history and the
// outer tutorial stays hidden. Without it the history is empty and the same level does show its
// tutorial.
TEST_F(LevelRegistry, AStackedPopupReturnsToThePageBelowAndLeavesTheOuterTutorial) {
    std::shared_ptr<LevelProfile> level = Register(12, Limitation::Moves);
    level->tutorial_outer = TutorialPageOuterType::SUBOOSTER_BOMBS;
    ui.ShowPage("LevelList");
    ASSERT_TRUE(RunUntil([] { return CPanel::Settled(); }));

    ASSERT_TRUE(Level::LoadLevel(12, true, true));
    EXPECT_EQ(ui.CurrentPage, "LevelSelectedPopup");
    EXPECT_EQ(ui.history, std::vector<std::string>{"LevelList"});
    ASSERT_TRUE(RunUntil([] { return CPanel::Settled(); }));
    EXPECT_FALSE(ui.GetPanelVisible("Tutorial_Outer"));

    ui.ShowPage("LevelList");
    ASSERT_TRUE(RunUntil([] { return CPanel::Settled(); }));
    ASSERT_TRUE(Level::LoadLevel(12, true));
    EXPECT_TRUE(ui.history.empty());
    ASSERT_TRUE(RunUntil([] { return CPanel::Settled(); }));
    EXPECT_TRUE(ui.GetPanelVisible("Tutorial_Outer"));
}

// A stage is three episodes of 15 levels, so stage s starts at episode 3s + 1 and level 45s + 1:
// stage 20 is episodes 61 to 63 with levels 901 to 945, stage 21 is episodes 64 to 66 with levels
// 946 to 990.
TEST_F(LevelRegistry, NextLevelWithinTheStageAndIntoTheNextStage) {
    // Stages 20 and 21 (levels 901 to 990), far beyond what the game ships, from the cache.
    for (int ep = 61; ep <= 66; ++ep) folders.Cache(ep, CompressEpisodeText(EpisodeJson(ep, 1, "cache")));
    FieldAssistant& field = *f.scene.Get<Kestrel::FieldAssistant>();
    // No stage has this number, so the load below cannot take its stage for one already in the
    // registry.
    field.currentStage = -1;
    ASSERT_TRUE(RunUntilDone(f.world, field.LoadEpisode(20)));
    SessionAssistant& session = *f.scene.Get<Kestrel::SessionAssistant>();

    // Within the stage: no load, the next level's popup.
    LevelProfile::main = Level::all.at(903);
    session.PlayNextLevel();
    ASSERT_TRUE(RunUntil([&] { return ui.CurrentPage == "LevelSelectedPopup"; }));
    EXPECT_EQ(LevelProfile::main, Level::all.at(904));
    EXPECT_EQ(field.currentStage, 20);

    // The last level of the stage won: the player's stage is the next one, and it is loaded.
    ui.ShowPage("YouWin");
    ASSERT_TRUE(RunUntil([] { return CPanel::Settled(); }));
    LevelProfile::main = Level::all.at(945);
    profile.current_level = 946;
    // The rating prompt, due from level 10 on, was answered already: nothing stands before the level.
    profile.rateit_time = Kestrel::Engine::DateTime::MaxValue();
    session.PlayNextLevel();
    // No frame has run since the call, so the loading page comes up within PlayNextLevel itself.
    EXPECT_EQ(ui.CurrentPage, "Loading");
    ASSERT_TRUE(RunUntil([&] { return ui.CurrentPage == "LevelSelectedPopup"; }));
    EXPECT_EQ(field.currentStage, 21);
    EXPECT_EQ(RegistryKeys(), Range(946, 990));
    EXPECT_EQ(LevelProfile::main, Level::all.at(946));

    // Past the last stage there is no next level: the last stage again, and back to the map.
    ui.ShowPage("YouWin");
    ASSERT_TRUE(RunUntil([] { return CPanel::Settled(); }));
    LevelProfile::main = Level::all.at(990);
    // Level 991 would open stage 22, whose first episode, 67, is not in the cache.
    profile.current_level = 991;
    session.PlayNextLevel();
    // The page alone is not enough: the session's own routine has to end too, or the checks could
    // run in the middle of it.
    ASSERT_TRUE(RunUntil([&] { return ui.CurrentPage == "LevelList" && CPanel::Settled() && session.RunningRoutineCount() == 0; }));
    EXPECT_EQ(field.currentStage, 21);
    EXPECT_TRUE(field.lastStage);
    EXPECT_EQ(LevelProfile::main->level, 990);
}

TEST_F(LevelRegistry, AGatewayLoadsTheNextStageBehindTheLoadingPageThenShowsTheMap) {
    for (int ep = 61; ep <= 66; ++ep) folders.Cache(ep, EpisodeJson(ep, 1, "cache"));
    FieldAssistant& field = *f.scene.Get<Kestrel::FieldAssistant>();
    field.currentStage = -1;
    ASSERT_TRUE(RunUntilDone(f.world, field.LoadEpisode(20)));
    // One past the gateway's level 945, which is what lets the press through.
    profile.current_level = 946;
    GateWayStage* gateway = f.world.CreateGameObject("GateWayNext")->AddComponent<GateWayStage>();
    gateway->locationLevelNumber = 945;
    ui.ShowPage("LevelList");
    ASSERT_TRUE(RunUntil([] { return CPanel::Settled(); }));

    ASSERT_TRUE(gateway->OnPress());
    EXPECT_EQ(ui.CurrentPage, "Loading");
    EXPECT_EQ(field.currentStage, 20) << "the registry keeps the stage until the load ends";
    // LevelList was also the page before the press, so the stage number is needed to tell the
    // return from the start.
    ASSERT_TRUE(RunUntil([&] { return field.currentStage == 21 && ui.CurrentPage == "LevelList"; }));
    EXPECT_EQ(RegistryKeys(), Range(946, 990));
}

}  // namespace
