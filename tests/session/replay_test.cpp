// The replay command on the sample levels of each goal kind: the goal counters it dumps, and the
// exit status of a level played to its end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/level_runner.h"
#include "app/options.h"
#include "engine/json_full.h"
#include "engine/random.h"
#include "game/scene/level_driver.h"
#include "game/session/session_assistant.h"
#include "tests/support/board_fixture.h"

namespace GoalTests {
namespace {
using Kestrel::App::Options;
using Kestrel::Engine::Json;

std::string SampleLevel(const std::string& name) { return std::string(PLUMTIDE_CONTENT_DIR_FOR_TESTS) + "/levels/" + name; }

// What one run leaves behind: the exit status, the parsed dump and the error text, which the tests
// print when a check fails.
struct Outcome {
    int status = 0;
    Json dump;
    std::string err;
};

// Runs the level inside the test process, with string streams in place of the console. With
// `toTheEnd` false no autoplay is asked for, so the dump shows the level before any swap. The seed
// is also given to the global random generator, which would otherwise carry on from the previous
// run and make equal calls differ.
Outcome Replay(const std::string& file, bool toTheEnd, uint64_t seed = 5) {
    Options o;
    o.headless = true;
    o.level = file;
    o.dump = true;
    o.seed = seed;
    o.autoplayToEnd = toTheEnd;
    Kestrel::Engine::Random::InitState(seed);
    std::ostringstream out, err;
    Outcome r;
    r.status = Kestrel::App::RunLevel(o, out, err);
    r.err = err.str();
    // The whole output must parse as one JSON value, so anything else printed to `out` fails here.
    // The check does not stop the run, and the Outcome is returned even then.
    EXPECT_TRUE(Kestrel::Engine::ParseJson(out.str(), r.dump)) << out.str() << r.err;
    return r;
}

struct SampleCase {
    const char* file;
    std::vector<std::pair<const char*, int>> counters;  // goal counters once the level can be played
    std::vector<const char*> goals;                     // reachedTheTargets keys
};

TEST(Replay, TheSampleLevelsDumpTheirGoalCounters) {
    const SampleCase cases[] = {
        {"goals_blockers.json",
         {{"blockCountTotal", 2}, {"chocolateCountTotal", 1}, {"bagCountTotal", 2}, {"cakeCountTotal", 2},
          {"weedCountTotal", 1}, {"lollipopCountTotal", 2}},
         {"Block", "Chocolate", "Candle", "Bag", "Weed", "Lollipop"}},
        // 49 cells, two of them under the player's jam.
        {"goals_layers.json", {{"biscuitCountTotal", 5}, {"glassCountTotal", 2}, {"jamCountRemain", 47}}, {"Biscuit", "Glass", "Jam"}},
        {"goals_pieces.json", {{"stoneCountRemain", 3}, {"bunnyCountRemain", 2}, {"targetSugarDropsCount", 0}},
         {"Color", "SugarDrop", "Stone", "Bunny"}},
        {"goals_none.json", {}, {}},
        {"goals_timed.json", {}, {"Score"}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome r = Replay(SampleLevel(c.file), false);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& [key, value] : c.counters) EXPECT_EQ(r.dump["goals"][key], value) << key;
        // The size together with the key checks below pins the exact set of goals: a goal too many
        // fails here, a missing one fails there.
        EXPECT_EQ(r.dump["reachedTheTargets"].size(), c.goals.size());
        for (const char* goal : c.goals) EXPECT_EQ(r.dump["reachedTheTargets"][goal], false) << goal;
        // The result stays null until the level has ended, which sets an unfinished level apart
        // from a win or a loss.
        EXPECT_TRUE(r.dump["result"].is_null());
        EXPECT_EQ(r.dump["stars"], 0);
        EXPECT_EQ(r.dump["remainMoves"], 0);
    }
    // Level 32 shows level colour i as board colour (2 + i) mod 6.
    const Outcome pieces = Replay(SampleLevel("goals_pieces.json"), false);
    // By that mapping the 10 at index 2 belongs to level colour 0, (2 + 0) mod 6 = 2, and the 8 at
    // index 4 to level colour 2, (2 + 2) mod 6 = 4.
    EXPECT_EQ(pieces.dump["goals"]["countOfEachTargetCount"], Json::parse("[0, 0, 10, 0, 8, 0]"));
}

TEST(Replay, AutoplayWithoutACountPlaysToTheEnd) {
    using Kestrel::App::ParseOptions;
    // The count after --autoplay is optional. It can be missing because the arguments end or
    // because another option follows, and "--dump" must not be taken for a count.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--headless", "--level", "l", "--autoplay"},
                                                                 {"--headless", "--level", "l", "--autoplay", "--dump"}}) {
        const auto r = ParseOptions(args);
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(r.options.autoplayToEnd);
        EXPECT_FALSE(r.options.autoplay);
    }
    // With a number the two settings swap roles: the count is set and playing to the end stays
    // off.
    const auto counted = ParseOptions({"--headless", "--level", "l", "--autoplay", "3"});
    EXPECT_FALSE(counted.options.autoplayToEnd);
    EXPECT_EQ(counted.options.autoplay, 3);
    EXPECT_NE(ParseOptions({"--headless", "--autoplay"}).error, "") << "only with a level";
}

TEST(Replay, PlayedToItsEndAWinExitsWithZeroAndALossWithThree) {
    const Outcome win = Replay(SampleLevel("refill.json"), true);
    EXPECT_EQ(win.status, Kestrel::App::kExitWin) << win.err;
    EXPECT_EQ(win.dump["result"], "win");
    EXPECT_EQ(win.dump["reachedTheTargets"]["Score"], true);
    EXPECT_EQ(win.dump["movesCount"], 0) << "the moves left were burnt";
    // The two counters part ways at a win: `movesCount` runs down to 0 as the moves are burnt,
    // while `remainMoves` still holds a number above 0.
    EXPECT_GT(win.dump["remainMoves"].get<int>(), 0);
    EXPECT_EQ(win.dump["stars"], 3);
    EXPECT_EQ(win.dump["isPlaying"], false);

    const Outcome loss = Replay(SampleLevel("goals_none.json"), true);
    EXPECT_EQ(loss.status, Kestrel::App::kExitLoss) << loss.err;
    EXPECT_EQ(loss.dump["result"], "lose");
    EXPECT_EQ(loss.dump["swapEvent"], 3) << "every move was played";
    EXPECT_EQ(loss.dump["movesCount"], 0);
    // Compares the whole dump of a second run, so any step that drew on something other than the
    // seed could show up here.
    EXPECT_EQ(Replay(SampleLevel("goals_none.json"), true).dump, loss.dump) << "the same seed, the same game";

    const Outcome timed = Replay(SampleLevel("goals_timed.json"), true);
    EXPECT_EQ(timed.status, Kestrel::App::kExitWin) << timed.err;
    // A timed level that is won also ends with nothing left on its clock.
    EXPECT_EQ(timed.dump["timeLeft"], 0);
}

TEST(Replay, ALevelLostBeforeItCanBePlayedEndsAsALoss) {
    // Two cells side by side: no swap can ever line up three, so no shuffle finds a move.
    const std::string path = ::testing::TempDir() + "replay_no_move.json";
    // The stream is a temporary, destroyed at the end of this statement. That closes the file, so
    // its contents are written out before Replay opens it.
    std::ofstream(path) << R"({"number": 3, "width": 2, "height": 1, "color_count": 2, "limit": 5, "target": "Score",
      "slot": [{"x": 0, "y": 0, "chip": "SimpleChip", "color_id": 1}, {"x": 1, "y": 0, "chip": "SimpleChip", "color_id": 2}]})";
    for (bool toTheEnd : {true, false}) {
        const Outcome r = Replay(path, toTheEnd);
        // The loss shows in the exit status only when playing to the end was asked for; otherwise
        // the run exits with 0 and the dump alone tells of it. `swapEvent` stays 0 either way, as
        // no swap was ever possible.
        EXPECT_EQ(r.status, toTheEnd ? Kestrel::App::kExitLoss : 0) << r.err;
        EXPECT_EQ(r.dump["result"], "lose");
        EXPECT_EQ(r.dump["swapEvent"], 0);
    }
}

TEST(Replay, AResultThatComesWhileTheBoardSettlesEndsTheWait) {
    Kestrel::Testing::BoardFixture f;
    Kestrel::LevelDriver driver(f.world, f.scene);
    std::string error;
    ASSERT_TRUE(driver.Start(f.Profile("R G B\nG B R\nB R G"), &error)) << error;
    // As when the duel opponent takes the last of the player's cells during its turn.
    f.scene.Get<Kestrel::SessionAssistant>()->ShowLosePopup();
    const double before = driver.simulatedSeconds();
    // A result that arrives early counts as a finished wait and not as an error, so WaitStill
    // returns true.
    EXPECT_TRUE(driver.WaitStill(&error)) << error;
    // Measured in simulated seconds, so the speed of the machine does not affect the limit.
    EXPECT_LT(driver.simulatedSeconds() - before, 5.0) << "it does not wait for a board that no longer plays";
    EXPECT_EQ(f.scene.Get<Kestrel::SessionAssistant>()->result, Kestrel::SessionAssistant::Result::Lose);
}

}  // namespace
}  // namespace GoalTests
