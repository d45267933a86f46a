// The in-level tutorial on a board of the test's own, under the shipped MATCH_BASIC pages (a page
// waiting for the move (4,2) with (4,3), cells (2,3) and (3,3) lit too, then a page with Next):
// what a page lifts and how, the hand, how a page that waits for the move ends, skipping, cells
// the board does not have, and the start boosters waiting for the tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/physics2d.h"
#include "engine/rendering.h"
#include "engine/ui/graphic.h"
#include "game/board/game_camera.h"
#include "game/board/ibiscuit.h"
#include "game/board/iblock.h"
#include "game/board/jam.h"
#include "game/board/slot.h"
#include "game/pieces/boosters/su_booster_button.h"
#include "game/pieces/chip.h"
#include "game/profile/adverts.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/tracking.h"
#include "game/profile/user_profile.h"
#include "game/session/control_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/tutorial/tutorial_page_tab.h"
#include "tests/support/element_markers.h"
#include "tests/tutorial/tutorial_test_kit.h"

using namespace Kestrel;
using namespace TutorialTests;
using Engine::Input;
using Engine::Vector2;

namespace {
// No line anywhere; the one move is (2,6) with (3,6). Swapping (4,2) with (4,3) matches nothing.
constexpr const char* kBoard = R"(
    R R G R G B R
    G B R G B R G
    B R G B R G B
    R G B R G B R
    G B R G B R G
    B R G B R G B
    R G B R G B R)";

// Builds the profile without starting it, so a test can still choose how to start the level. The
// tutorial is named by type alone; its pages come from the loaded content.
std::shared_ptr<LevelProfile> Teaching(TutorialBoard& b, const char* picture, Testing::BoardFixture::Level level = {}) {
    std::shared_ptr<LevelProfile> profile = b.f.Profile(picture, level);
    profile->tutorial = TutorialType::MATCH_BASIC;
    return profile;
}

// The layer decides which cells a gesture can pick up: the board's control looks for cells under
// its layer mask, and a page moves its lifted cells to the layer in that mask.
int PhysicsLayer(const Slot* s) { return s->gameObject->layer; }

// Where a renderer stands in the drawing order: the sorting layer first, then the order within it.
// Equality compares both.
struct Drawn {
    std::string layer;
    int order;
    bool operator==(const Drawn&) const = default;
};
// A missing renderer becomes {"none", -1}, so it shows up as a mismatch in the list instead of a
// crash.
Drawn DrawnAs(const Engine::Renderer* r) { return r ? Drawn{r->sortingLayerName, r->sortingOrder} : Drawn{"none", -1}; }
// Lets a failed comparison print the layer and the order instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Drawn& d) { return o << d.layer << " " << d.order; }

// The middle of a cell in screen coordinates, which is what queued mouse input takes. It goes
// through the board's camera, so the level must have been started.
Vector2 Screen(const Slot* s) {
    const Engine::Vector3 p = GameCamera::cam->WorldToScreenPoint(s->transform->position());
    return {p.x, p.y};
}
}  // namespace

TEST(TutorialPage, TheLevelStartShowsTheFirstPageOfTheLevelsTutorialAndConfinesTheBoard) {
    TutorialBoard b;
    ASSERT_TRUE(b.Start(Teaching(b, kBoard)));
    EXPECT_EQ(b.Page(), "Tutorial");
    EXPECT_EQ(TutorialPageTab::currentTutorial, TutorialType::MATCH_BASIC);
    EXPECT_EQ(ShownPage(), "MATCH_BASIC/Page1");
    ASSERT_TRUE(b.f.scene.Get<SessionAssistant>()->hooks.tutorialRunning());
    // Only the first page of the one tutorial is switched on.
    int active = 0;
    // Counts over the pages of all tutorials, adding 1 for an active one. Being active in the
    // hierarchy is what counts: a page switched on under a tutorial that is switched off adds
    // nothing.
    for (Engine::Transform* tutorial : TutorialPageTab::main->transform->children())
        for (Engine::Transform* page : tutorial->children()) active += page->gameObject->activeInHierarchy();
    EXPECT_EQ(active, 1);

    const TutorialPage* page = TutorialPage::shown;
    ASSERT_TRUE(page->waitforuserinter);
    EXPECT_EQ(page->highlightLayer(), "Tutorial");
    // The mask holds the page's layer and nothing else. Together with the lifted cells being on
    // that layer, this is what confines the board to them.
    EXPECT_EQ(b.f.scene.Get<ControlAssistant>()->layermask, Engine::LayerMask::GetMask({"Tutorial"}));
    const int tutorialLayer = Engine::LayerMask::NameToLayer("Tutorial");
    // The four cells of the page against two it does not name: (5,3), right beside a lifted cell,
    // and (0,0), in the corner.
    for (auto [x, y, lit] : {std::tuple{4, 2, true}, {4, 3, true}, {2, 3, true}, {3, 3, true}, {5, 3, false}, {0, 0, false}})
        EXPECT_EQ(PhysicsLayer(b.f.SlotAt(x, y)) == tutorialLayer, lit) << x << "," << y;
    // Over the move the backdrop lets presses through to the board.
    ASSERT_TRUE(page->Backdrop());
    // Still enabled, so it goes on dimming the board, but no longer a target for presses.
    EXPECT_TRUE(page->Backdrop()->enabled());
    EXPECT_FALSE(page->Backdrop()->raycastTarget);
}

TEST(TutorialPage, LiftedCellsAreDrawnInTheirOrderOnTheHighlightLayerAndGoBackAsTheBoardDrawsThem) {
    Testing::UseElementMarkers();
    TutorialBoard b;
    Testing::BoardFixture::Level level;
    // Both targets are set because the cell under test carries both of their elements.
    level.target = FieldTarget::Biscuit | FieldTarget::Jam;
    // (3,3) holds a piece under chocolate, on jelly, painted with jam.
    ASSERT_TRUE(b.Start(Teaching(b, R"(
        R R G R G B R
        G B R G B R G
        B R G B R G B
        R G B Rcjm G B R
        G B R G B R G
        B R G B R G B
        R G B R G B R)", level)));
    ASSERT_EQ(ShownPage(), "MATCH_BASIC/Page1");
    Slot* cell = b.f.SlotAt(3, 3);
    // The lambda below follows all four pointers, so the cell must hold each of these parts before
    // it is called.
    ASSERT_TRUE(cell->jam && cell->biscuit && cell->block && cell->chip());
    // Lists the cell's renderers from back to front: slot, jam, jelly, chip, chocolate. It reads
    // them anew on each call, since lifting and putting back change the same renderers. The
    // jelly's renderer is looked for in its children, inactive ones included.
    auto parts = [cell] {
        return std::vector<Drawn>{DrawnAs(cell->GetComponent<Engine::SpriteRenderer>()),
                                  DrawnAs(cell->jam->GetComponent<Engine::MeshRenderer>()),
                                  DrawnAs(cell->biscuit->GetComponentInChildren<Engine::MeshRenderer>(true)),
                                  DrawnAs(cell->chip()->meshrend.get()),
                                  DrawnAs(cell->block->GetComponent<Engine::MeshRenderer>())};
    };
    // On the board these parts are kept apart by three sorting layers. Lifted, they share one
    // layer, so the order alone has to keep them in sequence, and the numbers rise from 1 for the
    // slot to 9 for the chocolate.
    EXPECT_EQ(parts(), (std::vector<Drawn>{{"Tutorial", 1}, {"Tutorial", 2}, {"Tutorial", 3}, {"Tutorial", 8}, {"Tutorial", 9}}));
    // A cell the page does not name stays as it was.
    EXPECT_EQ(DrawnAs(b.f.SlotAt(5, 3)->GetComponent<Engine::SpriteRenderer>()), (Drawn{"Slots", 0}));

    TutorialPage::shown->PressSkip();
    // No frame has been run since the skip, so the renderers have to be put back within the call
    // itself.
    EXPECT_EQ(parts(), (std::vector<Drawn>{{"Slots", 0}, {"Slots", 1}, {"Slots", 2}, {"Chips", 0}, {"SlotFront", 0}}));
    EXPECT_EQ(PhysicsLayer(cell), Engine::LayerMask::NameToLayer("Slot"));
    // The rim, unlike the renderers, is given a frame to go.
    b.f.RunFrames(1);
    EXPECT_FALSE(cell->transform->Find("TutorialGlow")) << "the rim under the lifted cell goes with it";
}

TEST(TutorialPage, TheHandGoesFromTheFirstCellToTheSecondInOneSecondAgainAndAgain) {
    TutorialBoard b;
    // The level is started by hand and the wait ends as soon as a page is shown, because the
    // hand's position is measured from that moment. Waiting for the interface to settle would
    // begin at some unknown point of its way.
    LevelProfile::main = Teaching(b, kBoard);
    b.f.scene.Get<FieldAssistant>()->StartLevel();
    ASSERT_TRUE(b.RunUntil([] { return TutorialPage::shown != nullptr; }));
    TutorialPage* page = TutorialPage::shown;
    ASSERT_TRUE(page->objHand);
    // The two cells lie in one column, rows 2 and 3, so the way is along y alone. That is why x
    // must stay the same, and why the division in the lambda below is never by zero.
    const Engine::Vector3 from = b.f.SlotAt(4, 2)->transform->localPosition;
    const Engine::Vector3 to = b.f.SlotAt(4, 3)->transform->localPosition;
    Engine::Transform* hand = page->objHand.get();
    // Where the hand is along its way, 0 at the first cell, 1 at the second.
    auto along = [&] { return (hand->localPosition.y - from.y) / (to.y - from.y); };
    EXPECT_FLOAT_EQ(hand->localPosition.x, from.x);
    EXPECT_NEAR(along(), 0, 0.03f) << "it starts at the first cell";
    b.f.RunSeconds(0.5f);
    EXPECT_NEAR(along(), 0.5f, 0.03f) << "linear: half way after half a second";
    EXPECT_FLOAT_EQ(hand->localPosition.x, from.x);
    // The times add up: 0.5 and then 0.4 make 0.9 of the way.
    b.f.RunSeconds(0.4f);
    EXPECT_NEAR(along(), 0.9f, 0.03f);
    // Now 1.1 seconds in all. A hand that starts over stands at 0.1, while one that travelled back
    // and forth would stand at 0.9, so this check tells the two apart.
    b.f.RunSeconds(0.2f);
    EXPECT_NEAR(along(), 0.1f, 0.03f) << "back at the first cell after a second, going again";
    // At 6.1 seconds the hand is on its seventh way and again at 0.1, so the repeats do not drift
    // or stop.
    b.f.RunSeconds(5);
    EXPECT_NEAR(along(), 0.1f, 0.03f) << "and so on, for good";
    // The hand is drawn over the lifted cells.
    const auto* picture = hand->GetComponentInChildren<Engine::SpriteRenderer>();
    ASSERT_TRUE(picture);
    // Compares the layers' values, not their names, because the value says which layer is drawn
    // later.
    EXPECT_GT(picture->sortingLayerValue(), Engine::SortingLayer::GetLayerValueFromName("Tutorial"));

    TutorialPage::shown->PressSkip();
    // The page object outlives the skip, but its reference to the hand must read as empty once the
    // hand is gone.
    EXPECT_FALSE(page->objHand);
}

TEST(TutorialPage, AMovePageEndsAfterTheSwapAndAStillBoardEvenWhenTheSwapMatchedNothing) {
    TutorialBoard b;
    ASSERT_TRUE(b.Start(Teaching(b, kBoard)));
    SessionAssistant& session = *b.f.scene.Get<SessionAssistant>();
    TutorialPage* page = TutorialPage::shown;
    ASSERT_EQ(ShownPage(), "MATCH_BASIC/Page1");
    // Nothing is touched for three seconds, so a page that ended by time alone would have gone.
    b.f.RunSeconds(3);
    EXPECT_EQ(ShownPage(), "MATCH_BASIC/Page1") << "the page waits for the move, however long";

    // On this board the shown move matches nothing, so the swap will go back. The page has to end
    // all the same, or the player would be stuck on it.
    session.SwapByPlayer(b.f.ChipAt(4, 2), b.f.ChipAt(4, 3), false);
    ASSERT_TRUE(session.swaping);
    // One frame lets the page notice the swap, which was started outside it.
    b.f.RunFrames(1);
    // The swap has started: the text, the buttons and the backdrop go, the cells go back.
    EXPECT_FALSE(page->area->activeInHierarchy());
    EXPECT_FALSE(page->bntSkip->activeInHierarchy());
    EXPECT_FALSE(page->Backdrop()->enabled());
    // The cells are given back as soon as the swap begins, not when it ends.
    EXPECT_TRUE(page->HighlightedCells().empty());
    EXPECT_EQ(PhysicsLayer(b.f.SlotAt(4, 2)), Engine::LayerMask::NameToLayer("Slot"));

    int swapFrames = 0;
    // At most 600 frames, so a swap that never ends fails the assert below instead of hanging the
    // test.
    while (session.swaping && swapFrames < 600) {
        b.f.RunFrames(1);
        ++swapFrames;
    }
    ASSERT_FALSE(session.swaping);
    EXPECT_EQ(session.swapEvent, 0) << "the swap went back: no match";
    // Half a second of a still board after the swap, then the next page.
    b.f.RunSeconds(0.4f);
    // At 0.4 seconds after the swap the old page must still be there, and the wait below allows
    // 0.5 more. The change is thus held between 0.4 and about 0.9 seconds, around the half second
    // wanted.
    EXPECT_EQ(ShownPage(), "MATCH_BASIC/Page1");
    ASSERT_TRUE(b.RunUntil([] { return ShownPage() == "MATCH_BASIC/Page2"; }, 0.5f));
    const TutorialPage* next = TutorialPage::shown;
    EXPECT_FALSE(next->waitforuserinter);
    // This page has no move to make: its layer is not one of the board's, and the backdrop catches
    // presses again so that none reaches the cells.
    EXPECT_EQ(next->highlightLayer(), "UI");
    EXPECT_TRUE(next->Backdrop()->enabled()) << "the next page dims the board again";
    EXPECT_TRUE(next->Backdrop()->raycastTarget);
    EXPECT_EQ(b.Page(), "Tutorial");

    LogLines log;
    ASSERT_TRUE(next->bntNext);
    next->bntNext->GetComponent<Engine::Button>()->OnPointerClick();
    ASSERT_TRUE(b.RunUntil([&] { return b.Page() == "Field" && CPanel::Settled(); }));
    EXPECT_TRUE(log.Has("tutorial MATCH_BASIC of level 0: complete"));
    EXPECT_EQ(TutorialPageTab::currentTutorial, TutorialType::NONE);
    // The board's control goes back to the ordinary cell layer; left on the tutorial's, it would
    // find no cell to pick up.
    EXPECT_EQ(b.f.scene.Get<ControlAssistant>()->layermask, Engine::LayerMask::GetMask({"Slot"}));
    // The tutorial is cleared on the profile itself, which is why starting the same level again
    // shows none.
    EXPECT_EQ(LevelProfile::main->tutorial, TutorialType::NONE);
}

TEST(TutorialPage, OnAMovePageOnlyTheLiftedCellsTakeTheGesture) {
    TutorialBoard b;
    ASSERT_TRUE(b.Start(Teaching(b, kBoard)));
    SessionAssistant& session = *b.f.scene.Get<SessionAssistant>();
    // Press, move and release each get a frame, as in a real drag; queued together, they would
    // leave the control no frame in which to see the pointer held over the second cell.
    auto drag = [&b](Slot* from, Slot* to) {
        Input::QueueMouseButton(0, true, Screen(from));
        b.f.RunFrames(1);
        Input::QueueMouseMove(Screen(to));
        b.f.RunFrames(1);
        Input::QueueMouseButton(0, false, Screen(to));
        b.f.RunFrames(1);
    };
    // The board's one move is not what the page shows: it cannot be made.
    drag(b.f.SlotAt(2, 6), b.f.SlotAt(3, 6));
    // This swap would match on a free board, so the page's confinement alone explains that nothing
    // started.
    EXPECT_FALSE(session.swaping);
    // From a lifted cell to one the page does not lift: nothing either.
    drag(b.f.SlotAt(3, 3), b.f.SlotAt(3, 4));
    // The gesture begins on a lifted cell, so the second cell has to be checked as well as the
    // first.
    EXPECT_FALSE(session.swaping);
    EXPECT_EQ(ShownPage(), "MATCH_BASIC/Page1");
    // The shown move, by hand.
    drag(b.f.SlotAt(4, 2), b.f.SlotAt(4, 3));
    EXPECT_TRUE(session.swaping);
    // The drag leads to the same end as a swap made through the session: it goes back without a
    // match and the next page comes.
    ASSERT_TRUE(b.RunUntil([] { return ShownPage() == "MATCH_BASIC/Page2"; }, 5));
}

TEST(TutorialPage, SkipOnAnyPageEndsTheWholeTutorialAndARestartShowsNone) {
    for (int skipOn : {1, 2}) {
        TutorialBoard b;
        ASSERT_TRUE(b.Start(Teaching(b, kBoard)));
        SessionAssistant& session = *b.f.scene.Get<SessionAssistant>();
        // The second page is reached by making the move on the first. The swap matches nothing but
        // still ends that page.
        if (skipOn == 2) {
            session.SwapByPlayer(b.f.ChipAt(4, 2), b.f.ChipAt(4, 3), false);
            ASSERT_TRUE(b.RunUntil([] { return ShownPage() == "MATCH_BASIC/Page2"; }));
            // The page is known to be shown at this point, but the interface may still be moving,
            // so the skip waits for it to rest.
            ASSERT_TRUE(b.RunUntil([] { return CPanel::Settled(); }));
        }
        LogLines log;
        std::vector<std::vector<std::string>> tracked;
        // The callback keeps the tutorial events and drops the others, so the count below is not
        // upset by unrelated tracking.
        Tracking::Install([&tracked](const std::string& name, const std::vector<std::string>& options) {
            if (name == "c_tutorial") tracked.push_back(options);
        }, {});
        TutorialPage* page = TutorialPage::shown;
        ASSERT_TRUE(page && page->bntSkip);
        page->bntSkip->GetComponent<Engine::Button>()->OnPointerClick();
        // Taken out again at once, because the callback holds a reference to the local list, which
        // ends with this turn of the loop.
        Tracking::Install({}, {});
        ASSERT_EQ(tracked.size(), 1u);
        // The first option is left out of the comparison. The rest name the tutorial in lower case
        // and how it ended.
        EXPECT_EQ(std::vector<std::string>(tracked[0].begin() + 1, tracked[0].end()), (std::vector<std::string>{"match_basic", "skip"}));
        EXPECT_EQ(LevelProfile::main->tutorial, TutorialType::NONE) << "page " << skipOn;
        ASSERT_TRUE(b.RunUntil([&] { return b.Page() == "Field" && CPanel::Settled(); })) << "page " << skipOn;
        EXPECT_TRUE(log.Has("tutorial MATCH_BASIC of level 0: skip"));
        EXPECT_FALSE(TutorialPage::shown);
        EXPECT_FALSE(session.hooks.tutorialRunning());
        // Goes over all the cells of the board, not just the four the page lifted, so a cell left
        // behind on the tutorial's layer is found wherever it is.
        for (const auto& [coord, cell] : Slot::all) EXPECT_EQ(PhysicsLayer(cell.get()), Engine::LayerMask::NameToLayer("Slot"));

        // The same level again: straight onto the board.
        b.f.scene.Get<FieldAssistant>()->StartLevel();
        ASSERT_TRUE(b.RunUntil([&] { return b.Page() == "Field" && session.isPlaying && CPanel::Settled(); }));
        // A tutorial that came up late would have appeared within this second.
        b.f.RunSeconds(1);
        EXPECT_EQ(b.Page(), "Field");
        EXPECT_EQ(TutorialPageTab::currentTutorial, TutorialType::NONE);
    }
}

TEST(TutorialPage, ACellTheBoardDoesNotHaveIsSkippedAndWithoutTheFirstNoHandIsShown) {
    // A board with one hole, the cells that stay lit in the page's order, and whether the hand is
    // shown. The page names (4,2), (4,3), (2,3), (3,3); without (4,2) the hand has no first cell
    // to start from, while without (2,3) its whole way is still there.
    struct Case {
        const char* board;
        std::vector<int2> lit;
        bool hand;
    };
    // (4,2) and then (2,3) are holes.
    const Case cases[] = {
        {R"(
            R R G R G B R
            G B R G B R G
            B R G B R G B
            R G B R G B R
            G B R G # R G
            B R G B R G B
            R G B R G B R)",
         {{4, 3}, {2, 3}, {3, 3}},
         false},
        {R"(
            R R G R G B R
            G B R G B R G
            B R G B R G B
            R G # R G B R
            G B R G B R G
            B R G B R G B
            R G B R G B R)",
         {{4, 2}, {4, 3}, {3, 3}},
         true},
    };
    for (const Case& c : cases) {
        LogLines log;
        TutorialBoard b;
        ASSERT_TRUE(b.Start(Teaching(b, c.board)));
        const TutorialPage* page = TutorialPage::shown;
        ASSERT_TRUE(page);
        std::vector<int2> lit;
        for (const Slot* s : page->HighlightedCells()) lit.push_back(s->coord);
        EXPECT_EQ(lit, c.lit);
        EXPECT_EQ(static_cast<bool>(page->objHand), c.hand);
        // The hand flag also tells which hole the board has: with a hand the missing cell is (2,
        // 3), without one it is (4, 2). The log has to name that very cell.
        EXPECT_TRUE(log.Has("names the cell (" + std::to_string(c.hand ? 2 : 4) + ", " + std::to_string(c.hand ? 3 : 2) + ")"));
    }
}

TEST(TutorialPage, ALevelNamingATutorialWithoutPagesIsPlayedOnTheBoard) {
    TutorialBoard b;
    // The pages of MATCH_BASIC under another name: the container finds none for the level.
    const Engine::Transform* tab = b.f.scene.Get<UIAssistant>()->transform->Find("Panels/Tutorial/Content/Tutorials");
    // The pages already exist at this point, because they were built with the board, so renaming
    // one before the start is enough to hide it from the lookup by name.
    ASSERT_TRUE(tab);
    for (Engine::Transform* t : tab->children())
        if (t->gameObject->name == "MATCH_BASIC") t->gameObject->name = "RENAMED";
    LogLines log;
    ASSERT_TRUE(b.Start(Teaching(b, kBoard)));
    // The level must not stop on an empty tutorial panel: it goes on to the board as if no
    // tutorial had been named.
    ASSERT_TRUE(b.RunUntil([&] { return b.Page() == "Field" && CPanel::Settled(); }));
    EXPECT_TRUE(log.Has("no tutorial pages for \"MATCH_BASIC\""));
    EXPECT_EQ(TutorialPageTab::currentTutorial, TutorialType::NONE);
    // With the ordinary mask in place the whole board can be played, which a mask left on the
    // tutorial's layer would prevent.
    EXPECT_EQ(b.f.scene.Get<ControlAssistant>()->layermask, Engine::LayerMask::GetMask({"Slot"}));
}

namespace {
// An interstitial that covers the level start until the test closes it.
class CoveringAdvert : public IAdverts {
public:
    // True from the start, so the advert counts as on screen from the moment it is installed. The
    // test lowers the flag to close it.
    bool up = true;
    // An empty handle: no routine is started, since this test shows no reward video.
    Engine::RoutineHandle ShowRewardVideo(AdPlacement) override { return {}; }
    AdRewardStatus LastRewardStatus() const override { return AdRewardStatus::FAIL; }
    bool RewardedVideoAvailability() const override { return false; }
    // Does nothing, because the advert is already up and a call here must not change when it
    // closes.
    void ShowInterstitial(AdPlacement, bool) override {}
    bool AdvertOnScreen() const override { return up; }
};
}  // namespace

TEST(TutorialPage, StartBoostersWaitForTheTutorialToEnd) {
    // Also when an advert holds the level start, so the boosters' first waits pass before the
    // tutorial is handed over.
    for (bool advert : {false, true}) {
        SCOPED_TRACE(advert ? "after an advert" : "no advert");
        // The bag is static and outlives the board, so it is filled before the board is made and
        // emptied at the end of the turn; otherwise later tests would start with a booster chosen.
        SUBoosterButton::bag = {"move"};
        TutorialBoard b;
        (*b.f.scene.Get<ProfileAssistant>()->local_profile)["move"] = 2;
        CoveringAdvert cover;
        // The one in place is kept and put back at the end of the turn, because the covering
        // advert is a local object and must not stay installed after it is gone.
        IAdverts* installed = Adverts::current();
        if (advert) Adverts::Install(&cover);
        LevelProfile::main = Teaching(b, kBoard);
        b.f.scene.Get<FieldAssistant>()->StartLevel();
        SessionAssistant& session = *b.f.scene.Get<SessionAssistant>();
        // Time for the boosters' first waits to pass. In the second case the advert still holds
        // the start during these three seconds.
        b.f.RunSeconds(3);
        // Without the advert installed this changes nothing, so both cases can share the same
        // steps.
        cover.up = false;
        ASSERT_TRUE(b.RunUntil([] { return TutorialPage::shown != nullptr; }));
        // Read while the tutorial is up, after the first waits, so the check below covers the five
        // seconds that follow.
        const int moves = session.movesCount;
        b.f.RunSeconds(5);
        EXPECT_EQ(session.movesCount, moves) << "not while the tutorial is up";
        TutorialPage::shown->PressSkip();
        // The booster adds three moves, and the wait asks for exactly that sum: a level with 20
        // moves must come to 23. This also shows that the booster was held back and not lost.
        ASSERT_TRUE(b.RunUntil([&] { return session.movesCount == moves + 3; }, 5)) << "once it has gone";
        Adverts::Install(installed);
        SUBoosterButton::bag.clear();
    }
}
