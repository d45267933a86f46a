// The per-turn hazards through real level starts: what counts as a turn, when weeds and glass
// grow, and when thorns jump.
#include <gtest/gtest.h>

#include "game/board/glass.h"
#include "game/board/slot.h"
#include "game/board/thorn.h"
#include "game/board/weed.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "tests/support/board_fixture.h"
#include "tests/support/element_markers.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

namespace {
size_t Alive(const auto& all) {
    size_t n = 0;
    for (const auto& e : all) n += static_cast<bool>(e);
    return n;
}

// A swap the session keeps whether or not it matches (as the duel opponent's are), run until the
// board is still and the hazards have had their turn.
void KeptSwap(BoardFixture& f, int2 a, int2 b) {
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    const int32_t before = s.swapEvent;
    s.SwapByPlayer(f.ChipAt(a.x, a.y), f.ChipAt(b.x, b.y), true, true);
    while (s.swaping) f.RunFrames(1);
    ASSERT_EQ(s.swapEvent, before + 1);
}

void Settle(BoardFixture& f) {
    f.RunUntilStill();
    f.RunSeconds(1.5f);  // longer than a thorn's jump
}

class Hazards : public ::testing::Test {
protected:
    void SetUp() override { Testing::UseElementMarkers(); }
};
}  // namespace

TEST_F(Hazards, WeedsGrowOnceForEveryKeptTurnInWhichNoneWasRemoved) {
    BoardFixture f;
    // The weed at the top left can grow only into (0,1), which no move disturbs. The other one
    // lies under the match of (4,2)-(5,2); (9,2)-(10,2) matches far from both. The matches are in
    // the top row, so nothing falls or slides after them.
    ASSERT_TRUE(f.Play(R"(
        .w #  G  G  B  G  O  P  P  Y  P
        R  P  Y  .w O  B  Y  G  R  B  O
        O  B  P  R  Y  P  G  B  Y  O  R)"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    ASSERT_EQ(Alive(Weed::all), 2u);

    EXPECT_FALSE(f.PlayerSwap({0, 0}, {1, 0})) << "no match";
    Settle(f);
    EXPECT_EQ(Alive(Weed::all), 2u) << "a refused swap is no turn";

    EXPECT_TRUE(f.PlayerSwap({4, 2}, {5, 2}));
    Settle(f);
    EXPECT_EQ(Alive(Weed::all), 1u) << "the match removed a weed, and none grew:\n" << f.BoardAscii();
    EXPECT_EQ(f.SlotAt(0, 1)->block.get(), nullptr);
    EXPECT_EQ(Weed::seed, 0);

    EXPECT_TRUE(f.PlayerSwap({9, 2}, {10, 2}));
    Settle(f);
    EXPECT_EQ(Alive(Weed::all), 2u) << f.BoardAscii();
    EXPECT_NE(f.SlotAt(0, 1)->block.get(), nullptr) << "the weed took its only free neighbour";
    EXPECT_EQ(Weed::lastWeedCrush, s.swapEvent);
    EXPECT_EQ(Weed::seed, 0);
}

TEST_F(Hazards, ThornsJumpOnEveryThirdKeptTurn) {
    BoardFixture f;
    // The bottom row's first two chips never match, whichever way round; the top row keeps a
    // move on the board so that it is never reshuffled.
    ASSERT_TRUE(f.Play(R"(
        R  R  B  R  O
        P  O  .h G  Y
        G  Y  O  P  B)"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    Thorn* thorn = Thorn::all.at(0).get();
    ASSERT_NE(thorn, nullptr);
    Slot* home = thorn->slot.get();

    KeptSwap(f, {0, 0}, {1, 0});
    Settle(f);
    EXPECT_FALSE(f.PlayerSwap({0, 0}, {1, 0})) << "no match";
    Settle(f);
    KeptSwap(f, {0, 0}, {1, 0});
    Settle(f);
    EXPECT_EQ(thorn->slot.get(), home) << "two turns: the refused swap did not count";
    EXPECT_EQ(Thorn::lastSwapEvent, 2);

    KeptSwap(f, {0, 0}, {1, 0});
    Settle(f);
    EXPECT_NE(thorn->slot.get(), home) << "the third turn makes it jump";
    EXPECT_EQ(thorn->slot->block.get(), thorn);
    EXPECT_EQ(home->block.get(), nullptr);
    EXPECT_EQ(Thorn::lastSwapEvent, 0);
    EXPECT_EQ(s.swapEvent, 3);
}

TEST_F(Hazards, TurnsMadeBeforeTheBoardRestsGrowGlassTogetherAndTheRestWaits) {
    BoardFixture f;
    BoardFixture::Level level;
    level.target = FieldTarget::Glass;
    // The glass has one free neighbour, (2,0); the top row keeps a move on the board.
    ASSERT_TRUE(f.Play(R"(
        R  R  B  R
        #  #  #  #
        Gx Yx O  #)", level));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    ASSERT_EQ(Alive(Glass::all), 2u);

    // Two turns, the second started as soon as the first has ended (the duel opponent's reply).
    KeptSwap(f, {0, 0}, {1, 0});
    KeptSwap(f, {0, 0}, {1, 0});
    Settle(f);
    EXPECT_EQ(Alive(Glass::all), 3u);
    EXPECT_NE(f.SlotAt(2, 0)->biscuit.get(), nullptr);
    EXPECT_EQ(Glass::seed, 1) << "two were owed, one could grow";
    EXPECT_EQ(Glass::lastJamCCrush, s.swapEvent);
}

TEST_F(Hazards, GeneratorsPaceSugarDropsByTheLimitLeft) {
    struct Case {
        int toCollect;  // the level's sugar drops
        int movesLeft;  // of a limit of 30
        int stillToMake;
        bool goal;
        bool drop;
    };
    const Case cases[] = {
        {3, 30, 3, true, true},    // threshold 1.0: the first comes at once
        {3, 25, 2, true, false},   // 0.83 is above 0.8
        {3, 24, 2, true, true},    // ... 0.8 is not
        {3, 19, 1, true, false},   // the third at 60 %
        {3, 18, 1, true, true},
        {3, 10, 0, true, false},   // all made
        {1, 30, 1, true, true},    // one drop: threshold 1.0
        {1, 35, 1, true, false},   // extra moves above the limit hold it back
        {3, 30, 3, false, false},  // not a sugar level
    };
    for (const Case& c : cases) {
        BoardFixture f;
        BoardFixture::Level level;
        level.target = c.goal ? FieldTarget::SugarDrop : FieldTarget::None;
        std::shared_ptr<LevelProfile> profile = f.Profile(".g .g", level);
        profile->targetSugarDropsCount = c.toCollect;
        ASSERT_TRUE(f.BuildProfile(profile));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        s.movesCount = c.movesLeft;
        s.creatingSugarDropsCount = c.stillToMake;
        f.RunFrames(1);
        const std::string what = std::to_string(c.movesLeft) + " moves left, " + std::to_string(c.stillToMake) + " of " +
                                 std::to_string(c.toCollect) + " to make";
        ASSERT_NE(f.ChipAt(0, 0), nullptr) << what;
        ASSERT_NE(f.ChipAt(1, 0), nullptr) << what;
        EXPECT_EQ(f.ChipAt(0, 0)->chipType, c.drop ? "Sugar" : "SimpleChip") << what;
        EXPECT_EQ(f.ChipAt(1, 0)->chipType, "SimpleChip") << what << ": one drop at a time";
        EXPECT_EQ(s.creatingSugarDropsCount, c.stillToMake - (c.drop ? 1 : 0)) << what;
    }
}
