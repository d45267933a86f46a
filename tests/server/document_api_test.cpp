// The dynamodb function of the gateway: semantics and answer shapes of the five operations, who
// may touch what, and refusals of bad input. Runs against both storage engines.
#include <gtest/gtest.h>

#include "server_test_support.h"

using namespace server_test;

namespace {
// A complete message item, every value a text. The title can be changed to store messages of
// another game in the same inbox.
Json Msg(const std::string& to, const std::string& date, const std::string& from, const std::string& title = "plumtide") {
    return Json{{"RecevierFbId", to}, {"DateCreated", date}, {"GameTitle", title},
                {"Message", "{}"}, {"MessageType", "SL"}, {"SenderFbId", from}};
}

// The inbox request as JSON text: one recipient, this game's messages only, newest first. The
// owner is pasted in without escaping, so it must be a plain id. GameTitle is filtered on but not
// projected, so it does not show in the answer.
Json InboxQuery(const std::string& owner) {
    return Json::parse(R"({"TableName":"MessageBox","ExpressionAttributeValues":{":fbid":")" + owner +
                       R"(",":title":"plumtide"},"KeyConditionExpression":"RecevierFbId = :fbid",
        "FilterExpression":"GameTitle = :title","ProjectionExpression":"DateCreated, SenderFbId, MessageType, Message",
        "ScanIndexForward":false})");
}

// The moment i seconds after noon: 75 gives 12:01:15. The fields have a fixed width, so the order
// of the texts is the order of the numbers as long as i stays below 3600.
std::string Date(int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "2026-03-10T12:%02d:%02d.000Z", i / 60, i % 60);
    return buf;
}
}  // namespace

class DocumentApiTest : public GatewayFixture {};

TEST_P(DocumentApiTest, ReadAndCreate) {
    // Put straight into the store, because a client may not write this table.
    store->PutItem("VersionData", {"plumtide", "Android"}, R"({"Title":"plumtide","Platform":"Android","Version":"1.2.0"})");
    Json key = Json{{"Title", "plumtide"}, {"Platform", "Android"}};
    Json got = DynamoOk("read", Json{{"TableName", "VersionData"}, {"Key", key}});
    EXPECT_EQ(got.dump(), R"({"Item":{"Title":"plumtide","Platform":"Android","Version":"1.2.0"}})");
    Json absent = DynamoOk("read", Json{{"TableName", "VersionData"}, {"Key", {{"Title", "plumtide"}, {"Platform", "iOS"}}}});
    EXPECT_EQ(absent.dump(), "{}");  // no Item member at all
    // A projection returns just the named attributes; the key is not added to them.
    Json projected = DynamoOk("read", Json{{"TableName", "VersionData"}, {"Key", key}, {"ProjectionExpression", "Version"}});
    EXPECT_EQ(projected.dump(), R"({"Item":{"Version":"1.2.0"}})");

    std::string token = AddUser("u1");
    Json item = Json{{"FbId", "u1"}, {"GameTitle", "plumtide"}, {"CurrentLevel", "5"}, {"Scores", "{\"4\":100}"}};
    EXPECT_EQ(DynamoOk("create", Json{{"TableName", "UserGameInfo"}, {"Item", item}}, token).dump(), "{}");
    item["CurrentLevel"] = "6";
    // With Scores left out of the second item, a merge instead of a replacement would leave the
    // old value behind and show in the comparison below.
    item.erase("Scores");
    DynamoOk("create", Json{{"TableName", "UserGameInfo"}, {"Item", item}}, token);  // replaces the whole item
    EXPECT_EQ(*store->GetItem("UserGameInfo", {"u1", "plumtide"}), R"({"FbId":"u1","GameTitle":"plumtide","CurrentLevel":"6"})");
}

TEST_P(DocumentApiTest, QueryReadsOneInboxNewestFirst) {
    std::string token = AddUser("u1");
    for (int i = 0; i < 25; ++i) store->PutItem("MessageBox", {"u1", Date(i)}, Msg("u1", Date(i), "f" + std::to_string(i)).dump());
    // Later dates than the 25 wanted messages, so a newest-first walk meets these rows first and
    // has to filter them out.
    for (int i = 0; i < 3; ++i) store->PutItem("MessageBox", {"u1", Date(30 + i)}, Msg("u1", Date(30 + i), "x", "othergame").dump());
    // A row in another inbox, which must not count even as scanned.
    store->PutItem("MessageBox", {"u2", Date(1)}, Msg("u2", Date(1), "f").dump());

    Json answer = DynamoOk("query", InboxQuery("u1"), token);
    ASSERT_EQ(answer["Items"].size(), 25u);
    EXPECT_EQ(answer["Count"], 25);
    EXPECT_EQ(answer["ScannedCount"], 28);  // the filter runs after the key selection
    // The attributes come in the order of the stored item, not in that of the projection, where
    // SenderFbId stands second.
    EXPECT_EQ(answer["Items"][0].dump(), R"({"DateCreated":")" + Date(24) + R"(","Message":"{}","MessageType":"SL","SenderFbId":"f24"})");
    EXPECT_FALSE(answer.contains("LastEvaluatedKey"));

    // Pages: Limit counts rows read, and the last key continues the walk.
    Json page = InboxQuery("u1");
    // Oldest first, the 28 rows split into 10, 10 and 8. The last page reads 5 wanted messages and
    // the 3 of the other game; it stops short of the limit and so carries no last key.
    page["Limit"] = 10;
    page["ScanIndexForward"] = true;
    std::vector<std::string> dates;
    // Three rounds are enough; the cap keeps a last key that never goes away from looping forever.
    for (int guard = 0; guard < 10; ++guard) {
        Json a = DynamoOk("query", page, token);
        for (const auto& it : a["Items"]) dates.push_back(it["DateCreated"].get<std::string>());
        if (!a.contains("LastEvaluatedKey")) break;
        // The date is taken from the answer itself, so this checks the form: exactly the two key
        // attributes, partition first.
        EXPECT_EQ(a["LastEvaluatedKey"].dump(), Json({{"RecevierFbId", "u1"}, {"DateCreated", a["LastEvaluatedKey"]["DateCreated"]}}).dump());
        page["ExclusiveStartKey"] = a["LastEvaluatedKey"];
    }
    ASSERT_EQ(dates.size(), 25u);
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));

    // The condition on the date stands before the one on the partition and uses an alias, so
    // neither the order nor a literal name may be required. COUNT leaves Items out of the answer.
    Json ranged = Json::parse(R"({"TableName":"MessageBox","KeyConditionExpression":"#d BETWEEN :a AND :b AND RecevierFbId = :me",
        "ExpressionAttributeNames":{"#d":"DateCreated"},"Select":"COUNT"})");
    // BETWEEN includes both ends: dates 5, 6, 7, 8 and 9 make five rows.
    ranged["ExpressionAttributeValues"] = Json{{":a", Date(5)}, {":b", Date(9)}, {":me", "u1"}};
    Json counted = DynamoOk("query", ranged, token);
    EXPECT_EQ(counted.dump(), R"({"Count":5,"ScannedCount":5})");

    // The raw string needs the delimiter j, because the expression ends in a parenthesis followed
    // by a quote, which would close a plain one.
    Json prefix = Json::parse(R"j({"TableName":"MessageBox","KeyConditionExpression":"RecevierFbId = :me AND begins_with(DateCreated, :p)"})j");
    // The prefix ends inside the seconds and matches 10 to 19, ten rows. Second 1 is written as 01
    // and does not match.
    prefix["ExpressionAttributeValues"] = Json{{":me", "u1"}, {":p", "2026-03-10T12:00:1"}};
    EXPECT_EQ(DynamoOk("query", prefix, token)["Count"], 10);
}

TEST_P(DocumentApiTest, BatchGetAndBatchWrite) {
    Json keys = Json::array();
    // Asks for 50 keys while only the even ones have a row. The others are left out without an
    // error, so 25 items come back.
    for (int i = 0; i < 50; ++i) {
        std::string id = "p" + std::to_string(i);
        if (i % 2 == 0)
            store->PutItem("UserGameInfo", {id, "plumtide"},
                           Json{{"FbId", id}, {"GameTitle", "plumtide"}, {"CurrentLevel", std::to_string(i)},
                                {"Scores", "{}"}, {"Email", id + "@x"}}.dump());
        keys.push_back(Json{{"FbId", id}, {"GameTitle", "plumtide"}});
    }
    Json req = Json{{"RequestItems", {{"UserGameInfo", {{"Keys", keys}, {"ProjectionExpression", "FbId, CurrentLevel, Scores"}}}}}};
    Json answer = DynamoOk("batchgetitem", req);
    ASSERT_EQ(answer["Responses"]["UserGameInfo"].size(), 25u);
    // The second item is p2: answers follow the order of the keys, with the missing p1 skipped.
    EXPECT_EQ(answer["Responses"]["UserGameInfo"][1].dump(), R"({"FbId":"p2","CurrentLevel":"2","Scores":"{}"})");
    EXPECT_EQ(answer["UnprocessedKeys"].dump(), "{}");

    std::string token = AddUser("me");
    Json writes = Json::array();
    // 24 puts and the delete below make 25 entries, the most a batch write may carry. All messages
    // name me as the sender, which the server requires.
    for (int i = 0; i < 24; ++i) writes.push_back(Json{{"PutRequest", {{"Item", Msg("friend" + std::to_string(i), Date(i), "me")}}}});
    // Gives the delete a row to remove; without it the final check would pass even if the delete
    // did nothing.
    store->PutItem("MessageBox", {"me", Date(1)}, Msg("me", Date(1), "friend").dump());
    writes.push_back(Json{{"DeleteRequest", {{"Key", {{"RecevierFbId", "me"}, {"DateCreated", Date(1)}}}}}});
    EXPECT_EQ(DynamoOk("batchwriteitem", Json{{"RequestItems", {{"MessageBox", writes}}}}, token).dump(), R"({"UnprocessedItems":{}})");
    EXPECT_TRUE(store->GetItem("MessageBox", {"friend23", Date(23)}));
    EXPECT_FALSE(store->GetItem("MessageBox", {"me", Date(1)}));
}

// Each case tries to reach something that the caller has no right to. All must get the same error,
// and the store is then searched for traces.
TEST_P(DocumentApiTest, ForeignIdsAreRefusedAndNothingIsWritten) {
    std::string me = AddUser("me");
    AddUser("other");
    store->PutItem("MessageBox", {"other", Date(1)}, Msg("other", Date(1), "x").dump());
    // One attempt: a label for failure messages, the operation, its payload, and whether me's
    // token goes with the request.
    struct Case {
        const char* what;
        const char* op;
        std::string payload;
        bool signedIn;
    };
    // The key of the message stored above, as a closed JSON object that can be pasted into a
    // payload. Since that row exists, a refusal cannot be mistaken for a lookup that found
    // nothing.
    const std::string otherKey = R"({"RecevierFbId":"other","DateCreated":")" + Date(1) + "\"}";
    // In the spoiled batch the permitted entry comes first, so a server that wrote entries as it
    // checked them would leave a row behind. The writes use keys that are looked up afterwards.
    const Case cases[] = {
        {"someone else's game info", "create", R"({"TableName":"UserGameInfo","Item":{"FbId":"other","GameTitle":"plumtide"}})", true},
        {"game info without sign-in", "create", R"({"TableName":"UserGameInfo","Item":{"FbId":"me","GameTitle":"plumtide"}})", false},
        {"someone else's tournament entry", "create", R"({"TableName":"UserTournament","Item":{"FbId":"other","Turn":"3","TopScore":"9"}})", true},
        {"a message in someone else's name", "batchwriteitem",
         R"({"RequestItems":{"MessageBox":[{"PutRequest":{"Item":{"RecevierFbId":"x","DateCreated":"d","SenderFbId":"other"}}}]}})", true},
        {"deleting from another inbox", "batchwriteitem",
         R"({"RequestItems":{"MessageBox":[{"DeleteRequest":{"Key":)" + otherKey + "}}]}}", true},
        {"one bad entry spoils the batch", "batchwriteitem",
         R"({"RequestItems":{"UserGameInfo":[{"PutRequest":{"Item":{"FbId":"me","GameTitle":"g"}}},
            {"PutRequest":{"Item":{"FbId":"other","GameTitle":"g"}}}]}})", true},
        {"reading another inbox", "query",
         R"({"TableName":"MessageBox","KeyConditionExpression":"RecevierFbId = :v","ExpressionAttributeValues":{":v":"other"}})", true},
        {"one message of another inbox", "read", R"({"TableName":"MessageBox","Key":)" + otherKey + "}", true},
        {"another inbox in a batch read", "batchgetitem", R"({"RequestItems":{"MessageBox":{"Keys":[)" + otherKey + "]}}}", true},
        {"changing the remote configuration", "create", R"({"TableName":"VersionData","Item":{"Title":"plumtide","Platform":"Android","Version":"0"}})", true},
        {"reading the logs", "read", R"({"TableName":"SyncError","Key":{"Id":"me","DateCreated":"d"}})", true},
        {"a log in someone else's name", "create", R"({"TableName":"MessageBoxLog","Item":{"FbId":"other","DateCreated":"d"}})", true},
    };
    for (const auto& c : cases) {
        S::Reply r = Dynamo(c.op, Parse(c.payload), c.signedIn ? me : "");
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.body;
        // These refusals have status 400 and a named type, unlike those of the gateway itself,
        // which answers 401 or 403 before an operation runs.
        EXPECT_EQ(ErrorType(r), "AccessDeniedException") << c.what;
    }
    EXPECT_FALSE(store->GetItem("UserGameInfo", {"other", "plumtide"}));
    // The permitted entry of the spoiled batch: it must be missing as well.
    EXPECT_FALSE(store->GetItem("UserGameInfo", {"me", "g"}));
    EXPECT_FALSE(store->GetItem("MessageBox", {"x", "d"}));
    // The message that one case tried to delete is still there.
    EXPECT_TRUE(store->GetItem("MessageBox", {"other", Date(1)}));
    EXPECT_FALSE(store->GetItem("VersionData", {"plumtide", "Android"}));
    EXPECT_FALSE(store->GetItem("MessageBoxLog", {"other", "d"}));

    // Logs need no sign-in.
    EXPECT_EQ(Dynamo("create", Parse(R"({"TableName":"SyncError","Item":{"Id":"eu-west-1:x","DateCreated":"d","Error":"Aborted."}})")).status, 200);
}

// Email and IdentityId are for the owner alone. The same row is read as the owner, as another user
// and without signing in, by each way of reading: read, batch read and query.
TEST_P(DocumentApiTest, PrivateAttributesStayWithTheirOwner) {
    std::string me = AddUser("me");
    std::string other = AddUser("other");
    Json item = Json{{"FbId", "me"}, {"GameTitle", "plumtide"}, {"IdentityId", "eu-west-1:abc"}, {"CurrentLevel", "3"},
                     {"Email", "me@example.com"}, {"Name", "Me"}};
    DynamoOk("create", Json{{"TableName", "UserGameInfo"}, {"Item", item}}, me);
    Json key = Json{{"FbId", "me"}, {"GameTitle", "plumtide"}};
    // The owner gets the item back complete, so the missing attributes below come from who is
    // asking and not from how it was stored.
    EXPECT_EQ(DynamoOk("read", Json{{"TableName", "UserGameInfo"}, {"Key", key}}, me)["Item"], item);
    Json seen = DynamoOk("read", Json{{"TableName", "UserGameInfo"}, {"Key", key}}, other)["Item"];
    EXPECT_FALSE(seen.contains("Email"));
    EXPECT_FALSE(seen.contains("IdentityId"));
    // Only the private attributes are removed; the name stays visible to others.
    EXPECT_EQ(seen["Name"], "Me");
    Json anonymous = DynamoOk("batchgetitem", Json{{"RequestItems", {{"UserGameInfo", {{"Keys", Json::array({key})}}}}}});
    EXPECT_FALSE(anonymous["Responses"]["UserGameInfo"][0].contains("Email"));
    // A filter cannot probe them either.
    Json probe = Json::parse(R"j({"TableName":"UserGameInfo","KeyConditionExpression":"FbId = :id",
        "FilterExpression":"begins_with(Email, :p)","ExpressionAttributeValues":{":id":"me",":p":"me"}})j");
    EXPECT_EQ(DynamoOk("query", probe, other)["Count"], 0);
    EXPECT_EQ(DynamoOk("query", probe, me)["Count"], 1);
}

// Sends raw request bodies, each with one mistake, and checks status, error type and message.
// Every case is sent as the signed-in user me.
TEST_P(DocumentApiTest, BadInputGetsItsErrorAndWritesNothing) {
    std::string me = AddUser("me");
    // Wraps an item in a complete create request. The item is pasted in as raw JSON text, so a
    // case can also pass something that is not an object.
    auto put = [](const std::string& item) {
        return R"({"operation":"create","payload":{"TableName":"UserGameInfo","Item":)" + item + "}}";
    };
    // One key more than a batch read may carry (the largest friend list's worth).
    std::string keys1001 = "[", writes26 = "[";
    // All ids differ, so it is the number of keys that is refused and not a repeated one. The
    // comma goes before each entry except the first.
    for (int i = 0; i < 1001; ++i) keys1001 += std::string(i ? "," : "") + R"({"FbId":"p)" + std::to_string(i) + R"(","GameTitle":"g"})";
    // 26 entries, one too many. Each has its own GameTitle and belongs to me, so neither the
    // duplicate check nor the access check can be the reason.
    for (int i = 0; i < 26; ++i)
        writes26 += std::string(i ? "," : "") + R"({"PutRequest":{"Item":{"FbId":"me","GameTitle":"g)" + std::to_string(i) + R"("}}})";
    keys1001 += "]";
    writes26 += "]";
    // The body is the whole request as text, not a Json value, because some cases are not valid
    // JSON at all.
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* type;
    };
    // The type tells two kinds of mistake apart: Limit as the text "5" is a
    // SerializationException, while Limit 0 has the right type but a bad value and is a
    // ValidationException. The large item has 430080 bytes of filler, below the gateway's body
    // limit of 1048576, so the item check has to catch it. The duplicate read keys list their
    // attributes in different orders and must still count as equal.
    const Case cases[] = {
        {"empty body", "", 400, "SerializationException"},
        {"malformed JSON", R"({"operation":"read",)", 400, "SerializationException"},
        {"not an object", "[1,2]", 400, "SerializationException"},
        {"nesting too deep", std::string(100, '[') + std::string(100, ']'), 400, "SerializationException"},
        {"unknown operation", R"({"operation":"scan","payload":{}})", 400, "UnknownOperationException"},
        {"operation not a text", R"({"operation":7,"payload":{}})", 400, "UnknownOperationException"},
        {"payload not an object", R"({"operation":"read","payload":"x"})", 400, "SerializationException"},
        {"unknown table", R"({"operation":"read","payload":{"TableName":"Users","Key":{"a":"b"}}})", 400, "ResourceNotFoundException"},
        {"table name not a text", R"({"operation":"read","payload":{"TableName":5,"Key":{}}})", 400, "SerializationException"},
        {"key of the wrong shape", R"({"operation":"read","payload":{"TableName":"UserGameInfo","Key":{"FbId":"me"}}})", 400, "ValidationException"},
        {"key attribute a number", put(R"({"FbId":"me","GameTitle":5})"), 400, "ValidationException"},
        {"empty key text", put(R"({"FbId":"me","GameTitle":""})"), 400, "ValidationException"},
        {"NUL in a key", put(R"({"FbId":"me","GameTitle":"a\u0000b"})"), 400, "ValidationException"},
        {"item without its key", put(R"({"FbId":"me"})"), 400, "ValidationException"},
        {"item not an object", put(R"("me")"), 400, "SerializationException"},
        {"item too large", put(R"({"FbId":"me","GameTitle":"g","Blob":")" + std::string(420 * 1024, 'x') + "\"}"), 400, "ValidationException"},
        {"unknown parameter", R"({"operation":"read","payload":{"TableName":"VersionData","Key":{"Title":"a","Platform":"b"},"Segment":1}})", 400, "ValidationException"},
        {"batch read over 1000 keys", R"({"operation":"batchgetitem","payload":{"RequestItems":{"UserGameInfo":{"Keys":)" + keys1001 + "}}}}", 400, "ValidationException"},
        {"batch write over 25", R"({"operation":"batchwriteitem","payload":{"RequestItems":{"UserGameInfo":)" + writes26 + "}}}", 400, "ValidationException"},
        {"duplicate keys in a read", R"({"operation":"batchgetitem","payload":{"RequestItems":{"UserGameInfo":{"Keys":[{"FbId":"a","GameTitle":"g"},{"GameTitle":"g","FbId":"a"}]}}}})", 400, "ValidationException"},
        {"duplicate keys in a write", R"({"operation":"batchwriteitem","payload":{"RequestItems":{"UserGameInfo":[{"PutRequest":{"Item":{"FbId":"me","GameTitle":"g"}}},{"DeleteRequest":{"Key":{"FbId":"me","GameTitle":"g"}}}]}}})", 400, "ValidationException"},
        {"empty batch", R"({"operation":"batchwriteitem","payload":{"RequestItems":{}}})", 400, "ValidationException"},
        {"request with two kinds", R"({"operation":"batchwriteitem","payload":{"RequestItems":{"UserGameInfo":[{"PutRequest":{"Item":{"FbId":"me","GameTitle":"g"}},"DeleteRequest":{}}]}}})", 400, "ValidationException"},
        {"Limit zero", R"({"operation":"query","payload":{"TableName":"UserGameInfo","KeyConditionExpression":"FbId = :v","ExpressionAttributeValues":{":v":"me"},"Limit":0}})", 400, "ValidationException"},
        {"Limit not a number", R"({"operation":"query","payload":{"TableName":"UserGameInfo","KeyConditionExpression":"FbId = :v","ExpressionAttributeValues":{":v":"me"},"Limit":"5"}})", 400, "SerializationException"},
        {"ScanIndexForward not a boolean", R"({"operation":"query","payload":{"TableName":"UserGameInfo","KeyConditionExpression":"FbId = :v","ExpressionAttributeValues":{":v":"me"},"ScanIndexForward":"no"}})", 400, "SerializationException"},
        {"key condition on another attribute", R"({"operation":"query","payload":{"TableName":"UserGameInfo","KeyConditionExpression":"Name = :v","ExpressionAttributeValues":{":v":"me"}}})", 400, "ValidationException"},
        {"key condition with OR", R"({"operation":"query","payload":{"TableName":"UserGameInfo","KeyConditionExpression":"FbId = :v OR FbId = :v","ExpressionAttributeValues":{":v":"me"}}})", 400, "ValidationException"},
        {"key value a number", R"({"operation":"query","payload":{"TableName":"UserGameInfo","KeyConditionExpression":"FbId = :v","ExpressionAttributeValues":{":v":1}}})", 400, "ValidationException"},
        {"filter on a key", R"({"operation":"query","payload":{"TableName":"UserGameInfo","KeyConditionExpression":"FbId = :v","FilterExpression":"GameTitle = :v","ExpressionAttributeValues":{":v":"me"}}})", 400, "ValidationException"},
        {"unused value", R"({"operation":"query","payload":{"TableName":"UserGameInfo","KeyConditionExpression":"FbId = :v","ExpressionAttributeValues":{":v":"me",":w":"x"}}})", 400, "ValidationException"},
        {"names of the wrong form", R"({"operation":"read","payload":{"TableName":"VersionData","Key":{"Title":"a","Platform":"b"},"ProjectionExpression":"#a","ExpressionAttributeNames":{"#a":5}}})", 400, "ValidationException"},
        {"start key of another partition", R"({"operation":"query","payload":{"TableName":"UserGameInfo","KeyConditionExpression":"FbId = :v","ExpressionAttributeValues":{":v":"me"},"ExclusiveStartKey":{"FbId":"x","GameTitle":"g"}}})", 400, "ValidationException"},
    };
    for (const auto& c : cases) {
        S::Reply r = Post("dynamodb", c.body, me);
        // The body is cut to 300 characters to keep a failure message readable.
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.substr(0, 300);
        EXPECT_EQ(ErrorType(r), c.type) << c.what << ": " << r.body.substr(0, 300);
        // Clients can rely on a message member in each of these errors.
        EXPECT_TRUE(Parse(r.body).contains("message")) << c.what;
    }
    // Nothing of it reached the store.
    size_t rows = 0;
    // The valid writes among the cases would have landed in me's partition, so that is where to
    // look. The limit of 1000 is far above the 26 rows that the largest batch could have left.
    for (const char* t : {"UserGameInfo", "MessageBox"})
        store->QueryItems(t, "me", {}, true, std::nullopt, 1000, [&](const std::string&, const std::string&) {
            ++rows;
            return true;
        });
    EXPECT_EQ(rows, 0u);
}

// Walks one request through the gateway's checks by changing a part at a time. It calls Handle
// directly, since the helpers would add the right key by themselves.
TEST_P(DocumentApiTest, TheGatewayRefusesStrangersBeforeReadingAnything) {
    S::Request r;
    r.method = "POST";
    r.path = "/prod/dynamodb/";
    r.body = R"({"operation":"read","payload":{"TableName":"VersionData","Key":{"Title":"a","Platform":"b"}}})";
    EXPECT_EQ(gateway->Handle(r).status, 403);  // no key
    EXPECT_EQ(gateway->Handle(r).body, R"({"message":"Forbidden"})");
    // The right key with one more character: a comparison of the beginning alone would let it
    // through.
    r.headers = {{"X-Api-Key", std::string(kApiKey) + "x"}};
    EXPECT_EQ(gateway->Handle(r).status, 403);  // wrong key
    r.headers = {{"X-API-KEY", kApiKey}};
    EXPECT_EQ(gateway->Handle(r).status, 200);  // header names are case-insensitive
    // The API key is now right, so what fails is the token, and the status changes from 403 to
    // 401. A bad token is refused even though this read needs no sign-in.
    r.headers.emplace_back("Authorization", "Bearer not-a-token");
    EXPECT_EQ(gateway->Handle(r).status, 401);
    // The Authorization entry was added last, so back() replaces its value and leaves the key in
    // place. A scheme other than Bearer is refused too, not ignored.
    r.headers.back().second = "Basic dXNlcjpwYXNz";
    EXPECT_EQ(gateway->Handle(r).status, 401);
    // A lifetime of -1 puts the expiry in the past, so the token is stored and well formed but no
    // longer valid.
    std::string expired = S::DevSocial::IssueToken(*store, "ghost", -1);
    r.headers.back().second = "Bearer " + expired;
    EXPECT_EQ(gateway->Handle(r).status, 401);
    // Drops the Authorization header; otherwise the expired token would go on causing 401 and hide
    // the checks below.
    r.headers = {{"x-api-key", kApiKey}};
    // One byte more than 1 MiB. The blanks are not JSON either, so a status of 413 shows that the
    // size is checked before the body is parsed.
    r.body = std::string((1u << 20) + 1, ' ');
    EXPECT_EQ(gateway->Handle(r).status, 413);
    // The body is still too large, so 405 shows that the method is checked before the size.
    r.method = "GET";
    EXPECT_EQ(gateway->Handle(r).status, 405);
    // Method and size are still wrong, and the unknown path wins with 404: path first, then
    // method, then size.
    r.path = "/prod/other/";
    EXPECT_EQ(gateway->Handle(r).status, 404);
}

// Runs each test once per storage engine, so any difference in ordering, paging or key comparison
// between the two shows up as a failure under that engine's name.
INSTANTIATE_TEST_SUITE_P(Backends, DocumentApiTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);
