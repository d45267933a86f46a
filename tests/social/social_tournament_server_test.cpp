// The friends' tournament end to end on a real plumtide-server: two friends, each on a device of
// their own, sign in through the development social service, join the turn the server
// announces and win a game of it; the turn ends, and each claims the prize of the rank the
// server's scores give.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/http_client.h"
#include "engine/services/social_network.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "game/rewards/bonus_tab.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/social/beat_ui.h"
#include "game/social/social_assistant.h"
#include "game/social/social_network_state.h"
#include "platform/social/graph_social_network.h"
#include "tests/support/board_fixture.h"
#include "tests/support/server_process.h"

using namespace Kestrel;

namespace {
int64_t g_now = 0;
int64_t Clock() { return g_now; }

class TournamentOnAServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "plumtide-server did not start";
        ASSERT_TRUE(server.AddUser("ann", "Ann", "pw-ann"));
        ASSERT_TRUE(server.AddUser("bob", "Bob", "pw-bob"));
        ASSERT_TRUE(server.MakeFriends("ann", "bob"));
        // The turn runs until 11:00; the devices' clock stands at 10:00.
        ASSERT_EQ(server.Admin({"tournament", "set", "plumtide", "LinuxPlayer", "--turn", "1", "--end", "2026-03-10T11:00:00.000Z",
                                "--time", "60"}),
                  0);
        g_now = Engine::DateTime::FromParts(2026, 3, 10, 10, 0, 0, Engine::DateTimeKind::Utc).Ticks();
        Engine::DateTime::SetClockForTesting(Clock);
        Engine::Application::ReportConnectionResult(true);
    }
    void TearDown() override { Engine::DateTime::SetClockForTesting(nullptr); }

    // One session of a player's device: signed in, its tables built, on the map. The device
    // keeps its profile from one session to the next.
    struct Session {
        std::unique_ptr<Platform::GraphSocialNetwork> network;
        std::unique_ptr<Testing::BoardFixture> game;
        ~Session() {
            game.reset();
            Engine::HttpClient::Shutdown();
            Engine::SocialNetwork::Install(nullptr);
            SocialState::Uninstall(&SocialNetworkState::Get());
        }
    };

    bool RunUntil(Testing::BoardFixture& game, const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            game.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    bool Wait(Testing::BoardFixture& game, Engine::RoutineHandle h) {
        return !h || RunUntil(game, [&h] { return h.done(); });
    }

    std::unique_ptr<Session> Open(const std::string& id, const std::string& password, std::unique_ptr<UserProfile>& kept) {
        auto s = std::make_unique<Session>();
        Platform::GraphSocialOptions o;
        o.baseUrl = server.socialUrl();
        o.tokenFile = server.folder() + "/" + id + "_signin.json";
        s->network = std::make_unique<Platform::GraphSocialNetwork>(o);
        s->network->Init({}, {});
        s->network->SetCredentialsPrompt([n = s->network.get(), id, password](const std::string&) { n->SubmitCredentials({id, password, false, ""}); });
        bool signedIn = false;
        if (!s->network->IsLoggedIn())
            s->network->LogInWithReadPermissions(SocialAssistant::fbPermission, [&](const Engine::SocialLoginResult&) { signedIn = true; });
        for (int i = 0; i < 10000 && !signedIn && !s->network->IsLoggedIn(); ++i) {
            Engine::HttpClient::PollMain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!s->network->IsLoggedIn()) return nullptr;
        Engine::SocialNetwork::Install(s->network.get());
        s->game = std::make_unique<Testing::BoardFixture>();
        ServerAssistant& backend = *ServerAssistant::main;
        backend.settings.gatewayBaseUrl = server.gatewayUrl();
        backend.settings.apiKey = Testing::ServerProcess::kApiKey;
        backend.settings.identityPoolId = Testing::ServerProcess::kPool;
        if (kept) ProfileAssistant::main->local_profile = std::move(kept);
        Testing::BoardFixture& game = *s->game;
        // The title's configuration: the server's turn.
        if (!Wait(game, SyncAssistant::main ? SyncAssistant::main->GetConfigInfo() : Engine::RoutineHandle{})) return nullptr;
        SocialAssistant* social = SocialAssistant::main;
        if (!Wait(game, social->StartCoroutine(social->PreProcessUsers()))) return nullptr;
        if (!RunUntil(game, CPanel::Settled)) return nullptr;
        UIAssistant::main->ShowPage(Pages::LevelList, true, true);
        return RunUntil(game, CPanel::Settled) ? std::move(s) : nullptr;
    }
    void Close(std::unique_ptr<Session> s, std::unique_ptr<UserProfile>& kept) {
        kept = std::move(ProfileAssistant::main->local_profile);
        s.reset();
    }
    std::string Page() const { return UIAssistant::main->CurrentPage; }

    // Joins the turn and wins a game of it with `score`.
    void PlayTurn(const std::string& id, const std::string& password, int score, std::unique_ptr<UserProfile>& kept) {
        std::unique_ptr<Session> s = Open(id, password, kept);
        ASSERT_TRUE(s) << id << " could not start";
        Testing::BoardFixture& game = *s->game;
        EXPECT_EQ(ProjectParameters::main->tournament_turn, 1);
        ASSERT_TRUE(Wait(game, SessionAssistant::main->StartTournament()) && RunUntil(game, CPanel::Settled));
        EXPECT_EQ(Page(), Pages::Tournament);
        EXPECT_EQ(ProfileAssistant::main->local_profile->tournament_turn, 1);
        SessionAssistant& session = *SessionAssistant::main;
        session.score = score;
        Engine::RoutineHandle win = session.StartCoroutine(session.YouWinTime());
        ASSERT_TRUE(Wait(game, win));
        EXPECT_EQ(ProfileAssistant::main->local_profile->GetScore(0), score);
        // The upload goes out on its own; waiting for a second one of the same item is waiting for it.
        ASSERT_TRUE(Wait(game, ServerAssistant::main->UpdateTournamentInfo()));
        Close(std::move(s), kept);
    }

    // After the turn: the button opens the result page, and its claim gives the prize.
    int ClaimPrize(const std::string& id, const std::string& password, std::unique_ptr<UserProfile>& kept) {
        std::unique_ptr<Session> s = Open(id, password, kept);
        EXPECT_TRUE(s) << id << " could not start";
        if (!s) return -1;
        Testing::BoardFixture& game = *s->game;
        EXPECT_TRUE(Wait(game, SessionAssistant::main->StartTournament()) && RunUntil(game, CPanel::Settled));
        EXPECT_EQ(Page(), Pages::TournamentRank);
        UserProfile& profile = *ProfileAssistant::main->local_profile;
        EXPECT_EQ(profile.tournament_turn, 0);
        const int coins = profile["coins"];
        EXPECT_TRUE(Wait(game, SocialAssistant::main->StartCoroutine(BeatUI::CanGetTournamentReward())) && RunUntil(game, CPanel::Settled));
        int gained = 0;
        if (Page() == Pages::Reward && BonusTab::shown) {
            EXPECT_EQ(BonusTab::currentReward.type, RewardType::Tournament);
            BonusTab::shown->Claim();
            gained = ProfileAssistant::main->local_profile->Count("coins") - coins;
        }
        Close(std::move(s), kept);
        return gained;
    }

    Testing::ServerProcess server{PLUMTIDE_SERVER_BINARY};
};

TEST_F(TournamentOnAServer, TwoFriendsPlayATurnAndEachClaimsThePrizeOfTheirRank) {
    std::unique_ptr<UserProfile> ann, bob;
    PlayTurn("ann", "pw-ann", 8'000'000, ann);
    PlayTurn("bob", "pw-bob", 9'000'000, bob);
    ASSERT_TRUE(ann && bob);

    g_now += Engine::TimeSpan::FromHours(2).ticks;  // the turn is over
    const std::vector<PieceReward> prizes = [] {
        ProjectParameters p;
        p.LoadFromContent();
        return p.tournamentRewards;
    }();
    ASSERT_GE(prizes.size(), 2u);
    ASSERT_EQ(prizes[0].id, "coins");
    ASSERT_EQ(prizes[1].id, "coins");
    // bob's score on the server is the better one: ann is second, bob first.
    EXPECT_EQ(ClaimPrize("ann", "pw-ann", ann), prizes[1].count);
    EXPECT_EQ(ClaimPrize("bob", "pw-bob", bob), prizes[0].count);
    EXPECT_EQ(ann->GetScore(-1), 0) << "the entries are cleared with the claim";
}

}  // namespace
