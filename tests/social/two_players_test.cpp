// Two players on one real plumtide-server, end to end: one makes an account on the sign-in panel,
// the other signs in with an account made by the admin command; they become friends on the
// friends page, see each other on the map, ask for and send lives through the inbox, the
// cooldowns hold until midnight, and a present whose delete fails at first is granted once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/http_client.h"
#include "engine/key_value_store.h"
#include "engine/random.h"
#include "engine/services/social_network.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/map/level_button.h"
#include "game/map/level_map.h"
#include "game/map/map_location.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "game/scene/scene_builder.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/shop/costume_button.h"
#include "game/social/friends_page.h"
#include "game/social/message_box_child.h"
#include "game/social/sign_in_page.h"
#include "game/social/social_assistant.h"
#include "game/social/social_network_state.h"
#include "game/social/text_entry.h"
#include "platform/social/graph_social_network.h"
#include "tests/support/server_process.h"

using namespace Kestrel;

namespace {
int64_t g_now = 0;
int64_t Clock() { return g_now; }

// Stands between a player and the server and, while told to, refuses every delete of messages,
// as a backend that is failing would.
class FaultProxy {
public:
    explicit FaultProxy(int target) : target_(target) {
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            if (failDeletes && req.body.find("DeleteRequest") != std::string::npos) {
                ++refused;
                res.status = 503;
                res.set_content(R"({"message":"Service Unavailable"})", "application/json");
                return;
            }
            httplib::Client c("127.0.0.1", target_);
            httplib::Headers h;
            for (const char* name : {"x-api-key", "Authorization"})
                if (req.has_header(name)) h.emplace(name, req.get_header_value(name));
            auto r = c.Post(req.path, h, req.body, "application/json");
            if (!r) {
                res.status = 502;
                return;
            }
            res.status = r->status;
            res.set_content(r->body, "application/json");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FaultProxy() {
        server_.stop();
        thread_.join();
    }
    std::string gatewayUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/prod/"; }
    std::atomic<bool> failDeletes{false};
    std::atomic<int> refused{0};

private:
    int target_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// One run of the game by one player: the player's store and sign-in file, the main scene, the
// desktop's social network on the server.
class Session {
public:
    Session(const std::string& folder, const Testing::ServerProcess& server, const std::string& gateway)
        : network_(Options(folder, server)), world_(std::make_unique<Engine::World>()) {
        Engine::Random::InitState(7);
        Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>(folder + "/player.store"));
        Engine::Application::ReportConnectionResult(true);
        Engine::SocialNetwork::Install(&network_);
        scene_ = BuildMainScene(*world_);
        EXPECT_EQ(scene_.errors, "");
        ServerAssistant::main->settings.gatewayBaseUrl = gateway;
        ServerAssistant::main->settings.apiKey = Testing::ServerProcess::kApiKey;
        ServerAssistant::main->settings.identityPoolId = Testing::ServerProcess::kPool;
        Tick(2);
    }
    ~Session() {
        if (ProfileAssistant::main) ProfileAssistant::main->SaveUserInventory();
        Engine::KeyValueStore::main().Save();
        world_.reset();
        Engine::HttpClient::Shutdown();
        Engine::SocialNetwork::Install(nullptr);
        SocialState::Uninstall(&SocialNetworkState::Get());
    }

    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) world_->Tick(1.f / 60);
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            world_->Tick(1.f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }
    bool Run(Engine::Routine r) {
        Engine::RoutineHandle h = SocialAssistant::main->StartCoroutine(std::move(r));
        return RunUntil([&h] { return h.done(); });
    }
    // Shows `page` once the interface is free (the map may still be opening after a sign-in).
    bool Show(const char* page) {
        return RunUntil([page] {
            UIAssistant* ui = UIAssistant::main;
            if (ui->CurrentPage == page && CPanel::Settled()) return true;
            if (CPanel::Settled()) ui->ShowPage(page, true, true);
            return false;
        });
    }
    // Signs in through the sign-in panel, as the player would type it.
    bool SignIn(const std::string& account, const std::string& password, bool create, const std::string& name = "") {
        Engine::RoutineHandle login = SocialAssistant::main->StartCoroutine(SocialAssistant::main->FBLogin());
        if (!RunUntil([] { return SignInPage::main && UIAssistant::main->GetPanelVisible(Pages::SignIn) && CPanel::Settled(); })) return false;
        SignInPage::main->account->SetValue(account);
        SignInPage::main->password->SetValue(password);
        SignInPage::main->displayName->SetValue(name);
        SignInPage::main->Submit(create);
        return RunUntil([&login] { return login.done(); }) && SocialState::IsLoggedIn();
    }
    // The inbox page's row of one kind presses its button and the row's work ends.
    bool PressRow(const std::string& rowName) {
        if (!Show(Pages::MessageBox)) {
            ADD_FAILURE() << "the inbox page did not open (on " << UIAssistant::main->CurrentPage << ")";
            return false;
        }
        MessageBoxChild* row = nullptr;
        if (!RunUntil([&] {
                std::vector<MessageBoxChild*> rows;
                UIAssistant::main->FindPanel(Pages::MessageBox)->gameObject->GetComponentsInChildren(rows, true);
                for (MessageBoxChild* r : rows)
                    if (r->gameObject->name == rowName && r->gameObject->activeSelf()) row = r;
                return row != nullptr;
            })) {
            ADD_FAILURE() << "no row " << rowName;
            return false;
        }
        row->ButtonAction();
        Tick(2);
        return RunUntil([] { return !UIAssistant::main->GetPanelVisible(Pages::LoadingSimple) && CPanel::Settled(); });
    }
    // The map shows `id` on the button of `level`.
    bool OnTheMapAt(const std::string& id, int level) {
        // The map of the player's stage, built afresh as when it opens.
        if (FieldAssistant* field = FieldAssistant::main; field && field->currentStage < 0) {
            Engine::RoutineHandle stage = field->LoadEpisode(profile().CurrentStage());
            if (!RunUntil([&stage] { return stage.done(); })) return false;
        }
        if (!Show(Pages::LevelList) || !LevelMap::main) return false;
        LevelMap::main->Refresh();
        return RunUntil([&] {
            if (!LevelMap::main) return false;
            for (const auto& [index, location] : LevelMap::main->locationsList) {
                if (!location) continue;
                std::vector<LevelButton*> buttons;
                location->gameObject->GetComponentsInChildren(buttons, true);
                for (LevelButton* b : buttons)
                    if (b->level == level && b->transform->Find("icon_" + id)) return true;
            }
            return false;
        }, 600);
    }

    UserProfile& profile() { return *ProfileAssistant::main->local_profile; }
    SocialAssistant& social() { return *SocialAssistant::main; }

private:
    static Platform::GraphSocialOptions Options(const std::string& folder, const Testing::ServerProcess& server) {
        Platform::GraphSocialOptions o;
        o.baseUrl = server.socialUrl();
        o.tokenFile = folder + "/social_signin.json";
        return o;
    }
    Platform::GraphSocialNetwork network_;
    std::unique_ptr<Engine::World> world_;
    MainScene scene_;
};

std::string Folder(const char* who) {
    std::string base = std::filesystem::temp_directory_path() / ("plumtide-two-" + std::to_string(::getpid()) + "-" + who);
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    return base;
}
}  // namespace

TEST(TwoPlayers, FriendsSeeEachOtherSendLivesAndPresentsOnARealServer) {
    Testing::ServerProcess server(PLUMTIDE_SERVER_BINARY);
    ASSERT_TRUE(server.running()) << "plumtide-server did not start";
    ASSERT_TRUE(server.AddUser("bee", "Bee Baker", "pw-bee"));
    FaultProxy proxy(server.port());
    // A morning: midnight is a few hours away.
    const Engine::DateTime today = Engine::DateTime::Now().Date();
    g_now = today.AddHours(9).ToUniversalTime().Ticks();
    Engine::DateTime::SetClockForTesting(Clock);
    const std::string anna = Folder("anna"), bee = Folder("bee");

    {  // Anna makes her account on the sign-in panel, adds Bee by name and asks her for a life.
        Session a(anna, server, server.gatewayUrl());
        ASSERT_TRUE(a.Show(Pages::LevelList));
        ASSERT_TRUE(a.SignIn("anna", "pw-anna", true, "Anna"));
        EXPECT_EQ(SocialAssistant::GetFbId(), "anna");
        ASSERT_TRUE(a.Show(Pages::Friends));
        ASSERT_TRUE(FriendsPage::main);
        EXPECT_EQ(FriendsPage::main->ownId->text, "anna");
        FriendsPage::main->friendField->SetValue("Bee Baker");
        FriendsPage::main->AddFriend();
        ASSERT_TRUE(a.RunUntil([&] { return a.social().fbusers.Find("bee") && a.social().gameusers.Find("4"); }));
        EXPECT_EQ(a.social().fbusers.Find("bee")->friendtype, FriendType::GAMEFRIEND);

        a.profile().current_level = 5;
        a.profile()["life"] = 3;
        Engine::RoutineHandle info = ServerAssistant::main->UpdateGameInfo();
        ASSERT_TRUE(a.RunUntil([&] { return info.done(); }));
        auto asked = std::make_shared<std::optional<bool>>();
        a.social().FBAskLives({"bee"}, [asked](bool ok) { *asked = ok; });
        ASSERT_TRUE(a.RunUntil([&] { return asked->has_value(); }));
        EXPECT_TRUE(**asked);
        // The same day again: no second ask.
        asked->reset();
        a.social().FBAskLives({"bee"}, [asked](bool ok) { *asked = ok; });
        ASSERT_TRUE(a.RunUntil([&] { return asked->has_value(); }));
        EXPECT_FALSE(**asked);
    }

    {  // Bee signs in, sees Anna on level 5 and her ask, answers it.
        Session b(bee, server, server.gatewayUrl());
        // With lives to spare: the map opens without the no-lives popups over the inbox.
        b.profile()["life"] = 5;
        ASSERT_TRUE(b.Show(Pages::LevelList));
        ASSERT_TRUE(b.SignIn("bee", "pw-bee", false));
        ASSERT_TRUE(b.social().gameusers.Find("anna"));
        EXPECT_EQ(b.social().gameusers.Find("anna")->Level(), 5);
        EXPECT_TRUE(b.OnTheMapAt("anna", 5));
        ASSERT_EQ(b.social().MessagesOf(FBMessageType::AL, "").size(), 1u);
        ASSERT_TRUE(b.PressRow("Asks"));
        EXPECT_TRUE(b.social().MessagesOf(FBMessageType::AL, "").empty());
        EXPECT_FALSE(b.profile().CanSendLife("anna"));
        b.profile().current_level = 8;
        Engine::RoutineHandle info = ServerAssistant::main->UpdateGameInfo();
        ASSERT_TRUE(b.RunUntil([&] { return info.done(); }));
    }

    {  // Anna comes back signed in, takes Bee's life, sees her on level 8, asks again after midnight
       // and sends her a present.
        Session a(anna, server, server.gatewayUrl());
        EXPECT_TRUE(SocialState::IsLoggedIn()) << "the sign-in is kept for the next run";
        ASSERT_TRUE(a.Run(a.social().PreProcessUsers()));
        EXPECT_EQ(a.profile().Count("life"), 3);
        ASSERT_TRUE(a.PressRow("Lives"));
        EXPECT_EQ(a.profile().Count("life"), 4);
        EXPECT_TRUE(a.OnTheMapAt("bee", 8));
        EXPECT_FALSE(a.profile().CanAskLife("bee"));
        g_now += Engine::TimeSpan::FromHours(16).ticks;  // past midnight
        EXPECT_TRUE(a.profile().CanAskLife("bee"));
        auto asked = std::make_shared<std::optional<bool>>();
        a.social().FBAskLives({"bee"}, [asked](bool ok) { *asked = ok; });
        ASSERT_TRUE(a.RunUntil([&] { return asked->has_value(); }));
        EXPECT_TRUE(**asked);

        CostumeButton::costumeInfo = {"m_crown", 450};
        a.profile()["coins"] = 1000;
        auto gave = std::make_shared<std::optional<bool>>();
        ASSERT_TRUE(a.Run(a.social().SendPresentTo({"bee"}, [gave](bool ok) { *gave = ok; })));
        EXPECT_EQ(gave->value_or(false), true);
        EXPECT_EQ(a.profile().Count("coins"), 550);
    }

    {  // Bee's backend fails her deletes at first: the present is not granted until one succeeds,
       // then once.
        Session b(bee, server, proxy.gatewayUrl());
        ASSERT_TRUE(b.Run(b.social().PreProcessUsers()));
        ASSERT_EQ(b.social().MessagesOf(FBMessageType::SI, "m_crown").size(), 1u);
        proxy.failDeletes = true;
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_TRUE(b.PressRow("Present_m_crown"));
            EXPECT_FALSE(b.profile().AvailableCostume("m_crown"));
        }
        EXPECT_GT(proxy.refused.load(), 0);
        proxy.failDeletes = false;
        ASSERT_TRUE(b.PressRow("Present_m_crown"));
        ASSERT_TRUE(b.profile().AvailableCostume("m_crown"));
        const Engine::DateTime end = b.profile().costume["m_crown"];
        EXPECT_EQ(end, Engine::DateTime::Now().AddDays(ProjectParameters::main->costume_day));
        ASSERT_TRUE(b.Run(b.social().PreProcessUsers()));
        EXPECT_TRUE(b.social().MessagesOf(FBMessageType::SI, "m_crown").empty());
        EXPECT_EQ(b.profile().costume["m_crown"], end);
        // Anna's second ask arrived after midnight.
        EXPECT_EQ(b.social().MessagesOf(FBMessageType::AL, "").size(), 1u);
    }
    Engine::DateTime::SetClockForTesting(nullptr);
    std::filesystem::remove_all(anna);
    std::filesystem::remove_all(bee);
}
