// The in-level display on the shipped pages, headless: goal entries and the pieces that fly to
// them, the score bar's marks, the result stars, the countdown, the combo praise, the time bar,
// and the coin and booster fly-ins.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/pieces/boosters/bombs_fill.h"
#include "game/pieces/chip.h"
#include "game/duel/duel_target_panel.h"
#include "game/hud/booster_bubble.h"
#include "game/hud/coin_bubble.h"
#include "game/hud/combo_feedback.h"
#include "game/hud/count_down_timer.h"
#include "game/hud/score_bar.h"
#include "game/hud/score_bar_notch.h"
#include "game/hud/score_star.h"
#include "game/hud/ui_effects.h"
#include "game/pieces/effects/field_bombs.h"
#include "game/scene/level_driver.h"
#include "game/session/session_assistant.h"
#include "game/hud/target_mission.h"
#include "game/hud/timer_bar.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

namespace {
constexpr float kStep = 1.f / 60.f;

// Sounds by name, as the device would play them.
class RecordingAudio : public Engine::AudioBackend {
public:
    std::vector<std::string> effects;
    std::vector<Engine::AudioCatalogEntry> Effects() const override {
        std::vector<Engine::AudioCatalogEntry> out;
        // An effect gets one clip of the same name, so a recorded clip name can be compared with
        // the name of the effect.
        for (const char* n : {"Combo1", "Combo2", "Combo3", "Combo4", "Buy", "Stamp", "ChipCrush"}) out.push_back({n, {{n, 0.1f}}});
        return out;
    }
    std::vector<Engine::AudioCatalogEntry> Tracks() const override { return {}; }
    void PlayEffect(const Engine::AudioClip& clip, float) override { effects.push_back(clip.name); }
    void PlayMusic(const Engine::AudioClip&, float) override {}
    void SetMusicVolume(float) override {}
    void StopMusic() override {}
};

// The backend is a global setting, so it is taken out again when the test object goes.
struct WithAudio {
    std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
    WithAudio() { Engine::Audio::SetBackend(audio); }
    ~WithAudio() { Engine::Audio::SetBackend(nullptr); }
};

// The audio is a base class and not a member, so that it is installed before the board fixture is
// built and removed only after the fixture is gone.
class HudTest : public ::testing::Test, protected WithAudio {
protected:
    BoardFixture fx;

    // Starts the level of `picture` as a player does, through the level pages.
    void Start(const char* picture, std::function<void(LevelProfile&)> tune = {}, BoardFixture::Level level = {}) {
        std::shared_ptr<LevelProfile> profile = fx.Profile(picture, level);
        // Changes are made to the finished profile but before the driver starts, because the
        // entries are set up from it at the start.
        if (tune) tune(*profile);
        // The driver is needed for starting only; it is destroyed on return while the level runs
        // on in the fixture.
        LevelDriver driver(fx.world, fx.scene);
        std::string error;
        ASSERT_TRUE(driver.Start(profile, &error)) << error;
    }
    // Adding 0.5 rounds to the nearest frame: 1.02 s is 61.2 frames and runs 61, and 0.65 s runs
    // 39.
    void Seconds(float s) { fx.RunFrames(static_cast<int>(s * 60 + 0.5f)); }
    Engine::GameObject* Find(const std::string& path) const {
        // Paths are relative to Panels. Hidden elements are found as well, which the tests need in
        // order to ask whether an entry is switched off.
        Engine::Transform* t = fx.scene.Get<Kestrel::UIAssistant>()->transform->Find("Panels/" + path);
        return t ? t->gameObject : nullptr;
    }
    template <class T>
    T* Part(const std::string& path) const {
        // Null can mean a missing object or an object without that component.
        Engine::GameObject* go = Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    int Played(const std::string& name) const {
        int n = 0;
        for (const auto& e : audio->effects) n += e == name;
        return n;
    }
};

// Five rows of plain chips with no match; swapping (2,1) with (3,1) lines up three reds.
constexpr const char* kRedSwap = R"(
    P Y P Y P
    B G B G B
    G B G B G
    R R G R B
    G B O G O)";

TEST_F(HudTest, GoalEntriesShowTheLevelsGoalsAndCollectedChipsFlyToTheirIcon) {
    Start(kRedSwap, [](LevelProfile& l) {
        // The colour counts go by index, with red first and orange second. Five reds are wanted,
        // and a zero hides the entry of its colour.
        l.target = FieldTarget::Color;
        *l.countOfEachTargetCount = {5, 0, 0, 0, 0, 0};
    });
    const std::string list = "Field/HudTop/Goals/GoalList/";
    Engine::GameObject* red = Find(list + "TargetRed");
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->activeSelf());
    EXPECT_FALSE(Find(list + "TargetOrange")->activeSelf()) << "a colour the level does not ask for";
    EXPECT_FALSE(Find(list + "TargetScore")->activeSelf()) << "a goal the level does not have";
    EXPECT_EQ(Part<Engine::Text>(list + "TargetRed/Count")->text, "5");
    // Only entries that are shown take pieces in, so red has a landing place and orange has none.
    ASSERT_EQ(TargetMission::GetTargetItem("Red"), red->transform);
    EXPECT_EQ(TargetMission::GetTargetItem("Orange"), nullptr);

    // The matched reds fly up to the icon over the interface, taking half a second to a second.
    const Engine::Vector3 icon = TargetMission::TargetPosition(red->transform);
    // Rows count from the bottom and columns from the left, both from 0. The fourth row, R R G R
    // B, is y = 1, and the swap turns it into R R R G B.
    fx.scene.Get<Kestrel::SessionAssistant>()->SwapByPlayer(fx.ChipAt(2, 1), fx.ChipAt(3, 1), false);
    // The smallest distance over the whole time is kept, since a chip that has landed is gone by
    // the next look.
    float closest = 1e9f;
    int framesInFlight = 0;
    for (int f = 0; f < 120; ++f) {
        fx.RunFrames(1);
        bool flying = false;
        for (Engine::Renderer* r : Engine::Renderer::All()) {
            Chip* chip = r->GetComponent<Chip>();
            // A chip on its way to the goal is told from those on the board by its sorting layer.
            if (!chip || r->sortingLayerName != "UI") continue;
            flying = true;
            closest = std::min(closest, Engine::Vector3::Distance(chip->transform->position(), icon));
        }
        framesInFlight += flying;
    }
    EXPECT_LT(closest, 0.05f) << "the chips reach the icon";
    // Half a second is 30 frames; two are allowed for the edges of the flight.
    EXPECT_GE(framesInFlight, 28);
    // The board has to settle before counting, and the short wait after it gives the entry time to
    // take up the new number. Three of the five reds are gone, which leaves 2.
    ASSERT_TRUE(fx.RunUntilStill());
    Seconds(0.4f);
    EXPECT_EQ(fx.scene.Get<Kestrel::SessionAssistant>()->countOfEachTargetCount[0], 2);
    EXPECT_EQ(Part<Engine::Text>(list + "TargetRed/Count")->text, "2");

    // A count that falls below zero shows as 0 with its check mark.
    fx.scene.Get<Kestrel::SessionAssistant>()->countOfEachTargetCount[0] = -3;
    Seconds(0.4f);
    EXPECT_EQ(Part<Engine::Text>(list + "TargetRed/Count")->text, "0");
    EXPECT_FALSE(Find(list + "TargetRed/Count")->activeSelf());
    EXPECT_TRUE(Find(list + "TargetRed/Check")->activeSelf());
}

TEST_F(HudTest, BossColourChipsFlyToTheBossWhichFlinchesAndCountsThemDown) {
    Start(kRedSwap, [](LevelProfile& l) {
        l.target = FieldTarget::Boss;
        // Two chips are wanted in one colour, while the swap delivers three.
        l.targetBossCount = 2;
        l.targetBossColorCount = 1;
    });
    const std::string boss = "Field/HudTop/Goals/GoalList/TargetBoss/";
    ASSERT_NE(Find(boss + "Ai"), nullptr);
    EXPECT_TRUE(Find("Field/HudTop/Goals/GoalList/TargetBoss")->activeSelf());
    EXPECT_EQ(Part<Engine::Text>(boss + "Count")->text, "2");
    // The mask turns the boss's first colour into a real colour index. The swap lines up reds,
    // index 0, so the assertion below stops the test if the boss had been given another colour.
    const int32_t bossColour = fx.scene.Get<Kestrel::SessionAssistant>()->colorMask[0];
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(Find(boss + "BossColors/Boss" + std::string(Chip::chipTypes[static_cast<size_t>(id)]))->activeSelf(),
                  id == bossColour)
            << "only the boss's colours are marked, colour " << id;
    ASSERT_EQ(bossColour, 0) << "the board's reds are the boss colour";
    Engine::Transform* ai = Find(boss + "Ai")->transform;
    // The landing place is the figure inside the entry, not the entry itself, so distances are
    // measured to it.
    ASSERT_EQ(TargetMission::GetTargetItem("Boss"), ai) << "boss chips land on the boss itself";
    auto* skeleton = ai->gameObject->GetComponent<Engine::SkeletonAnimation>();
    ASSERT_NE(skeleton, nullptr);
    // Without this check a missing animation would look the same as a boss that was never hit.
    ASSERT_TRUE(skeleton->HasAnimation("hit"));

    const Engine::Vector3 at = TargetMission::TargetPosition(ai);
    fx.scene.Get<Kestrel::SessionAssistant>()->SwapByPlayer(fx.ChipAt(2, 1), fx.ChipAt(3, 1), false);
    float closest = 1e9f;
    bool hit = false;
    for (int f = 0; f < 120; ++f) {
        fx.RunFrames(1);
        for (Engine::Renderer* r : Engine::Renderer::All())
            if (Chip* chip = r->GetComponent<Chip>(); chip && r->sortingLayerName == "UI")
                closest = std::min(closest, Engine::Vector3::Distance(chip->transform->position(), at));
        // There may be no animation on track 0, so the entry is tested before use.
        auto entry = skeleton->GetCurrent(0);
        // A flinch counts only once a chip has come within 0.05 of the boss, so one that plays too
        // early does not pass.
        hit = hit || (entry && entry->animation == "hit" && closest < 0.05f);
    }
    EXPECT_LT(closest, 0.05f) << "the reds reach the boss";
    EXPECT_TRUE(hit) << "the boss plays its hit animation when one lands";
    ASSERT_TRUE(fx.RunUntilStill());
    // The third red is one more than needed, yet the count ends at 0 and not at -1.
    EXPECT_EQ(fx.scene.Get<Kestrel::SessionAssistant>()->bossCountRemain, 0);
    EXPECT_EQ(Part<Engine::Text>(boss + "Count")->text, "0");
}

// Walks the interface tree for the goal lists.
void GoalLists(Engine::Transform* t, std::vector<Engine::Transform*>& out) {
    // The walk goes through children whether they are active or not, so lists on pages that are
    // not open are found too.
    if (t->gameObject->name == "GoalList") out.push_back(t);
    for (Engine::Transform* child : t->children()) GoalLists(child, out);
}

TEST_F(HudTest, EveryGoalKindHasAnEntryOnEveryPageThatListsGoals) {
    std::vector<Engine::Transform*> lists;
    Engine::Transform* panels = fx.scene.Get<Kestrel::UIAssistant>()->transform->Find("Panels");
    ASSERT_NE(panels, nullptr);
    GoalLists(panels, lists);
    ASSERT_GE(lists.size(), 5u) << "the board, both goal pages, the level preview, the offer and the loss";
    for (Engine::Transform* list : lists) {
        // Climbing to the element directly below Panels gives the page's name for the failure
        // message.
        Engine::Transform* page = list;
        while (page->parent() && page->parent() != panels) page = page->parent();
        SCOPED_TRACE(page->gameObject->name);
        // A set of goal values folds the separate colour entries into one, as they share the same
        // goal.
        std::set<int32_t> listed;
        for (Engine::Transform* entry : list->children())
            if (auto* mission = entry->gameObject->GetComponent<TargetMission>()) listed.insert(static_cast<int32_t>(mission->target));
        // The board shows the duel as its balance bar beside the list.
        bool duelPanel = false;
        // The duel bar is looked for among the list's siblings and, where found, stands in for an
        // entry of the duel goal.
        for (Engine::Transform* sibling : list->parent()->children())
            duelPanel = duelPanel || sibling->gameObject->GetComponent<DuelTargetPanel>() != nullptr;
        if (duelPanel) listed.insert(static_cast<int32_t>(FieldTarget::Duel));
        // Goals are single bits, visited as 1, 2, 4 and so on up to Glass. A goal added above
        // Glass would not be visited until this bound is moved.
        for (int32_t bit = 1; bit <= static_cast<int32_t>(FieldTarget::Glass); bit <<= 1)
            EXPECT_EQ(listed.count(bit), 1u) << "no entry for goal " << bit;
    }
}

TEST_F(HudTest, AColourGoalAlreadyMetAtTheStartIsNotShown) {
    Start(kRedSwap, [](LevelProfile& l) {
        // Two goals are combined, and of the colours only orange, the second index, has something
        // to collect. Red starts at zero and is thus already met.
        l.target = FieldTarget::Color | FieldTarget::Score;
        *l.countOfEachTargetCount = {0, 4, 0, 0, 0, 0};
    });
    const std::string list = "Field/HudTop/Goals/GoalList/";
    EXPECT_FALSE(Find(list + "TargetRed")->activeSelf());
    EXPECT_TRUE(Find(list + "TargetOrange")->activeSelf());
    EXPECT_TRUE(Find(list + "TargetScore")->activeSelf());
    EXPECT_EQ(Part<Engine::Text>(list + "TargetScore/Count")->text, "0/100") << "score over the first star's";
    // The goal banner before play lists the same goals, without taking pieces in.
    EXPECT_TRUE(Find("GoalMoves/Banner/GoalList/TargetOrange")->activeSelf());
    // The banner holds an orange entry of its own, but the one registered as the landing place
    // must be that of the board.
    EXPECT_EQ(TargetMission::GetTargetItem("Orange"), Find(list + "TargetOrange")->transform);
}

TEST_F(HudTest, TheLastSugarDropInStopsTheMakingOfMore) {
    Start(kRedSwap, [](LevelProfile& l) {
        l.target = FieldTarget::SugarDrop;
        l.targetSugarDropsCount = 2;
    });
    SessionAssistant* s = fx.scene.Get<Kestrel::SessionAssistant>();
    // The session is set by hand to one drop still to be made and one of two brought in, so the
    // entry shows 2 - 1 = 1 and the making goes on.
    s->creatingSugarDropsCount = 1;
    s->targetSugarDropsCount = 1;
    Seconds(0.4f);
    EXPECT_EQ(Part<Engine::Text>("Field/HudTop/Goals/GoalList/TargetSugar/Count")->text, "1");
    EXPECT_EQ(s->creatingSugarDropsCount, 1);
    // The second drop meets the goal. The drop still planned is cancelled, because nothing needs
    // it any more.
    s->targetSugarDropsCount = 2;
    Seconds(0.4f);
    EXPECT_EQ(s->creatingSugarDropsCount, 0);
    EXPECT_TRUE(Find("Field/HudTop/Goals/GoalList/TargetSugar/Check")->activeSelf());
}

TEST_F(HudTest, StarMarksSitAtTheirScoresAndLightAsTheBarPassesThem) {
    Start(kRedSwap, [](LevelProfile& l) {
        l.firstStarScore = 1000;
        l.secondStarScore = 2000;
        l.thirdStarScore = 4000;
    });
    const std::string bar = "Field/ScoreBar/";
    auto notch = [&](int n) { return Part<ScoreBarNotch>(bar + "Star" + std::to_string(n)); };
    auto anchor = [&](int n) { return static_cast<Engine::RectTransform*>(Find(bar + "Star" + std::to_string(n))->transform)->anchorMin.x; };
    // A mark sits at its score divided by the third star's: 1000 / 4000 is 0.25, 2000 / 4000 is
    // 0.5, and the third is at the far end.
    EXPECT_FLOAT_EQ(anchor(1), 0.25f);
    EXPECT_FLOAT_EQ(anchor(2), 0.5f);
    EXPECT_FLOAT_EQ(anchor(3), 1.f);
    ASSERT_NE(notch(1), nullptr);
    EXPECT_FALSE(Find(bar + "Star1/Lit")->activeSelf());

    std::vector<ScoreBar::StarType> got;
    // The event is static and the listener refers to a local vector, so the listener has to be
    // removed before the test ends.
    ScoreBar::onStarGet.AddListener([&got](ScoreBar::StarType t) { got.push_back(t); });
    fx.scene.Get<Kestrel::SessionAssistant>()->score = 2500;
    // The bar climbs 1200 points a second: the first mark after about 0.83 s, the second after 1.67 s.
    Seconds(1.f);
    EXPECT_TRUE(Find(bar + "Star1/Lit")->activeSelf());
    EXPECT_FALSE(Find(bar + "Star2/Lit")->activeSelf());
    // After two seconds the bar stands near 2400, past the second mark at 2000 and short of the
    // third at 4000.
    Seconds(1.f);
    EXPECT_TRUE(Find(bar + "Star2/Lit")->activeSelf());
    EXPECT_FALSE(Find(bar + "Star3/Lit")->activeSelf());
    Seconds(0.5f);  // and it stops at the score
    auto* slider = Part<Engine::Slider>("Field/ScoreBar");
    ASSERT_NE(slider, nullptr);
    // Climbing on for 2.5 s would reach 3000; the bar stops at 2500, which is 0.625 of its length.
    EXPECT_NEAR(slider->value, 2500.f / 4000.f, 1e-3f);
    EXPECT_NEAR(Part<Engine::Image>(bar + "Fill")->fillAmount, 2500.f / 4000.f, 1e-3f);
    ScoreBar::onStarGet.RemoveAllListeners();
    // The list shows that a star is announced once, in order, and that the third is not announced
    // at all.
    EXPECT_EQ(got, (std::vector<ScoreBar::StarType>{ScoreBar::StarType::First, ScoreBar::StarType::Second}));
}

TEST_F(HudTest, ResultStarsFillOneAfterAnotherHalfASecondApart) {
    Start(kRedSwap, [](LevelProfile& l) {
        l.firstStarScore = 100;
        l.secondStarScore = 200;
        l.thirdStarScore = 300;
    });
    // 350 lies above the third star's 300, so the three stars are all earned.
    fx.scene.Get<Kestrel::SessionAssistant>()->score = 350;
    fx.scene.Get<Kestrel::UIAssistant>()->ShowPage("YouWin");
    std::vector<ScoreStar*> stars;
    for (const char* n : {"Slot1", "Slot2", "Slot3"}) stars.push_back(Part<ScoreStar>(std::string("YouWin/Window/Stars/") + n + "/Star"));
    for (ScoreStar* s : stars) ASSERT_NE(s, nullptr);
    // -1 means not filled yet, so the loop below notes only the first frame on which a star is
    // seen filled.
    std::vector<int> filledAt(3, -1);
    for (int f = 0; f < 120; ++f) {
        fx.RunFrames(1);
        for (size_t i = 0; i < 3; ++i)
            if (filledAt[i] < 0 && stars[i]->filled) filledAt[i] = f;
    }
    EXPECT_LE(filledAt[0], 1);
    // Half a second is 30 frames at 60 a second; one frame either way is allowed.
    EXPECT_NEAR(filledAt[1], 30, 1);
    EXPECT_NEAR(filledAt[2], 60, 1);
    EXPECT_TRUE(stars[2]->GetComponent<Engine::Image>()->enabled());

    // A score between the second and third stars leaves the third empty.
    fx.scene.Get<Kestrel::UIAssistant>()->ShowPage("Field");
    fx.RunFrames(30);
    fx.scene.Get<Kestrel::SessionAssistant>()->score = 250;
    fx.scene.Get<Kestrel::UIAssistant>()->ShowPage("YouWin");
    Seconds(2);
    EXPECT_TRUE(stars[1]->filled);
    EXPECT_FALSE(stars[2]->filled);
    EXPECT_FALSE(stars[2]->GetComponent<Engine::Image>()->enabled());
}

TEST_F(HudTest, CountdownShowsTwentyFiveAndCountsDownEachSecondToZero) {
    Engine::GameObject* go = fx.world.CreateUIObject("Countdown", fx.scene.Get<Kestrel::UIAssistant>()->transform);
    // The object is switched off while it is put together, so the countdown does not start before
    // the text and the timer are both there.
    go->SetActive(false);
    go->AddComponent<Engine::Text>();
    std::string error;
    ASSERT_TRUE(CountDownTimer::Build(*go, Engine::Json::object(), &error)) << error;
    go->SetActive(true);
    auto* text = go->GetComponent<Engine::Text>();
    EXPECT_EQ(text->text, "25");
    // The extra 0.02 s keeps the check clear of the exact second. With the ten seconds that
    // follow, 11 whole seconds have passed and 25 - 11 = 14 is shown.
    Seconds(1.02f);
    EXPECT_EQ(text->text, "24");
    Seconds(10);
    EXPECT_EQ(text->text, "14");
    go->SetActive(false);  // hidden: it stops
    Seconds(5);
    go->SetActive(true);
    EXPECT_EQ(text->text, "25") << "shown again, it starts over";
    // Forty seconds are more than the 25 available, which shows that the count stops at zero and
    // does not go negative.
    Seconds(40);
    EXPECT_EQ(text->text, "0");
    EXPECT_EQ(go->GetComponent<CountDownTimer>()->TimerCount, 0);
}

TEST_F(HudTest, ComboPraiseNeedsThreePassesAndShowsTheHighestLevelReached) {
    Start(kRedSwap);
    ComboFeedback* combo = ComboFeedback::main;
    ASSERT_NE(combo, nullptr);
    Engine::GameObject* praise = Find("Field/ComboFeedback/Praise");
    auto* image = praise->GetComponent<Engine::Image>();
    SessionAssistant* s = fx.scene.Get<Kestrel::SessionAssistant>();
    struct Case {
        int passes;
        const char* sprite;  // nullptr: no praise
        const char* sound;
    };
    // Levels 3, 5, 7, 10 (the project's feedbacks) with their pictures at the same positions.
    for (const Case& c : {Case{2, nullptr, nullptr}, Case{3, "ComboGood", "Combo1"}, Case{6, "ComboGreat", "Combo2"},
                          Case{12, "ComboAmazing", "Combo4"}}) {
        // The recorded sounds are cleared so that Played counts this case alone.
        audio->effects.clear();
        // The new turn has to be seen, in the two frames that follow, before the matches are
        // added; the passes are then counted from this point. The match count itself runs on from
        // case to case.
        s->swapEvent += 1;  // a kept turn
        fx.RunFrames(2);
        s->matchCount += c.passes;
        Seconds(0.6f);
        // The highest level not above the passes decides: 6 lies between 5 and 7 and earns the
        // second picture, 12 is past 10 and earns the fourth, and 2 is below the first level and
        // earns nothing.
        EXPECT_EQ(praise->activeSelf(), c.sprite != nullptr) << c.passes << " passes";
        if (c.sprite) {
            EXPECT_EQ(image->sprite, c.sprite) << c.passes << " passes";
            EXPECT_EQ(Played(c.sound), 1) << c.passes << " passes";
        }
        // This also clears the praise away before the next case begins.
        Seconds(2);
        EXPECT_FALSE(praise->activeSelf()) << "the praise goes after its animation";
    }
}

TEST_F(HudTest, TimerBarGlidesTowardsTheClock) {
    BoardFixture::Level timed;
    timed.limitation = Limitation::Time;
    timed.limit = 60;
    Start(kRedSwap, {}, timed);
    auto* bar = Part<TimerBar>("Field/HudTop/LimitBox/TimeGroup/TimerBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(Find("Field/HudTop/LimitBox/TimeGroup/TimerBar")->activeInHierarchy());
    EXPECT_FALSE(Find("Field/HudTop/LimitBox/MovesGroup/Value")->activeInHierarchy()) << "a timed level shows no moves";
    // Setting the clock back by half the level opens a gap large enough for the bar's limited
    // speed to show.
    fx.scene.Get<Kestrel::SessionAssistant>()->timeLeft = 30;
    const float before = bar->current;
    fx.RunFrames(30);  // half a second: at most 0.3 x 60 x 0.5 = 9 s of the bar
    EXPECT_NEAR(before - bar->current, 9.f, 0.5f);
    Seconds(3);
    // At 18 seconds of bar per second a gap of about 30 closes in under two seconds, so after 3.5
    // s in all the bar and the clock agree.
    EXPECT_NEAR(bar->current, fx.scene.Get<Kestrel::SessionAssistant>()->timeLeft, 1e-3f);
    // The slider holds the share of the 60 second limit, not seconds.
    EXPECT_NEAR(Part<Engine::Slider>("Field/HudTop/LimitBox/TimeGroup/TimerBar/Slider")->value, bar->current / 60.f, 1e-3f);
}

// The bomb showers under way: strikes on the board's effect folder.
std::vector<Engine::Ref<FieldBombs>> Showers() {
    std::vector<Engine::Ref<FieldBombs>> out;
    // The folder may not exist, for example when no board is up; that counts as no showers.
    if (Engine::GameObject* folder = Slot::folder.get())
        for (Engine::Transform* t : folder->transform->children())
            if (auto* shower = t->gameObject->GetComponent<FieldBombs>()) out.emplace_back(shower);
    return out;
}

TEST_F(HudTest, AFullBombMeterOnATimedLevelSendsOneShowerFromTheMeter) {
    BoardFixture::Level timed;
    timed.limitation = Limitation::Time;
    timed.limit = 60;
    // The timed level is what brings the meter up; the test after this one shows that a moves
    // level has none.
    Start(kRedSwap, {}, timed);
    const std::string at = "Field/HudBottom/BombMeter/Meter";
    auto* meter = Part<BombsFill>(at);
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(Find(at)->activeInHierarchy()) << "a timed level shows its bomb meter";
    ASSERT_TRUE(meter->imgFill);
    // The shower starts from the transform registered here, so it must be the fill image of this
    // very meter.
    EXPECT_EQ(BombsFill::boosterTransform.get(), meter->imgFill->transform);

    SessionAssistant& s = *fx.scene.Get<Kestrel::SessionAssistant>();
    const float most = BombsFill::Max();
    // Half a bomb below full, to show that the shower waits for the whole amount.
    s.bombsCount = most - 0.5f;
    Seconds(1.5f);
    EXPECT_TRUE(Showers().empty()) << "not full yet";

    s.bombsCount = most;
    // The starting point is read before the shower exists and compared on the first frame one is
    // seen.
    const Engine::Vector3 from = TargetMission::TargetPosition(BombsFill::boosterTransform.get());
    int started = 0;
    bool wasRunning = false;
    for (int frame = 0; frame < 6 * 60; ++frame) {
        fx.RunFrames(1);
        const auto showers = Showers();
        // Only the change from none to some is counted, so a shower lasting many frames counts
        // once and a second one would be noticed.
        if (!showers.empty() && !wasRunning) {
            ++started;
            EXPECT_LT(Engine::Vector3::Distance(showers.front()->transform->position(), from), 1e-3f)
                << "the strike leaves from the meter";
        }
        wasRunning = !showers.empty();
    }
    EXPECT_EQ(started, 1) << "one shower per full meter";
    // The amount has to fall below full again, or the next shower would follow at once.
    EXPECT_LT(s.bombsCount, most) << "the meter starts again";
}

TEST_F(HudTest, AMovesLevelHasNoBombMeterAndNoShower) {
    Start(kRedSwap);
    EXPECT_FALSE(Find("Field/HudBottom/BombMeter/Meter")->activeInHierarchy());
    // Twice the full amount is given, so the absence of a shower comes from the kind of level and
    // not from too few bombs.
    fx.scene.Get<Kestrel::SessionAssistant>()->bombsCount = BombsFill::Max() * 2;
    Seconds(2);
    EXPECT_TRUE(Showers().empty());
}

TEST_F(HudTest, CoinsAndBoostersFlyToTheirTargets) {
    Start(kRedSwap);
    ASSERT_TRUE(UIEffects::uiSlot);
    ASSERT_TRUE(UIEffects::targetCoin);
    Engine::Transform* from = Find("Field/HudBottom/Pause")->transform;
    // The call returns how many coins it makes. Twenty-five are asked for and the cap holds it to
    // 10; the request for 3 further down stays under the cap and is met in full.
    EXPECT_EQ(CoinBubble::Bubbling(from, 25), CoinBubble::maxCreation);
    fx.RunFrames(1);
    // References are kept instead of plain pointers, because the coins destroy themselves on
    // landing and a Ref then reads as false.
    std::vector<Engine::Ref<Engine::GameObject>> coins;
    for (Engine::Transform* t : UIEffects::uiSlot->children())
        if (t->gameObject->GetComponent<CoinBubble>()) coins.emplace_back(t->gameObject);
    EXPECT_EQ(coins.size(), 10u);
    EXPECT_EQ(CoinBubble::Bubbling(from, 3), 3);
    // The five seconds also let the three later coins finish, though only the first ten are
    // tracked.
    Seconds(5);
    for (auto& c : coins) EXPECT_FALSE(c) << "every coin lands and goes";
    EXPECT_GE(Played("Buy"), 1) << "each coin lands with the purchase sound";

    Engine::GameObject* bubble = BoosterBubble::Bubbling(from, "finger");
    ASSERT_NE(bubble, nullptr);
    // The bubble destroys itself as well, so this reference, and not the plain pointer, is asked
    // at the end.
    Engine::Ref<Engine::GameObject> alive(bubble);
    fx.RunFrames(1);
    Engine::Transform* items = bubble->transform->Find("Items");
    ASSERT_NE(items, nullptr);
    // Just the icon with the requested name is switched on; the bubble carries the others hidden.
    for (Engine::Transform* icon : items->children()) EXPECT_EQ(icon->gameObject->activeSelf(), icon->gameObject->name == "finger");
    // Together with the single frame above this is 40 frames, about 0.67 s into the flight.
    Seconds(0.65f);  // in the middle, twice the size, glowing
    // Half the canvas size is its centre in canvas points, the measure CanvasPoint uses for the
    // bubble.
    const Engine::Vector2 middle = fx.scene.Get<Kestrel::UIAssistant>()->GetComponent<Engine::Canvas>()->size() * 0.5f;
    const Engine::Vector2 at = UIEffects::CanvasPoint(bubble->transform);
    EXPECT_NEAR(at.x, middle.x, 1.f);
    EXPECT_NEAR(at.y, middle.y, 1.f);
    EXPECT_NEAR(bubble->transform->localScale.x, 2.f, 1e-3f);
    EXPECT_TRUE(bubble->transform->Find("Hale")->gameObject->activeSelf());
    EXPECT_EQ(Played("Stamp"), 1);
    Seconds(2);
    EXPECT_FALSE(alive) << "it flies to the booster target and goes";
}

TEST(PageWidgets, MalformedWidgetsAreRefusedWithTheirPlace) {
    // The first part of a pair is a panel with one mistake in it, the second a piece of the
    // message expected for it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"name": "A", "image": {"type": "Fancy"}})", "unknown image type"},
        {R"({"name": "A", "image": {"color": "#12345"}})", "\"color\""},
        {R"({"name": "A", "text": {"fontSize": 0}})", "fontSize"},
        {R"({"name": "A", "text": {"alignment": "Top"}})", "unknown alignment"},
        {R"({"name": "A", "button": {}})", "needs an \"action\""},
        {R"({"name": "A", "button": {"action": "NoSuchAction"}})", "no page action named \"NoSuchAction\""},
        {R"({"name": "A", "slider": {"fill": "Missing"}})", "not a child"},
        {R"({"name": "A", "entrance": {"ease": "Wobbly"}})", "unknown ease"},
        {R"({"name": "A", "behaviours": [{"type": "TargetMission", "target": "Fame"}]})", "one goal"},
        {R"({"name": "A", "behaviours": [{"type": "TargetMission", "target": "Color", "id": 9}]})", "colour \"id\""},
        {R"({"name": "A", "behaviours": [{"type": "ScoreStar", "star": "Fourth"}]})", "First, Second or Third"},
        {R"({"name": "A", "behaviours": [{"type": "ComboFeedback"}]})", "\"image\""},
    };
    BoardFixture fx;
    for (const auto& [panel, reason] : cases) {
        // A new world and interface are made for each case, so nothing a refused panel may have
        // left behind reaches the next.
        Engine::World world;
        Engine::GameObject* root = world.CreateUIObject("UI");
        root->AddComponent<Engine::Canvas>();
        auto* ui = root->AddComponent<UIAssistant>();
        // The panel is wrapped into a whole document with an empty page list, so the mistake in
        // the panel is the only thing to refuse.
        const std::string doc = R"({"panels": [)" + panel + R"(], "pages": []})";
        std::string error;
        EXPECT_FALSE(PageTable::Load(*ui, doc, &error)) << panel;
        EXPECT_NE(error.find(reason), std::string::npos) << panel << " -> " << error;
        // The panels are all named A, and the message must give that name so that an author can
        // find the element.
        EXPECT_NE(error.find("(A)"), std::string::npos) << "names the element: " << error;
    }
}

}  // namespace

namespace {
// Every level the window plays from the start: it starts through its pages, shows its goals, and
// takes a move.
TEST(ShippedLevels, EachStartsShowsItsGoalsAndTakesAMove) {
    std::string text;
    ASSERT_TRUE(Engine::Application::ReadResource("levels/play/levels.json", text));
    Engine::Json list;
    ASSERT_TRUE(Engine::ParseJson(text, list));
    ASSERT_GE(list["levels"].size(), 9u);
    for (const auto& entry : list["levels"]) {
        const std::string name = entry.get<std::string>();
        // Each level gets a fixture of its own, so score and goals start afresh.
        BoardFixture fx;
        std::string levelText, error;
        Engine::Json level;
        ASSERT_TRUE(Engine::Application::ReadResource("levels/play/" + name, levelText)) << name;
        ASSERT_TRUE(Engine::ParseJson(levelText, level, &error)) << name << ": " << error;
        std::shared_ptr<LevelProfile> profile = FieldAssistant::JsonToLevelProfile(level, &error);
        // The profile is tested before the driver is given it; a level that cannot be read stops
        // the test with its name.
        ASSERT_TRUE(profile) << name << ": " << error;
        LevelDriver driver(fx.world, fx.scene);
        ASSERT_TRUE(driver.Start(profile, &error)) << name << ": " << error;
        int shown = 0;
        Engine::Transform* goals = fx.scene.Get<Kestrel::UIAssistant>()->transform->Find("Panels/Field/HudTop/Goals/GoalList");
        ASSERT_NE(goals, nullptr);
        // An active entry adds 1 and a hidden one 0.
        for (Engine::Transform* g : goals->children()) shown += g->gameObject->activeSelf();
        // The duel goal is shown by its own bar beside the list, so it counts as one goal shown
        // even if the list is empty.
        EXPECT_GE(shown + (HasFlag(profile->target, FieldTarget::Duel) ? 1 : 0), 1) << name << " shows no goal";
        // Autoplay returns how many moves it made; 1 means the board offered a move and accepted
        // it, and the score above zero shows that it had an effect.
        EXPECT_EQ(driver.Autoplay(1, &error), 1) << name << ": " << error;
        EXPECT_GT(fx.scene.Get<Kestrel::SessionAssistant>()->score, 0) << name;
    }
}
}  // namespace
