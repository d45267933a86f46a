/*
 * Drives the page system through a small page table and a world ticked by hand. Showing a page
 * switches its panels on and the others off; each panel with a clip raises the shared count
 * CPanel::uiAnimation until the clip ends, and a page change asked for while that count is above
 * zero is dropped. That is why most steps wait out the clips before the next ShowPage. Other tests
 * cover the page stack, the time scale, faulty page files, the game's own page files and the
 * report of a changed screen size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board/field_area.h"
#include "game/board/field_background.h"
#include "game/board/game_camera.h"
#include "game/profile/project_parameters.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

namespace {
constexpr float kStep = 1.f / 60.f;

// The panels differ in their clips: Board has none, Spinner has no hide clip, and Banner's hide
// clip is a bare name without a length. Shop lists Map as well, so going from Map to Shop leaves
// Map in place. No page is called "Loading", so a start shows nothing.
constexpr const char* kPages = R"({
  "panels": [
    {"name": "Map", "show": {"clip": "MapIn", "length": 0.5}, "hide": {"clip": "MapOut", "length": 0.5}},
    {"name": "Shop", "show": {"clip": "ShopIn", "length": 0.3, "effect": "Pop"}, "hide": {"clip": "ShopOut", "length": 0.3}},
    {"name": "Board", "children": [{"name": "Frame", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [100, 50]}}]},
    {"name": "Spinner", "show": {"clip": "SpinIn", "length": 0.2}},
    {"name": "Banner", "show": {"clip": "BannerIn", "length": 1.0, "effect": "SlideDown"}, "hide": "BannerOut"}
  ],
  "pages": [
    {"name": "Map", "panels": ["Map"]},
    {"name": "Shop", "panels": ["Map", "Shop"]},
    {"name": "Board", "panels": ["Board"], "ignoring_panels": ["Spinner"]},
    {"name": "Pause", "panels": ["Board", "Banner"], "setTimeScale": true, "timeScale": 0},
    {"name": "Play", "panels": ["Board"], "setTimeScale": true, "timeScale": 1}
  ]
})";

// One complete interface per test: a world, a canvas with the assistant on it, and the names of
// the pages raised through onShowPage, in order.
struct Interface {
    Engine::World world;
    UIAssistant* ui = nullptr;
    std::vector<std::string> shown;

    explicit Interface(const char* json = kPages) {
        Engine::GameObject* root = world.CreateUIObject("UI");
        root->AddComponent<Engine::Canvas>();
        ui = root->AddComponent<UIAssistant>();
        std::string error;
        // The table is loaded before the first tick, so the pages are already there in the
        // assistant's first frame.
        EXPECT_TRUE(PageTable::Load(*ui, json, &error)) << error;
        UIAssistant::onShowPage.AddListener([this](const std::string& p) { shown.push_back(p); });
        Tick();
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Tick(kStep);
    }
    // Rounds to whole frames: 0.35 s is 21 ticks, 0.98 s is 59.
    void Seconds(float s) { Tick(static_cast<int>(s * 60 + 0.5f)); }
    bool Active(const char* panel) const { return ui->GetPanelVisible(panel); }
};
}  // namespace

TEST(Pages, ShowingSwitchesPanelsAndIsDroppedWhileAnyAnimates) {
    Interface i;
    EXPECT_EQ(i.ui->panels.size(), 5u);
    EXPECT_EQ(i.ui->CurrentPage, "") << "no \"Loading\" page here: nothing is shown at start";
    i.ui->ShowPage("Map");
    EXPECT_TRUE(i.Active("Map"));
    EXPECT_EQ(CPanel::uiAnimation, 1);
    // Asked for while Map's clip runs, so it is lost. The caller has to ask again once the count
    // is back at 0, as happens below.
    i.ui->ShowPage("Shop");
    EXPECT_EQ(i.ui->CurrentPage, "Map") << "dropped, not queued";
    i.Seconds(0.5f);
    EXPECT_EQ(CPanel::uiAnimation, 0);
    i.ui->ShowPage("Shop");
    i.Seconds(0.3f);
    i.ui->ShowPage("Shop");
    i.ui->ShowPage("NoSuchPage");
    EXPECT_EQ(i.shown, (std::vector<std::string>{"Map", "Shop"})) << "the current page again raises nothing";
    EXPECT_EQ(i.ui->previousPage, "Map");

    // Two panels hiding at once.
    i.ui->ShowPage("Board");
    // Map and Shop both leave and each counts for itself.
    EXPECT_EQ(CPanel::uiAnimation, 2);
    EXPECT_TRUE(i.Active("Board")) << "no clip: shown at once";
    // Past Shop's 0.3 s but short of Map's 0.5 s, so one of the two clips is still running. The
    // panel stays active until its own clip ends.
    i.Seconds(0.35f);
    EXPECT_EQ(CPanel::uiAnimation, 1);
    EXPECT_FALSE(i.Active("Shop"));
    EXPECT_TRUE(i.Active("Map")) << "hidden when its clip ends";
    i.Seconds(0.2f);
    EXPECT_EQ(CPanel::uiAnimation, 0);
    EXPECT_FALSE(i.Active("Map"));
    EXPECT_EQ(i.ui->CurrentPageLower(), "board");
}

TEST(Pages, StackReturnsToThePageBelow) {
    Interface i;
    i.ui->ShowPage("Map");
    i.Seconds(0.6f);
    i.ui->StackPage("Shop", true);
    EXPECT_EQ(i.ui->CurrentPage, "Shop");
    // With true as second argument only the page underneath is kept. Without it, as with Board
    // further down, the history holds the page underneath and the stacked one.
    EXPECT_EQ(i.ui->history, (std::vector<std::string>{"Map"}));
    EXPECT_TRUE(i.ui->IsExistStackPage());
    i.Seconds(0.6f);
    i.ui->ShowPreviousPage();
    EXPECT_EQ(i.ui->CurrentPage, "Map");
    EXPECT_FALSE(i.ui->IsExistStackPage());
    i.Seconds(0.6f);
    // Without a stack the previous page is shown; a plain page change empties the stack.
    i.ui->ShowPreviousPage();
    // The history is empty by now, so this comes from the page shown before Map.
    EXPECT_EQ(i.ui->CurrentPage, "Shop");
    i.Seconds(0.6f);
    i.ui->StackPage("Board");
    EXPECT_EQ(i.ui->history, (std::vector<std::string>{"Shop", "Board"}));
    i.ui->StackPage("Board");
    EXPECT_EQ(i.ui->history.size(), 2u) << "a page is stacked once";
    i.ui->ShowPage("Map");
    EXPECT_TRUE(i.ui->history.empty());
}

TEST(Pages, FrozenPanelsIgnoredPanelsAndClipsThatAreNotThere) {
    Interface i;
    i.ui->ShowPage("Map");
    i.Seconds(0.6f);
    // A frozen panel stays when a page without it is shown. Spinner stays for another reason: the
    // Board page lists it under ignoring_panels.
    i.ui->FreezPanel("Map");
    i.ui->SetPanelVisible("Spinner", true);
    i.Seconds(0.3f);
    i.ui->ShowPage("Board");
    i.Seconds(0.6f);
    EXPECT_TRUE(i.Active("Map")) << "frozen";
    EXPECT_TRUE(i.Active("Spinner")) << "ignored by the page";
    i.ui->SetPanelVisible("Spinner", false);
    EXPECT_FALSE(i.Active("Spinner")) << "no hide clip: gone at once";
    EXPECT_EQ(CPanel::uiAnimation, 0);
    // Hiding and showing the panel by hand lifts the freeze, so the later change from Shop to
    // Board takes Map away like any other panel.
    i.ui->SetPanelVisible("Map", false);
    i.Seconds(0.6f);
    i.ui->SetPanelVisible("Map", true);
    EXPECT_FALSE(i.ui->FindPanel("Map")->freez) << "cleared when shown again";
    i.Seconds(0.6f);
    i.ui->ShowPage("Shop");
    i.Seconds(0.6f);
    i.ui->ShowPage("Board");
    i.Seconds(0.6f);
    EXPECT_FALSE(i.Active("Map"));
    // A clip given by name only takes the default length.
    i.ui->ShowPage("Pause");
    // Waits out Banner's show clip of one second; before that the change to Play would be dropped.
    i.Seconds(1.1f);
    i.ui->ShowPage("Play");
    // Still visible after 0.25 s and gone after 0.35 s, which puts the default clip length between
    // the two.
    i.Seconds(0.25f);
    EXPECT_TRUE(i.Active("Banner"));
    i.Seconds(0.1f);
    EXPECT_FALSE(i.Active("Banner"));
    EXPECT_EQ(CPanel::uiAnimation, 0);
    EXPECT_FALSE(i.ui->GetPanelVisible("NoSuchPanel"));
}

TEST(Pages, TimeScaleAndClipsOnRealTime) {
    Interface i;
    i.ui->ShowPage("Pause");
    EXPECT_EQ(Engine::Time::timeScale, 0.f);
    // 59 frames, one short of Banner's full second; the three frames that follow carry it past the
    // end.
    i.Seconds(0.98f);
    EXPECT_EQ(CPanel::uiAnimation, 1);
    i.Seconds(0.05f);
    EXPECT_EQ(CPanel::uiAnimation, 0) << "a second of real time, with the game's clock stopped";
    i.ui->ShowPage("Play");
    // This also sets the static time scale back to 1 for the tests that follow.
    EXPECT_EQ(Engine::Time::timeScale, 1.f);
}

TEST(Pages, ImmediateChangesAndPanelsSwitchedOffMidClip) {
    Interface i;
    // With both flags set the change skips the clips, so the count stays at 0 and the next
    // ShowPage is accepted without waiting.
    i.ui->ShowPage("Map", true, true);
    EXPECT_TRUE(i.Active("Map"));
    EXPECT_EQ(CPanel::uiAnimation, 0);
    i.ui->ShowPage("Board", true, true);
    EXPECT_FALSE(i.Active("Map")) << "hidden at once";
    EXPECT_EQ(CPanel::uiAnimation, 0);
    i.ui->ShowPage("Map", true, true);
    EXPECT_TRUE(i.Active("Map")) << "and can be shown again";

    i.ui->ShowPage("Shop");
    EXPECT_EQ(CPanel::uiAnimation, 1);
    // Switching the object off in mid-clip must give its share of the count back; otherwise the
    // count would stay at 1 and each later page change would be dropped.
    i.ui->FindPanel("Shop")->gameObject->SetActive(false);
    EXPECT_EQ(CPanel::uiAnimation, 0) << "a clip that cannot end does not hold the interface";
    i.ui->SetPanelRefresh("Map");
    EXPECT_TRUE(i.Active("Map"));
}

TEST(Pages, BadPageFilesAreRefusedWhole) {
    // Among the faults are a top level that is not an object, a page naming an absent panel,
    // doubled names, an unknown effect or behaviour, a size with one number and a negative time
    // scale.
    const char* bad[] = {
        "[]",
        R"({"panels": [], "pages": [{"name": "A", "panels": ["Missing"]}]})",
        R"({"panels": [{"name": "P"}, {"name": "P"}], "pages": []})",
        R"({"panels": [{"name": "P", "show": {"clip": "In", "effect": "Wobble"}}], "pages": []})",
        R"({"panels": [{"name": "P", "behaviours": ["NoSuchBehaviour"]}], "pages": []})",
        R"({"panels": [{"name": "P", "rect": {"sizeDelta": [1]}}], "pages": []})",
        R"({"panels": [{"name": "P"}], "pages": [{"name": "A"}, {"name": "A"}]})",
        R"({"panels": [{"name": "P"}], "pages": [{"name": "A", "timeScale": -1}]})",
    };
    for (const char* text : bad) {
        Engine::World world;
        Engine::GameObject* root = world.CreateUIObject("UI");
        UIAssistant* ui = root->AddComponent<UIAssistant>();
        std::string error;
        EXPECT_FALSE(PageTable::Load(*ui, text, &error)) << text;
        EXPECT_NE(error, "") << text;
        // Several of these files contain a usable panel P next to the fault. It must not be left
        // behind either, so a refused file leaves the assistant as it was.
        EXPECT_EQ(root->transform->childCount(), 0) << "nothing built: " << text;
        EXPECT_TRUE(ui->pages.empty());
    }
}

TEST(Pages, TheShippedPagesCoverEveryPageTheGameShows) {
    BoardFixture f;  // fails when the shipped files do not load
    // One frame is enough for the assistant to show its first page.
    f.RunFrames(1);
    UIAssistant& ui = *f.scene.Get<Kestrel::UIAssistant>();
    for (std::string_view name : Pages::all) EXPECT_TRUE(ui.FindPage(name)) << name;
    for (const char* panel : {"LoadingSimple", "Tutorial_Outer", "Update", "MoreGames"}) EXPECT_TRUE(ui.FindPanel(panel)) << panel;
    EXPECT_EQ(ui.CurrentPage, "Loading") << "the first page off a phone";
    ASSERT_TRUE(ui.FindPage("Pause")->setTimeScale);
    EXPECT_EQ(ui.FindPage("Pause")->timeScale, 0.f);
    EXPECT_EQ(ui.FindPage("Field")->soundtrack, "Field");
}

TEST(Pages, ScreenResizeIsReportedOnce) {
    Interface i;
    int resized = 0;
    UIAssistant::onScreenResize.AddListener([&resized] { ++resized; });
    const int width = Engine::Screen::width;
    // The size found at the start is not reported as a change.
    i.Tick(2);
    EXPECT_EQ(resized, 0);
    Engine::Screen::width = 1000;
    // Three frames at the new width give one report, so the size is compared with the last one
    // seen.
    i.Tick(3);
    EXPECT_EQ(resized, 1);
    // The width is static and has to be put back. That is a change too, hence the second report.
    Engine::Screen::width = width;
    i.Tick();
    EXPECT_EQ(resized, 2);
}
