// The merge of a device's patches into the stored data set, without a database.
#include <gtest/gtest.h>

#include <map>

#include "server/gateway/sync_merge.h"

using namespace Kestrel::Server;

namespace {
// A data set with records at given counts.
DatasetState Stored(int64_t count, std::vector<std::tuple<std::string, std::string, int64_t>> records) {
    DatasetState s;
    s.exists = true;
    s.syncCount = count;
    std::sort(records.begin(), records.end());
    for (auto& [k, v, c] : records) s.records.push_back({k, v, c, 0});
    return s;
}

// Applies a change the way the store does.
DatasetState Apply(DatasetState s, const DatasetChange& c) {
    std::map<std::string, DatasetRecord> m;
    for (auto& r : s.records) m[r.key] = r;
    for (auto& r : c.changed) m[r.key] = r;
    s.records.clear();
    for (auto& [k, r] : m) s.records.push_back(r);
    s.exists = true;
    s.syncCount = c.newSyncCount;
    return s;
}

std::string Value(const DatasetState& s, const std::string& key) {
    for (const auto& r : s.records)
        if (r.key == key) return r.value;
    return "<absent>";
}

std::map<std::string, std::string> Values(const DatasetState& s) {
    std::map<std::string, std::string> m;
    for (const auto& r : s.records) m[r.key] = r.value;
    return m;
}
}  // namespace

TEST(SyncMerge, ProgressNeverGoesBelowEitherSide) {
    DatasetState server = Stored(5, {{"pf_current_level", "30", 5}, {"pf_terms_gdpr", "2", 1}, {"FirstPass", "1", 1},
                                     {"pf_score", R"({"-1":0,"0":0,"3":500,"7":100})", 5},
                                     {"pf_maprewards", R"({"5":1,"12":0})", 3},
                                     {"pf_achievement", R"({"win":[10,1],"coins":[5,0]})", 3}});
    // A device that knows nothing (count 0) with older progress but one better score.
    auto change = MergePatches(server, 0,
                               {{"pf_current_level", "4"}, {"pf_terms_gdpr", "1"}, {"FirstPass", "0"},
                                {"pf_score", R"({"-1":0,"0":0,"3":900,"4":50})"},
                                {"pf_maprewards", R"({"5":0,"12":1})"},
                                {"pf_achievement", R"({"win":[3,2],"spin":[1,0]})"}},
                               0);
    DatasetState after = Apply(server, change);
    EXPECT_EQ(Value(after, "pf_current_level"), "30");
    EXPECT_EQ(Value(after, "pf_terms_gdpr"), "2");
    EXPECT_EQ(Value(after, "FirstPass"), "1");
    EXPECT_EQ(Value(after, "pf_score"), R"({"-1":0,"0":0,"3":900,"4":50,"7":100})");
    EXPECT_EQ(Value(after, "pf_maprewards"), R"({"5":1,"12":1})");
    EXPECT_EQ(Value(after, "pf_achievement"), R"({"coins":[5,0],"spin":[1,0],"win":[10,2]})");
    EXPECT_TRUE(change.rejected.empty());
    EXPECT_EQ(after.syncCount, 6);

    // A device ahead of the server wins the same keys the other way.
    auto ahead = MergePatches(server, 5, {{"pf_current_level", "31"}}, 0);
    EXPECT_EQ(Value(Apply(server, ahead), "pf_current_level"), "31");
}

TEST(SyncMerge, OtherKeysStayWithTheServerWhenItChangedAfterTheDevice) {
    DatasetState server = Stored(7, {{"pf_inventory", R"({"coins":500})", 7}, {"pf_hourly_reward", "111", 2},
                                     {"pf_quest", R"({"q1":1})", 6}});
    auto change = MergePatches(server, 5,
                               {{"pf_inventory", R"({"coins":900})"},  // changed on the server at 7 > 5: kept
                                {"pf_hourly_reward", "222"},          // unchanged there since 2: the device's
                                {"pf_quest", R"({"q1":1})"},          // same text: nothing to do
                                {"pf_new_key", "x"}},
                               0);
    DatasetState after = Apply(server, change);
    EXPECT_EQ(Value(after, "pf_inventory"), R"({"coins":500})");
    EXPECT_EQ(Value(after, "pf_hourly_reward"), "222");
    EXPECT_EQ(Value(after, "pf_new_key"), "x");
    ASSERT_EQ(change.rejected.size(), 1u);
    EXPECT_EQ(change.rejected[0].key, "pf_inventory");
    EXPECT_EQ(change.rejected[0].value, R"({"coins":900})");
    EXPECT_EQ(change.rejected[0].clientSyncCount, 5);
    EXPECT_EQ(change.rejected[0].serverRecordSyncCount, 7);
    for (const auto& r : change.changed) EXPECT_EQ(r.syncCount, 8);
}

TEST(SyncMerge, TournamentEntriesFollowTheWinningTurn) {
    // The server holds turn 3 with a score; the device moved to turn 4 and cleared its entries.
    DatasetState server = Stored(4, {{"pf_tournament_turn", "3", 2}, {"pf_score", R"({"-1":0,"0":5000,"2":10})", 2}});
    auto moved = MergePatches(server, 4, {{"pf_tournament_turn", "4"}, {"pf_score", R"({"-1":0,"0":0,"2":10})"}}, 0);
    EXPECT_EQ(Value(Apply(server, moved), "pf_score"), R"({"-1":0,"0":0,"2":10})");

    // Another device of the same turn merges by maximum.
    DatasetState same = Stored(4, {{"pf_tournament_turn", "4", 2}, {"pf_score", R"({"-1":0,"0":5000})", 4}});
    auto merged = MergePatches(same, 2, {{"pf_tournament_turn", "4"}, {"pf_score", R"({"-1":0,"0":6000,"9":1})"}}, 0);
    EXPECT_EQ(Value(Apply(same, merged), "pf_score"), R"({"-1":0,"0":6000,"9":1})");

    // A stale device of an older turn does not bring its old tournament score back.
    DatasetState newer = Stored(9, {{"pf_tournament_turn", "5", 9}, {"pf_score", R"({"-1":0,"0":0})", 9}});
    auto stale = MergePatches(newer, 3, {{"pf_tournament_turn", "4"}, {"pf_score", R"({"-1":100,"0":7000,"1":5})"}}, 0);
    EXPECT_EQ(Value(Apply(newer, stale), "pf_score"), R"({"-1":0,"0":0,"1":5})");
}

TEST(SyncMerge, AReplayChangesNothingAndTwoDevicesConvergeInEitherOrder) {
    const std::vector<Patch> a = {{"pf_current_level", "12"}, {"pf_inventory", R"({"coins":10})"},
                                  {"pf_score", R"({"-1":0,"0":0,"5":100})"}, {"pf_hourly_reward", "1"}};
    const std::vector<Patch> b = {{"pf_current_level", "9"}, {"pf_inventory", R"({"coins":70})"},
                                  {"pf_score", R"({"-1":0,"0":0,"5":50,"6":80})"}, {"pf_daily_reward", "2"}};
    DatasetState start = Stored(3, {{"pf_current_level", "8", 3}, {"pf_inventory", R"({"coins":0})", 3}});

    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A first" : "B first");
        const auto& first = aFirst ? a : b;
        const auto& second = aFirst ? b : a;
        DatasetState s = Apply(start, MergePatches(start, 3, first, 0));
        // The same request again (its answer was lost): nothing changes, not even the count.
        auto replay = MergePatches(s, 3, first, 0);
        EXPECT_TRUE(replay.changed.empty());
        EXPECT_EQ(replay.newSyncCount, s.syncCount);

        DatasetState afterSecond = Apply(s, MergePatches(s, 3, second, 0));
        // Each device takes over the answer; another round brings both to the same data.
        auto firstDevice = Values(afterSecond);
        DatasetState again = Apply(afterSecond, MergePatches(afterSecond, s.syncCount, first, 0));
        EXPECT_EQ(Values(again), firstDevice);
        EXPECT_EQ(Value(again, "pf_current_level"), "12");
        EXPECT_EQ(Value(again, "pf_score"), R"({"-1":0,"0":0,"5":100,"6":80})");
        // Balances: whoever synced first after count 3 keeps them.
        EXPECT_EQ(Value(again, "pf_inventory"), aFirst ? R"({"coins":10})" : R"({"coins":70})");
        EXPECT_EQ(Value(again, "pf_hourly_reward"), "1");
        EXPECT_EQ(Value(again, "pf_daily_reward"), "2");
    }
}
