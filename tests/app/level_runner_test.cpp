/*
 * Runs levels through App::RunLevel with no window and checks the three things it gives back: the
 * status, the JSON dump on the output stream and the messages on the error stream. Level text goes
 * into a temporary file, Level builds Options around the path, and Replay seeds the global random
 * state before capturing both streams. The tests cover swaps, autoplay, plain and compressed
 * episodes, the reading of a file's levels, and a table of requests that must fail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/level_runner.h"
#include "app/options.h"
#include "engine/json_full.h"
#include "engine/random.h"
#include "game/board/episode_text.h"
#include "game/board/level_profile.h"

using namespace Kestrel;
using Kestrel::App::Options;

namespace {
// Level 6 shows level colours as the same board colours. Bottom row "R R G" under "B G R": one
// move, (2, 0) with (2, 1). The top row makes new pieces.
constexpr const char* kLevel = R"({"number": 6, "width": 3, "height": 2, "color_count": 6, "limit": 5, "target": "Score",
  "slot": [{"x": 0, "y": 0, "chip": "SimpleChip", "color_id": 1}, {"x": 1, "y": 0, "chip": "SimpleChip", "color_id": 1},
           {"x": 2, "y": 0, "chip": "SimpleChip", "color_id": 4},
           {"x": 0, "y": 1, "chip": "SimpleChip", "color_id": 5, "generator": true},
           {"x": 1, "y": 1, "chip": "SimpleChip", "color_id": 4, "generator": true},
           {"x": 2, "y": 1, "chip": "SimpleChip", "color_id": 1, "generator": true}]})";

// Each test runs as a process of its own, in parallel with the others: the files carry the
// test's name.
std::string WriteFile(const std::string& name, const std::string& text) {
    // TempDir() already ends in a path separator, so the names are joined straight on.
    // current_test_info() is null when no test runs, so this must be called from inside a test.
    const std::string path =
        ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    // The unnamed stream dies at the end of the statement, which flushes and closes the file
    // before its path is used. Binary mode keeps compressed bytes unchanged, and reusing a name
    // within one test replaces the old contents.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct Outcome {
    int status = 0;
    std::string out, err;
};

// Takes the options by value: forcing headless leaves the caller's copy alone, so one Options can
// be replayed several times.
Outcome Replay(Options o) {
    o.headless = true;
    // The random state is global. Without a new seed here, a second replay would carry on from
    // where the first one stopped, and the two dumps could differ.
    Engine::Random::InitState(o.seed.value_or(1));
    std::ostringstream out, err;
    Outcome r;
    r.status = App::RunLevel(o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

Options Level(const std::string& path) {
    Options o;
    o.level = path;
    o.dump = true;
    return o;
}
}  // namespace

TEST(LevelReplay, SwapsThenDumpsTheBoardTheSameWayEveryTime) {
    Options o = Level(WriteFile("runner_level.json", kLevel));
    // Swaps colour 4 at (2, 0) with colour 1 above it: the bottom row becomes 1 1 1, a match of
    // three, and the top row 5 4 4.
    o.swaps.push_back({2, 0, 2, 1});
    const Outcome first = Replay(o);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    Engine::Json dump;
    ASSERT_TRUE(Engine::ParseJson(first.out, dump)) << first.out;
    EXPECT_EQ(dump["level"], 6);
    EXPECT_EQ(dump["swapEvent"], 1);
    // The limit of 5 less the one swap.
    EXPECT_EQ(dump["movesCount"], 4);
    // Lower bounds from here on for score and counters: the generators refill the top row with
    // pieces the test does not choose, and those may match again.
    EXPECT_GE(dump["score"].get<int>(), 100);
    EXPECT_GE(dump["matchCount"].get<int>(), 1);
    EXPECT_GE(dump["eventCount"].get<int>(), 3);
    EXPECT_EQ(dump["isPlaying"], true);
    EXPECT_EQ(dump["width"], 3);
    EXPECT_EQ(dump["height"], 2);
    ASSERT_EQ(dump["cells"].size(), 6u);
    const Engine::Json& cell = dump["cells"][0];
    EXPECT_EQ(cell["x"], 0);
    EXPECT_EQ(cell["y"], 0);
    for (const char* key : {"chip", "color", "block", "blockLevel", "layer", "layerLevel", "jam"}) EXPECT_TRUE(cell.contains(key)) << key;
    // A cell without a blocker still carries the key, with null as its value.
    EXPECT_TRUE(cell["block"].is_null());
    EXPECT_EQ(Replay(o).out, first.out) << "a seed replays the level exactly";
}

TEST(LevelReplay, AutoplayPlaysTheBestMovesAndReportsWhyItStops) {
    Options o = Level(std::string(PLUMTIDE_CONTENT_DIR_FOR_TESTS) + "/levels/refill.json");
    o.autoplay = 5;
    o.seed = 11;
    Outcome r = Replay(o);
    ASSERT_EQ(r.status, 0) << r.err;
    Engine::Json dump;
    ASSERT_TRUE(Engine::ParseJson(r.out, dump));
    // The fourth move passes the first star: the goal is reached and the level moves on to its
    // win, so the fifth is not played (and the win may have begun to burn the moves left).
    EXPECT_EQ(dump["swapEvent"], 4);
    EXPECT_LE(dump["movesCount"].get<int>(), 26);
    EXPECT_NE(r.err.find("after 4 of 5 moves: the level's goals are reached"), std::string::npos) << r.err;
    EXPECT_EQ(dump["cells"].size(), 81u);

    // The small level allows 5 moves, so a request for 50 has to end early whatever stops it; the
    // limit is also the upper bound checked on swapEvent.
    Options few = Level(WriteFile("runner_level.json", kLevel));
    few.autoplay = 50;
    r = Replay(few);
    EXPECT_EQ(r.status, 0) << "stopping early is not a failure";
    EXPECT_NE(r.err.find("autoplay stopped after"), std::string::npos) << r.err;
    ASSERT_TRUE(Engine::ParseJson(r.out, dump));
    EXPECT_LE(dump["swapEvent"].get<int>(), 5);
}

TEST(LevelReplay, EpisodesPlainAndCompressed) {
    // The second level is the first with another number: the 11 characters replaced are exactly
    // the quoted key, the colon, the space and the 6.
    std::string episode = std::string(R"({"version": "1", "levels": [)") + kLevel + "," +
                          std::string(kLevel).replace(std::string(kLevel).find("\"number\": 6"), 11, "\"number\": 7") + "]}";
    // Both texts are written under the same file name, so the plain and the compressed form have
    // to be told apart by content.
    for (const std::string& text : {episode, CompressEpisodeText(episode)}) {
        Options o = Level(WriteFile("runner_episode.txt", text));
        // Level 7 is the second entry, so it must be found by its number and not by its place.
        o.levelNumber = 7;
        Outcome r = Replay(o);
        ASSERT_EQ(r.status, 0) << r.err;
        Engine::Json dump;
        ASSERT_TRUE(Engine::ParseJson(r.out, dump));
        EXPECT_EQ(dump["level"], 7);
    }
}

TEST(LevelReplay, AFileGivesItsLevelsToRegister) {
    const std::string second = std::string(kLevel).replace(std::string(kLevel).find("\"number\": 6"), 11, "\"number\": 7");
    // 7 is put before 6 so that file order and sorted order differ. The version is a number here
    // and a string in the test above; both are read.
    const std::string episode = std::string(R"({"version": 2, "levels": [)") + second + "," + kLevel + "]}";
    for (const std::string& text : {episode, CompressEpisodeText(episode)}) {
        std::string error;
        const auto levels = App::ReadLevelsOfFile(WriteFile("levels_episode.txt", text), &error);
        ASSERT_EQ(levels.size(), 2u) << error;
        EXPECT_EQ(levels[0]->level, 7) << "in file order";
        EXPECT_EQ(levels[1]->level, 6);
    }
    std::string error;
    const auto one = App::ReadLevelsOfFile(WriteFile("levels_level.json", kLevel), &error);
    ASSERT_EQ(one.size(), 1u) << error;
    EXPECT_EQ(one[0]->level, 6);
    const std::string broken = WriteFile("levels_broken.json", std::string(R"({"levels": [)") + kLevel + R"(, {"number": "x"}]})");
    // One bad entry voids the whole file, although the entry before it is valid. Entries are
    // counted from 0, so the bad one is "entry 1".
    EXPECT_TRUE(App::ReadLevelsOfFile(broken, &error).empty());
    EXPECT_NE(error.find("entry 1"), std::string::npos) << error;
}

TEST(LevelReplay, WhatCannotBeDoneIsSaidAndFails) {
    const std::string level = WriteFile("runner_level.json", kLevel);
    const std::string episode = WriteFile("runner_episode.json", std::string(R"({"levels": [)") + kLevel + "]}");
    struct Case {
        const char* what;
        std::string file;
        std::optional<int> number;
        std::vector<App::SwapOption> swaps;
        const char* message;
    };
    // An empty number or swap list means that option was not given. The message column is a part
    // of the expected error text, not the whole of it.
    const Case cases[] = {
        {"no file", ::testing::TempDir() + "no_such_level.json", {}, {}, "cannot open"},
        {"not JSON", WriteFile("runner_bad.json", "{\"number\": 1,"), {}, {}, "is not a level file"},
        {"not a level", WriteFile("runner_list.json", "[1, 2]"), {}, {}, "expected a JSON object"},
        {"a bad level", WriteFile("runner_badlevel.json", R"({"number": 1, "width": "wide"})"), {}, {}, "width"},
        {"a board that cannot be built", WriteFile("runner_huge.json", R"({"number": 1, "width": 40, "height": 2})"), {}, {},
         "cannot be built"},
        {"episode without a number", episode, {}, {}, "--level-number (it holds 6)"},
        {"episode without that level", episode, 9, {}, "has no level 9"},
        {"a level of another number", level, 2, {}, "holds level 6, not 2"},
        {"not neighbours", level, {}, {{0, 0, 2, 0}}, "are not neighbours"},
        {"outside the board", level, {}, {{2, 0, 3, 0}}, "no cell at (3, 0)"},
        {"the second swap", level, {}, {{2, 0, 2, 1}, {0, 0, 0, 5}}, "swap 2 (0,0:0,5) is impossible"},
    };
    for (const Case& c : cases) {
        Options o = Level(c.file);
        o.levelNumber = c.number;
        o.swaps = c.swaps;
        const Outcome r = Replay(o);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // Level() asks for a dump, so empty output means it was held back. In the last row the
        // first swap is a real match and the second fails, yet no partial result is written.
        EXPECT_EQ(r.out, "") << c.what;
    }
    // A swap without a match is a move a player can make: it is said, and the replay goes on.
    Options o = Level(level);
    // Trades colours 5 and 4 in the top row: 4 5 1 over 1 1 4 has no three in line.
    o.swaps.push_back({0, 1, 1, 1});
    const Outcome r = Replay(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("made no match"), std::string::npos) << r.err;
}
