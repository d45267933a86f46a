// The duel: how the opponent rates and picks its moves, whose jam a match spreads, the
// opponent's turns in play, the end of a duel, and the level driver on duel levels.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/ui/graphic.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "game/board/field_assistant.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/board/weed.h"
#include "game/pieces/chip.h"
#include "game/duel/duel_mode_ai.h"
#include "game/duel/duel_target_panel.h"
#include "game/scene/level_driver.h"
#include "game/session/session_assistant.h"
#include "game/duel/teds_hand.h"
#include "game/shell/ui_assistant.h"
#include "tests/support/board_fixture.h"
#include "tests/support/bomb_markers.h"
#include "tests/support/element_markers.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;
using Move = SessionAssistant::Move;

namespace {
BoardFixture::Level DuelLevel() {
    BoardFixture::Level level;
    level.target = FieldTarget::Duel;
    return level;
}

std::string JamAt(BoardFixture& f, int x, int y) { return Jam::GetType(f.SlotAt(x, y)); }

class DuelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::UseBombMarkers();
        Testing::UseElementMarkers();
        DuelTargetPanel::playerTurn = true;
    }

    // Starts a duel as a player starts a level, with the opponent at `strength`.
    void StartDuel(std::string_view picture, float strength) {
        std::shared_ptr<LevelProfile> profile = f.Profile(picture, DuelLevel());
        profile->ai_difficult = strength;
        std::string error;
        ASSERT_TRUE(driver.Start(profile, &error)) << error;
    }

    // Runs until `done` holds (at most `seconds`); the frames it took, or -1.
    template <class Done>
    int RunUntil(Done done, float seconds = 10) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (done()) return frame;
            f.RunFrames(1);
        }
        return done() ? static_cast<int>(seconds * 60) : -1;
    }

    BoardFixture f;
    LevelDriver driver{f.world, f.scene};
};
}  // namespace

TEST_F(DuelTest, MovesAreRatedByTheJamTheyWinForTheOpponent) {
    // One move per board, (2,0) with (3,0) for the matches: after it the match stands on x = 0..2.
    struct Case {
        const char* board;
        int gain;
    };
    const Case cases[] = {
        {"R R B R", 0},       // no jam touched
        {"Re Rm B R", 4},     // 1 + 2 for the player's cell + 1 for the free one
        {"Rm Rm B R", -2},    // the player's jam only: -(3 - 2) - 1
        {"R R Be R", 3},      // the chip swapped in stands on the opponent's jam: 1 + 2 free cells
        {"R R B Re", 0},      // ... and leaves it when it moves
    };
    for (const Case& c : cases) {
        BoardFixture fixture;
        ASSERT_TRUE(fixture.Build(c.board, DuelLevel())) << c.board;
        SessionAssistant& s = *fixture.scene.Get<Kestrel::SessionAssistant>();
        const std::vector<Move> moves = s.FindHints();
        ASSERT_EQ(moves.size(), 1u) << c.board;
        const std::vector<Move> rated = Kestrel::Duel::RateMoves(s, moves);
        ASSERT_EQ(rated.size(), 1u) << c.board;
        EXPECT_EQ(rated[0].potencial - moves[0].potencial, 1000 * c.gain) << c.board;
        EXPECT_EQ(fixture.BoardAscii(), BoardFixture::Normalize(c.board)) << "the board is as it was";
    }

    // A move that only mixes two pieces: kept only on the opponent's jam, and turned so that the
    // mix lands in the opponent's cell.
    struct MixCase {
        const char* board;
        bool kept;
        int2 to;
    };
    const MixCase mixes[] = {
        {"R% B% G Y", false, {}},
        {"R% B%e G Y", true, {1, 0}},
        {"R%e B% G Y", true, {0, 0}},
    };
    for (const MixCase& c : mixes) {
        BoardFixture fixture;
        ASSERT_TRUE(fixture.Build(c.board, DuelLevel())) << c.board;
        SessionAssistant& s = *fixture.scene.Get<Kestrel::SessionAssistant>();
        const std::vector<Move> moves = s.FindHints();
        ASSERT_EQ(moves.size(), 1u) << c.board;
        ASSERT_FALSE(moves[0].solution) << c.board;
        const std::vector<Move> rated = Kestrel::Duel::RateMoves(s, moves);
        ASSERT_EQ(rated.size(), c.kept ? 1u : 0u) << c.board;
        if (!c.kept) continue;
        EXPECT_EQ(rated[0].potencial, moves[0].potencial + 10000) << c.board;
        EXPECT_EQ(rated[0].to, c.to) << c.board;
    }
}

TEST_F(DuelTest, CandidatesComeLowestRatedFirst) {
    // Left: a match on the opponent's jam; right: one on no jam; middle: a mix the opponent skips.
    ASSERT_TRUE(f.Build("Re R B R # P P Y P # G% B%", DuelLevel()));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    const std::vector<Move> rated = Kestrel::Duel::RateMoves(s, s.FindHints());
    ASSERT_EQ(rated.size(), 2u);
    EXPECT_EQ(rated[0].from, int2(7, 0));
    EXPECT_EQ(rated[1].from, int2(2, 0));
    EXPECT_LT(rated[0].potencial, rated[1].potencial);
}

TEST_F(DuelTest, StrengthPicksFromTheTopOfTheRatings) {
    struct Case {
        float difficulty;
        float r;
        size_t count;
        size_t index;
    };
    const Case cases[] = {
        {1, 0, 10, 9},      {1, 1, 10, 9},   {1, 0.37f, 5, 4},  // always the best
        {0.7f, 0, 101, 79}, {0.7f, 1, 101, 100},                // the upper 21 %
        {0, 0, 101, 30},    {0, 1, 101, 100},                   // the upper 70 %
        {-3, 0, 101, 30},   {5, 0, 10, 9},                      // strengths outside 0..1 are clamped
        {0.7f, 0.5f, 1, 0},                                     // a single candidate
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kestrel::Duel::PickIndex(c.difficulty, c.r, c.count), c.index)
            << "strength " << c.difficulty << ", draw " << c.r << ", " << c.count << " candidates";
}

TEST_F(DuelTest, AMatchSpreadsTheJamOfTheSideWhoseTurnItIs) {
    struct Case {
        const char* board;
        bool playerTurn;
        const char* after;
    };
    const Case cases[] = {
        {"Rm R Re", true, ".m .m .m"},   // the player's match touches the player's jam
        {"R R Re", true, ".e .e .e"},    // ... only the opponent's: that one spreads
        {"Rm R Re", false, ".e .e .e"},  // the opponent's touches its own
        {"Rm R R", false, ".m . ."},     // ... only the player's: nothing spreads
    };
    for (const Case& c : cases) {
        BoardFixture fixture;
        ASSERT_TRUE(fixture.Build(c.board, DuelLevel())) << c.board;
        DuelTargetPanel::playerTurn = c.playerTurn;
        SessionAssistant& s = *fixture.scene.Get<Kestrel::SessionAssistant>();
        std::vector<SessionAssistant::Solution> solutions = s.FindSolutions();
        ASSERT_FALSE(solutions.empty()) << c.board;
        s.MatchSolutions(solutions);
        fixture.RunUntilStill();
        EXPECT_EQ(fixture.BoardAscii(), c.after) << c.board << (c.playerTurn ? ", player's turn" : ", opponent's turn");
    }
    DuelTargetPanel::playerTurn = true;
}

TEST_F(DuelTest, TheHandPointsTheWayOfTheSwapAndMakesItHalfASecondIn) {
    struct Case {
        int2 from, to;
        float rotation;
    };
    const Case cases[] = {{{1, 1}, {1, 2}, 180}, {{1, 1}, {1, 0}, 0}, {{1, 1}, {2, 1}, 90}, {{1, 1}, {0, 1}, -90}};
    for (const Case& c : cases) {
        BoardFixture fixture;
        ASSERT_TRUE(fixture.Build("R G B\nO Y P\nG B R", DuelLevel()));
        SessionAssistant& s = *fixture.scene.Get<Kestrel::SessionAssistant>();
        const Engine::Ref<Chip> a = fixture.ChipAt(c.from.x, c.from.y);
        TedsHand* hand = fixture.scene.Get<Kestrel::Engine::ContentAssistant>()->GetItem<TedsHand>("TedsHand");
        ASSERT_NE(hand, nullptr);
        const Engine::Ref<TedsHand> alive = hand;
        Move move;
        move.from = c.from;
        move.to = c.to;
        hand->Play(move);
        EXPECT_EQ(hand->transform->position(), fixture.SlotAt(c.from.x, c.from.y)->transform->position());
        EXPECT_EQ(hand->transform->localEulerAngles.z, c.rotation);
        fixture.RunFrames(29);
        EXPECT_FALSE(s.swaping) << "not before half a second";
        fixture.RunFrames(2);
        EXPECT_TRUE(s.swaping);
        fixture.RunSeconds(0.5f);
        EXPECT_EQ(fixture.ChipAt(c.to.x, c.to.y), a.get()) << "kept without a match, as the opponent's swaps are";
        EXPECT_FALSE(alive) << "the hand goes once its gesture has ended";
    }
}

TEST_F(DuelTest, OpponentAtFullStrengthPlaysItsBestMoveAndTheDuelIsLostWithThePlayersLastJam) {
    // The player matches on the top left. The opponent can then match on the bottom left, over
    // its own jam and the player's only cell, or on the right, over no jam.
    StartDuel(R"(
        O  O  P  O  #  R  B  G  Y
        Ge Gm Y  G  #  P  P  Y  P)",
              1);
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    EXPECT_EQ(DuelTargetPanel::jamAcount, 1);
    EXPECT_EQ(DuelTargetPanel::jamBcount, 1);
    const int32_t moves = s.movesCount;

    std::string why;
    ASSERT_EQ(driver.PlayerSwap({2, 1}, {3, 1}, &why), LevelDriver::SwapOutcome::Kept) << why;
    EXPECT_EQ(s.movesCount, moves - 1);
    EXPECT_FALSE(s.iteraction) << "the opponent's turn";

    ASSERT_GE(RunUntil([&] { return JamAt(f, 1, 0) == "Jam B"; }), 0) << f.BoardAscii();
    EXPECT_EQ(JamAt(f, 0, 0), "Jam B");
    EXPECT_EQ(JamAt(f, 2, 0), "Jam B");
    EXPECT_EQ(f.ChipAt(7, 0)->id, 2) << "the other move was not played";
    EXPECT_EQ(s.swapEvent, 2);
    EXPECT_EQ(s.movesCount, moves - 1) << "the opponent's swaps cost the player nothing";

    // No "Jam A" cell is left: the duel is decided as soon as the panel has counted it.
    const int frames = RunUntil([&] { return s.targetRoutineIsOver; }, 2);
    ASSERT_GE(frames, 0);
    EXPECT_LE(frames, 45) << "the panel counts every 0.3 s, the goals are evaluated every 0.33 s";
    EXPECT_TRUE(s.outOfLimit);
    const auto* panel = f.scene.Get<Kestrel::UIAssistant>()->gameObject->GetComponentInChildren<DuelTargetPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->target, 0.f) << "the player's share";
    EXPECT_LT(panel->progress, 0.5f) << "the bar is on its way there";
    EXPECT_EQ(panel->progressBar->fillAmount, panel->progress);
    // The opponent finishes its wait for a settled board, then hands every cell to the player.
    auto allPlayers = [] {
        for (const auto& [at, cell] : Slot::all)
            if (Jam::GetType(cell.get()) != "Jam A") return false;
        return true;
    };
    EXPECT_GE(RunUntil(allPlayers, 0.6f), 0) << f.BoardAscii();
    EXPECT_FALSE(s.iteraction);
    ASSERT_GE(RunUntil([&] { return s.result != SessionAssistant::Result::None; }, 15), 0);
    EXPECT_EQ(s.result, SessionAssistant::Result::Lose);
}

TEST_F(DuelTest, OpponentWithoutACandidatePassesTheTurnBack) {
    // After the player's match the only move left mixes two bombs away from the opponent's jam.
    StartDuel(R"(
        O  O  P  O
        R% B% Gm Ye)",
              1);
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    std::string why;
    ASSERT_EQ(driver.PlayerSwap({2, 1}, {3, 1}, &why), LevelDriver::SwapOutcome::Kept) << why;
    ASSERT_FALSE(s.iteraction);
    ASSERT_GE(RunUntil([&] { return s.iteraction; }, 3), 0);
    EXPECT_TRUE(DuelTargetPanel::playerTurn);
    f.RunSeconds(2);
    EXPECT_EQ(s.swapEvent, 1) << "the opponent made no swap";
    EXPECT_TRUE(s.iteraction);
    EXPECT_EQ(f.BoardAscii(), BoardFixture::Normalize(". . . P\nR% B% Gm Ye"));
    EXPECT_EQ(s.FindHints().size(), 1u) << "the player still has the mix";
}

TEST_F(DuelTest, AutoplayLetsTheOpponentMoveBetweenThePlayersTurns) {
    std::string text, error;
    Engine::Json json;
    ASSERT_TRUE(Engine::Application::ReadResource("levels/duel.json", text));
    ASSERT_TRUE(Engine::ParseJson(text, json));
    std::shared_ptr<LevelProfile> level = FieldAssistant::JsonToLevelProfile(json, &error);
    ASSERT_TRUE(level) << error;
    ASSERT_TRUE(driver.Start(level, &error)) << error;
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    const int32_t moves = s.movesCount;
    std::string stopped;
    EXPECT_EQ(driver.Autoplay(4, &stopped), 4) << stopped;
    EXPECT_EQ(stopped, "");
    EXPECT_EQ(s.swapEvent, 7) << "three replies of the opponent in between";
    EXPECT_LE(s.movesCount, moves - 4);
}

TEST_F(DuelTest, DumpNamesEveryBlockerLayerAndJam) {
    BoardFixture::Level level;
    level.target = FieldTarget::Biscuit | FieldTarget::Glass | FieldTarget::Duel;
    ASSERT_TRUE(f.Build(R"(
        Rb2 Ga  Bc  .l  .y  .h
        Si3 Oj2 Yx  Pm  Ge  R
        .w  G   B   O   P   Y)",
                        level));
    Weed::seed = 1;
    Weed::Grow();  // into (1,0), its only plain neighbour, named for a new weed
    Engine::Json dump;
    ASSERT_TRUE(Engine::ParseJson(driver.Dump(), dump));
    std::map<std::pair<int, int>, Engine::Json> cells;
    for (const Engine::Json& c : dump["cells"]) cells[{c["x"].get<int>(), c["y"].get<int>()}] = c;
    struct Expect {
        int x, y;
        const char* key;
        Engine::Json value;
    };
    const Expect expects[] = {
        {0, 2, "block", "Block"},     {0, 2, "blockLevel", 2},   {1, 2, "block", "Bag"},
        {2, 2, "block", "Chocolate"}, {3, 2, "block", "Candle"}, {3, 2, "lit", false},
        {4, 2, "block", "KeyBox"},    {5, 2, "block", "Thorn"},  {0, 0, "block", "Weed"},
        {1, 0, "block", "Weed"},      {0, 1, "chip", "Stone"},   {0, 1, "stoneLevel", 3},
        {1, 1, "layer", "Biscuit"},   {1, 1, "layerLevel", 2},   {2, 1, "layer", "Glass"},
        {3, 1, "jam", "Jam A"},       {4, 1, "jam", "Jam B"},    {2, 0, "block", nullptr},
    };
    for (const Expect& e : expects) {
        const Engine::Json& cell = cells[{e.x, e.y}];
        ASSERT_TRUE(cell.contains(e.key)) << e.x << "," << e.y << " " << e.key << ": " << cell.dump();
        EXPECT_EQ(cell[e.key], e.value) << e.x << "," << e.y << " " << e.key;
    }
    EXPECT_EQ(dump["hazards"]["weeds"], 2);
    EXPECT_EQ(dump["duel"]["jamBcount"], DuelTargetPanel::jamBcount);
}
