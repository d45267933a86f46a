// Progress is never lost: two devices of one player, against the real server program, played
// offline and online in turn, end up holding the same progress, the higher level and the best
// scores of both, with nothing created from nothing; a sync cut at any point leaves the device's
// profile whole, and the next sync converges.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/application.h"
#include "game/profile/backend_settings.h"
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
    // What a device held when the player left it.
    struct Snapshot {
        int level = 0;
        std::map<int, int> scores;
        std::map<std::string, int, std::less<>> inventory;
        std::map<std::string, std::string> records;
        bool blocked = false;
        int Count(const std::string& item) const { return inventory.count(item) ? inventory.at(item) : 0; }
    };
    // The game started on `device`, play pressed, `wins` levels won, the game left.
    static Snapshot Session(Device& device, bool online, int wins) {
        device.Launch(online);
        device.StartPlay();
        for (int i = 0; i < wins; ++i) device.WinCurrentLevel();
        Snapshot s{device.profile().current_level, device.profile().score, device.profile().inventory,
                   device.Records(), device.sync().needtoBlock};
        device.Quit();
        return s;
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

    // A: the player's first device, online: an identity, one level won. B: a new device of the
    // same player picks that up.
    const Snapshot firstA = Session(a, true, 1);
    ASSERT_EQ(firstA.level, 2);
    ShareIdentity(a, b);
    const Snapshot firstB = Session(b, true, 0);
    EXPECT_EQ(firstB.level, 2) << "the new device starts where the player is";
    EXPECT_EQ(firstB.scores, firstA.scores) << "and with the scores";

    // A plays three levels offline; B plays level 2 again online, with its own score.
    const Snapshot offlineA = Session(a, false, 3);
    ASSERT_EQ(offlineA.level, 5);
    const Snapshot onlineB = Session(b, true, 1);
    ASSERT_EQ(onlineB.level, 3);

    // A comes online, then B starts again: both sync.
    const Snapshot mergedA = Session(a, true, 0);
    const Snapshot mergedB = Session(b, true, 0);
    EXPECT_FALSE(mergedA.blocked || mergedB.blocked);
    EXPECT_EQ(mergedA.level, 5) << "the higher level";
    EXPECT_EQ(mergedB.level, 5);
    const std::map<int, int> best = Best(offlineA.scores, onlineB.scores);
    EXPECT_EQ(mergedA.scores, best) << "the best score of each level";
    EXPECT_EQ(mergedB.scores, best);
    EXPECT_EQ(mergedB.records, mergedA.records) << "both devices hold the same data";
    // Balances are not added up: each item holds what one of the devices had, never more.
    for (const auto& [item, count] : mergedB.inventory) {
        const int onA = offlineA.Count(item), onB = onlineB.Count(item);
        EXPECT_TRUE(count == onA || count == onB) << item << ": " << count << " (A " << onA << ", B " << onB << ")";
        EXPECT_LE(count, std::max(onA, onB)) << item;
    }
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
