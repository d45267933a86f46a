// plumtide-levels: validate, pack and unpack, tune, report and generate, through the same
// command line as the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/json_full.h"
#include "game/board/episode_text.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "tools/levels/level_file.h"
#include "tools/levels/level_generator.h"
#include "tools/levels/level_tool.h"
#include "tools/levels/level_tuner.h"
#include "tools/levels/level_validator.h"

using namespace Kestrel;
using namespace Kestrel::Levels;
using Engine::Json;

namespace {
// A small playable board: `width` x `height` simple pieces of random colours, generators on top.
Json SmallLevel(int number, const std::string& target, int width = 5, int height = 5) {
    Json slots = Json::array();
    // Row 0 is the bottom one, so the default board has 25 cells and the five at y = 4 are the
    // generators.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Json cell = {{"x", x}, {"y", y}, {"chip", "SimpleChip"}, {"color_id", 0}};
            if (y == height - 1) cell["generator"] = true;
            slots.push_back(cell);
        }
    // These values pass validation: the stars rise from 300 to 900 and the limit lies within
    // 1..9999. Tests start from here and change a single thing, so keep the defaults sound.
    return {{"number", number}, {"width", width}, {"height", height}, {"color_count", 4}, {"limit", 10},
            {"target", target},  {"star1", 300},  {"star2", 600},     {"star3", 900},     {"slot", slots}};
}

// Returns a reference into `level`, so assigning through it edits the level in place. A wrong
// coordinate throws, which keeps a test from passing after changing nothing.
Json& Cell(Json& level, int x, int y) {
    for (Json& c : level["slot"])
        if (c["x"] == x && c["y"] == y) return c;
    throw std::runtime_error("no cell");
}

// Warnings are dropped; only problems marked as errors make a level fail here.
std::vector<std::string> Errors(const std::vector<Problem>& problems) {
    std::vector<std::string> out;
    for (const Problem& p : problems)
        if (p.error) out.push_back(p.text);
    return out;
}

// An empty list gives an empty string, so comparing the result with "" checks that there are no
// errors and prints them if there are.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Gives each test a folder of its own and runs the tool in-process. Tests write input with Write,
// call Run, then look at its status, `out`, `err` and the files left in the folder.
class LevelTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run side by side out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() /
              ("plumtide-levels-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Returns the full path, ready to be used as an argument. The stream is a temporary that
    // closes at the end of its statement, so the file is complete before Run opens it.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Each call replaces `out` and `err`, so expectations about one run must come before the next.
    int Run(std::vector<std::string> args) {
        std::ostringstream o, e;
        const int status = RunLevelTool(args, o, e);
        out = o.str();
        err = e.str();
        return status;
    }

    std::filesystem::path dir;
    std::string out, err;
};

TEST_F(LevelTool, ValidateCatchesABrokenLevelOfEachKind) {
    // If the untouched level had errors, a case below could find its message without its own
    // change having caused it.
    ASSERT_EQ(Joined(Errors(CheckLevel(SmallLevel(1, "Score")))), "") << "the base level is sound";
    struct Case {
        const char* name;
        std::function<void(Json&)> breakIt;
        const char* reported;
    };
    // Each case makes one kind of mistake and names a part of the message it must produce. In the
    // colour case, the fifth number of "0,0,0,0,9" asks for nine of colour 5, while the level has
    // 4 colours.
    const Case cases[] = {
        {"a number that does not read", [](Json& l) { l["limit"] = "ten"; }, "cannot be read: \"limit\""},
        {"a board too large", [](Json& l) { l["width"] = 20; }, "cannot be built: width 20"},
        {"a cell outside the board", [](Json& l) { l["slot"].push_back({{"x", 7}, {"y", 1}}); }, "lies outside the 5 x 5 board"},
        {"a goal this version cannot read", [](Json& l) { l["target"] = "Treasure"; }, "names a goal this version cannot read"},
        {"star scores that fall", [](Json& l) { l["star2"] = 100; }, "the star scores do not rise"},
        {"no moves", [](Json& l) { l["limit"] = 0; }, "limit 0 is outside 1..9999"},
        {"an unknown piece kind", [](Json& l) { Cell(l, 2, 2)["chip"] = "GoldChip"; }, "the piece kind \"GoldChip\" is unknown"},
        {"an unknown blocker", [](Json& l) { Cell(l, 2, 2)["block"] = "Brick"; }, "the blocker \"Brick\" is unknown"},
        {"jelly goal without jelly", [](Json& l) { l["target"] = "Biscuit"; }, "the jelly goal has no cell with jelly"},
        {"glass goal without glass", [](Json& l) { l["target"] = "Glass"; }, "the glass goal has no cell with glass"},
        {"blocker goal without blockers", [](Json& l) { l["target"] = "Block"; }, "the Block goal has no cell with the blocker"},
        {"lollipops without a key box", [](Json& l) { l["target"] = "Lollipop"; l["target_lollipop_count"] = 2; },
         "no cell with the blocker \"KeyBox\""},
        {"colours beyond the level's", [](Json& l) { l["target"] = "Color"; l["target_color_values"] = "0,0,0,0,9"; },
         "asks for colour 5 of a level with 4 colours"},
        {"sugar without exits",
         [](Json& l) { l["target"] = "SugarDrop"; l["target_sdrop_count"] = 2; }, "the sugar goal has no exit"},
        {"sugar without a generator",
         [](Json& l) {
             l["target"] = "SugarDrop";
             l["target_sdrop_count"] = 2;
             // The exit satisfies the other sugar check, so the lack of a generator is what
             // remains to be reported.
             Cell(l, 0, 0)["tags"] = "SugarDrop";
             for (Json& c : l["slot"]) c.erase("generator");
         },
         "the sugar goal has no generator"},
        {"stones short of the goal",
         [](Json& l) {
             l["target"] = "Stone";
             l["stones"] = 0.2;
             l["target_stone_count"] = 3;
             Cell(l, 1, 1)["chip"] = "Stone";
             // Without generators no further stones can arrive, so the one placed at (1,1) is the
             // whole supply for a goal of 3.
             for (Json& c : l["slot"]) c.erase("generator");
         },
         "asks for 3 stones but the board has 1"},
        {"stones from generators, none asked for", [](Json& l) { l["target"] = "Stone"; l["stones"] = 0.2; }, "asks for no stone"},
        {"bunnies nowhere", [](Json& l) { l["target"] = "Bunny"; l["target_bunny_count"] = 2; }, "no bunny on the board"},
        {"jam with nothing to spread", [](Json& l) { l["target"] = "Jam"; }, "no cell with jam to spread from"},
        {"a duel without an opponent",
         [](Json& l) { l["target"] = "Duel"; Cell(l, 0, 0)["jam"] = "Jam A"; }, "the duel has no opponent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new level for each case keeps one case's damage out of the next.
        Json level = SmallLevel(7, "Score");
        c.breakIt(level);
        const std::string errors = Joined(Errors(CheckLevel(level)));
        // Looks for a part of the text, so a change that sets off other errors as well still
        // passes.
        EXPECT_NE(errors.find(c.reported), std::string::npos) << errors;
    }
}

TEST_F(LevelTool, ValidateReportsEachProblemWithItsLevelAndFailsTheRun) {
    Json episode = {{"version", 2}, {"levels", Json::array()}};
    // Episode 2 covers levels 16 to 30, fifteen in all, so the file is complete and its numbers
    // belong to it.
    for (int n = 16; n <= 30; ++n) episode["levels"].push_back(SmallLevel(n, "Score"));
    const std::string good = Write("ep_0002.json", episode.dump(1));
    EXPECT_EQ(Run({"validate", good}), kExitOk) << err;
    EXPECT_NE(out.find("1 file, 15 levels: 0 problems, 0 warnings"), std::string::npos) << out;

    // Index 3 holds level 19 (16 + 3), the number expected in the message.
    episode["levels"][3]["target"] = "Biscuit";
    episode["levels"][4] = SmallLevel(3, "Score");  // belongs to episode 1
    // Replaces level 21 with a second level 16, which makes a duplicate of the one at index 0.
    episode["levels"][5] = SmallLevel(16, "Score");
    episode.erase("version");
    const std::string bad = Write("ep_0002_broken.json", episode.dump());
    // Nothing is written at this path, so opening it has to fail.
    const std::string missing = (dir / "none.json").string();
    // The unreadable file comes last and its message is expected too, so problems in one file must
    // not stop the tool from going on to the next.
    EXPECT_EQ(Run({"validate", good, bad, missing}), kExitProblems);
    for (const std::string& line : {bad + ": the episode has no \"version\"", bad + ": level 19: the jelly goal has no cell with jelly",
                                    bad + ": level 3: does not belong to episode 2 (levels 16 to 30)",
                                    bad + ": level 16: appears more than once", "cannot open " + missing})
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
}

TEST_F(LevelTool, PackAndUnpackRoundTripUnderTheServedNames) {
    Json episode = {{"version", 7}, {"levels", Json::array({SmallLevel(31, "Score"), SmallLevel(32, "Score")})}};
    // One space of indent and a final newline is the layout unpack writes, which lets the test
    // compare whole files byte for byte further down.
    const std::string text = episode.dump(1) + "\n";
    const std::string plain = Write("ep_0003.json", text);
    const std::filesystem::path packedDir = dir / "packed", unpackedDir = dir / "unpacked";
    ASSERT_EQ(Run({"pack", plain, "--out", packedDir.string()}), kExitOk) << err;
    // The name is built from the episode number in four digits and the version in two: episode 3,
    // version 7.
    const std::filesystem::path packed = packedDir / "ep_0003_v07.ep";
    ASSERT_TRUE(std::filesystem::exists(packed)) << out;
    // The input was indented, while dump() without an argument has no whitespace, so this shows
    // that pack rewrites the JSON before compressing it.
    EXPECT_EQ(DecompressEpisodeText(Read(packed)), episode.dump()) << "what the game reads: compact";

    ASSERT_EQ(Run({"unpack", packed.string(), "--out", unpackedDir.string()}), kExitOk) << err;
    // The version disappears from the file name again, as it is kept inside the episode.
    EXPECT_EQ(Read(unpackedDir / "ep_0003.json"), text) << "the same bytes back, in the packaged layout";

    // An episode without a number in its name takes one from its levels or from --episode.
    const std::string unnamed = Write("draft.json", text);
    // Levels 31 and 32 belong to episode 3, so the 0012 in the name can only come from the option.
    ASSERT_EQ(Run({"pack", unnamed, "--out", packedDir.string(), "--episode", "12"}), kExitOk) << err;
    EXPECT_TRUE(std::filesystem::exists(packedDir / "ep_0012_v07.ep"));

    // The Write calls run while this table is being built, so the input files exist before the
    // loop starts. `packed` and `plain` are reused from the steps above, each given to the command
    // that expects the other form.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* reported;
    } refused[] = {
        {"already compressed", {"pack", packed.string()}, "already compressed"},
        {"a level object", {"pack", Write("level.json", SmallLevel(1, "Score").dump())}, "not an episode"},
        {"no version", {"pack", Write("ep_0004.json", R"({"levels":[]})")}, "no \"version\""},
        {"a level that cannot be read", {"pack", Write("ep_0005.json", R"({"version":1,"levels":[{"number":"x"}]})")}, "level"},
        {"plain text to unpack", {"unpack", plain}, "not a compressed episode"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.args), kExitProblems);
        EXPECT_NE(err.find(c.reported), std::string::npos) << err;
    }
}

// Plays the same six runs with one worker and with three, then compares them index by index.
// Results therefore have to depend on the seed and the run's position, not on which worker took it
// or finished first.
TEST_F(LevelTool, WorkersPlayTheSameRunsWhateverTheirNumber) {
    const std::shared_ptr<LevelProfile> level = FieldAssistant::JsonToLevelProfile(SmallLevel(1, "Score"));
    ASSERT_TRUE(level);
    TuneOptions options;
    options.runs = 6;
    options.seed = 40;
    options.jobs = 1;
    const std::vector<RunRecord> one = PlayRuns(*level, options);
    options.jobs = 3;
    const std::vector<RunRecord> three = PlayRuns(*level, options);
    // The sizes are asserted, not just expected, because the loop indexes both lists.
    ASSERT_EQ(one.size(), 6u);
    ASSERT_EQ(three.size(), 6u);
    for (size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE(i);
        // Both errors must be empty, or two runs that failed alike would count as a match.
        EXPECT_EQ(one[i].error, "");
        EXPECT_EQ(three[i].error, "");
        EXPECT_EQ(one[i].score, three[i].score);
        EXPECT_EQ(one[i].moves, three[i].moves);
        EXPECT_EQ(one[i].win, three[i].win);
        EXPECT_EQ(one[i].stars, three[i].stars);
    }
}

TEST_F(LevelTool, TuneFindsTheLimitOfALevelThatCannotBeLostAndGivesUpOnOneThatCannotBeWon) {
    // Its goal is reached before the first move: every limit wins, so the least does.
    Json easy = SmallLevel(16, "Score");
    // With a Score goal the first star is the score to reach, so zero is met at the start.
    easy["star1"] = 0;
    Json episode = {{"version", 1}, {"levels", Json::array({easy, SmallLevel(17, "None")})}};
    // The contents are compressed although the name ends in .json, so the form has to be
    // recognised from the bytes.
    const std::string path = Write("ep_0002.json", CompressEpisodeText(episode.dump(1)));

    // Without --target-win-rate the tool measures the level at the limit it has; with it, as in
    // the next run, it searches for a limit and stores what it finds.
    ASSERT_EQ(Run({"tune", path, "--level-number", "16", "--runs", "4", "--jobs", "2"}), kExitOk) << err;
    EXPECT_NE(out.find("win rate  100.0% (4 of 4)"), std::string::npos) << out;
    ASSERT_EQ(Run({"tune", path, "--level-number", "16", "--runs", "4", "--jobs", "2", "--target-win-rate", "0.75"}), kExitOk) << err;
    EXPECT_NE(out.find("limit 1 moves gives a win rate of 100%"), std::string::npos) << out;

    LevelFile file;
    // Reads the file again from disk, since the point is what the tool saved and not what it
    // printed.
    ASSERT_TRUE(LevelFile::Read(path, file, nullptr));
    EXPECT_TRUE(file.compressed) << "written back in its own form";
    EXPECT_EQ((*file.FindLevel(16))["limit"], 1);
    // Level 17 shares the file with the tuned level, so rewriting one must carry the other through
    // unchanged.
    EXPECT_EQ(*file.FindLevel(17), episode["levels"][1]) << "the other levels are left as they were";

    // No goal: it can only be lost, at any limit.
    ASSERT_EQ(Run({"tune", path, "--level-number", "17", "--runs", "3", "--jobs", "3"}), kExitOk) << err;
    EXPECT_NE(out.find("win rate  0.0% (0 of 3)"), std::string::npos) << out;
    // The search has room from the level's own limit of 10 up to 12. It must report the limits it
    // tried and then fail, as a 0% win rate stays below the 50% asked for.
    EXPECT_EQ(Run({"tune", path, "--level-number", "17", "--runs", "2", "--target-win-rate", "0.5", "--max-limit", "12"}),
              kExitProblems);
    EXPECT_NE(err.find("no limit up to 12 moves gives a win rate of 50%"), std::string::npos) << err;
    EXPECT_NE(out.find("limit 10 moves: win rate 0%"), std::string::npos) << out;
    EXPECT_NE(out.find("limit 12 moves: win rate 0%"), std::string::npos) << out;
    // `file` still holds the contents from before this search, so it must be read again to show
    // that the limit on disk is still 10.
    ASSERT_TRUE(LevelFile::Read(path, file, nullptr));
    EXPECT_EQ((*file.FindLevel(17))["limit"], 10) << "nothing written";

    EXPECT_EQ(Run({"tune", path}), kExitUsage) << "an episode needs --level-number";
    // The rate is a fraction, so 1.5 is outside its range. That is a usage error, kept apart from
    // kExitProblems, which stands for a search that ran and found nothing.
    EXPECT_EQ(Run({"tune", path, "--level-number", "16", "--target-win-rate", "1.5"}), kExitUsage);
}

TEST_F(LevelTool, ReportTabulatesAndPlotsTheCurve) {
    Json hard = SmallLevel(2, "Score");
    hard["difficult"] = "Hard";
    // Level 2 is stored ahead of level 1, so the order checked below has to come from the report's
    // own sorting.
    Json episode = {{"version", 1}, {"levels", Json::array({hard, SmallLevel(1, "Score")})}};
    const std::string path = Write("ep_0001.json", episode.dump(1));
    const std::string plot = (dir / "curve.png").string();
    ASSERT_EQ(Run({"report", path, "--runs", "2", "--plot", plot}), kExitOk) << err;
    // The leading newline and padding tie each match to the start of a table row. Level 1 has no
    // "difficult" entry and is listed as Normal.
    const size_t first = out.find("\n    1  Normal"), second = out.find("\n    2  Hard");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_LT(first, second) << "in level order";
    // A PNG file begins with one non-text byte followed by the letters "PNG", hence the offset of
    // 1. If no plot was written, Read returns an empty string and substr throws, which fails the
    // test.
    EXPECT_EQ(Read(plot).substr(1, 3), "PNG");
}

TEST_F(LevelTool, GeneratedDraftsOfEveryGoalPassValidation) {
    // Ten goals with three symmetries make 30 recipes, each with holes, walls and blockers
    // switched on, so that a goal's own needs must hold up beside the features.
    for (const char* goal : {"score", "jelly", "glass", "blocks", "colours", "stones", "bunnies", "sugar", "jam", "duel"})
        for (const char* symmetry : {"none", "mirror", "rotate"}) {
            SCOPED_TRACE(std::string(goal) + ", " + symmetry);
            LevelRecipe recipe;
            recipe.goal = goal;
            recipe.symmetry = symmetry;
            recipe.features = {"holes", "walls", "blockers"};
            recipe.seed = 7;
            // The recipe is checked before it is used, so a bad combination shows up here and not
            // as a strange draft.
            ASSERT_TRUE(recipe.Check(nullptr));
            const Json level = GenerateLevel(recipe);
            EXPECT_EQ(Joined(Errors(CheckLevel(level, true))), "");
            // Generates a second time from the same seed; a draft that drew on other randomness
            // would differ.
            EXPECT_EQ(GenerateLevel(recipe), level) << "the same recipe, the same draft";
        }
}

TEST_F(LevelTool, GenerateKeepsTheShapeSymmetric) {
    for (const char* symmetry : {"mirror", "rotate"}) {
        SCOPED_TRACE(symmetry);
        const std::string path = (dir / "draft.json").string();
        ASSERT_EQ(Run({"generate", "--width", "8", "--height", "7", "--symmetry", symmetry, "--features", "holes,walls", "--seed", "3",
                       "--out", path}),
                  kExitOk)
            << err;
        LevelFile file;
        ASSERT_TRUE(LevelFile::Read(path, file, nullptr));
        std::set<std::pair<int, int>> cells;
        // A single draft is a level object and not an episode, so "slot" sits at the top of the
        // document.
        for (const Json& c : file.doc["slot"]) cells.insert({c["x"].get<int>(), c["y"].get<int>()});
        // A full 8 x 7 board has 56 cells. Without this check a board with no holes would pass the
        // symmetry test trivially.
        EXPECT_LT(cells.size(), 56u) << "the holes are there";
        for (const auto& [x, y] : cells) {
            // On this board x runs to 7 and y to 6. For the cell (0,2) the mirror image is (7,2)
            // and the half-turn image is (7,4).
            const std::pair<int, int> image = std::string(symmetry) == "mirror" ? std::pair(7 - x, y) : std::pair(7 - x, 6 - y);
            // Both mappings undo themselves, so checking the cells covers the holes as well: a
            // hole opposite a cell is caught from the cell's side. Walls are not compared.
            EXPECT_TRUE(cells.contains(image)) << x << "," << y;
        }
    }
    EXPECT_EQ(Run({"generate", "--goal", "treasure"}), kExitUsage);
    EXPECT_NE(err.find("unknown goal \"treasure\""), std::string::npos) << err;
    const std::string recipe = Write("recipe.json", R"({"goal": "jelly", "width": 6, "height": 6, "seed": 2})");
    // The number comes from the command line and the rest from the recipe file. With no --out the
    // draft goes to standard output, which is why `out` can be parsed as JSON.
    ASSERT_EQ(Run({"generate", "--recipe", recipe, "--number", "40"}), kExitOk) << err;
    const Json level = Json::parse(out);
    // The recipe says "jelly", while the level format names the same goal "Biscuit".
    EXPECT_EQ(level["target"], "Biscuit");
    EXPECT_EQ(level["number"], 40);
    EXPECT_EQ(level["width"], 6);
}

}  // namespace
