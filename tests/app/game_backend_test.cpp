// The backend of a player's game: the shipped setting starts plumtide-server, seeded so that the
// title screen, the terms and the episode checks run against it; a URL starts nothing; a server
// that cannot start leaves the game offline with the reason in the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/game_backend.h"
#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/profile/backend_settings.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/server_assistant.h"
#include "game/profile/sync_assistant.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
namespace fs = std::filesystem;

namespace {
// Gives each test its own data folder and collects the log's warnings and errors, so a test can
// look at what the backend wrote and said. The global settings it replaces are kept and put back
// in TearDown.
class GameBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/plumtide-game-backend-XXXXXX";
        dir = ::mkdtemp(pattern);
        previousData = Engine::Application::persistentDataPath();
        Engine::Application::SetPersistentDataPath(dir);
        // Each test starts from a good connection, whatever an earlier one reported.
        Engine::Application::ReportConnectionResult(true);
        // The sink captures this fixture, so it must be replaced before the fixture goes away.
        // Messages are copied into strings, as the view is only lent for the call.
        previousSink = Engine::Log::SetSink([this](Engine::LogLevel level, std::string_view m) {
            if (level != Engine::LogLevel::Info) warnings.emplace_back(m);
        });
    }
    void TearDown() override {
        Engine::Log::SetSink(std::move(previousSink));
        ::unsetenv("PLUMTIDE_GATEWAY_URL");
        // Shut down before the data path is restored and the folder removed.
        Engine::HttpClient::Shutdown();
        Engine::Application::SetPersistentDataPath(previousData);
        std::error_code ec;
        // With an error code the removal cannot throw, so a leftover file does not fail the test.
        fs::remove_all(dir, ec);
    }
    // Server replies arrive in real time while routines advance by frames, so each frame is
    // followed by a short sleep and the limit is 10 seconds of clock time. The last call to done()
    // also counts a condition met by the final frame.
    bool RunUntil(Testing::BoardFixture& fx, const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            fx.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    std::string dir, previousData;
    std::vector<std::string> warnings;
    Engine::Log::Sink previousSink;
};
}  // namespace

TEST_F(GameBackendTest, TheShippedSettingStartsAServerTheTitleAndTheSyncUse) {
    {
        // The inner block ends the backend's life before the last expectation. The board fixture
        // is declared after it and so goes first, while the server still runs.
        App::GameBackend backend(PLUMTIDE_SERVER_BINARY);
        backend.Launch();
        ASSERT_TRUE(backend.Ready()) << (warnings.empty() ? "" : warnings.back());
        EXPECT_TRUE(backend.embedded());
        EXPECT_EQ(BackendSettings::EmbeddedServer(), backend.rootUrl());
        EXPECT_TRUE(fs::exists(dir + "/backend/plumtide.db")) << "its data live in the player's folder";

        Testing::BoardFixture fx;
        SyncAssistant& sync = *fx.scene.Get<SyncAssistant>();
        ASSERT_TRUE(fx.scene.Get<ServerAssistant>()->IsReachable());
        // The routine advances only while frames run, so its handle is polled through RunUntil.
        // The sync starts after it is done, keeping the two apart.
        Engine::RoutineHandle config = sync.GetConfigInfo();
        ASSERT_TRUE(RunUntil(fx, [&] { return config.done(); }));
        EXPECT_EQ(sync.termsVersion, 1) << "the seeded version item";
        EXPECT_FALSE(sync.needtoUpdate) << "it names this very version";
        Engine::RoutineHandle first = sync.SynchronizeAsync(false);
        ASSERT_TRUE(RunUntil(fx, [&] { return first.done(); }));
        EXPECT_FALSE(sync.needtoBlock);
        // The prefix is exactly ten characters long, so only the region and the colon are
        // compared, not the rest of the identity.
        EXPECT_EQ(sync.GetIdentityId().substr(0, 10), "eu-west-1:") << "the server gave the guest an identity";
        EXPECT_EQ(sync.GuestSyncCount, 1);
    }
    // The setting is global and must be empty again once the backend's destructor has run.
    EXPECT_EQ(BackendSettings::EmbeddedServer(), "") << "stopped with the game";
}

TEST_F(GameBackendTest, TheSeedCarriesThisVersionTermsOneAndTheShippedEpisodes) {
    Engine::Json seed = Engine::Json::parse(App::GameBackend::FirstStartSeed());
    ASSERT_EQ(seed["versions"].size(), 1u);
    const Engine::Json& item = seed["versions"][0];
    EXPECT_EQ(item["Title"], "plumtide");
    EXPECT_EQ(item["Platform"], RuntimePlatformName());
    EXPECT_EQ(item["Version"], Engine::Application::version);
    EXPECT_EQ(item["Terms"], "1");
    // "Episode" is a string that itself holds JSON, so it needs a second parse. Its keys are file
    // names without folder and extension: "ep_0001.json" is looked up as "ep_0001".
    Engine::Json episodes = Engine::Json::parse(item["Episode"].get<std::string>());
    ASSERT_TRUE(episodes.is_object());
    for (const std::string& path : Engine::Application::ListResources("episodes", ".json"))
        EXPECT_TRUE(episodes.contains(fs::path(path).stem().string())) << path;
}

TEST_F(GameBackendTest, AURLStartsNothing) {
    ::setenv("PLUMTIDE_GATEWAY_URL", "https://gateway.example.com/prod/", 1);
    // The real server program is passed on purpose: the missing backend folder then shows that
    // Launch chose not to start it, not that it failed to. TearDown unsets the variable.
    App::GameBackend backend(PLUMTIDE_SERVER_BINARY);
    backend.Launch();
    EXPECT_TRUE(backend.Ready());
    EXPECT_FALSE(backend.embedded());
    EXPECT_EQ(backend.rootUrl(), "");
    EXPECT_FALSE(fs::exists(dir + "/backend"));
}

TEST_F(GameBackendTest, AServerThatCannotStartLeavesTheGameOfflineAndSaysWhy) {
    // The path lies in the test's new folder, where nothing of that name exists.
    App::GameBackend backend(dir + "/no-such-server");
    backend.Launch();
    EXPECT_FALSE(backend.Ready());
    // An ASSERT, because the next lines read the last warning and an empty list has none.
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("embedded backend cannot start"), std::string::npos) << warnings.back();
    EXPECT_NE(warnings.back().find("playing offline"), std::string::npos) << warnings.back();

    Testing::BoardFixture fx;
    SyncAssistant& sync = *fx.scene.Get<SyncAssistant>();
    EXPECT_FALSE(fx.scene.Get<ServerAssistant>()->IsReachable());
    // No frame has run since the call, so the routine must finish within it and never wait for a
    // reply.
    EXPECT_TRUE(sync.SynchronizeAsync(false).done()) << "a sync without a backend is done at once";
    EXPECT_TRUE(SyncAssistant::IsSyncDone());
    EXPECT_FALSE(sync.needtoBlock) << "offline, the desktop game plays on";
}
