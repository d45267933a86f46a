// The cognito function: identities (guest, linked to a social account), the data-set sync through
// it, and refusals. Runs against both storage engines.
#include <gtest/gtest.h>

#include "server_test_support.h"

using namespace server_test;

namespace {
// Builds the body of one sync. An empty identity asks for a new one, and count is the last sync
// count the device knows, 0 for a device that has never synced. The Token member is left out
// altogether for a guest instead of being sent empty.
Json Sync(const std::string& identity, int64_t count, const Json& patches, const std::optional<std::string>& token = {}) {
    Json j = Json::object();
    j["IdentityId"] = identity;
    j["IdentityPoolId"] = kPool;
    if (token) j["Token"] = *token;
    j["Dataset"] = Json{{"DatasetSyncCount", count}, {"Name", "UserInfo"}, {"RecordPatches", patches}};
    return j;
}

// Turns the answer's list into a map, so tests can look records up by key and compare whole sets
// whatever their order.
std::map<std::string, std::string> Records(const Json& answer) {
    std::map<std::string, std::string> m;
    for (const auto& r : answer["Records"]) m[r["Key"].get<std::string>()] = r["Value"].get<std::string>();
    return m;
}
}  // namespace

class IdentityApiTest : public GatewayFixture {
protected:
    // Returns a value, so it cannot use a fatal ASSERT. On a failed sync it records the error and
    // hands back an empty object.
    Json SyncOk(const Json& body, const std::string& bearer = "") {
        S::Reply r = Cognito(body, bearer);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.status == 200 ? Parse(r.body) : Json::object();
    }
};

TEST_P(IdentityApiTest, GuestIdentitiesAreCreatedAndKept) {
    Json first = SyncOk(Sync("", 0, {{"pf_current_level", "3"}, {"FirstPass", "1"}}));
    std::string id = first["IdentityId"];
    EXPECT_TRUE(S::WellFormedIdentityId(id));
    EXPECT_EQ(id.substr(0, 10), "eu-west-1:");
    EXPECT_EQ(first["DatasetSyncCount"], 1);
    // Checks the text itself, because comparing parsed objects would not show the order of the
    // members.
    EXPECT_EQ(first.dump().substr(0, 11), R"({"Records":)");  // Records, DatasetSyncCount, IdentityId
    EXPECT_EQ(Records(first), (std::map<std::string, std::string>{{"FirstPass", "1"}, {"pf_current_level", "3"}}));

    // The device sends the count it got back, 1, and its change raises the count to 2.
    Json second = SyncOk(Sync(id, 1, {{"pf_current_level", "4"}}));
    EXPECT_EQ(second["IdentityId"], id);
    EXPECT_EQ(second["DatasetSyncCount"], 2);
    EXPECT_EQ(Records(second).at("pf_current_level"), "4");
    EXPECT_EQ(Records(second).at("FirstPass"), "1");  // keys the device did not send are kept

    // Another device without an identity gets a separate one.
    EXPECT_NE(SyncOk(Sync("", 0, Json::object()))["IdentityId"], id);
}

TEST_P(IdentityApiTest, ASocialAccountHasOneIdentityOnEveryDevice) {
    std::string token = AddUser("fb1");
    // The token goes in twice, in the body and as the bearer, and the two must agree.
    Json a = SyncOk(Sync("", 0, {{"pf_current_level", "20"}}, token), token);
    std::string id = a["IdentityId"];
    // A second device signs in: same identity, and its lower level does not win.
    std::string token2 = S::DevSocial::IssueToken(*store, "fb1", 3600);
    // The device sends no identity and count 0, so the account alone leads to the stored one.
    // Level 2 loses to 20, while pf_inventory is new there and is simply added.
    Json b = SyncOk(Sync("", 0, {{"pf_current_level", "2"}, {"pf_inventory", R"({"coins":5})"}}, token2), token2);
    EXPECT_EQ(b["IdentityId"], id);
    EXPECT_EQ(Records(b).at("pf_current_level"), "20");
    // The social identity needs the account's token: neither a stranger nor a guest may use it.
    std::string stranger = AddUser("fb2");
    // The identity exists and fb2's token is valid; what is missing is the link between the two.
    S::Reply r = Cognito(Sync(id, 2, Json::object(), stranger), stranger);
    EXPECT_EQ(ErrorType(r), "NotAuthorizedException");
    EXPECT_EQ(ErrorType(Cognito(Sync(id, 2, Json::object()))), "NotAuthorizedException");
    // A guest identity signing in becomes the account's identity when it has none yet.
    std::string guest = SyncOk(Sync("", 0, {{"pf_current_level", "7"}}))["IdentityId"];
    std::string token3 = AddUser("fb3");
    // fb3 has no identity yet, so the guest's id is kept and bound to the account instead of being
    // replaced.
    EXPECT_EQ(SyncOk(Sync(guest, 1, Json::object(), token3), token3)["IdentityId"], guest);
    EXPECT_EQ(store->FindIdentity(guest)->socialId, "fb3");
}

TEST_P(IdentityApiTest, TwoDevicesConvergeAndAReplayChangesNothing) {
    std::string id = SyncOk(Sync("", 0, {{"pf_current_level", "5"}, {"pf_inventory", R"({"coins":1})"}}))["IdentityId"];
    // The two devices differ in each kind of record: levels 9 and 7, balances 40 and 90, and
    // scores for different entries, 8 and 6. Both start from count 1.
    Json devA = Json{{"pf_current_level", "9"}, {"pf_inventory", R"({"coins":40})"}, {"pf_score", R"({"-1":0,"0":0,"8":700})"}};
    Json devB = Json{{"pf_current_level", "7"}, {"pf_inventory", R"({"coins":90})"}, {"pf_score", R"({"-1":0,"0":0,"6":300})"}};
    Json a1 = SyncOk(Sync(id, 1, devA));
    // The repeat still says count 1 although the server has moved on. An identical answer, count
    // included, shows that a replay is not treated as a new change.
    Json replay = SyncOk(Sync(id, 1, devA));  // the answer was lost; the device asks again
    EXPECT_EQ(replay.dump(), a1.dump());
    // Each device takes over the answer as its own data and sends that next time.
    auto asPatches = [](const Json& answer) {
        Json p = Json::object();
        for (const auto& [k, v] : Records(answer)) p[k] = v;
        return p;
    };
    // B also still says count 1, after A's change. The level becomes max(9, 7) = 9 and the scores
    // are joined, but the balance changed on the server after count 1, so B's 90 is set aside.
    Json b1 = SyncOk(Sync(id, 1, devB));
    // A sends back what it was given. The merged data already contains all of it, so nothing
    // changes and A ends up with B's records and B's count.
    Json a2 = SyncOk(Sync(id, a1["DatasetSyncCount"], asPatches(a1)));
    EXPECT_EQ(Records(a2), Records(b1));
    EXPECT_EQ(a2["DatasetSyncCount"], b1["DatasetSyncCount"]);
    EXPECT_EQ(Records(b1).at("pf_current_level"), "9");
    EXPECT_EQ(Records(b1).at("pf_score"), R"({"-1":0,"0":0,"6":300,"8":700})");
    EXPECT_EQ(Records(b1).at("pf_inventory"), R"({"coins":40})");  // A changed it first; B's text is kept aside
    // The losing balance is not dropped: it is stored as a rejection under the identity and data
    // set.
    auto rejected = store->ListRejections(id, "UserInfo");
    ASSERT_FALSE(rejected.empty());
    EXPECT_EQ(rejected[0].value, R"({"coins":90})");
}

TEST_P(IdentityApiTest, BadRequestsAreRefusedAndCreateNothing) {
    std::string token = AddUser("fb1");
    Json ok = Sync("", 0, Json::object());
    // Copies the valid body and changes one member, so each refusal has a single cause. Any path
    // not named here is set at the top level, which is also how the unknown member "Logins" gets
    // in.
    auto with = [&](const char* path, const Json& value) {
        Json j = ok;
        if (std::string(path) == "Dataset.DatasetSyncCount") j["Dataset"]["DatasetSyncCount"] = value;
        else if (std::string(path) == "Dataset.RecordPatches") j["Dataset"]["RecordPatches"] = value;
        else if (std::string(path) == "Dataset.Name") j["Dataset"]["Name"] = value;
        else j[path] = value;
        return j;
    };
    Json many = Json::object();
    // Makes 1025 distinct keys with tiny values, so it is the number of records that is refused,
    // not their size.
    for (int i = 0; i < 1025; ++i) many["k" + std::to_string(i)] = "v";
    struct Case {
        const char* what;
        Json body;
        const char* type;
    };
    // All of these answer with status 400; the error type is what tells a malformed value from an
    // unknown one, a refused token or an exceeded limit.
    const Case cases[] = {
        {"another identity pool", with("IdentityPoolId", "eu-west-1:00000000-0000-4000-8000-000000000000"), "ResourceNotFoundException"},
        {"a malformed pool id", with("IdentityPoolId", "pool"), "InvalidParameterException"},
        {"an unknown identity", with("IdentityId", "eu-west-1:00000000-0000-4000-8000-000000000001"), "ResourceNotFoundException"},
        {"a malformed identity id", with("IdentityId", "../../etc"), "InvalidParameterException"},
        {"an invalid token", with("Token", "forged"), "NotAuthorizedException"},
        {"a negative count", with("Dataset.DatasetSyncCount", -1), "InvalidParameterException"},
        {"a count as text", with("Dataset.DatasetSyncCount", "3"), "InvalidParameterException"},
        {"a record that is not text", with("Dataset.RecordPatches", Json{{"pf_score", 5}}), "InvalidParameterException"},
        {"a null record", with("Dataset.RecordPatches", Json{{"pf_score", nullptr}}), "InvalidParameterException"},
        {"too many records", with("Dataset.RecordPatches", many), "LimitExceededException"},
        {"a bad data set name", with("Dataset.Name", "User Info/../x"), "InvalidParameterException"},
        {"an unknown member", with("Logins", Json::object()), "InvalidParameterException"},
        {"no data set", [&] { Json j = ok; j.erase("Dataset"); return j; }(), "InvalidParameterException"},
    };
    for (const auto& c : cases) {
        S::Reply r = Cognito(c.body);
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.body;
        EXPECT_EQ(ErrorType(r), c.type) << c.what << ": " << r.body;
    }
    // The body's token must be the bearer's.
    std::string other = AddUser("fb2");
    // Both tokens are valid, one for fb1 and one for fb2, so the mismatch is the reason for the
    // refusal.
    EXPECT_EQ(ErrorType(Cognito(with("Token", token), other)), "NotAuthorizedException");
    // None of these created an identity.
    EXPECT_FALSE(store->FindIdentityBySocialId("fb1"));
    // Valid tokens of both accounts were sent, so an identity created before the refusal would
    // show up under one of these social ids.
    EXPECT_FALSE(store->FindIdentityBySocialId("fb2"));
}

INSTANTIATE_TEST_SUITE_P(Backends, IdentityApiTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);
