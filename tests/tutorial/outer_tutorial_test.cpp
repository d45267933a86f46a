// The level-start popup tutorials: the popup stores the level's one and shows its page over the
// start boosters, ringing the booster it explains; the page closes on the first press after the
// interface has settled.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input.h"
#include "engine/json_full.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "engine/ui/rect_transform.h"
#include "game/board/level.h"
#include "game/shell/c_panel.h"
#include "game/tutorial/tutorial_content.h"
#include "game/tutorial/tutorial_page_outer.h"
#include "game/tutorial/tutorial_page_outer_tab.h"
#include "game/tutorial/tutorial_pointer.h"
#include "game/utils/enum_common.h"
#include "tests/tutorial/tutorial_test_kit.h"

using namespace Kestrel;
using namespace TutorialTests;
using Engine::Input;

namespace {
// No colour repeats in a row or column, so no line stands at the start. The tests here stop at the
// level-start popup and make no move on this board.
constexpr const char* kBoard = R"(
    R G B
    B R G
    G B R)";

// Opens the level-start popup of a moves level with the popup tutorial `type`, as the map does.
void OpenPopup(TutorialBoard& b, TutorialPageOuterType type) {
    // The order matters: the profile gets its tutorial and becomes the main one before the level
    // is opened, because the popup takes its tutorial from the level as it opens.
    std::shared_ptr<LevelProfile> level = b.f.Profile(kBoard);
    level->tutorial_outer = type;
    LevelProfile::main = level;
    b.f.scene.Get<UIAssistant>()->ShowPage("LevelList");
    // The level list has to come to rest first, so that a later wait for a settled interface is
    // about the popup. A failed ASSERT leaves this helper and not the calling test, which then
    // fails on its own checks.
    ASSERT_TRUE(b.RunUntil([] { return CPanel::Settled(); }));
    // Returns without waiting for the popup to come in. Callers that need it at rest wait
    // themselves, and the test of the early press relies on finding it still moving.
    ASSERT_TRUE(Level::OpenLevel(false));
}

// Gives the tutorial's object name and the page's, such as "SUBOOSTER_MOVE/Page1". It is empty
// both when no page is shown and when the shown page has no parent.
std::string ShownOuterPage() {
    const TutorialPageOuter* page = TutorialPageOuter::shown;
    if (!page || !page->transform->parent()) return "";
    return page->transform->parent()->gameObject->name + "/" + page->gameObject->name;
}
}  // namespace

TEST(OuterTutorial, ThePopupShowsTheLevelsTutorialRingingItsBooster) {
    const std::pair<TutorialPageOuterType, const char*> cases[] = {{TutorialPageOuterType::SUBOOSTER_BOMBS, "bombs"},
                                                                    {TutorialPageOuterType::SUBOOSTER_LADYBIRD, "ladybird"},
                                                                    {TutorialPageOuterType::SUBOOSTER_RAINBOW, "rainbow"},
                                                                    {TutorialPageOuterType::SUBOOSTER_MOVE, "move"}};
    for (const auto& [type, item] : cases) {
        const std::string name = Utils::EnumCommon::ToString(type);
        SCOPED_TRACE(name);
        // A new board for each case, so one popup's panels cannot stand in for the next one's.
        TutorialBoard b;
        OpenPopup(b, type);
        // Read before any further frame is run: opening the level has to store the type by itself,
        // not some later update.
        EXPECT_EQ(TutorialPageOuterTab::currentTutorial, type) << "stored as the popup opens";
        ASSERT_TRUE(b.RunUntil([] { return CPanel::Settled(); }));
        EXPECT_EQ(b.Page(), "LevelSelectedPopup");
        EXPECT_TRUE(b.f.scene.Get<UIAssistant>()->GetPanelVisible("Tutorial_Outer"));
        EXPECT_EQ(ShownOuterPage(), name + "/Page1");
        const TutorialPointer* pointer = TutorialPageOuter::shown->GetComponent<TutorialPointer>();
        ASSERT_TRUE(pointer);
        const Engine::RectTransform* booster = pointer->Target();
        ASSERT_TRUE(booster);
        EXPECT_EQ(booster->gameObject->name, std::string("StartBooster_") + item);
        // Once the popup's window has come in, the ring sits on the booster.
        b.f.RunSeconds(1);
        // Equal centres alone would also hold for a ring hidden behind the booster, so the ring
        // must be larger in width and in height too.
        const Engine::Rect ring = pointer->ring->CanvasRect(), aim = booster->CanvasRect();
        EXPECT_NEAR(ring.center().x, aim.center().x, 0.5f);
        EXPECT_NEAR(ring.center().y, aim.center().y, 0.5f);
        EXPECT_GT(ring.width, aim.width);
        EXPECT_GT(ring.height, aim.height);
    }
}

TEST(OuterTutorial, ItClosesOnTheFirstPressOnceTheInterfaceHasSettled) {
    TutorialBoard b;
    OpenPopup(b, TutorialPageOuterType::SUBOOSTER_MOVE);
    UIAssistant& ui = *b.f.scene.Get<UIAssistant>();
    // Two frames leave the popup on its way in. The assert after them guards the case: were the
    // interface already settled, the press below would be a valid one and the test would prove
    // nothing.
    b.f.RunFrames(2);
    ASSERT_FALSE(CPanel::Settled());
    // A press while the popup is still coming in does not count.
    Input::QueueMouseButton(0, true, {360, 640});
    // The press gets a frame of its own before the release is queued, so the interface sees the
    // button held down.
    b.f.RunFrames(1);
    Input::QueueMouseButton(0, false, {360, 640});
    ASSERT_TRUE(b.RunUntil([] { return CPanel::Settled(); }));
    // A further second after settling would bring out an early press that had been remembered and
    // acted on late.
    b.f.RunSeconds(1);
    EXPECT_TRUE(ui.GetPanelVisible("Tutorial_Outer"));

    // Over the popup's play button: the press closes the tutorial and nothing else.
    Input::QueueMouseButton(0, true, {360, 300});
    b.f.RunFrames(1);
    Input::QueueMouseButton(0, false, {360, 300});
    // Waits for the panel to be hidden and for the interface to rest, so the checks below do not
    // read a state halfway through the closing.
    ASSERT_TRUE(b.RunUntil([&ui] { return !ui.GetPanelVisible("Tutorial_Outer") && CPanel::Settled(); }));
    // Had the press also reached the play button beneath, the popup would no longer be the current
    // page.
    EXPECT_EQ(ui.CurrentPage, "LevelSelectedPopup");
    EXPECT_EQ(TutorialPageOuterTab::currentTutorial, TutorialPageOuterType::NONE);
    EXPECT_FALSE(TutorialPageOuter::shown);
}

// The panel's absence is checked once the popup has settled; asked earlier, it could be hidden
// merely because nothing had been shown yet.
TEST(OuterTutorial, ALevelWithoutOneShowsNone) {
    TutorialBoard b;
    OpenPopup(b, TutorialPageOuterType::NONE);
    ASSERT_TRUE(b.RunUntil([] { return CPanel::Settled(); }));
    EXPECT_FALSE(b.f.scene.Get<UIAssistant>()->GetPanelVisible("Tutorial_Outer"));
    EXPECT_EQ(TutorialPageOuterTab::currentTutorial, TutorialPageOuterType::NONE);
}

namespace {
// The popup tutorials rebuilt from `text` in place of the shipped ones.
void RebuildOuter(TutorialBoard& b, const char* text) {
    // The text is loaded before the container is built, since the pages are made from the loaded
    // table. The board must exist already, because its panel is the one changed here.
    std::string error;
    ASSERT_TRUE(TutorialContent::Load(text, &error)) << error;
    Engine::Transform* content = b.f.scene.Get<UIAssistant>()->transform->Find("Panels/Tutorial_Outer/Content");
    ASSERT_TRUE(content);
    // The old container goes at once, before another of the same name is added under the same
    // parent; a search by name would otherwise have two to choose from.
    b.f.world.DestroyImmediate(content->Find("Tutorials")->gameObject);
    Engine::GameObject* tutorials = b.f.world.CreateUIObject("Tutorials", content);
    ASSERT_TRUE(TutorialPageOuterTab::Build(*tutorials, Engine::Json::object(), &error)) << error;
}
}  // namespace

TEST(OuterTutorial, APageThatDoesNotWaitForAPressClosesByItsButton) {
    TutorialBoard b;
    // The page leaves out "waitforuserinter", which is what makes its button, and not just any
    // press, the way to close it.
    RebuildOuter(b, R"({"outer": {"SUBOOSTER_MOVE": [{"text": "Moves!", "pointAt": "LevelSelectedPopup/Window/StartBoosters/StartBooster_move"}]}})");
    OpenPopup(b, TutorialPageOuterType::SUBOOSTER_MOVE);
    UIAssistant& ui = *b.f.scene.Get<UIAssistant>();
    ASSERT_TRUE(b.RunUntil([] { return CPanel::Settled() && TutorialPageOuter::shown; }));
    Input::QueueMouseButton(0, true, {360, 640});
    b.f.RunFrames(1);
    Input::QueueMouseButton(0, false, {360, 640});
    // The whole press and release are over and a second has passed, so a closing set off by either
    // would show by now.
    b.f.RunSeconds(1);
    ASSERT_TRUE(ui.GetPanelVisible("Tutorial_Outer")) << "a press elsewhere leaves it up";
    ASSERT_TRUE(TutorialPageOuter::shown->bntClose);
    // The click goes straight to the button component, so the test depends neither on where the
    // button lies nor on what might cover it.
    TutorialPageOuter::shown->bntClose->GetComponent<Engine::Button>()->OnPointerClick();
    ASSERT_TRUE(b.RunUntil([&ui] { return !ui.GetPanelVisible("Tutorial_Outer") && CPanel::Settled(); }));
    EXPECT_EQ(ui.CurrentPage, "LevelSelectedPopup");
}

TEST(OuterTutorial, ATutorialWithoutPagesIsLoggedAndThePanelGoes) {
    TutorialBoard b;
    // The table has pages for the bombs alone while the level asks for the move booster, so the
    // lookup by type finds nothing.
    RebuildOuter(b, R"({"outer": {"SUBOOSTER_BOMBS": [{"text": "Bombs!", "waitforuserinter": true}]}})");
    // Listening starts before the popup opens, or the message logged during opening would be
    // missed.
    LogLines log;
    OpenPopup(b, TutorialPageOuterType::SUBOOSTER_MOVE);
    ASSERT_TRUE(b.RunUntil([&b] { return CPanel::Settled() && !b.f.scene.Get<UIAssistant>()->GetPanelVisible("Tutorial_Outer"); }));
    EXPECT_TRUE(log.Has("no popup tutorial pages for \"SUBOOSTER_MOVE\""));
    EXPECT_EQ(b.Page(), "LevelSelectedPopup");
}
