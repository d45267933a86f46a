/*
 * Plays the in-level boosters on a real board, from the button through the booster's page to the
 * effect. A press on the button opens a page and starts the booster's logic, which takes the
 * board's input away until a tap or a confirmation triggers the effect; the item is spent then,
 * and leaving the page earlier costs nothing. Tests fill the inventory before Play, let the board
 * settle, and compare it as text together with the item count, the current page and the input that
 * must be handed back. The running logic, the swap handler and the analytics sink are static and
 * thus shared between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "booster_fixture.h"
#include "engine/services/analytics_sink.h"
#include "engine/time.h"
#include "game/board/field_assistant.h"
#include "game/profile/user_profile_utils.h"
#include "platform/services/recording_event_sink.h"

using namespace BoosterTests;
using Kestrel::Testing::BoardFixture;

namespace {
// Counts of the board's pieces by BoardAscii token.
std::map<std::string, int> Tokens(const std::string& ascii) {
    std::map<std::string, int> n;
    size_t start = 0;
    while (start < ascii.size()) {
        size_t end = ascii.find_first_of(" \n", start);
        if (end == std::string::npos) end = ascii.size();
        // Runs of spaces or line breaks give empty pieces, which are skipped. "R G\nR" yields R 2
        // and G 1, so boards can be compared by content regardless of where the chips ended up.
        if (end > start) ++n[ascii.substr(start, end - start)];
        start = end + 1;
    }
    return n;
}

constexpr const char* kBlockBoard = R"(
    O Y B Y
    O Y R Y
    G .b1 B R
    D Y B Y
)";

// Row 0 is the top line, and `fromTop` must be less than the number of lines. The last line has no
// line break after it; the length is then far too large and substr cuts it at the end of the text.
std::string Row(const std::string& ascii, int fromTop) {
    size_t start = 0;
    for (int i = 0; i < fromTop; ++i) start = ascii.find('\n', start) + 1;
    return ascii.substr(start, ascii.find('\n', start) - start);
}
}  // namespace

TEST(InLevelBoosters, SpoonHitsTheBlockOfAnEmptyCellAfterIgnoringPressesOnNothingAndOnSugar) {
    BoosterBoard b;
    b.profile()["spoon"] = 2;
    ASSERT_TRUE(b.Play(kBlockBoard));
    b.Button("spoon")->OnClick();
    EXPECT_EQ(b.ui().CurrentPage, "BoosterSelect");
    ASSERT_NE(IBoosterLogic::Running(), nullptr);
    EXPECT_FALSE(b.ControlOn()) << "the board's own input is off while a booster runs";
    b.f.RunSeconds(0.5f);

    b.Tap(0, 0);                   // the sugar drop
    b.Tap(Engine::Vector2{2, 2});  // a corner of the screen, far from the board
    // Two seconds give a wrongly accepted press time to take effect, so the checks below really
    // show that both taps were ignored.
    b.f.RunSeconds(2);
    EXPECT_NE(IBoosterLogic::Running(), nullptr) << "still waiting for a cell it can take";
    EXPECT_EQ(b.profile().Count("spoon"), 2);

    b.Tap(1, 1);
    b.Settle();
    EXPECT_EQ(b.f.BoardAscii(), BoardFixture::Normalize(R"(
        O Y B Y
        O Y R Y
        G .b0 B R
        D Y B Y
    )"));
    EXPECT_EQ(b.profile().Count("spoon"), 1);
    EXPECT_EQ(b.ui().CurrentPage, "Field");
    EXPECT_TRUE(b.ControlOn());
    EXPECT_EQ(b.session().useBooster, SessionAssistant::BOOSTER_USE::BOOSTER);
    EXPECT_EQ(CPanel::uiAnimation, 0);
}

TEST(InLevelBoosters, SpoonOnABombSetsItOff) {
    BoosterBoard b;
    b.profile()["spoon"] = 1;
    ASSERT_TRUE(b.Play(R"(
        R- G B G
        G  O B O
        B  B G G
        Y  G O B
    )"));
    // Taken before the press, to compare the rows the bomb must not touch. The bomb sits in the
    // top row at (0, 3), so nothing lies above the cleared cells to fall into them and the lower
    // three rows stay as they were.
    const std::string before = b.f.BoardAscii();
    b.Button("spoon")->OnClick();
    b.f.RunSeconds(0.3f);
    b.Tap(0, 3);
    b.Settle();
    const std::string after = b.f.BoardAscii();
    EXPECT_EQ(Row(after, 0), ". . . .") << "the line bomb took its whole row:\n" << after;
    for (int r = 1; r < 4; ++r) EXPECT_EQ(Row(after, r), Row(before, r));
    EXPECT_EQ(b.profile().Count("spoon"), 0);
}

TEST(InLevelBoosters, FingerOnARedChipStrikesEveryRedButNoStone) {
    BoosterBoard b;
    b.profile()["finger"] = 1;
    // No red stands next to a stone (a struck chip crushes the stones beside it), and what is
    // left makes no match once it has fallen and slid into the gaps.
    ASSERT_TRUE(b.Play(R"(
        S B R Y
        G Y G R
        O Y R G
        G R Y S
    )"));
    std::map<std::string, int> expected = Tokens(b.f.BoardAscii());
    // The four reds become four empty cells and the other counts stay. Only counts are compared,
    // since the remaining chips fall and slide into the gaps. A struck stone or a chance match
    // would change them.
    expected.erase("R");
    expected["."] = 4;
    b.Button("finger")->OnClick();
    b.f.RunSeconds(0.3f);
    // The tap on the stone at (3, 0) must leave the finger waiting and unspent; the next tap, on
    // the red at (2, 1), is the one that counts.
    b.Tap(3, 0);  // a stone: not a plain chip
    b.f.RunSeconds(1);
    EXPECT_EQ(b.profile().Count("finger"), 1);
    b.Tap(2, 1);
    b.Settle();
    EXPECT_EQ(Tokens(b.f.BoardAscii()), expected) << b.f.BoardAscii();
    EXPECT_EQ(b.profile().Count("finger"), 0);
}

TEST(InLevelBoosters, HandSwapsAnyTwoChipsKeepingTheMoveCount) {
    BoosterBoard b;
    b.profile()["hand"] = 1;
    ASSERT_TRUE(b.Play(kBoard));
    const int moves = b.session().movesCount;
    const int swaps = b.session().swapEvent;
    b.Button("hand")->OnClick();
    b.f.RunSeconds(0.3f);
    b.Tap(0, 0);
    EXPECT_EQ(b.f.scene.Get<Kestrel::ControlAssistant>()->gameCursor->GetSlot(), b.f.SlotAt(0, 0)) << "the first choice is marked";
    b.Tap(0, 0);  // the same chip again: no choice left
    EXPECT_EQ(b.f.scene.Get<Kestrel::ControlAssistant>()->gameCursor->GetSlot(), nullptr);
    // The two chips are the corners of the top row, three cells apart, which an ordinary swap
    // would not allow. They change places and stay there although no match comes of it.
    b.Tap(3, 3);  // becomes the first choice
    b.Tap(0, 3);  // far from it: the second
    b.Settle();
    EXPECT_EQ(b.f.BoardAscii(), BoardFixture::Normalize(R"(
        R B G O
        G R R Y
        R G B R
        B O R O
    )")) << "kept without a match";
    // The exchange is not a move by the player, so neither the moves nor the swap events change.
    EXPECT_EQ(b.session().movesCount, moves);
    EXPECT_EQ(b.session().swapEvent, swaps);
    EXPECT_EQ(b.profile().Count("hand"), 0);
    EXPECT_TRUE(b.session().iteraction);
    // The hand puts its own handler into the static `swap` while it runs. target() gives null
    // unless the function holds exactly this pointer type, so null is ruled out before the pointer
    // is compared.
    EXPECT_EQ(ControlAssistant::swap.target<void (*)(Chip*, Side)>() != nullptr &&
                  *ControlAssistant::swap.target<void (*)(Chip*, Side)>() == &SessionAssistant::SwapChip,
              true)
        << "the board's swap is back";
}

TEST(InLevelBoosters, ShakerWaitsForTheConfirmationThenReshuffles) {
    BoosterBoard b;
    b.profile()["shaker"] = 1;
    ASSERT_TRUE(b.Play(kBoard));
    const std::string before = b.f.BoardAscii();
    BoosterUse::busy = true;  // an old confirmation does not count
    b.Button("shaker")->OnClick();
    EXPECT_EQ(b.ui().CurrentPage, "BoosterUse");
    // Three seconds without a confirmation must change nothing, which also shows that the flag set
    // before the press was discarded.
    b.f.RunSeconds(3);
    EXPECT_EQ(b.f.BoardAscii(), before);
    EXPECT_EQ(b.profile().Count("shaker"), 1);

    BoosterUse::UseItem();
    b.Settle();
    const std::string after = b.f.BoardAscii();
    EXPECT_NE(after, before);
    // The order differs but the counts per token are equal, so chips were moved around and none
    // was made or lost.
    EXPECT_EQ(Tokens(after), Tokens(before)) << "the same chips, elsewhere";
    EXPECT_EQ(b.profile().Count("shaker"), 0);
    EXPECT_EQ(b.ui().CurrentPage, "Field");
}

// Leaving the booster page before the effect: nothing spent, the board as it was, its input
// back, and a press on the board is the board's again.
TEST(InLevelBoosters, LeavingThePageCancelsWithoutSpending) {
    struct Case {
        const char* item;
        bool choose;  // pick a first cell before leaving (the hand's first chip)
    };
    for (const Case& c : {Case{"spoon", false}, Case{"finger", false}, Case{"shaker", false}, Case{"hand", true}}) {
        SCOPED_TRACE(c.item);
        BoosterBoard b;
        b.profile()[c.item] = 1;
        ASSERT_TRUE(b.Play(kBoard));
        const std::string before = b.f.BoardAscii();
        b.Button(c.item)->OnClick();
        // Read from the interface because boosters open different pages: the spoon uses
        // BoosterSelect, the shaker BoosterUse.
        const std::string page = b.ui().CurrentPage;
        b.f.RunSeconds(0.5f);
        if (c.choose) b.Tap(1, 1);
        b.f.RunSeconds(0.5f);
        b.PressClose(page.c_str());
        b.f.RunFrames(2);
        EXPECT_EQ(IBoosterLogic::Running(), nullptr);
        // The logic is already gone after two frames. The extra second would let a late effect
        // show itself before the count and the board are compared.
        b.f.RunSeconds(1);
        EXPECT_EQ(b.ui().CurrentPage, "Field");
        EXPECT_EQ(b.profile().Count(c.item), 1);
        EXPECT_EQ(b.f.BoardAscii(), before);
        EXPECT_TRUE(b.ControlOn());
        EXPECT_TRUE(b.session().iteraction);
        // Asserted first because the next line dereferences the result, which is null if a
        // booster's own handler is still installed.
        ASSERT_NE(ControlAssistant::swap.target<void (*)(Chip*, Side)>(), nullptr);
        EXPECT_EQ(*ControlAssistant::swap.target<void (*)(Chip*, Side)>(), &SessionAssistant::SwapChip);

        b.Tap(2, 2);
        EXPECT_EQ(b.f.scene.Get<Kestrel::ControlAssistant>()->gameCursor->GetSlot(), b.f.SlotAt(2, 2)) << "the board selects again";
    }
}

TEST(InLevelBoosters, ButtonsActOnlyOnAStillBoardAndSendThePlayerWithoutItemsToTheShop) {
    BoosterBoard b;
    b.profile()["spoon"] = 1;
    ASSERT_TRUE(b.Play(kBoard));

    b.session().iteraction = false;
    b.Button("spoon")->OnClick();
    EXPECT_EQ(b.ui().CurrentPage, "Field");
    b.session().iteraction = true;
    // One busy chip is enough to make the board count as moving, so the press does nothing. The
    // flag is taken back afterwards so that the presses below are not refused for the same reason.
    b.f.ChipAt(0, 0)->SetBusy(true);  // the board moves
    b.Button("spoon")->OnClick();
    EXPECT_EQ(b.ui().CurrentPage, "Field");
    b.f.ChipAt(0, 0)->SetBusy(false);
    EXPECT_EQ(IBoosterLogic::Running(), nullptr);

    b.Button("finger")->OnClick();  // none held
    EXPECT_EQ(b.ui().CurrentPage, "StoreBooster");
    EXPECT_EQ(BoosterButton::boosterSelectedId, "finger");
    EXPECT_EQ(IBoosterLogic::Running(), nullptr);
    b.f.RunSeconds(0.5f);
    b.PressClose("StoreBooster");
    EXPECT_EQ(b.ui().CurrentPage, "Field") << "the shop goes back where it was opened";
    b.f.RunSeconds(0.5f);
    // Time must run at normal speed again once the shop is closed, or the board behind it would
    // stay slowed or frozen.
    EXPECT_EQ(Engine::Time::timeScale, 1.f);

    // A second booster while one runs is not started.
    b.Button("spoon")->OnClick();
    IBoosterLogic* first = IBoosterLogic::Running();
    ASSERT_NE(first, nullptr);
    b.Button("spoon")->OnClick();
    // The same object is still running, so the second press neither replaced nor restarted it.
    EXPECT_EQ(IBoosterLogic::Running(), first);
}

TEST(InLevelBoosters, ATutorialButtonOpensWithoutItemsAndSpendsNothing) {
    BoosterBoard b;
    ASSERT_TRUE(b.Play(kBlockBoard));
    b.Button("spoon", BoosterButton::BoosterButtonType::Tutorial)->OnClick();
    EXPECT_EQ(b.ui().CurrentPage, "BoosterSelect");
    b.f.RunSeconds(0.3f);
    b.Tap(1, 1);
    b.Settle();
    EXPECT_EQ(b.f.BoardAscii(), BoardFixture::Normalize(R"(
        O Y B Y
        O Y R Y
        G .b0 B R
        D Y B Y
    )"));
    EXPECT_EQ(b.profile().Count("spoon"), 0);
    // Looks into the inventory itself, because Count gives 0 for a missing entry and could not
    // tell it from a stored 0.
    EXPECT_FALSE(b.profile().inventory.count("spoon")) << "nothing was spent, not even a 0 written";
}

// The first swap attempt of a level costs its life, kept or refused, once; not while unlimited
// lives run. The life is written to the store at once.
TEST(InLevelBoosters, TheFirstSwapOfALevelTakesItsLife) {
    for (const bool unlimited : {false, true}) {
        SCOPED_TRACE(unlimited ? "unlimited lives" : "counted lives");
        BoosterBoard b;
        b.profile()["life"] = 5;
        b.profile()["limitlife"] = unlimited ? 1 : 0;
        ASSERT_TRUE(b.Play(kBoard));
        EXPECT_EQ(b.profile().Count("life"), 5) << "starting costs nothing";
        // The refused attempt already takes the life, 5 to 4. The successful swap after it leaves
        // 4, since the level has been paid for.
        EXPECT_FALSE(b.f.PlayerSwap({0, 0}, {1, 0})) << "refused: no match";
        EXPECT_EQ(b.profile().Count("life"), unlimited ? 5 : 4);
        EXPECT_TRUE(b.f.PlayerSwap({2, 2}, {3, 2}));
        EXPECT_EQ(b.profile().Count("life"), unlimited ? 5 : 4);
        // Reads the profile back from the store, so a life taken only in memory would fail here.
        EXPECT_EQ(UserProfileUtils::ReadProfileFromDevice().Count("life"), unlimited ? 5 : 4);
    }
}

TEST(InLevelBoosters, ABoosterThatWasUsedIsTrackedAsItEndsAndACancelledOneIsNot) {
    // Declared outside the two blocks so that it outlives both boards, which report to it through
    // the installed pointer.
    Platform::RecordingEventSink events;
    Engine::AnalyticsSink::Install(&events);
    // Gathers the option values of each "c_item_use" event, one list per event. Other events are
    // passed over, so the checks do not depend on what else is tracked.
    auto uses = [&] {
        std::vector<std::vector<std::string>> out;
        for (const auto& e : events.events) {
            if (e.name != "c_item_use") continue;
            std::vector<std::string> options;
            for (const auto& [key, value] : e.params)
                if (key.rfind("option", 0) == 0) options.push_back(value);
            out.push_back(options);
        }
        return out;
    };
    {
        // The board lives in its own block and is gone before the events are cleared, so nothing
        // it reports late can count towards the second case.
        BoosterBoard b;
        b.profile()["spoon"] = 2;
        ASSERT_TRUE(b.Play(kBlockBoard));
        b.Button("spoon")->OnClick();
        b.f.RunSeconds(0.5f);
        b.Tap(1, 1);
        b.Settle();
        ASSERT_EQ(b.ui().CurrentPage, "Field");
        EXPECT_EQ(uses(), (std::vector<std::vector<std::string>>{{"field", "level0000", "spoon", "1"}}));
    }
    events.events.clear();
    {
        BoosterBoard b;
        b.profile()["finger"] = 1;
        ASSERT_TRUE(b.Play(kBoard));
        b.Button("finger")->OnClick();
        const std::string page = b.ui().CurrentPage;
        b.f.RunSeconds(0.5f);
        b.PressClose(page.c_str());
        b.f.RunSeconds(1);
        EXPECT_TRUE(uses().empty()) << "nothing used, nothing tracked";
    }
    // The sink is a local object, so the static pointer to it must be cleared before it goes out
    // of scope.
    Engine::AnalyticsSink::Install(nullptr);
}
