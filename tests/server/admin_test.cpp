// The admin command, seed files and the server's command line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "server/admin/admin_command.h"
#include "server/common/crypto.h"
#include "server/server_options.h"
#include "server_test_support.h"

using namespace server_test;

namespace {
// Result of one command run: its exit status and whatever it wrote to the two streams, kept apart
// so that a test can read the printed token without any error text.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the command in-process on the test's own store. The input string takes the place of
// standard input, which only matters for options such as --password-stdin.
Outcome Admin(S::Store& store, std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = S::RunAdminCommand(store, args, in, out, err);
    return {status, out.str(), err.str()};
}
}  // namespace

class AdminTest : public ::testing::TestWithParam<Backend> {};

TEST_P(AdminTest, UsersFriendsTokensAndTheVersionItem) {
    FreshStorage storage(GetParam());
    auto store = storage.Open();
    // The password arrives with a line end, yet the check below verifies plain "s3cret", so the
    // line end must not become part of what is hashed.
    EXPECT_EQ(Admin(*store, {"user", "add", "ann", "--name", "Ann", "--email", "a@x", "--password-stdin"}, "s3cret\n").status, 0);
    EXPECT_EQ(Admin(*store, {"user", "add", "bob"}).status, 0);
    auto ann = store->GetSocialUser("ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->name, "Ann");
    EXPECT_TRUE(S::Crypto::VerifyPassword("s3cret", ann->passwordHash));
    EXPECT_EQ(ann->passwordHash.find("s3cret"), std::string::npos);  // only the hash is kept
    EXPECT_NE(Admin(*store, {"user", "add", "../x"}).status, 0);

    EXPECT_EQ(Admin(*store, {"friend", "add", "ann", "bob"}).status, 0);
    // Asked in the reverse order of the add: one command makes the friendship hold in both
    // directions.
    EXPECT_TRUE(store->AreFriends("bob", "ann"));
    EXPECT_NE(Admin(*store, {"friend", "add", "ann", "nobody"}).status, 0);

    Outcome token = Admin(*store, {"token", "issue", "ann", "--ttl", "60"});
    ASSERT_EQ(token.status, 0);
    // The output is the token plus one line end. The last character has to go, or the hash would
    // be taken of a different text and the lookup would find nothing.
    std::string text = token.out.substr(0, token.out.size() - 1);
    auto rec = store->FindToken(S::Crypto::Sha256Hex(text));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->userId, "ann");
    // The ttl is given in seconds and the expiry kept in milliseconds, so 60 becomes 60000. The
    // margin of 5000 allows for a slow run.
    EXPECT_NEAR(static_cast<double>(rec->expiresMs - S::NowMs()), 60000.0, 5000.0);

    EXPECT_EQ(Admin(*store, {"version", "set", "plumtide", "Android", "Version=1.2.0", "Terms=3"}).status, 0);
    // The second set names Config alone, and Version and Terms must survive it: set merges into
    // the stored item. Values stay texts, so 3 is stored as "3" and the JSON of Config as an
    // escaped string.
    EXPECT_EQ(Admin(*store, {"version", "set", "plumtide", "Android", "Config={\"ct_moves\":2}"}).status, 0);
    EXPECT_EQ(*store->GetItem("VersionData", {"plumtide", "Android"}),
              R"({"Title":"plumtide","Platform":"Android","Version":"1.2.0","Terms":"3","Config":"{\"ct_moves\":2}"})");
    // Status 1 is a lookup that found nothing, status 2 a command that does not exist.
    EXPECT_EQ(Admin(*store, {"version", "show", "plumtide", "iOS"}).status, 1);
    EXPECT_EQ(Admin(*store, {"nonsense"}).status, 2);
}

TEST_P(AdminTest, SeedFilesApplyWholeOrNotAtAll) {
    FreshStorage storage(GetParam());
    auto store = storage.Open();
    // User a is valid by itself, but the friendship names ghost, who is in neither the seed nor
    // the store. That a is missing afterwards shows that the good part was not applied either.
    EXPECT_THROW(S::ApplySeed(*store, R"({"users":[{"id":"a"}],"friends":[["a","ghost"]]})"), std::runtime_error);
    EXPECT_FALSE(store->GetSocialUser("a"));
    EXPECT_THROW(S::ApplySeed(*store, R"({"versions":[{"Title":"t","Platform":"p","Version":1}]})"), std::runtime_error);
    S::ApplySeed(*store, R"({"users":[{"id":"a","name":"A","password":"pa"},{"id":"b"}],"friends":[["a","b"]],
        "versions":[{"Title":"plumtide","Platform":"LinuxPlayer","Version":"1.0.0"}]})");
    EXPECT_TRUE(store->AreFriends("a", "b"));
    // The seed gives b no name, so the id is used instead.
    EXPECT_EQ(store->GetSocialUser("b")->name, "b");
    EXPECT_TRUE(store->GetItem("VersionData", {"plumtide", "LinuxPlayer"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

TEST(ServeOptions, SecretsComeFromFilesOrTheEnvironmentAndMistakesAreNamed) {
    TempDir dir;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the parser opens it. Its line end must not end up in the key.
    std::ofstream(dir.path() + "/key") << "filekey\n";
    ::unsetenv("PLUMTIDE_API_KEY");
    // Each parse gets a fresh options object, so that a value seen in one check cannot come from
    // an earlier parse.
    S::ServeOptions o;
    std::string error;
    EXPECT_FALSE(S::ParseServeOptions({"--port", "9000"}, o, error));
    EXPECT_NE(error.find("API key"), std::string::npos);

    S::ServeOptions f;
    ASSERT_TRUE(S::ParseServeOptions({"serve", "--api-key-file", dir.path() + "/key", "--data", "d", "--port", "0",
                                      "--threads", "64", "--rate-limit", "50", "--dev-social"},
                                     f, error))
        << error;
    EXPECT_EQ(f.gateway.apiKey, "filekey");
    EXPECT_EQ(f.store.sqliteDir, "d");
    EXPECT_EQ(f.http.port, 0);
    EXPECT_EQ(f.http.threads, 64u);
    EXPECT_TRUE(f.gateway.devSocial);

    ::setenv("PLUMTIDE_API_KEY", "envkey", 1);
    S::ServeOptions e;
    // An empty argument list is enough once the environment holds the key; the data directory then
    // takes its default.
    ASSERT_TRUE(S::ParseServeOptions({}, e, error));
    EXPECT_EQ(e.gateway.apiKey, "envkey");
    EXPECT_EQ(e.store.sqliteDir, "plumtide-data");
    // The key is still in the environment here, so these lists fail for their own mistakes and not
    // for a missing key. The first element spells out its type because the bare braces after it
    // give the compiler nothing to deduce from.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--port", "70000"}, {"--threads", "x"}, {"--bogus"},
                                         {"--identity-pool-id", "nope"}, {"--port"}, {"--rate-burst", "5"}}) {
        S::ServeOptions b;
        EXPECT_FALSE(S::ParseServeOptions(bad, b, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
    ::unsetenv("PLUMTIDE_API_KEY");
}
