// Progress is never lost: two devices of one player, against the real server program, played
// offline and online in turn, end up holding the same progress, the higher level and the best
// scores of both, with nothing created from nothing; a sync cut at any point leaves the device's
// profile whole, and the next sync converges.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/application.h"
#include "engine/json_full.h"
#include "game/profile/backend_settings.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "tests/cloud/cloud_kit.h"

using namespace cloud_test;

namespace {
class CloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(ServerOptions(serverDir.path), &error)) << error;
        BackendSettings::SetEmbeddedServer(server.rootUrl());
    }
    void TearDown() override {
        BackendSettings::SetEmbeddedServer("");
        Engine::Application::ForceOffline(false);
    }
    // The best score per level across two score maps.
    static std::map<int, int> Best(const std::map<int, int>& a, const std::map<int, int>& b) {
        std::map<int, int> out = a;
        for (const auto& [level, score] : b) out[level] = std::max(out[level], score);
        return out;
    }

    TempDir serverDir, devices;
    Platform::EmbeddedBackend server;
};
}  // namespace

TEST_F(CloudTest, TwoDevicesPlayedOfflineAndOnlineConvergeOnTheBestOfBoth) {
    Device a(devices.path + "/a"), b(devices.path + "/b");

    // A: the player's first device, online: an identity, one level won.
    a.Launch(true);
    a.StartPlay();
    ASSERT_FALSE(a.sync().GetIdentityId().empty());
    a.WinCurrentLevel();
    ASSERT_EQ(a.profile().current_level, 2);
    a.Quit();

    // B: a new device of the same player picks that up.
    ShareIdentity(a, b);
    b.Launch(true);
    b.StartPlay();
    EXPECT_EQ(b.profile().current_level, 2) << "the new device starts where the player is";
    EXPECT_EQ(b.profile().GetScore(1), [&] {
        a.Launch(false);
        int s = a.profile().GetScore(1);
        a.Quit();
        return s;
    }()) << "and with the scores";
    b.Quit();

    // A, offline: three more levels.
    a.Launch(false);
    a.StartPlay();
    for (int i = 0; i < 3; ++i) a.WinCurrentLevel();
    ASSERT_EQ(a.profile().current_level, 5);
    const std::map<int, int> scoresA = a.profile().score;
    const std::map<std::string, int, std::less<>> inventoryA = a.profile().inventory;
    a.Quit();

    // B, online: level 2 again, with its own score.
    b.Launch(true);
    b.StartPlay();
    b.WinCurrentLevel();
    ASSERT_EQ(b.profile().current_level, 3);
    const std::map<int, int> scoresB = b.profile().score;
    const std::map<std::string, int, std::less<>> inventoryB = b.profile().inventory;
    b.Quit();

    // A comes online, then B starts again: both sync.
    a.Launch(true);
    a.StartPlay();
    EXPECT_FALSE(a.sync().needtoBlock);
    const std::map<std::string, std::string> recordsA = a.Records();
    const std::map<int, int> scoresAfterA = a.profile().score;
    const int levelA = a.profile().current_level;
    const std::map<std::string, int, std::less<>> inventoryAfterA = a.profile().inventory;
    a.Quit();
    b.Launch(true);
    b.StartPlay();
    EXPECT_FALSE(b.sync().needtoBlock);

    EXPECT_EQ(levelA, 5) << "the higher level";
    EXPECT_EQ(b.profile().current_level, 5);
    const std::map<int, int> best = Best(scoresA, scoresB);
    EXPECT_EQ(scoresAfterA, best) << "the best score of each level";
    EXPECT_EQ(b.profile().score, best);
    EXPECT_EQ(b.Records(), recordsA) << "both devices hold the same data";
    EXPECT_EQ(b.profile().inventory, inventoryAfterA);
    // Balances are not added up: each item holds what one of the devices had, never more.
    for (const auto& [item, count] : b.profile().inventory) {
        const int onA = inventoryA.count(item) ? inventoryA.at(item) : 0;
        const int onB = inventoryB.count(item) ? inventoryB.at(item) : 0;
        EXPECT_TRUE(count == onA || count == onB) << item << ": " << count << " (A " << onA << ", B " << onB << ")";
    }
    EXPECT_LE(b.profile().Count("life"), std::max(inventoryA.count("life") ? inventoryA.at("life") : 0,
                                                  inventoryB.count("life") ? inventoryB.at("life") : 0));
    b.Quit();
}

class InterruptedSync : public CloudTest, public ::testing::WithParamInterface<CuttingProxy::Cut> {};

TEST_P(InterruptedSync, LeavesTheProfileWholeAndTheNextSyncConverges) {
    CuttingProxy proxy(server.port());
    BackendSettings::SetEmbeddedServer(proxy.rootUrl());
    Device a(devices.path + "/a"), b(devices.path + "/b");
    a.Launch(true);
    a.StartPlay();
    a.WinCurrentLevel();

    // The next win's cloud save is cut, and the server killed there. Before anything goes out,
    // the device's store on disk already holds the win: a crash from here on loses nothing.
    std::map<std::string, std::string> onDiskAtCut;
    proxy.CutNextSync(GetParam(), [&] {
        onDiskAtCut = a.RecordsOnDisk();
        server.Stop(0);
    });
    const int score = a.WinCurrentLevel();
    // After the answer, the cut comes once the game has it, maybe a moment after the sync ended.
    ASSERT_TRUE(a.RunUntil([&] { return proxy.cutDone(); }));
    EXPECT_FALSE(server.running());
    EXPECT_EQ(onDiskAtCut["pf_current_level"], "3");
    EXPECT_EQ(a.profile().current_level, 3) << "the profile is whole";
    EXPECT_EQ(a.profile().GetScore(2), score);
    EXPECT_EQ(a.Records(), a.RecordsOnDisk());
    const bool answered = GetParam() == CuttingProxy::Cut::AfterAnswer;
    EXPECT_EQ(a.sync().needtoBlock, !answered) << "a cut sync fails (and on the desktop holds the next start)";
    const std::map<std::string, std::string> before = a.Records();

    // The server comes back on its data; the next sync goes through and changes nothing here.
    std::string error;
    ASSERT_TRUE(server.Start(ServerOptions(serverDir.path), &error)) << error;
    proxy.SetUpstream(server.port());
    a.Sync();
    EXPECT_FALSE(a.sync().needtoBlock);
    EXPECT_EQ(a.Records(), before);
    a.Quit();

    // What the server holds is what the device holds: another device of the player gets it all.
    ShareIdentity(a, b);
    b.Launch(true);
    b.StartPlay();
    EXPECT_EQ(b.profile().current_level, 3);
    EXPECT_EQ(b.profile().GetScore(2), score);
    EXPECT_EQ(b.Records(), before);
    b.Quit();
}

INSTANTIATE_TEST_SUITE_P(EveryPoint, InterruptedSync,
                         ::testing::Values(CuttingProxy::Cut::BeforeRequest, CuttingProxy::Cut::BeforeAnswer,
                                           CuttingProxy::Cut::AfterAnswer),
                         [](const ::testing::TestParamInfo<CuttingProxy::Cut>& info) {
                             switch (info.param) {
                                 case CuttingProxy::Cut::BeforeRequest: return std::string("BeforeTheRequest");
                                 case CuttingProxy::Cut::BeforeAnswer: return std::string("BeforeTheAnswer");
                                 case CuttingProxy::Cut::AfterAnswer: return std::string("AfterTheAnswer");
                             }
                             return std::string("Unknown");
                         });
