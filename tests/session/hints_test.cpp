/*
 * Covers the search for possible moves, the hint shown to an idle player and the reshuffle of a
 * board without moves. FindHints tries swaps on a model of the board and returns them with a
 * rating; ShowHint either animates the chips of a move or plays the best one. Shuffle is judged by
 * the same searches: afterwards FindHints must find a move and FindSolutions no ready match. Timed
 * behaviour runs in routines, so the tests advance frames and read the state between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/shell/ui_assistant.h"
#include "tests/session/session_test_kit.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;
using Move = SessionAssistant::Move;

namespace {
// Every listed chip must be playing the hint. A null entry counts as not hinting, so a cell that
// has lost its chip fails the check without a crash.
bool Hinting(const std::vector<Chip*>& chips) {
    for (Chip* c : chips)
        if (!c || !c->IsPlaying(Chip::ani_hint)) return false;
    return true;
}

// Looks at every cell of the board, so a hint on unexpected chips is noticed too.
bool AnyHinting() {
    for (const auto& [position, cell] : Slot::all)
        if (Chip* c = cell->chip(); c && c->IsPlaying(Chip::ani_hint)) return true;
    return false;
}

// A board without a possible move or a ready match, with a blue cross bomb in the middle.
constexpr const char* kStuck =
    "R G B O R\n"
    "B O R G B\n"
    "R G B+ O R\n"
    "B O R G B\n"
    "R G B O R";
}  // namespace

TEST(FindHints, RatesSwapsAndSkipsEqualColoursAndWalls) {
    Testing::UseBombMarkers();
    {
        BoardFixture f;
        ASSERT_TRUE(f.Build("R R G R"));
        std::vector<Move> moves = f.scene.Get<Kestrel::SessionAssistant>()->FindHints();
        ASSERT_EQ(moves.size(), 1u);
        // Swapping the green at (2, 0) with the red at (3, 0) gives R R R G, a line of three. The
        // move is listed once, not again in the opposite direction.
        EXPECT_EQ(moves[0].from, Utils::int2(2, 0));
        EXPECT_EQ(moves[0].to, Utils::int2(3, 0));
        EXPECT_EQ(moves[0].potencial, 6);
        ASSERT_TRUE(moves[0].solution);
        EXPECT_EQ(moves[0].solution->count, 3);
        EXPECT_EQ(f.BoardAscii(), "R R G R") << "the board itself never moved";
        EXPECT_EQ(f.ChipAt(2, 0)->transform->localPosition, Engine::Vector3::zero());
    }
    {
        BoardFixture f;
        // The row is the same as in the first case except for the wall, so the wall alone removes
        // the move.
        ASSERT_TRUE(f.Build("R R G | R"));
        EXPECT_TRUE(f.scene.Get<Kestrel::SessionAssistant>()->FindHints().empty()) << "no swap across a wall";
    }
    {
        // Two bombs that would mix are never proposed while their colours agree.
        BoardFixture f;
        ASSERT_TRUE(f.Build("G B O\nR+ R- B"));
        EXPECT_TRUE(f.scene.Get<Kestrel::SessionAssistant>()->FindHints().empty());
    }
    {
        BoardFixture f;
        ASSERT_TRUE(f.Build("B O G\nR+ G- B"));
        std::vector<Move> moves = f.scene.Get<Kestrel::SessionAssistant>()->FindHints();
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].from, Utils::int2(0, 0));
        EXPECT_EQ(moves[0].to, Utils::int2(1, 0));
        // The rating is far above the 6 of a plain line of three, so a mix of two bombs wins over
        // such a move.
        EXPECT_EQ(moves[0].potencial, 100);
        EXPECT_FALSE(moves[0].solution) << "a mix only";
    }
}

TEST(FindHints, AnalizSwapTriesAMoveInTheModelOnly) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R R G R"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    Move m;
    m.from = {2, 0};
    m.to = {3, 0};
    Chip* green = f.ChipAt(2, 0);
    // The model now has the red at (2, 0), which completes the line with (0, 0) and (1, 0).
    // ModelSlotOf answers from the model, ChipAt from the real board.
    s.AnalizSwap(m);
    std::optional<SessionAssistant::Solution> line = s.MatchAnaliz(f.SlotAt(2, 0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->count, 3);
    EXPECT_EQ(s.ModelSlotOf(green), f.SlotAt(3, 0));
    EXPECT_EQ(f.ChipAt(2, 0), green) << "the board is untouched";
    // The same call undoes itself: a second swap puts both chips back. Until then, searches in the
    // model see the swapped layout.
    s.AnalizSwap(m);
    EXPECT_FALSE(s.MatchAnaliz(f.SlotAt(2, 0)));
    EXPECT_EQ(s.ModelSlotOf(green), f.SlotAt(2, 0));
}

TEST(Hints, FiveSecondsAfterRestAndOncePerEvent) {
    BoardFixture f;
    ASSERT_TRUE(f.Play("B G R\nR R G"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // A swap that goes back is an event and leaves the board at rest when it ends.
    s.SwapByPlayer(f.ChipAt(0, 1), f.ChipAt(1, 1), false);
    while (s.swaping) f.RunFrames(1);
    // The swap of blue and green went back, so the chips are where the picture has them. The move
    // drops the red of (2, 1) onto (2, 0) beside the two reds; the green it trades with is not
    // part of the match and must not move.
    const std::vector<Chip*> move = {f.ChipAt(2, 1), f.ChipAt(1, 0), f.ChipAt(0, 0)};
    f.RunSeconds(4.8f);
    EXPECT_FALSE(AnyHinting());
    // 4.8 s plus 0.4 s makes 5.2 s, so the two checks lie on either side of the five seconds.
    f.RunSeconds(0.4f);
    EXPECT_TRUE(Hinting(move)) << "the chips of the match the move would make";
    EXPECT_FALSE(f.ChipAt(2, 0)->IsPlaying(Chip::ani_hint));

    // The animations are stopped by hand, so any hint seen afterwards must be a new one.
    for (Chip* c : move) c->Stop();
    f.RunSeconds(15);
    EXPECT_FALSE(AnyHinting()) << "nothing happened: no second hint";
    // A new event allows one more hint, even though the board has not changed.
    s.EventCounter();
    f.RunSeconds(5.5f);
    EXPECT_TRUE(Hinting(move));
}

TEST(Hints, NoneWhileATutorialRuns) {
    BoardFixture f;
    // The hook and the test share the flag, so the test can end the tutorial while the session
    // keeps asking the same function.
    auto tutorial = std::make_shared<bool>(true);
    f.scene.Get<Kestrel::SessionAssistant>()->hooks.tutorialRunning = [tutorial] { return *tutorial; };
    ASSERT_TRUE(f.Play("B G R\nR R G"));
    f.RunSeconds(10);
    EXPECT_FALSE(AnyHinting());
    *tutorial = false;
    // No event is counted in between: the hint was only held back and comes once the tutorial is
    // over.
    f.RunSeconds(5.5f);
    EXPECT_TRUE(AnyHinting());
}

TEST(Hints, TheTestPlaysTheBestMove) {
    BoardFixture f;
    ASSERT_TRUE(f.Play("B O R O B\nR R G R R"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // With true the move is played, not just shown. Trading the green with a red beside it would
    // line up three, as in R G R R R, but the red above it makes five, and that one must be
    // chosen.
    ASSERT_TRUE(s.ShowHint(true));
    EXPECT_TRUE(s.swaping);
    EXPECT_TRUE(f.ChipAt(2, 0)->busy() && f.ChipAt(2, 1)->busy()) << "the swap that makes five";
}

TEST(Shuffle, ABoardWithoutMovesIsReshuffledAroundItsBombs) {
    Testing::UseBombMarkers();
    BoardFixture f;
    SessionTests::SoundLog sounds(f);
    ASSERT_TRUE(f.Build(kStuck));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // Both must be empty, or the session would have no reason to shuffle at the start.
    ASSERT_TRUE(s.FindHints().empty());
    ASSERT_TRUE(s.FindSolutions().empty());
    f.scene.Get<Kestrel::UIAssistant>()->ShowPage("Field");
    f.RunSeconds(0.5f);
    // The listener is added after the field page was shown, so the list begins with the page the
    // shuffle brings up.
    auto pages = std::make_shared<std::vector<std::string>>();
    UIAssistant::onShowPage.AddListener([pages](const std::string& p) { pages->push_back(p); });
    s.StartSession(FieldTarget::None, Limitation::Moves);
    Chip* bomb = f.ChipAt(2, 2);
    const std::string before = f.BoardAscii();
    f.RunSeconds(1.1f);
    EXPECT_FALSE(s.isPlaying) << "no routine of the level runs while the board is shuffled";
    EXPECT_EQ(f.BoardAscii(), before) << "the page first";
    int frames = 0;
    // The limit of 600 frames, ten seconds, ends the loop if play never resumes. Counting begins
    // after the 1.1 s above, and about 2.33 s, or 140 frames, are expected.
    while (!s.isPlaying && frames < 600) {
        f.RunFrames(1);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.f, 0.5f + 1.83f, 0.1f) << "the page's clip, then 1.83 s more";
    EXPECT_TRUE(s.isPlaying);
    EXPECT_EQ(*pages, (std::vector<std::string>{"NoMatchMore", "Field"}));
    EXPECT_NE(f.BoardAscii(), before);
    EXPECT_EQ(f.ChipAt(2, 2), bomb) << "special pieces stay";
    EXPECT_FALSE(s.FindHints().empty());
    EXPECT_TRUE(s.FindSolutions().empty()) << "no free match";
    EXPECT_EQ(sounds.Count("Shuffle"), 1);
    EXPECT_TRUE(f.RunUntilStill());
    // The board settles without a point, so the new layout did not clear anything by itself.
    EXPECT_EQ(s.score, 0);
}

TEST(Shuffle, ForcedShuffleBreaksReadyMatchesAndKeepsBombs) {
    Testing::UseBombMarkers();
    BoardFixture f;
    ASSERT_TRUE(f.Play("R G B O R\nB O R G B\nR G R+ O R\nB O R G B\nR R B R R"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    Chip* bomb = f.ChipAt(2, 2);
    const std::string before = f.BoardAscii();
    // The true forces the shuffle although there are moves. The third column holds a ready match,
    // with reds above and below the red bomb, and it must be broken up while the bomb keeps its
    // place.
    Engine::RoutineHandle shuffling = s.StartCoroutine(s.Shuffle(true, false));
    for (int i = 0; i < 300 && !shuffling.done(); ++i) f.RunFrames(1);
    ASSERT_TRUE(shuffling.done());
    EXPECT_TRUE(s.isPlaying);
    EXPECT_NE(f.BoardAscii(), before) << "shuffled although moves existed";
    EXPECT_EQ(f.ChipAt(2, 2), bomb);
    EXPECT_TRUE(s.FindSolutions().empty());
    EXPECT_FALSE(s.FindHints().empty());
}

TEST(Shuffle, EndsWhenTheBoardGoesMeanwhile) {
    Testing::UseBombMarkers();
    BoardFixture f;
    ASSERT_TRUE(f.Build(kStuck));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    Engine::RoutineHandle shuffling = s.StartCoroutine(s.Shuffle(false, true));
    f.RunSeconds(0.5f);
    // Makes sure that the shuffle is really under way when the board is taken away.
    ASSERT_TRUE(s.IsShuffling());
    f.scene.Get<Kestrel::FieldAssistant>()->RemoveField();
    f.RunSeconds(3);
    // The routine must finish without its board and also clear the shuffling state, or the session
    // would go on reporting a shuffle.
    EXPECT_TRUE(shuffling.done());
    EXPECT_FALSE(s.IsShuffling());
}

TEST(Shuffle, RawShuffleExchangesEachCellWithAnEarlierOne) {
    Testing::UseElementMarkers();
    BoardFixture f;
    ASSERT_TRUE(f.Build("R G B O D"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    const int events = s.eventCount;
    // Position i trades with a cell drawn from [0, i - 2]: for three cells always with the first.
    s.RawShuffle({f.SlotAt(0, 0), f.SlotAt(1, 0), f.SlotAt(2, 0)});
    // The second cell trades with the first, giving G R B, then the third trades with the first,
    // giving B R G.
    EXPECT_EQ(f.BoardAscii(), "B R G O D");
    // The whole shuffle counts as one event, not one for each exchange.
    EXPECT_EQ(s.eventCount, events + 1);
    // The sugar drop is left out of the exchange, so the orange chip has no partner and stays as
    // well.
    s.RawShuffle({f.SlotAt(3, 0), f.SlotAt(4, 0)});
    EXPECT_EQ(f.BoardAscii(), "B R G O D") << "a sugar drop never moves";
}

// The cell under the wall at (1, 0) is empty for good: nothing can fall into it, yet the
// generators' shadow map counts it as fed. Every move the search offers beside it must still be
// one the session keeps, or a hint would show a swap that swings back and the bot would repeat it
// for ever.
TEST(FindHints, EveryMoveOfferedBesideACellThatStaysEmptyIsKept) {
    constexpr const char* kWalled = R"(
        Pg  Yg  R  G
        O_  B_  G  R
        Y   .   R  B)";
    // The list outlives the fixture it was found on, so only the coordinates of the moves are used
    // below.
    std::vector<Move> moves;
    {
        BoardFixture f;
        ASSERT_TRUE(f.Play(kWalled));
        // This is the premise of the test: if the cell counted as shadowed, the search would be
        // facing a different case.
        ASSERT_FALSE(f.SlotAt(1, 0)->GetShadow()) << "the empty cell counts as fed";
        moves = f.scene.Get<Kestrel::SessionAssistant>()->FindHints();
    }
    // Without this check an empty list would skip the loop and prove nothing about the moves.
    ASSERT_FALSE(moves.empty());
    bool besideTheEmptyCell = false;
    for (const Move& m : moves) {
        // A kept swap changes the board, so each move is tried on a fresh one with the same
        // picture.
        BoardFixture f;
        ASSERT_TRUE(f.Play(kWalled));
        ASSERT_EQ(f.ChipAt(1, 0), nullptr);
        // The third column reads R, G, R from the top. Trading its green at (2, 1) for the red at
        // (3, 1) completes three reds right beside the empty cell.
        besideTheEmptyCell = besideTheEmptyCell || (m.from == Utils::int2(2, 1) && m.to == Utils::int2(3, 1));
        EXPECT_TRUE(f.PlayerSwap(m.from, m.to)) << m.from.ToString() << " with " << m.to.ToString();
        EXPECT_GT(f.scene.Get<Kestrel::SessionAssistant>()->matchCount, 0) << "and its match is taken";
    }
    EXPECT_TRUE(besideTheEmptyCell) << "the red column beside the empty cell is offered";
}
