/*
 * Exercises a store of scores and achievement progress held in one JSON file. Reports go in
 * through one LocalGameServices, and many checks open a second one on the same path, so they see
 * what reached the disk and not what was in memory. The remaining tests cover what happens when
 * the file is damaged, partly usable or unreadable: the old content is copied aside before it can
 * be overwritten, and a store that cannot be read refuses reports.
 */
#include "platform/services/local_game_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

using Engine::GameServicesView;
using platform_test::LogCapture;
using platform_test::ReadFile;
using platform_test::TempFolder;
namespace fs = std::filesystem;

// folder must stay declared before path, because members are initialised in that order and path is
// built from it. The data subfolder does not exist at the start.
class GameServicesStore : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder / "data/game_services.json";
};

// Keeps the order in which achievements() lists them. The comparisons rely on it: ach_share comes
// before ach_win although ach_win was reported first.
std::vector<std::pair<std::string, double>> Progress(const LocalGameServices& s) {
    std::vector<std::pair<std::string, double>> list;
    for (const auto& a : s.achievements()) list.emplace_back(a.id, a.percent);
    return list;
}

TEST_F(GameServicesStore, KeepsTheBestScoreOfEachBoard) {
    struct Case {
        std::vector<int64_t> scores;
        int64_t best;
    };
    // The pair -5 and -7 would expose a best score that starts from 0. The largest int64_t would
    // expose a detour through double, which cannot hold that value exactly.
    const Case cases[] = {{{3}, 3}, {{3, 9, 4}, 9}, {{12, 12}, 12}, {{-5, -7}, -5}, {{0, std::numeric_limits<int64_t>::max()}, std::numeric_limits<int64_t>::max()}};
    int n = 0;
    for (const Case& c : cases) {
        LocalGameServices services(path);
        // The cases all share one file, so each gets a board of its own, from board0 to board4.
        std::string board = "board" + std::to_string(n++);
        for (int64_t s : c.scores) {
            bool ok = false;
            services.ReportScore(board, s, [&](bool r) { ok = r; });
            // A score below the best, such as 4 after 9, is still accepted; it just does not
            // change what is kept.
            EXPECT_TRUE(ok);
        }
        // The first object is still alive here, so the score must already be on disk when
        // ReportScore returns, not when the services are destroyed.
        auto boards = LocalGameServices(path).leaderboards();  // as kept on disk
        auto it = std::find_if(boards.begin(), boards.end(), [&](const auto& b) { return b.board == board; });
        ASSERT_NE(it, boards.end());
        EXPECT_EQ(it->best, c.best);
    }
}

TEST_F(GameServicesStore, AchievementProgressOnlyRisesAndCompletesAt100) {
    {
        LocalGameServices services(path);
        EXPECT_TRUE(services.isAuthenticated());
        // ach_win goes to 40, ignores the 20 and ends at 100. ach_share is reported as 250 and
        // held to 100, which also completes it.
        services.ReportProgress("ach_win", 40);
        services.ReportProgress("ach_win", 20);
        services.ReportProgress("ach_share", 250);
        services.ReportProgress("ach_win", 100);
    }
    LocalGameServices reopened(path);
    EXPECT_EQ(Progress(reopened), (std::vector<std::pair<std::string, double>>{{"ach_share", 100}, {"ach_win", 100}}));
    for (const auto& a : reopened.achievements()) EXPECT_TRUE(a.completed);
    EXPECT_FALSE(fs::exists(path + ".damaged"));
    for (const auto& entry : fs::directory_iterator(folder / "data"))
        EXPECT_EQ(entry.path().filename(), "game_services.json");  // no temporary file left behind
}

TEST_F(GameServicesStore, RefusesIdsAndValuesItCannotKeep) {
    LogCapture log;
    LocalGameServices services(path);
    int refused = 0;
    auto count = [&](bool ok) { refused += !ok; };
    // Three ids with two calls each, plus the two values below, make the eight refusals. The ids
    // are empty, contain a line break, or are 129 characters long.
    for (std::string id : std::vector<std::string>{"", "line\nbreak", std::string(129, 'x')}) {
        services.ReportProgress(id, 100, count);
        services.ReportScore(id, 1, count);
    }
    // NaN compares false with everything, so a clamp alone may let it through. Infinity is refused
    // as well, unlike the finite 250 above, which is clamped.
    services.ReportProgress("ach", std::numeric_limits<double>::quiet_NaN(), count);
    services.ReportProgress("ach", std::numeric_limits<double>::infinity(), count);
    EXPECT_EQ(refused, 8);
    EXPECT_TRUE(services.achievements().empty());
    EXPECT_TRUE(services.leaderboards().empty());
    // Refused reports must not even create the file.
    EXPECT_FALSE(fs::exists(path));
}

// Opening the store makes the copy but leaves the damaged file in place, so the second opening
// meets the same content. It must recognise the existing copy, neither adding a second one nor
// logging again. The copy has to be there before ReportScore writes, since that replaces the
// original.
TEST_F(GameServicesStore, ADamagedFileIsKeptAsideBeforeAnythingIsWrittenOverIt) {
    LogCapture log;
    fs::create_directories(folder / "data");
    const std::string damaged = "{\"achievements\": [{\"id\": \"ach_win\", \"perc";
    platform_test::WriteFile(path, damaged);

    { LocalGameServices earlierRun(path); }
    LocalGameServices services(path);  // the same damaged file again: its copy is there already
    EXPECT_TRUE(services.isAuthenticated());
    EXPECT_TRUE(services.achievements().empty());
    services.ReportScore("level", 15);

    EXPECT_EQ(ReadFile(path + ".damaged"), damaged);
    EXPECT_FALSE(fs::exists(path + ".damaged-2"));
    EXPECT_EQ(LocalGameServices(path).leaderboards().at(0).best, 15);
    EXPECT_EQ(log.Count("a copy is kept as " + path + ".damaged"), 1);
}

TEST_F(GameServicesStore, UnusableEntriesAreSkippedAndTheFileKept) {
    LogCapture log;
    fs::create_directories(folder / "data");
    // Edited by hand: one entry with an empty id, one with a percent out of range.
    const std::string edited =
        R"({"format":1,"achievements":[{"id":"","percent":1,"reported":"0"},{"id":"x","percent":900,"reported":"0"},)"
        R"({"id":"ach_good","percent":50,"completed":false,"reported":"5"}],"leaderboards":[{"board":"level","best":7,"reported":"5"}]})";
    platform_test::WriteFile(path, edited);

    LocalGameServices services(path);
    // A percent of 900 read from the file drops the entry, whereas a reported 250 is clamped. The
    // whole original is copied aside because the next write would lose the two skipped entries.
    EXPECT_EQ(Progress(services), (std::vector<std::pair<std::string, double>>{{"ach_good", 50}}));
    EXPECT_EQ(services.leaderboards().at(0).best, 7);
    EXPECT_EQ(ReadFile(path + ".damaged"), edited);
    EXPECT_EQ(log.Count("2 unreadable entries"), 1);
}

TEST_F(GameServicesStore, AStoreThatCannotBeReadIsNeitherUsedNorReplaced) {
    LogCapture log;
    fs::create_directories(path);  // something that is not a file stands where the file goes
    // The name for the copy is taken by a directory too, so the content cannot be set aside there
    // either.
    fs::create_directories(path + ".damaged");
    LocalGameServices services(path);
    EXPECT_FALSE(services.isAuthenticated());
    // Starts as true so that the false below proves the callback was called.
    bool ok = true;
    services.Authenticate([&](bool r) { ok = r; });
    EXPECT_FALSE(ok);
    services.ReportScore("level", 3, [&](bool r) { ok = r; });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(GameServicesStore, ShowingOpensTheGamesPageOrSaysOnceThatThereIsNone) {
    LogCapture log;
    LocalGameServices services(path);
    // Two requests with no handler set share a single log message.
    services.ShowAchievements();
    services.ShowLeaderboard("level");
    EXPECT_EQ(log.Count("no page to show them on"), 1);

    std::vector<std::pair<GameServicesView, std::string>> opened;
    services.SetViewHandler([&](GameServicesView v, const std::string& board) { opened.emplace_back(v, board); });
    services.ShowAchievements();
    services.ShowLeaderboard("level");
    // Achievements belong to no board, so the handler gets an empty name for them.
    EXPECT_EQ(opened, (std::vector<std::pair<GameServicesView, std::string>>{{GameServicesView::Achievements, ""},
                                                                            {GameServicesView::Leaderboard, "level"}}));
}

}  // namespace
}  // namespace Kestrel::Platform
