// The tutorials the game ships: every type has pages, every page shows on the level that
// introduces it as it is meant to (its cells on the board, its move one the board allows, the
// element it points at on screen), and the bot plays every such level to its end through its
// tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/ui/selectable.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/tutorial/tutorial_content.h"
#include "game/tutorial/tutorial_page_tab.h"
#include "game/tutorial/tutorial_pointer.h"
#include "game/utils/enum_common.h"
#include "tests/tutorial/tutorial_test_kit.h"

using namespace Kestrel;
using namespace TutorialTests;

namespace {
// Names of the enum's members except the one with value zero, which is how NONE is left out. The
// count of the names matters as well as their content: it is compared with the size of the content
// table below.
template <class E>
std::vector<std::string> Members() {
    std::vector<std::string> names;
    for (const auto& [name, value] : Utils::EnumTraits<E>::members)
        if (value != static_cast<E>(0)) names.emplace_back(name);
    return names;
}

// Picks by the in-level tutorial alone; a level that has just a popup tutorial is not among these.
// The profiles are shared pointers, so tests that play one start a clone of it.
std::vector<std::shared_ptr<LevelProfile>> TeachingLevels() {
    std::vector<std::shared_ptr<LevelProfile>> levels;
    for (auto& l : ShippedLevels())
        if (l->tutorial != TutorialType::NONE) levels.push_back(l);
    return levels;
}

// Label for failure traces, such as "level 1 (MATCH_BASIC)", since these tests loop over many
// levels.
std::string Name(const LevelProfile& l) {
    return "level " + std::to_string(l.level) + " (" + Utils::EnumCommon::ToString(l.tutorial) + ")";
}
}  // namespace

TEST(ShippedTutorials, EveryTypeHasPagesAndIsIntroducedByAShippedLevel) {
    Testing::BoardFixture f;  // loads the content
    // Sets, because several levels may name the same tutorial and one of them is enough.
    std::set<std::string> used, usedOuter;
    for (const auto& l : ShippedLevels()) {
        if (l->tutorial != TutorialType::NONE) used.insert(Utils::EnumCommon::ToString(l->tutorial));
        if (l->tutorial_outer != TutorialPageOuterType::NONE) usedOuter.insert(Utils::EnumCommon::ToString(l->tutorial_outer));
    }
    // Run once for the in-level tutorials and once for the popup ones. The ASSERTs inside leave
    // just this lambda, so a gap in the first table does not keep the second from being checked.
    auto check = [](const std::vector<TutorialContent::Tutorial>& table, const std::vector<std::string>& types,
                     const std::set<std::string>& onLevels) {
        for (const std::string& type : types) {
            const TutorialContent::Tutorial* t = TutorialContent::Find(table, type);
            ASSERT_TRUE(t) << type << " has no pages";
            ASSERT_FALSE(t->pages.empty()) << type;
            for (const auto& p : t->pages) EXPECT_FALSE(p.text.empty()) << type;
            EXPECT_TRUE(onLevels.count(type)) << type << " is on no shipped level";
        }
        // Each type was found in the table above, so equal sizes leave no room for an entry that
        // belongs to no type: two types against three entries would fail here.
        EXPECT_EQ(table.size(), types.size()) << "a tutorial of no type";
    };
    check(TutorialContent::tutorials, Members<TutorialType>(), used);
    check(TutorialContent::outer, Members<TutorialPageOuterType>(), usedOuter);
    // A level-start popup tutorial is one page: the press that closes it closes the panel.
    for (const auto& t : TutorialContent::outer) EXPECT_EQ(t.pages.size(), 1u) << t.name;
}

TEST(ShippedTutorials, EachPageShowsOnItsLevelWithItsCellsItsMoveAndWhatItPointsAt) {
    for (const auto& level : TeachingLevels()) {
        SCOPED_TRACE(Name(*level));
        // Made before the board, so that what is logged while the level starts is caught too; the
        // checks at the end look for warnings from that time.
        LogLines log;
        TutorialBoard b;
        // A clone is started because a tutorial that ends sets the played profile's tutorial to
        // NONE, which would otherwise reach the shared profile.
        ASSERT_TRUE(b.Start(level->GetClone()));
        SessionAssistant& session = *b.f.scene.Get<SessionAssistant>();
        const TutorialContent::Tutorial* content =
            TutorialContent::Find(TutorialContent::tutorials, Utils::EnumCommon::ToString(level->tutorial));
        ASSERT_TRUE(content);
        // The pages are gone through in order on one running board. Each turn has to end its page
        // itself, by Next or by the shown move, or the next turn would wait for a page that never
        // comes.
        for (size_t i = 0; i < content->pages.size(); ++i) {
            const TutorialContent::Page& p = content->pages[i];
            SCOPED_TRACE("page " + std::to_string(i + 1));
            ASSERT_TRUE(b.RunUntil([] { return CPanel::Settled() && TutorialPage::shown; }));
            ASSERT_EQ(ShownPage(), content->name + "/Page" + std::to_string(i + 1));
            TutorialPage* page = TutorialPage::shown;
            std::vector<int2> lit;
            for (const Slot* s : page->HighlightedCells()) lit.push_back(s->coord);
            // Compared as lists, so the cells must also come in the page's order. A named cell
            // missing from the board would make the lit list shorter.
            EXPECT_EQ(lit, p.slotpoint) << "every cell the page names is on the board";
            // The hand travels between the first two cells, so a page that asks for one but names
            // fewer than two cells has none.
            EXPECT_EQ(static_cast<bool>(page->objHand), p.tutorialHand && p.slotpoint.size() >= 2);
            if (!p.pointAt.empty()) {
                const TutorialPointer* pointer = page->GetComponent<TutorialPointer>();
                ASSERT_TRUE(pointer);
                EXPECT_TRUE(pointer->Target()) << p.pointAt << " is not on screen";
            }
            if (!p.waitforuserinter) {
                page->bntNext->GetComponent<Engine::Button>()->OnPointerClick();
                // One frame lets the click take effect before the next turn looks for a shown
                // page.
                b.f.RunFrames(1);
                continue;
            }
            // The move the page shows is one the board allows, and what it matches is lit.
            const std::vector<SessionAssistant::Move> hints = session.FindHints();
            // The first two cells are the move and the others are merely lit. With fewer than two,
            // at() throws and the test fails instead of reading past the end.
            const int2 a = p.slotpoint.at(0), c = p.slotpoint.at(1);
            // A hint may list the two cells either way round, so both directions count as the same
            // move.
            auto shown = std::find_if(hints.begin(), hints.end(), [a, c](const SessionAssistant::Move& m) {
                return (m.from == a && m.to == c) || (m.from == c && m.to == a);
            });
            ASSERT_NE(shown, hints.end()) << "the board does not allow the move the page shows";
            if (shown->solution) {
                // The analysis sees the swap made: the chips of the match sit in lit cells, the two
                // swapped ones in each other's cell.
                for (Chip* chip : shown->solution->chips) {
                    // A chip that sits in no slot is given the null coordinate, so it is reported
                    // as an unlit cell and not dereferenced.
                    const int2 at = chip->slot ? chip->slot->coord : int2::Null;
                    EXPECT_TRUE(std::count(lit.begin(), lit.end(), at)) << "the match takes the unlit cell " << at.ToString();
                }
            }
            // Taken before the swap, because the counter runs on over the pages of the level: a
            // page with a move must add exactly one to whatever was there.
            const int kept = session.swapEvent;
            // Handed to the session directly, without a drag, so what is tested is the move itself
            // and not the gesture.
            session.SwapByPlayer(Slot::GetSlot(a)->chip(), Slot::GetSlot(c)->chip(), false);
            ASSERT_TRUE(session.swaping);
            // The page stays active through the swap and what follows it, so its going inactive
            // marks the end of the whole move. The longer limit leaves time for that.
            ASSERT_TRUE(b.RunUntil([page] { return !page->gameObject->activeInHierarchy(); }, 30));
            // A swap that finds no match goes back and does not raise the counter, so one more
            // means the board accepted the move.
            EXPECT_EQ(session.swapEvent, kept + 1) << "the shown move is kept";
        }
        // After the last page the level must hand over to the plain board, which also shows that
        // no page beyond the listed ones came up.
        ASSERT_TRUE(b.RunUntil([&b] { return b.Page() == "Field" && CPanel::Settled(); }));
        EXPECT_TRUE(log.Has("tutorial " + content->name + " of level " + std::to_string(level->level) + ": complete"));
        EXPECT_FALSE(log.Has("which this board does not have"));
        EXPECT_FALSE(log.Has("not on screen"));
    }
}

TEST(ShippedTutorials, TheBotPlaysEveryLevelWithATutorialToItsEndThroughTheTutorial) {
    for (const auto& level : TeachingLevels()) {
        SCOPED_TRACE(Name(*level));
        LogLines log;
        TutorialBoard b;
        ASSERT_TRUE(b.Start(level->GetClone()));
        // Without this check a level whose tutorial failed to start would be played as a plain one
        // and the end would be reached all the same.
        ASSERT_TRUE(b.driver.TutorialRunning());
        std::string error;
        const int played = b.driver.PlayToEnd(&error);
        ASSERT_GE(played, 1) << error;
        // A result other than None means the level was decided, won or lost; the bot need not win
        // it.
        EXPECT_NE(b.f.scene.Get<SessionAssistant>()->result, SessionAssistant::Result::None);
        EXPECT_TRUE(log.Has(": complete")) << "the tutorial was played, not skipped";
        EXPECT_FALSE(log.Has("cannot be made"));
    }
}

TEST(ShippedTutorials, AReplaySwapUnderATutorialIsTheShownMoveOrRefused) {
    for (const auto& level : TeachingLevels()) {
        // The coordinates and the refusal text below belong to level 1, so the other levels are
        // passed over. If there is no such level, the failure after the loop keeps the test from
        // passing without having checked anything.
        if (level->level != 1) continue;
        TutorialBoard b;
        ASSERT_TRUE(b.Start(level->GetClone()));
        std::string why;
        // These two cells are not the page's move. The swap is refused with a reason, and the page
        // stays where it was.
        EXPECT_EQ(b.driver.PlayerSwap({0, 1}, {0, 2}, &why), LevelDriver::SwapOutcome::Refused);
        EXPECT_EQ(why, "the tutorial on screen lets only its move (4, 2) with (4, 3) be made");
        EXPECT_EQ(ShownPage(), "MATCH_BASIC/Page1");
        // The page names (4, 2) first, yet the swap is given from (4, 3): the direction makes no
        // difference.
        EXPECT_EQ(b.driver.PlayerSwap({4, 3}, {4, 2}, &why), LevelDriver::SwapOutcome::Kept) << why;
        // The page after the move has Next: the replay reads it, and the board is the player's.
        EXPECT_NE(b.driver.PlayerSwap({0, 1}, {0, 2}, &why), LevelDriver::SwapOutcome::Refused) << why;
        EXPECT_FALSE(b.driver.TutorialRunning());
        return;
    }
    FAIL() << "no level 1";
}

TEST(TutorialContent, ATableThatCannotBeShownIsRefusedAndTheOldOneKept) {
    Testing::BoardFixture f;
    // The table loaded with the fixture is the one that must survive the failed loads below.
    const size_t before = TutorialContent::tutorials.size();
    // A text to load and a piece of the message it must give. A piece is enough, so the rest of
    // the wording may change.
    struct Case {
        const char* text;
        const char* why;
    };
    // Type names are taken strictly: a misspelling, NONE, a number in place of a name and an
    // in-level type listed under the popup ones are all refused. The remaining cases are wrong
    // shapes, such as a cell with one number or with a fraction.
    const Case cases[] = {
        {R"([])", "expected an object"},
        {R"({"tutorials": {"MATCH_BASIK": [{"text": "x"}]}})", "\"MATCH_BASIK\" is not a tutorial type"},
        {R"({"tutorials": {"NONE": [{"text": "x"}]}})", "is not a tutorial type"},
        {R"({"tutorials": {"1": [{"text": "x"}]}})", "is not a tutorial type"},
        {R"({"outer": {"MATCH_BASIC": [{"text": "x"}]}})", "is not a tutorial type"},
        {R"({"tutorials": {"MATCH_BASIC": []}})", "must be a list of pages"},
        {R"({"tutorials": {"MATCH_BASIC": [{"slotpoint": [[1]]}]}})", "\"slotpoint\" must be a list of cells"},
        {R"({"tutorials": {"MATCH_BASIC": [{"slotpoint": [[1, 2.5]]}]}})", "\"slotpoint\" must be a list of cells"},
        {R"({"tutorials": {"MATCH_BASIC": [{"waitforuserinter": "yes"}]}})", "\"waitforuserinter\" must be true or false"},
        {R"({"tutorials": {"MATCH_BASIC": [{"bubble": "left"}]}})", "\"bubble\" must be"},
        {R"({"tutorials": {"MATCH_BASIC": [{"text": 3}]}})", "\"text\" must be a text"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TutorialContent::Load(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(TutorialContent::tutorials.size(), before);
    }
    std::string error;
    ASSERT_TRUE(TutorialContent::Load(R"({"tutorials": {"MATCH_BASIC": [{"text": "x", "slotpoint": [[-3, 40]]}]}})", &error)) << error;
    // A load that succeeds replaces the tables and does not add to them: one tutorial is left, and
    // the popup table, which the text does not mention, ends up empty.
    ASSERT_EQ(TutorialContent::tutorials.size(), 1u);
    EXPECT_EQ(TutorialContent::tutorials[0].pages[0].slotpoint, (std::vector<int2>{{-3, 40}})) << "cells off the board are kept, and skipped when shown";
    EXPECT_TRUE(TutorialContent::outer.empty());
}
