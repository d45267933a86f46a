// The rating prompt: when it is offered, what each answer puts it off by, and where the player
// goes on to after answering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/session/session_assistant.h"
#include "tests/services/services_fixture.h"

namespace ServicesTests {
namespace {

// Covers the rating prompt from the offer to the answer. ShowRateIt looks at three things: the
// player's level, the due time in rateit_time and the flag rate_it_showed, which limits it to once
// a run. An answer moves rateit_time forward and is tracked, and when the prompt interrupted the
// way to the next level, answering resumes that way. Tests that ask repeatedly clear the flag by
// hand, which stands for a new run of the game.
class RatePrompt : public ServicesTest {};

TEST_F(RatePrompt, OfferedFromLevelTenOnceItsTimeHasComeAndOnceARun) {
    struct Case {
        const char* what;
        int level;
        double dueInDays;  // negative: already due
        bool shown;
    } cases[] = {
        {"level 8, due", 8, -1, false},
        {"level 9, due", 9, -1, false},
        {"level 10, due", 10, -1, true},
        {"level 12, due", 12, -1, true},
        {"level 12, never answered", 12, -1e6, true},
        {"level 12, put off", 12, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show("LevelList");
        services().rate_it_showed = false;
        profile().current_level = c.level;
        // The value -1e6 is a marker, not an offset: below -1000 the time becomes MinValue, the
        // state of a player who has never answered, while -1 simply means yesterday.
        profile().rateit_time = c.dueInDays < -1000 ? DateTime::MinValue() : Now().AddDays(c.dueInDays);
        EXPECT_EQ(services().ShowRateIt(), c.shown);
        Settle();
        EXPECT_EQ(ui().CurrentPage == "RateIt", c.shown);
        if (c.shown) {
            // The level and due time still qualify here, so only the flag set by the first call
            // can refuse the second.
            EXPECT_FALSE(services().ShowRateIt()) << "a second time in the same run";
        }
    }
}

TEST_F(RatePrompt, EachAnswerPutsThePromptOffAndIsTracked) {
    struct Case {
        const char* action;
        double days;
        bool opensStore;
    } cases[] = {{"RateIt", 7, true}, {"RateLater", 2, false}, {"RateNoThanks", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        events.events.clear();
        opened.clear();
        services().rate_it_showed = false;
        Show("LevelList");
        profile().current_level = 12;
        // An earlier answer would still hold the prompt back: after RateIt's 7 days and the 2.5
        // days advanced below, 4.5 remain. Each case therefore starts as never answered.
        profile().rateit_time = DateTime::MinValue();
        ASSERT_TRUE(services().ShowRateIt());
        Settle();
        // Taken before the press, so the new due time can be compared exactly with the moment of
        // asking plus the days of the answer.
        const DateTime asked = Now();
        Press(c.action);
        EXPECT_TRUE(services().rate_it_showed);
        EXPECT_EQ(profile().rateit_time, asked.AddDays(c.days));
        EXPECT_EQ(opened, c.opensStore ? std::vector<std::string>{services().GetAppLink()} : std::vector<std::string>{});
        ASSERT_EQ(Tracked("c_button").size(), 1u);
        std::string text = c.action;
        // The tracked name is the action in lower case, so RateNoThanks becomes ratenothanks. The
        // cast to unsigned char is needed because tolower is undefined for negative values.
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Options(Tracked("c_button")[0]), (std::vector<std::string>{"rateit", "level0012", text}));
        // A week later only the answers that put it off by less have brought it back.
        Advance(TimeSpan::FromDays(2.5));
        services().rate_it_showed = false;
        Show("LevelList");
        // At 2.5 days the answers of 2 days and 1 day have run out and the prompt returns; the 7
        // days of RateIt have not.
        EXPECT_EQ(services().ShowRateIt(), c.days < 2.5) << "2.5 days later";
        Settle();
    }
}

// These two answers write the same rateit_time as the rating prompt, so declining the fan page
// also delays the rating. They are called directly through member pointers, with no page shown.
TEST_F(RatePrompt, TheFanPagesAnswersPutThePromptsOffByADay) {
    using Call = void (Kestrel::ServiceAssistant::*)();
    struct Case {
        Call call;
        const char* tracked;
    } cases[] = {{&Kestrel::ServiceAssistant::VisitLater, "visitfanpagelater"},
                 {&Kestrel::ServiceAssistant::VisitNoThanks, "visitfanpagenothanks"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracked);
        events.events.clear();
        services().visit_fanpage_showed = false;
        (services().*c.call)();
        EXPECT_TRUE(services().visit_fanpage_showed);
        EXPECT_EQ(profile().rateit_time, Now().AddDays(1));
        ASSERT_EQ(Tracked("c_button").size(), 1u);
        EXPECT_EQ(Options(Tracked("c_button")[0]).back(), c.tracked);
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(RatePrompt, ComesBeforeTheNextLevelAndTheAnswerGoesOnToIt) {
    Kestrel::FieldAssistant& field = *fx->scene.Get<Kestrel::FieldAssistant>();
    Kestrel::Engine::RoutineHandle stage = field.LoadEpisode(0);
    ASSERT_TRUE(RunUntil([&] { return stage.done(); }));
    // Level 15 has no treasure to offer first.
    profile().current_level = 15;
    profile().rateit_time = DateTime::MinValue();
    // The level just won is 14 while the profile is already at 15, so the selected level shows
    // whether the game has moved on.
    Kestrel::LevelProfile::main = Kestrel::Level::all.at(14);
    Show("YouWin");
    Press("PlayNextLevel");
    Settle();
    ASSERT_EQ(ui().CurrentPage, "RateIt");
    EXPECT_EQ(Kestrel::LevelProfile::main->level, 14) << "the next level waits for the answer";
    // The prompt keeps the pending step: its answer, here a postponement, selects level 15 and
    // opens its popup.
    Press("RateLater");
    ASSERT_TRUE(RunUntil([&] { return ui().CurrentPage == "LevelSelectedPopup"; }));
    EXPECT_EQ(Kestrel::LevelProfile::main->level, 15);
}

}  // namespace
}  // namespace ServicesTests
