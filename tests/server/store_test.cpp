// Both storage engines behind the one interface: the same cases run against SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/gateway/sync_merge.h"
#include "server_test_support.h"

using namespace server_test;

// Each test runs once per backend, and SetUp gives each run a new, empty store, so the cases can
// reuse the same table names and keys.
class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        storage = std::make_unique<FreshStorage>(GetParam());
        store = storage->Open();
    }
    // Declared before the store so that it is destroyed after it: members go in reverse order, and
    // the store must close before its folder or schema disappears.
    std::unique_ptr<FreshStorage> storage;
    std::unique_ptr<S::Store> store;

    // Collects the sort keys of partition "p" in table "T" in the order the query delivers them,
    // which lets a case check filter, direction, start and limit in one comparison.
    std::vector<std::string> Keys(const S::SortCondition& c, bool forward, std::optional<std::string> after = {},
                                  size_t max = 100) {
        std::vector<std::string> out;
        store->QueryItems("T", "p", c, forward, after, max, [&](const std::string& sk, const std::string&) {
            out.push_back(sk);
            return true;
        });
        return out;
    }
};

TEST_P(StoreTest, ItemsByKeyAndQueriesInByteOrder) {
    // Inserted out of order on purpose. The last key is a two-byte UTF-8 letter; by bytes '2'
    // (0x32) comes before 'b' (0x62), and that before 0xC3.
    for (std::string sk : {"2024-01-02", "2024-01-01", "2024-01-03", "2023-12-31", "b", "\xc3\xa9"})
        store->PutItem("T", {"p", sk}, "{\"sk\":\"" + sk + "\"}");
    // The same sort key in another partition and another table; neither may show up in the queries
    // on "T" and "p" below.
    store->PutItem("T", {"other", "2024-01-01"}, "{}");
    store->PutItem("U", {"p", "2024-01-01"}, "{}");
    store->PutItem("T", {"p", "2024-01-01"}, "{\"v\":2}");  // replaces

    EXPECT_EQ(*store->GetItem("T", {"p", "2024-01-01"}), "{\"v\":2}");
    EXPECT_FALSE(store->GetItem("T", {"p", "nope"}));
    // Quotes, commas, braces and backslashes have a meaning in PostgreSQL array literals, so a key
    // holding them must survive the batch read unchanged.
    store->PutItem("T", {"q\"u,o{t}e\\", "s k"}, "{\"odd\":1}");
    // The answer has one slot per requested key, in the order asked, and a key that isn't stored
    // leaves its slot empty.
    auto many = store->GetItems("T", {{"p", "b"}, {"p", "x"}, {"other", "2024-01-01"}, {"q\"u,o{t}e\\", "s k"}});
    ASSERT_EQ(many.size(), 4u);
    EXPECT_TRUE(many[0] && !many[1] && many[2]);
    EXPECT_EQ(many[3], "{\"odd\":1}");

    using Op = S::SortCondition::Op;
    EXPECT_EQ(Keys({}, true), (std::vector<std::string>{"2023-12-31", "2024-01-01", "2024-01-02", "2024-01-03", "b", "\xc3\xa9"}));
    EXPECT_EQ(Keys({}, false).front(), "\xc3\xa9");
    EXPECT_EQ(Keys({Op::BeginsWith, "2024", ""}, false), (std::vector<std::string>{"2024-01-03", "2024-01-02", "2024-01-01"}));
    // Both bounds belong to the range.
    EXPECT_EQ(Keys({Op::Between, "2024-01-01", "2024-01-02"}, true), (std::vector<std::string>{"2024-01-01", "2024-01-02"}));
    // "2024-01-01" is longer than its prefix "2024" and so sorts after it, which leaves just the
    // 2023 key below the bound.
    EXPECT_EQ(Keys({Op::Lt, "2024", ""}, true), (std::vector<std::string>{"2023-12-31"}));
    EXPECT_EQ(Keys({Op::Ge, "b", ""}, true), (std::vector<std::string>{"b", "\xc3\xa9"}));
    EXPECT_EQ(Keys({Op::Eq, "b", ""}, true), (std::vector<std::string>{"b"}));
    // The key to start after is itself left out, and the limit of 2 cuts off the last key.
    EXPECT_EQ(Keys({}, true, std::string("2024-01-02"), 2), (std::vector<std::string>{"2024-01-03", "b"}));
    // Going backwards, "after" means smaller keys; two remain although five were allowed.
    EXPECT_EQ(Keys({}, false, std::string("2024-01-02"), 5), (std::vector<std::string>{"2024-01-01", "2023-12-31"}));

    store->DeleteItem("T", {"p", "b"});
    EXPECT_FALSE(store->GetItem("T", {"p", "b"}));
}

TEST_P(StoreTest, BatchWritesAreAllOrNothing) {
    store->WriteItems({{"T", {"a", "1"}, std::string("{}")}, {"T", {"a", "2"}, std::string("{}")}});
    // An entry without a value is a delete, so one batch can mix removals and writes.
    store->WriteItems({{"T", {"a", "1"}, std::nullopt}, {"T", {"a", "3"}, std::string("{}")}});
    EXPECT_FALSE(store->GetItem("T", {"a", "1"}));
    EXPECT_TRUE(store->GetItem("T", {"a", "3"}));
}

TEST_P(StoreTest, IdentitiesLinkToOneSocialAccountAtMost) {
    // The third field is the social id; an empty one means unlinked and may repeat, while a filled
    // one must be unique.
    EXPECT_TRUE(store->InsertIdentity({"r:1", "pool", "", 1}));
    EXPECT_TRUE(store->InsertIdentity({"r:2", "pool", "", 1}));  // several unlinked identities
    EXPECT_FALSE(store->InsertIdentity({"r:1", "pool", "", 1}));
    EXPECT_TRUE(store->InsertIdentity({"r:3", "pool", "fb1", 1}));
    EXPECT_FALSE(store->InsertIdentity({"r:4", "pool", "fb1", 1}));  // fb1 has one already
    // r:1 is still unlinked here, but fb1 already belongs to r:3. The refusal must leave r:1 free
    // to take fb2 next.
    EXPECT_FALSE(store->LinkIdentity("r:1", "fb1"));
    EXPECT_TRUE(store->LinkIdentity("r:1", "fb2"));
    EXPECT_FALSE(store->LinkIdentity("r:1", "fb3"));  // linked already
    EXPECT_EQ(store->FindIdentityBySocialId("fb2")->identityId, "r:1");
    EXPECT_EQ(store->FindIdentity("r:2")->socialId, "");
    EXPECT_FALSE(store->FindIdentity("r:9"));
}

TEST_P(StoreTest, ConcurrentSyncsOfOneDatasetTakeTurns) {
    // Many devices raise the level at once; the highest must win and every sync must count.
    const int kDevices = 8;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int d = 1; d <= kDevices; ++d)
        threads.emplace_back([&, d] {
            try {
                for (int round = 0; round < 5; ++round) {
                    // Device d sends levels from d * 10 to d * 10 + 4, so device 3 sends 30 to 34.
                    // The second key belongs to one device and gets a new value each round, so a
                    // sync changes something even when its level loses.
                    std::vector<S::Patch> patches{{"pf_current_level", std::to_string(d * 10 + round)},
                                                  {"dev" + std::to_string(d), std::to_string(round)}};
                    // The merge uses the count from the state it is handed, not one read earlier,
                    // so it works on what the other devices have already written.
                    store->SyncDataset("r:x", "UserInfo", [&](const S::DatasetState& s) {
                        return S::MergePatches(s, s.syncCount, patches, 0);
                    });
                }
            } catch (...) {
                // An exception leaving a thread's function would end the whole test program, so it
                // is counted and checked after the join.
                ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    S::DatasetState s = store->ReadDataset("r:x", "UserInfo");
    // 8 devices with 5 rounds each give 40; a lower count would mean that syncs overwrote each
    // other.
    EXPECT_EQ(s.syncCount, kDevices * 5 + 0 /* each sync changed its own key */);
    std::string level;
    for (const auto& r : s.records)
        if (r.key == "pf_current_level") level = r.value;
    // The highest level is device 8's last one, 8 * 10 + 4 = 84, whichever thread finishes last.
    EXPECT_EQ(level, std::to_string(kDevices * 10 + 4));
    // One record per device plus the shared level: 9.
    EXPECT_EQ(s.records.size(), static_cast<size_t>(kDevices + 1));
}

TEST_P(StoreTest, AFailingWriteLeavesTheWritesBesideIt) {
    // Writers that arrive together may share a transaction; one that fails must take only its own
    // changes with it.
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                std::string key = std::to_string(t) + "-" + std::to_string(i);
                // The 8 odd threads write plain items and the 8 even ones sync datasets, so writes
                // that fail run beside writes that must succeed.
                if (t % 2) {
                    store->PutItem("T", {"p", key}, "{}");
                    continue;
                }
                int calls = 0;  // the first call decides whether to write; the second runs in the write
                try {
                    store->SyncDataset("r:" + key, "UserInfo", [&](const S::DatasetState& s) -> S::DatasetChange {
                        S::DatasetChange c = S::MergePatches(s, 0, {{"k", "v"}}, 0);
                        // Throws for odd i, and not before the second call, so the failure happens
                        // inside the write instead of before it.
                        if (++calls == 2 && i % 2) throw std::runtime_error("refused");
                        return c;
                    });
                } catch (const std::runtime_error&) {
                    ++refused;
                }
            }
        });
    for (auto& th : threads) th.join();
    // 8 even threads with 5 odd values of i each make 40 refusals.
    EXPECT_EQ(refused, 40);
    int items = 0;
    // The comma operator counts the row and then returns true. The limit of 1000 lies well above
    // the 80 items expected from 8 odd threads writing 10 each.
    store->QueryItems("T", "p", {}, true, std::nullopt, 1000, [&](const std::string&, const std::string&) { return ++items, true; });
    EXPECT_EQ(items, 80);
    for (int t = 0; t < 16; t += 2)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(store->ReadDataset("r:" + std::to_string(t) + "-" + std::to_string(i), "UserInfo").exists, i % 2 == 0);
}

TEST_P(StoreTest, SocialAccountsFriendsTokensAndRequests) {
    for (const char* id : {"a", "b", "c", "d"}) store->PutSocialUser({id, std::string("N") + id, "", "", "", 1});
    store->SetFriendship("a", "c", true);
    // Named from b's side but listed under a below: a friendship holds in both directions,
    // whichever way it was set.
    store->SetFriendship("b", "a", true);
    store->SetFriendship("a", "d", true);
    store->SetFriendship("a", "d", false);
    EXPECT_TRUE(store->AreFriends("c", "a"));
    EXPECT_FALSE(store->AreFriends("a", "d"));
    auto page = store->ListFriends("a", "", 1);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].id, "b");
    // The second argument is the id to continue after, so passing the last id of one page fetches
    // the next.
    EXPECT_EQ(store->ListFriends("a", "b", 10).at(0).name, "Nc");
    EXPECT_EQ(store->CountFriends("a"), 2u);

    // 1000 is a time in milliseconds just after the epoch and long past; the other token expires
    // 100 seconds from now and must outlive the clean-up.
    store->PutToken({"h1", "a", "email", 1000, 1});
    store->PutToken({"h2", "a", "email", S::NowMs() + 100000, 1});
    EXPECT_EQ(store->DeleteExpiredTokens(S::NowMs()), 1u);
    EXPECT_FALSE(store->FindToken("h1"));
    EXPECT_EQ(store->FindToken("h2")->userId, "a");

    store->InsertAppRequest({"r1_c", "a", "c", "hi", "send", "life", "", 1});
    store->InsertAppRequest({"r2_c", "b", "c", "yo", "askfor", "life", "", 2});
    auto inbox = store->ListAppRequests("c", 10);
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0].id, "r2_c");  // newest first
    // b sent the other request but is neither sender nor receiver of this one, so the call must
    // report false and leave it for c to delete.
    EXPECT_FALSE(store->DeleteAppRequest("r1_c", "b"));  // not b's
    EXPECT_TRUE(store->DeleteAppRequest("r1_c", "c"));
    EXPECT_EQ(store->ListAppRequests("c", 10).size(), 1u);
}

// BackendName supplies the suffix, so a run shows up as Sqlite or Postgres in the test's name
// instead of a number.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);
