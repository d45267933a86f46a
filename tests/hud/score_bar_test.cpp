// The score bar: its pace, its fill, and the stars it raises.
#include <gtest/gtest.h>

#include <vector>

#include "engine/game_object.h"
#include "engine/ui/selectable.h"
#include "game/hud/score_bar.h"
#include "game/shell/ui_assistant.h"
#include "tests/session/goals_kit.h"

namespace GoalTests {
namespace {
using Kestrel::ScoreBar;
using Star = ScoreBar::StarType;

// Records the stars raised while it lives, with the frame each came in. The listener list on
// ScoreBar is static and both constructor and destructor clear it entirely, so two logs can't be
// alive at once. The lambda holds this, so the destructor must drop it before the log goes away.
struct StarLog {
    std::vector<std::pair<int, Star>> got;  // frame, star
    int frame = 0;
    StarLog() {
        ScoreBar::onStarGet.RemoveAllListeners();
        ScoreBar::onStarGet.AddListener([this](Star s) { got.emplace_back(frame, s); });
    }
    ~StarLog() { ScoreBar::onStarGet.RemoveAllListeners(); }
    void Run(BoardFixture& f, int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counting before the frame runs gives stars from the first frame number 1, so a frame
            // number times the pace is the distance the bar has covered.
            ++frame;
            f.RunFrames(1);
        }
    }
};

// A level with stars at 100, 200 and 300 and a bar of its own.
struct BarLevel {
    BoardFixture f;
    ScoreBar* bar = nullptr;
    Kestrel::Engine::Slider* slider = nullptr;
    // The level is built with its marks before the bar is added, and the slider is already
    // parented under the bar's object by then, so the bar can find both when it starts.
    explicit BarLevel(int second = 200, int third = 300) {
        std::shared_ptr<LevelProfile> level = f.Profile("R G B", {.target = FieldTarget::Score});
        level->secondStarScore = second;
        level->thirdStarScore = third;
        EXPECT_TRUE(f.BuildProfile(level));
        Kestrel::Engine::GameObject* go = f.world.CreateGameObject("ScoreBar");
        slider = f.world.CreateGameObject("Slider")->AddComponent<Kestrel::Engine::Slider>();
        slider->transform->SetParent(go->transform);
        bar = go->AddComponent<ScoreBar>();
    }
    SessionAssistant& session() { return *f.scene.Get<Kestrel::SessionAssistant>(); }
};

TEST(ScoreBarTest, FollowsTheScoreAtThirtyPercentOfTheThirdStarPerSecondAndRaisesEachStarOnce) {
    StarLog log;
    BarLevel l;
    EXPECT_EQ(l.bar->slider.get(), l.slider) << "the slider under the bar";
    l.session().score = 250;
    // Sixty frames are one second: 90 points of 300 fill the slider to 0.3, still short of the
    // first mark at 100.
    log.Run(l.f, 60);
    EXPECT_NEAR(l.bar->current, 90, 0.5) << "300 x 0.3 per second";
    EXPECT_NEAR(l.slider->value, 0.3f, 0.01f);
    EXPECT_EQ(l.session().stars, 0);
    // Two seconds in, the bar is at about 180, between the first and second marks, although the
    // score has been past both from the start.
    log.Run(l.f, 60);
    EXPECT_EQ(l.session().stars, 1);
    log.Run(l.f, 180);
    EXPECT_FLOAT_EQ(l.bar->current, 250) << "it stops at the score";
    EXPECT_EQ(l.session().stars, 2);
    // The last 50 points need about 34 frames at 1.5 a frame, so 120 leave ample room to show that
    // the bar stops at 300 and not at 5000.
    l.session().score = 5000;
    log.Run(l.f, 120);
    EXPECT_FLOAT_EQ(l.bar->target, 300) << "capped at the third star";
    EXPECT_FLOAT_EQ(l.bar->current, 300);
    EXPECT_FLOAT_EQ(l.slider->value, 1);
    EXPECT_EQ(l.session().stars, 3);
    ASSERT_EQ(log.got.size(), 3u);
    EXPECT_EQ(log.got[0].second, Star::First);
    EXPECT_EQ(log.got[1].second, Star::Second);
    EXPECT_EQ(log.got[2].second, Star::Third);
    EXPECT_NEAR(log.got[0].first, 67, 1) << "100 points at 90 per second";
    EXPECT_NEAR(log.got[1].first, 134, 1);
    log.Run(l.f, 60);
    EXPECT_EQ(log.got.size(), 3u) << "each star once";
}

TEST(ScoreBarTest, PassingTwoMarksInOneFrameRaisesBothInOrder) {
    {
        // 15 points a frame: the seventh frame takes the bar from 90 to 105, past 100 and 104.
        StarLog log;
        BarLevel l(104, 3000);
        l.session().score = 150;
        // The pace comes from the third mark, 3000 x 0.3 / 60 = 15, which is why that mark is set
        // so high here.
        log.Run(l.f, 120);
        ASSERT_EQ(log.got.size(), 2u);
        EXPECT_EQ(log.got[0].first, log.got[1].first);
        EXPECT_EQ(log.got[0].second, Star::First);
        EXPECT_EQ(log.got[1].second, Star::Second);
    }
    {
        // A bar that appears mid-level starts at the score.
        StarLog log;
        BarLevel l;
        // Switching the object off and on again stands in for a late arrival. The bar must hold
        // 250 before a frame has run, yet both passed stars still have to be raised.
        l.bar->gameObject->SetActive(false);
        l.session().score = 250;
        l.bar->gameObject->SetActive(true);
        EXPECT_FLOAT_EQ(l.bar->current, 250);
        log.Run(l.f, 1);
        ASSERT_EQ(log.got.size(), 2u);
        EXPECT_EQ(log.got[0].first, log.got[1].first);
        EXPECT_EQ(l.session().stars, 2);
    }
}

TEST(ScoreBarTest, StarsNeverFallWithinALevelAndTheNextLevelStartsTheBarAgain) {
    StarLog log;
    BarLevel l;
    l.session().score = 400;
    // 300 points at 1.5 a frame take 200 frames, so 240 fill the bar.
    log.Run(l.f, 240);
    EXPECT_EQ(l.session().stars, 3);
    // The next level: the session is reset and its score starts again from 0.
    SessionAssistant::Reset();
    EXPECT_EQ(l.session().stars, 0);
    // The session drops its stars at once, but the bar needs a frame to go back to 0. The
    // following 60 frames would show up any star raised again from the old fill.
    log.Run(l.f, 1);
    EXPECT_FLOAT_EQ(l.bar->current, 0);
    log.Run(l.f, 60);
    EXPECT_EQ(l.session().stars, 0) << "no star of the old score";
    EXPECT_EQ(log.got.size(), 3u);
}

TEST(ScoreBarTest, TheScoreGoalIsReachedBeforeTheBarCatchesUp) {
    BarLevel l;
    // After one frame the bar has moved only 1.5 points towards 100, so the goal has to depend on
    // the session's score and not on the bar or its stars.
    l.session().score = 100;
    l.f.RunFrames(1);
    l.session().SetTargetReached(FieldTarget::Score);
    EXPECT_TRUE(l.session().CheckReachedTheTarget());
    EXPECT_EQ(l.session().stars, 0);
}

TEST(ScoreBarTest, ThePlayPageCarriesABarThatCountsTheStarsHeadless) {
    UseNotation();
    BoardFixture f;
    ASSERT_TRUE(Start(f, f.Profile("R G B\nG R R", {.target = FieldTarget::None})));
    ASSERT_TRUE(f.scene.Get<Kestrel::UIAssistant>()->gameObject->GetComponentInChildren<ScoreBar>()) << "on the board page";
    f.scene.Get<Kestrel::SessionAssistant>()->score = 120;
    // The bar moves over time, so the star is checked after two seconds of frames and not right
    // after the score is set.
    f.RunSeconds(2);
    EXPECT_EQ(f.scene.Get<Kestrel::SessionAssistant>()->stars, 1);
}

}  // namespace
}  // namespace GoalTests
