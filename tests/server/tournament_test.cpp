// The friends' tournament on the backend: turns set by the admin command, the schedule that
// advances them, and a server that runs turns by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <stdlib.h>
#include <thread>

#include "server/admin/admin_command.h"
#include "server/admin/tournament_turns.h"
#include "server_test_support.h"

using namespace server_test;

namespace {
// Covers the tournament from the inside out: pure turn arithmetic on fixed times, then the admin
// command against a store on two backends, then a running server and its command-line options.
// Admin runs a command in-process and Member reads the stored turn back, so the operator tests
// judge what was written as well as what was printed. Times and periods are int64_t milliseconds
// counted from 1970; ten weeks, 6,048,000,000 ms, would already overflow 32 bits.
constexpr int64_t kHour = 3600LL * 1000;
constexpr int64_t kWeek = 7 * 24 * kHour;

// The input stream is empty, so a command that reads from it meets end of input at once. Output is
// filled on failure too, with the normal text first and the error text after it.
int Admin(S::Store& store, std::vector<std::string> args, std::string* output = nullptr) {
    std::istringstream in;
    std::ostringstream out, err;
    const int status = S::RunAdminCommand(store, args, in, out, err);
    if (output) *output = out.str() + err.str();
    return status;
}

// Parses twice because the Tournament member is a string that itself holds JSON. The version row
// must already exist: the result of GetItem is dereferenced unchecked.
Json Member(S::Store& store) {
    Json item = Json::parse(*store.GetItem("VersionData", {"plumtide", "LinuxPlayer"}));
    return Json::parse(item["Tournament"].get<std::string>());
}
}  // namespace

TEST(TournamentTurns, TimesAndPeriodsReadAsTheGameWritesThem) {
    const int64_t ms = *S::ParseUtcMs("2026-03-12T07:08:09.010Z");
    EXPECT_EQ(S::FormatUtcMs(ms), "2026-03-12T07:08:09.010Z");
    EXPECT_EQ(S::FormatUtcMs(0), "1970-01-01T00:00:00.000Z");
    // One fault per text: 31 February, a space for the T, no milliseconds, nothing, month 13. A
    // parser that rolled dates over would take the first as 3 March.
    for (const char* bad : {"2026-02-31T00:00:00.000Z", "2026-03-12 07:08:09.010Z", "2026-03-12T07:08:09Z", "", "2026-13-01T00:00:00.000Z"})
        EXPECT_FALSE(S::ParseUtcMs(bad)) << bad;

    struct Case {
        const char* text;
        int64_t ms;  // 0: refused
    };
    // A bare number counts seconds, so "3600" is 3,600,000 ms, one hour. The last case is refused
    // although its product, about 8.64e18 ms, still fits int64_t, so the accepted range ends
    // before overflow does.
    for (const Case& c : {Case{"3600", kHour}, Case{"90m", 90 * 60 * 1000}, Case{"12h", 12 * kHour}, Case{"7d", kWeek},
                          Case{"1w", kWeek}, Case{"weekly", kWeek}, Case{"daily", 24 * kHour}, Case{"2s", 2000}, Case{"0", 0},
                          Case{"-5", 0}, Case{"h", 0}, Case{"5y", 0}, Case{"", 0}, Case{"99999999999d", 0}}) {
        const std::optional<int64_t> period = S::ParsePeriodMs(c.text);
        // value_or(0) makes a refusal and a period of zero look alike here.
        EXPECT_EQ(period.value_or(0), c.ms) << c.text;
    }
}

TEST(TournamentTurns, TheNextTurnStartsWhenOneEndsAndEndsOnTheSchedule) {
    const int64_t end = *S::ParseUtcMs("2026-03-12T00:00:00.000Z");
    const S::TournamentTurn current{4, end, 90};
    // Running: nothing to do.
    EXPECT_FALSE(S::NextTournamentTurn(current, end - 1, kWeek, -1));
    struct Case {
        int64_t now;
        int64_t expectedEnd;
    };
    // Ended: one turn on, whatever the time missed, ending on the first boundary after now.
    for (const Case& c : {Case{end, end + kWeek}, Case{end + kHour, end + kWeek}, Case{end + 3 * kWeek + kHour, end + 4 * kWeek}}) {
        // The moment of the end itself already counts as ended. After three weeks and an hour the
        // turn still goes from 4 to 5, not to 8, and ends at end + 4 weeks. The -1 means that no
        // play time was given, so the 90 carries over.
        const std::optional<S::TournamentTurn> next = S::NextTournamentTurn(current, c.now, kWeek, -1);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->turn, 5);
        EXPECT_EQ(S::FormatUtcMs(next->endMs), S::FormatUtcMs(c.expectedEnd));
        EXPECT_EQ(next->time, 90) << "the last turn's play time";
    }
    // A play time that is given replaces the one carried over.
    EXPECT_EQ(S::NextTournamentTurn(current, end, kWeek, 45)->time, 45);
    // No turn yet: the first, on the schedule counted from 1970.
    const std::optional<S::TournamentTurn> first = S::NextTournamentTurn(std::nullopt, 10 * kWeek + 5, kWeek, -1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->turn, 1);
    // Ten weeks and 5 ms lie inside the eleventh week, so the first boundary after them is 11 *
    // kWeek.
    EXPECT_EQ(first->endMs, 11 * kWeek);
    // With neither a given time nor an earlier turn to copy, the play time falls back to 60.
    EXPECT_EQ(first->time, 60);
}

class TournamentAdminTest : public ::testing::TestWithParam<Backend> {};

TEST_P(TournamentAdminTest, TheOperatorSetsATurnAndAdvancesIt) {
    FreshStorage storage(GetParam());
    auto store = storage.Open();
    // Creates the row that the tournament is stored in; Terms is there to show later that setting
    // a turn keeps its neighbours.
    ASSERT_EQ(Admin(*store, {"version", "set", "plumtide", "LinuxPlayer", "Terms=2"}), 0);
    ASSERT_EQ(Admin(*store, {"tournament", "set", "plumtide", "LinuxPlayer", "--turn", "3", "--end", "2026-03-12T00:00:00.000Z",
                             "--time", "75"}),
              0);
    // Compared as parsed JSON, so the order of the members does not matter.
    EXPECT_EQ(Member(*store), Json::parse(R"({"enddate":"2026-03-12T00:00:00.000Z","turn":3,"time":75})"));
    EXPECT_EQ(Json::parse(*store->GetItem("VersionData", {"plumtide", "LinuxPlayer"}))["Terms"], "2") << "other members stay";

    // The turn of 2026 ended long ago: advancing starts turn 4, a week after the last boundary.
    std::string said;
    ASSERT_EQ(Admin(*store, {"tournament", "advance", "plumtide", "LinuxPlayer", "--every", "weekly"}, &said), 0);
    const Json advanced = Member(*store);
    EXPECT_EQ(advanced["turn"], 4);
    EXPECT_EQ(advanced["time"], 75);
    const int64_t end = *S::ParseUtcMs(advanced["enddate"].get<std::string>());
    EXPECT_GT(end, S::NowMs());
    EXPECT_LE(end, S::NowMs() + kWeek);
    // A whole number of weeks from the old end shows that the schedule is anchored there and not
    // at the moment of the command.
    EXPECT_EQ((end - *S::ParseUtcMs("2026-03-12T00:00:00.000Z")) % kWeek, 0);
    // Advancing again while the turn runs succeeds and changes nothing, so the command can be
    // repeated, for example by a timer.
    ASSERT_EQ(Admin(*store, {"tournament", "advance", "plumtide", "LinuxPlayer", "--every", "weekly"}, &said), 0);
    EXPECT_NE(said.find("still runs"), std::string::npos);
    EXPECT_EQ(Member(*store)["turn"], 4);

    // Without --time the stored 75 must survive, even though the turn number jumps from 4 to 9.
    ASSERT_EQ(Admin(*store, {"tournament", "set", "plumtide", "LinuxPlayer", "--turn", "9", "--ends-in", "2h"}), 0);
    EXPECT_EQ(Member(*store)["turn"], 9);
    EXPECT_EQ(Member(*store)["time"], 75);

    // Malformed commands write nothing.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"tournament", "set", "plumtide", "LinuxPlayer", "--turn", "x", "--ends-in", "2h"},
             {"tournament", "set", "plumtide", "LinuxPlayer", "--turn", "2"},
             {"tournament", "set", "plumtide", "LinuxPlayer", "--turn", "2", "--end", "2026-02-31T00:00:00.000Z"},
             {"tournament", "set", "plumtide", "LinuxPlayer", "--turn", "2", "--end", "2026-03-12T00:00:00.000Z", "--ends-in", "1h"},
             {"tournament", "advance", "plumtide", "LinuxPlayer", "--every", "sometimes"},
             {"tournament", "advance", "plumtide", "LinuxPlayer"}})
        EXPECT_NE(Admin(*store, bad), 0) << bad[1] << " " << bad.back();
    EXPECT_EQ(Member(*store)["turn"], 9);
}

INSTANTIATE_TEST_SUITE_P(Backends, TournamentAdminTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

TEST(TournamentSchedule, AServerGivenAScheduleRunsTurnsByItself) {
    FreshStorage storage(Backend::Sqlite);
    S::ServeOptions options = TestServeOptions(storage.options());
    // One second keeps the test short, and 30 differs from the default of 60, so finding 30 in the
    // stored turn proves that the option arrived.
    options.tournament.periodMs = 1000;
    options.tournament.time = 30;
    S::ServerApp app(options);
    ASSERT_GT(app.StartInBackground(), 0);
    // Gives 0 while no turn is stored, so the loop below can poll from the moment the server
    // starts.
    auto turn = [&] {
        const std::optional<S::TournamentTurn> t = S::ReadTournament(app.store(), "plumtide", "LinuxPlayer");
        return t ? t->turn : 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (turn() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(turn(), 2) << "a turn of one second ended and the next one started";
    const std::optional<S::TournamentTurn> now = S::ReadTournament(app.store(), "plumtide", "LinuxPlayer");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->time, 30);
    // Boundaries are multiples of the period counted from 1970, here whole seconds, whenever the
    // server happened to start.
    EXPECT_EQ(now->endMs % 1000, 0) << "turns end on the schedule";
    app.Stop();
}

TEST(TournamentSchedule, TheCommandLineTakesASchedule) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int64_t periodMs;
    };
    ::setenv("PLUMTIDE_API_KEY", kApiKey, 1);
    // A game needs both parts around the slash, and a play time of 0 is refused. No arguments at
    // all is valid and leaves the period 0.
    for (const Case& c : {Case{{"--tournament-every", "weekly"}, true, kWeek},
                          Case{{"--tournament-every", "12h", "--tournament-game", "plumtide/Android", "--tournament-time", "45"}, true, 12 * kHour},
                          Case{{"--tournament-every", "never"}, false, 0}, Case{{"--tournament-game", "plumtide"}, false, 0},
                          Case{{"--tournament-time", "0"}, false, 0}, Case{{}, true, 0}}) {
        S::ServeOptions o;
        std::string error;
        EXPECT_EQ(S::ParseServeOptions(c.args, o, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(o.tournament.periodMs, c.periodMs);
        }
        // Only the row with more than two arguments names a game and a time; its platform is the
        // part after the slash.
        if (c.ok && c.args.size() > 2) {
            EXPECT_EQ(o.tournament.platform, "Android");
            EXPECT_EQ(o.tournament.time, 45);
        }
    }
    ::unsetenv("PLUMTIDE_API_KEY");
}
