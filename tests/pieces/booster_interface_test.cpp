/*
 * Builds a small world of booster widgets from a page table in JSON, shows its pages and checks
 * what the player would see: which buttons are visible, their labels, what is equipped and where a
 * click leads. The booster table, the bag, the chosen booster and the level profile are static, so
 * they outlive a world and have to be reset around each use of the fixture. Widgets take up the
 * inventory and the level when their page is shown, so a test sets those first and shows the page
 * afterwards. The last two tests go without that fixture: one feeds text straight to the table
 * loader, the other opens the booster page on a full board.
 */
#include <gtest/gtest.h>

#include <string>

#include "booster_fixture.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "game/pieces/boosters/booster_button.h"
#include "game/pieces/boosters/selected_booster_icon.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "tests/support/board_fixture.h"
#include "game/pieces/boosters/bombs_fill.h"
#include "game/pieces/boosters/booster_list.h"
#include "game/pieces/boosters/su_booster_locker.h"
#include "game/profile/profile_assistant.h"
#include "game/pieces/boosters/booster_templates.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"

using namespace BoosterTests;

namespace {
// One frame at 60 frames per second, so Tick(60) is one second of game time; the meter's test
// counts on this.
constexpr float kStep = 1.f / 60.f;

// The booster widgets as the page files place them, on pages of their own.
constexpr const char* kPages = R"({
  "panels": [
    {"name": "Hud", "children": [
      {"name": "Boosters", "behaviours": [{"type": "BoosterList"}]},
      {"name": "Meter", "rect": {"sizeDelta": [40, 200]}, "behaviours": ["BombsFill"]}
    ]},
    {"name": "Popup", "children": [{"name": "StartBoosters", "behaviours": [{"type": "StartBoosterList"}]}]},
    {"name": "StoreBooster"}
  ],
  "pages": [
    {"name": "Hud", "panels": ["Hud"]},
    {"name": "Popup", "panels": ["Popup"]},
    {"name": "StoreBooster", "panels": ["StoreBooster"], "ignoring_panels": ["Popup"]}
  ]
})";

// A world with the assistants the booster widgets need. The raw pointers refer to components that
// belong to `world` and are valid as long as it is. `store` is declared before `world`, so it is
// destroyed after it and still stands while the components go away.
struct Interface {
    StoreScope store;
    Engine::World world;
    UIAssistant* ui = nullptr;
    SessionAssistant* session = nullptr;
    ProfileAssistant* profiles = nullptr;

    // `configure` adjusts the booster table after it is read and before the pages are built.
    template <class F>
    explicit Interface(F configure) {
        // Static booster state may still hold what an earlier test in the same process left, so it
        // is cleared before anything reads it.
        ResetBoosterState();
        auto* content = world.CreateGameObject("ContentAssistant")->AddComponent<Engine::ContentAssistant>();
        std::string errors;
        RegisterBoosterTemplates(*content, 0.7f, errors);
        EXPECT_EQ(errors, "");
        // This has to stay between the registration above and PageTable::Load below: rows changed
        // any later would come after the button rows were built from them.
        configure();
        // The buttons' labels are phrases of the shipped English.
        world.CreateGameObject("LocalizationAssistant")->AddComponent<LocalizationAssistant>()->Configure({});
        session = world.CreateGameObject("SessionAssistant")->AddComponent<SessionAssistant>();
        profiles = world.CreateGameObject("ProfileAssistant")->AddComponent<ProfileAssistant>();
        Engine::GameObject* root = world.CreateUIObject("UI");
        root->AddComponent<Engine::Canvas>();
        ui = root->AddComponent<UIAssistant>();
        std::string error;
        EXPECT_TRUE(PageTable::Load(*ui, kPages, &error)) << error;
        // Components do part of their setup on their first frame, so one frame passes before a
        // test looks at the pages.
        Tick();
    }
    Interface() : Interface([] {}) {}
    // The body runs before the members are destroyed, so the world still exists here.
    // LevelProfile::main is a static shared pointer and would otherwise carry this test's level
    // into the next one.
    ~Interface() {
        ResetBoosterState();
        LevelProfile::main.reset();
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Tick(kStep);
    }
    // Installs a fresh profile instead of editing the current one, so fields not set here go back
    // to their defaults. A page that is already open does not follow the change; show it again
    // afterwards.
    void Level(int number, Limitation limitation) {
        LevelProfile::main = std::make_shared<LevelProfile>();
        LevelProfile::main->level = number;
        LevelProfile::main->limitation = limitation;
    }
    UserProfile& profile() { return *profiles->local_profile; }
    // Looks up a path below "Panels", hidden objects included, which is how Shown can tell a
    // hidden widget from a missing one. A wrong path records a failure but does not stop the test,
    // and the result is then null, so callers that dereference it directly need a path that
    // exists.
    Engine::GameObject* Find(const std::string& path) const {
        Engine::Transform* t = ui->transform->Find("Panels/" + path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject : nullptr;
    }
    // Asks for activity in the hierarchy, so a widget whose own flag is on still counts as hidden
    // when a parent is off.
    bool Shown(const std::string& path) const {
        Engine::GameObject* go = Find(path);
        return go && go->activeInHierarchy();
    }
    std::string Label(const std::string& path) const {
        Engine::GameObject* go = Find(path);
        Engine::Text* text = go ? go->GetComponent<Engine::Text>() : nullptr;
        // The marker keeps a missing text component apart from an empty label: a test that expects
        // "" fails if the text is not there at all.
        return text ? text->text : "<no text>";
    }
    // Calls the button's click handler directly, with no pointer position or raycast involved. The
    // assertion leaves only this helper when the button is missing; the calling test goes on.
    void Click(const std::string& path) {
        Engine::GameObject* go = Find(path);
        Engine::Button* button = go ? go->GetComponent<Engine::Button>() : nullptr;
        ASSERT_NE(button, nullptr) << path;
        button->OnPointerClick();
    }
};
}  // namespace

TEST(BoosterInterface, TheRowShowsTheButtonsOfTheLevelsLimitLockedUntilTheirLevel) {
    Interface i([] {
        // Every row gets both limits and level 1, so the differences seen below come from the two
        // rows changed after the loop and from the items held, not from the shipped values.
        for (auto& row : BoosterTable::boosters) {
            row.limitationMask = {Limitation::Moves, Limitation::Time};
            row.limit_level = 1;
        }
        BoosterTable::boosters[1].limit_level = 9;                       // finger
        BoosterTable::boosters[3].limitationMask = {Limitation::Moves};  // hand
    });
    i.profile()["spoon"] = 2;
    // Level 6 lies below the finger's 9, so that button is locked, and the Time limit is missing
    // from the hand's mask, so that button is not shown at all. The two cases look different to
    // the player and are checked separately.
    i.Level(6, Limitation::Time);
    i.ui->ShowPage("Hud", true, true);

    EXPECT_TRUE(i.Shown("Hud/Boosters/Booster_spoon"));
    EXPECT_TRUE(i.Shown("Hud/Boosters/Booster_shaker"));
    EXPECT_FALSE(i.Shown("Hud/Boosters/Booster_hand")) << "not offered on a timed level";
    EXPECT_EQ(i.Label("Hud/Boosters/Booster_spoon/Active/Owned/Count/Label"), "2");
    EXPECT_TRUE(i.Shown("Hud/Boosters/Booster_spoon/Active/Owned/Count"));
    EXPECT_FALSE(i.Shown("Hud/Boosters/Booster_spoon/Active/Buy/Plus"));
    EXPECT_FALSE(i.Shown("Hud/Boosters/Booster_shaker/Active/Owned/Count"));
    EXPECT_TRUE(i.Shown("Hud/Boosters/Booster_shaker/Active/Buy/Plus")) << "none held: the way to the shop";

    EXPECT_FALSE(i.Shown("Hud/Boosters/Booster_finger/Active"));
    EXPECT_TRUE(i.Shown("Hud/Boosters/Booster_finger/Inactive"));
    EXPECT_EQ(i.Label("Hud/Boosters/Booster_finger/Inactive/LimitLevel"), "LV.9");
    EXPECT_FALSE(i.Find("Hud/Boosters/Booster_finger")->GetComponent<Engine::Button>()->IsInteractable());

    // The next level is limited by moves: the row changes when it is shown again.
    i.ui->ShowPage("Popup", true, true);
    // Level 10 is past the finger's 9 and Moves is in the hand's mask, so both buttons change
    // state. The popup shown in between takes the Hud away, so the next ShowPage really shows it
    // anew.
    i.Level(10, Limitation::Moves);
    i.ui->ShowPage("Hud", true, true);
    EXPECT_TRUE(i.Shown("Hud/Boosters/Booster_hand"));
    EXPECT_TRUE(i.Shown("Hud/Boosters/Booster_finger/Active"));
}

TEST(BoosterInterface, StartBoostersEquipUnequipAndSendThePlayerWithoutItemsToTheShop) {
    Interface i([] {
        for (auto& row : BoosterTable::startBoosters) {
            row.limit_level = 1;
            // Without an unlock level the lockers have no say, which leaves limit_level as the
            // only reason a start booster can be locked in this test.
            row.unlockFrom.reset();
        }
        BoosterTable::startBoosters[2].limit_level = 10;  // rainbow
    });
    i.profile().current_level = 8;
    i.profile()["bombs"] = 1;
    i.profile()["rainbow"] = 3;
    i.profile()["move"] = 2;
    i.Level(8, Limitation::Moves);
    // The bag is filled before the page opens, as if left over from earlier. Showing the page
    // drops the rainbow although three are held, because its level 10 is above the player's 8; the
    // bombs stay equipped.
    SUBoosterButton::bag = {"rainbow", "bombs"};
    i.ui->ShowPage("Popup", true, true);

    const std::string row = "Popup/StartBoosters/";
    EXPECT_EQ(SUBoosterButton::bag, (std::vector<std::string>{"bombs"})) << "the rainbow is locked for this player";
    EXPECT_TRUE(i.Shown(row + "StartBooster_rainbow/Inactive"));
    EXPECT_EQ(i.Label(row + "StartBooster_rainbow/Inactive/LimitLevel"), "LV.10");
    EXPECT_TRUE(i.Shown(row + "StartBooster_bombs/Selected"));
    EXPECT_FALSE(i.Shown(row + "StartBooster_move/Selected"));

    i.Click(row + "StartBooster_move");
    EXPECT_EQ(SUBoosterButton::bag, (std::vector<std::string>{"bombs", "move"}));
    EXPECT_TRUE(i.Shown(row + "StartBooster_move/Selected"));
    EXPECT_TRUE(i.Shown(row + "BoosterTitle"));
    EXPECT_EQ(i.Label(row + "BoosterDesc"), "Starts a level with three more moves.") << "the last one equipped is explained";
    i.Click(row + "StartBooster_move");
    EXPECT_EQ(i.Label(row + "BoosterDesc"), "Starts a level with a bomb on the board.") << "the one left is";
    // From {bombs}, the three clicks give {bombs, move}, then {move}, then an empty bag. Bombs
    // leave from the front this time, so removal must go by id and not just take the last entry.
    i.Click(row + "StartBooster_move");
    i.Click(row + "StartBooster_bombs");
    i.Click(row + "StartBooster_move");
    EXPECT_TRUE(SUBoosterButton::bag.empty());
    EXPECT_FALSE(i.Shown(row + "BoosterTitle")) << "the title goes with the last one";
    EXPECT_EQ(i.Label(row + "BoosterDesc"), "");

    i.Click(row + "StartBooster_ladybird");  // none held
    EXPECT_TRUE(SUBoosterButton::bag.empty());
    EXPECT_EQ(i.ui->CurrentPage, "StoreBooster");
    EXPECT_EQ(BoosterButton::boosterSelectedId, "ladybird");
}

TEST(BoosterInterface, ALockerUnequipsAndLocksItsBoosterBeforeItsLevel) {
    Interface i([] {
        for (auto& row : BoosterTable::startBoosters) {
            row.limit_level = 1;
            // The boundary is inclusive: at level 5 the booster is open, at level 4 it is locked.
            // Both sides are tried below with the same item held.
            row.unlockFrom = 5;
        }
    });
    i.profile()["bombs"] = 1;
    SUBoosterButton::bag = {"bombs"};
    const std::string bombs = "Popup/StartBoosters/StartBooster_bombs";

    i.Level(5, Limitation::Moves);
    i.ui->ShowPage("Popup", true, true);
    i.Tick();  // the locker looks itself up on its first frame
    // A copy of the sprite name, taken while the booster is open, so the icon shown once it is
    // locked can be compared with it.
    const std::string icon = i.Find(bombs + "/Icon")->GetComponent<Engine::Image>()->sprite;
    EXPECT_EQ(icon, "Icon_bombs");
    EXPECT_TRUE(i.Shown(bombs + "/Selected"));

    // Leaving the popup and coming back makes the locker look at the level again; changing the
    // level alone would not refresh an open page.
    i.ui->ShowPage("Hud", true, true);
    i.Level(4, Limitation::Moves);
    i.ui->ShowPage("Popup", true, true);
    EXPECT_TRUE(SUBoosterButton::bag.empty());
    EXPECT_TRUE(i.Find(bombs)->GetComponent<SUBoosterLocker>()->locked());
    EXPECT_NE(i.Find(bombs + "/Icon")->GetComponent<Engine::Image>()->sprite, icon);
    EXPECT_FALSE(i.Shown(bombs + "/Selected"));
    // A locked booster shows neither of the two equip states, so "not selected" must not be taken
    // to mean that the Unselected mark is on.
    EXPECT_FALSE(i.Shown(bombs + "/Unselected"));
    EXPECT_FALSE(i.Find(bombs)->GetComponent<Engine::Button>()->IsInteractable());
    EXPECT_EQ(i.ui->CurrentPage, "Popup") << "un-equipping a locked booster does not open the shop";
}

TEST(BoosterInterface, TheMeterApproachesTheCountAtThirtyPercentPerSecondAndPlaysWhenFull) {
    Interface i;
    // Set before the page appears, because the meter takes the current value at once when shown
    // and only later changes are gradual: 20 of 50 gives 0.4 straight away.
    i.session->bombsCount = 20;
    i.ui->ShowPage("Hud", true, true);
    auto* meter = i.Find("Hud/Meter")->GetComponent<BombsFill>();
    Engine::Image* fill = meter->imgFill.get();
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->fillAmount, 20.f / 50.f) << "shown as it is when the meter appears";
    EXPECT_EQ(BombsFill::boosterTransform.get(), fill->transform);

    i.session->bombsCount = 50;
    // One frame moves the fill by 0.3 / 60 = 0.005, to about 0.405, yet the animation already
    // plays: it follows the count reaching 50, not the picture reaching the top.
    i.Tick();
    std::shared_ptr<Engine::TrackEntry> first = meter->entry;
    ASSERT_NE(first, nullptr) << "full: the animation plays";
    EXPECT_EQ(first->animation, "wing_jump");
    i.Tick(20);
    EXPECT_EQ(meter->entry, first) << "a running animation is not restarted";
    // 1 + 20 + 39 frames make 60, one second, so the fill has gone from 0.4 to 0.7. The next 60
    // frames add the remaining 0.3 and it stops at exactly 1.
    i.Tick(39);  // one second in all: 30 % of the meter
    EXPECT_NEAR(fill->fillAmount, 0.4f + 0.3f, 0.01f);
    EXPECT_NE(meter->entry, first) << "played again once the last one ended";
    i.Tick(60);
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.f);

    i.session->bombsCount = 0;  // the shower reset it
    i.Tick(60);
    EXPECT_NEAR(fill->fillAmount, 0.7f, 0.01f) << "it does not jump down either";
}

TEST(BoosterInterface, TheTableRefusesBadRowsAndKeepsWhatItHad) {
    // `reason` is a piece of text the error must contain. An empty reason means the load should
    // succeed if the text starts with '{'; for the broken "[1, 2" it means failure with any
    // message, since an empty string is found in every string.
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"boosters": [], "startBoosters": []})", ""},
        {R"({"boosters": [{"boosterItemId": "spoon"}], "startBoosters": []})", "logic_content"},
        {R"({"boosters": [{"boosterItemId": "spoon", "logic_content": "BoosterCut", "type": "Pages"}], "startBoosters": []})",
         "button type"},
        {R"({"boosters": [{"boosterItemId": "spoon", "logic_content": "BoosterCut", "type": "7"}], "startBoosters": []})",
         "button type"},
        {R"({"boosters": [{"boosterItemId": "spoon", "logic_content": "BoosterCut", "limitationMask": ["Moves", "Turns"]}], "startBoosters": []})",
         "level limit"},
        {R"({"boosters": [], "startBoosters": [{"boosterItemId": "move", "limit_level": -1}]})", "level number"},
        {R"({"boosters": [], "startBoosters": [{"boosterItemId": "move"}, {"boosterItemId": "move"}]})", "row already"},
        {R"({"boosters": []})", "startBoosters"},
        {"[1, 2", ""},
    };
    StoreScope store;
    BoosterTable::Booster kept;
    kept.boosterItemId = "kept";
    kept.logic_content = "X";
    // A known row stands in the table before each load, so a refused text that had already altered
    // the table would show up as a changed size or id.
    BoosterTable::boosters = {kept};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const bool ok = BoosterTable::Load(c.text, &error);
        if (std::string(c.reason).empty() && c.text[0] == '{') {
            EXPECT_TRUE(ok) << error;
            // A successful load replaced the rows with its own empty list, so the known row is put
            // back for the next case.
            BoosterTable::boosters = {kept};
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ASSERT_EQ(BoosterTable::boosters.size(), 1u);
        EXPECT_EQ(BoosterTable::boosters[0].boosterItemId, "kept");
    }
}

// The shipped booster page shows the icon of the booster the player chose, found by the name the
// shop gives that good.
TEST(BoosterInterface, TheBoosterPageShowsTheChosenBoostersIcon) {
    Testing::BoardFixture f;
    f.RunFrames(1);
    // Waits for the panels to stop moving before pages are switched, for at most 600 frames, so a
    // panel that never settles cannot hang the test.
    for (int i = 0; i < 600 && !CPanel::Settled(); ++i) f.RunFrames(1);
    for (const char* id : {"shaker", "finger"}) {
        BoosterButton::boosterSelectedId = id;
        UIAssistant::main->ShowPage(Pages::BoosterSelect, true, true);
        f.RunFrames(1);
        std::vector<SelectedBoosterIcon*> icons;
        UIAssistant::main->gameObject->GetComponentsInChildren(icons);
        ASSERT_FALSE(icons.empty());
        EXPECT_EQ(icons.front()->image->sprite, std::string("Icon_") + id);
        // Going back to the field closes the booster page, so the second round opens it afresh.
        // Two different ids show that the icon follows the choice and is not left from the round
        // before.
        UIAssistant::main->ShowPage(Pages::Field, true, true);
        f.RunFrames(1);
    }
    // The chosen id is static and would otherwise reach the tests that run after this one.
    BoosterButton::boosterSelectedId.clear();
}
