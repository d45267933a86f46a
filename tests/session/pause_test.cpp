// The in-level pause and settings controls: they open over the board while the player may act,
// and not while the win sequence or the duel opponent has the board.
#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/ui/selectable.h"
#include "tests/session/goals_kit.h"

namespace GoalTests {
namespace {
using Result = SessionAssistant::Result;

class PauseControls : public testing::Test {
protected:
    BoardFixture f;

    void SetUp() override { UseNotation(); }

    // Clicks the page button at `path` and lets the page change play out.
    void Click(const std::string& path) {
        Kestrel::Engine::Transform* t = f.scene.Get<Kestrel::UIAssistant>()->transform->Find("Panels/" + path);
        ASSERT_NE(t, nullptr) << path;
        auto* button = t->gameObject->GetComponent<Kestrel::Engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->OnPointerClick();
        f.RunSeconds(0.6f);
    }
    std::string Page() const { return f.scene.Get<Kestrel::UIAssistant>()->CurrentPage; }
};

TEST_F(PauseControls, OpenWhileThePlayerMayActAndNotWhileTheWinSequenceRuns) {
    std::shared_ptr<LevelProfile> level = f.Profile(kOneMove, {.target = FieldTarget::Score, .limit = 5});
    level->firstStarScore = 10;
    ASSERT_TRUE(Start(f, level));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();

    Click("Field/HudBottom/Pause");
    EXPECT_EQ(Page(), "Pause");
    Click("Pause/Window/Settings");
    EXPECT_EQ(Page(), "SettingsInGame");
    Click("SettingsInGame/Window/Back");
    EXPECT_EQ(Page(), "Pause");
    // The opponent's turn (or a booster at work) takes the board from the player.
    s.iteraction = false;
    Click("Pause/Window/Settings");
    EXPECT_EQ(Page(), "Pause") << "no settings while the player may not act";
    s.iteraction = true;
    Click("Pause/Window/Resume");
    EXPECT_EQ(Page(), "Field");
    s.iteraction = false;
    Click("Field/HudBottom/Pause");
    EXPECT_EQ(Page(), "Field") << "no pause while the player may not act";
    s.iteraction = true;

    f.scene.Get<Kestrel::SessionAssistant>()->SwapByPlayer(f.ChipAt(2, 0), f.ChipAt(2, 1), false);
    ASSERT_TRUE(RunUntil(f, [&] { return s.isBurstTime; }, 10, "the win sequence's burn"));
    ASSERT_EQ(Page(), "Field");
    Click("Field/HudBottom/Pause");
    EXPECT_EQ(Page(), "Field") << "the win sequence is not paused from the board";
    ASSERT_TRUE(RunUntil(f, [&] { return s.result != Result::None; }, 60, "the result"));
    EXPECT_EQ(s.result, Result::Win);
}

// A window minimised or left (the system's pause) pauses a timed level, and its clock stops.
TEST_F(PauseControls, TheSystemsPauseStopsATimedLevelsClock) {
    std::shared_ptr<LevelProfile> level = f.Profile(kOneMove, {.target = FieldTarget::Score, .limitation = Limitation::Time, .limit = 60});
    level->firstStarScore = 1000000;
    ASSERT_TRUE(Start(f, level));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    f.RunSeconds(2);
    Kestrel::Engine::Application::onApplicationPause.Invoke(true);
    f.RunSeconds(0.5f);
    EXPECT_EQ(Page(), "Pause");
    const float left = s.timeLeft;
    f.RunSeconds(5);
    EXPECT_EQ(s.timeLeft, left) << "the clock stands while paused";
}

}  // namespace
}  // namespace GoalTests
