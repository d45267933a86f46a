// The cloud sync and the title screen in the whole main scene, against a local server that
// records what the game sends and answers as the test scripts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/profile/cross_promotion.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/next_levels_date.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/profile_keys.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/sync_assistant.h"
#include "game/rewards/achievements_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "tests/profile/capture_server.h"
#include "tests/profile/profile_fixture.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Engine::Json;
using profile_test::CaptureServer;
using profile_test::FakeSignIn;
using Testing::BoardFixture;

namespace {
// SetUp puts the pool into the server settings, and the first full sync test expects it back as
// IdentityPoolId in the request. The guest identity stands for a signed-out player: tests either
// store it under the guest key beforehand or let an answer hand it out.
constexpr const char* kPool = "eu-west-1:11111111-2222-4333-8444-555555555555";
constexpr const char* kGuest = "eu-west-1:aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

// A sync answer: the records (key and value, null for none), the count and the identity.
std::string SyncAnswer(const std::vector<std::pair<std::string, Json>>& records, int64_t count,
                       const std::string& identity) {
    Json list = Json::array();
    // Each record gets the dataset's count as its own SyncCount, so an answer built here cannot
    // mix records of different counts. A nullptr in the list turns into a JSON null, which is how
    // a test sends a key without a value.
    for (const auto& [k, v] : records) list.push_back({{"Key", k}, {"Value", v}, {"SyncCount", count}});
    return Engine::ToCompactJson(Json{{"Records", list}, {"DatasetSyncCount", count}, {"IdentityId", identity}});
}

// Structured members such as Episode, Tournament and Config are passed in as strings that hold
// JSON themselves. The receiver therefore parses twice, once for the answer and once for each such
// member, and the tests can break either layer separately.
std::string VersionAnswer(const Json& item) { return Engine::ToCompactJson(Json{{"Item", item}}); }
}  // namespace

// Builds the whole main scene for each test and points its server service at a capture server. The
// test thread runs the frames while the server answers on its own thread, so whatever depends on
// an answer is awaited with RunUntil or Finish, never checked straight after the call. The service
// pointers are borrowed from the scene and hold only as long as the scene in fx does.
class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<BoardFixture>();
        server = fx->scene.Get<ServerAssistant>();
        sync = fx->scene.Get<SyncAssistant>();
        profiles = fx->scene.Get<ProfileAssistant>();
        ui = fx->scene.Get<UIAssistant>();
        // A failed ASSERT here leaves SetUp, and gtest then skips the test body, so neither the
        // lines below nor the tests need to check these pointers for null again.
        ASSERT_TRUE(server && sync && profiles && ui);
        server->settings.gatewayBaseUrl = capture.Base();
        server->settings.apiKey = "AbVvQvKrPrAiJuImQhMbWaEtIn9285086449NrBb";
        server->settings.identityPoolId = kPool;
        server->settings.platformName = "LinuxPlayer";
        Engine::Application::version = "1.9.5";
        Engine::Application::ReportConnectionResult(true);
        // The listener captures its own shared reference to the list, not the fixture, so it can
        // write to the list for as long as it is registered. The member shown refers to the same
        // list, and clearing it there empties it for the listener too.
        auto pages = std::make_shared<std::vector<std::string>>();
        shown = pages;
        pageToken = UIAssistant::onShowPage.AddListener([pages](const std::string& p) { pages->push_back(p); });
    }
    // Sign-in, platform, version, offline flag, next-levels date and loaded level are
    // process-wide, so whatever a test changed has to be put back here or the next test starts
    // with it. The HTTP client is shut down while the scene still exists, and the capture server,
    // being a member, outlives both.
    void TearDown() override {
        UIAssistant::onShowPage.RemoveListener(pageToken);
        SocialState::Install(nullptr);
        Engine::Application::ForceOffline(false);
        Engine::Application::platform = Engine::RuntimePlatform::LinuxPlayer;
        Engine::Application::version = "1.0.0";
        NextLevelsDate::nextTimeLevels = Engine::DateTime::MinValue();
        LevelProfile::main.reset();
        Engine::HttpClient::Shutdown();
        fx.reset();
    }

    // Runs frames in real time (the server answers on its own thread) until `done` holds.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        // The limit is wall-clock time, not a number of frames, because the answer comes from
        // another thread whose speed has nothing to do with the frame rate. A condition that is
        // never true turns this into a fixed wait, which is how tests give something unwanted the
        // time to happen.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            fx->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so a condition that came true in the very last frame
        // before the deadline still counts as met.
        return done();
    }
    // Gives false when the routine is still running after the ten seconds. Callers wrap it in
    // ASSERT_TRUE, so a sync that hangs fails its test instead of blocking the run.
    bool Finish(const Engine::RoutineHandle& h) { return RunUntil([&] { return h.done(); }); }
    // Keeps only the requests to the sync path. Version queries and error logs reach the same
    // server, so a test that means syncs counts them here, while arrived() and Requests() are used
    // where any traffic matters.
    std::vector<profile_test::Captured> Syncs() {
        std::vector<profile_test::Captured> out;
        for (auto& r : capture.Requests())
            if (r.path == "/prod/cognito/") out.push_back(r);
        return out;
    }
    bool Shown(const std::string& page) const { return std::count(shown->begin(), shown->end(), page) > 0; }
    // Goes through local_profile on every call instead of keeping a reference, so a check made
    // after a sync reads whatever profile the service holds at that moment.
    UserProfile& Profile() { return *profiles->local_profile; }

    CaptureServer capture;
    std::unique_ptr<BoardFixture> fx;
    ServerAssistant* server = nullptr;
    SyncAssistant* sync = nullptr;
    ProfileAssistant* profiles = nullptr;
    UIAssistant* ui = nullptr;
    std::shared_ptr<std::vector<std::string>> shown;
    Engine::Event<const std::string&>::Token pageToken = 0;
};

TEST_F(SyncTest, TheSynchronisedKeysAreEveryProfileKeyButThePauseAdvertTime) {
    // The loop below looks up 27 keys as well. With the size fixed at 27, finding each of them
    // leaves no room for an additional key, so a newly synchronised key has to be added to the
    // list and to the number together.
    EXPECT_EQ(sync->SyncKeys.size(), 27u);
    EXPECT_EQ(sync->SyncKeys.front(), "pf_last_save");
    EXPECT_EQ(sync->SyncKeys.back(), "pf_next_life_time_ads");
    for (std::string_view key :
         {ProfileKeys::keyLastSave, ProfileKeys::keyCurrentLevel, ProfileKeys::keyMovesPoint, ProfileKeys::keyTournamentTurn,
          ProfileKeys::keyAgreeTermsVersion, ProfileKeys::keyWeekRewardCount, ProfileKeys::keyNextLifeTime,
          ProfileKeys::keyEndLimitLifeTime, ProfileKeys::keyNextLifeTimeAds, ProfileKeys::keyDailyReward,
          ProfileKeys::keyWeekReward, ProfileKeys::keyHourlyReward, ProfileKeys::keyNextQuestTime, ProfileKeys::keyDoneQuest,
          ProfileKeys::keyFacebookID, ProfileKeys::keyRateItTime, ProfileKeys::keyGotRewards, ProfileKeys::keyInventory,
          ProfileKeys::keyAchievement, ProfileKeys::keyQuest, ProfileKeys::keyScore, ProfileKeys::keyLifeAskTime,
          ProfileKeys::keyLifeSendTime, ProfileKeys::keyMapRewards, ProfileKeys::keyCostume, ProfileKeys::keyInstallDate,
          ProfileKeys::keyFirstPass})
        EXPECT_NE(std::find(sync->SyncKeys.begin(), sync->SyncKeys.end(), key), sync->SyncKeys.end()) << key;
    // Both keys are given a value first, because a record that was missing merely for being unset
    // would prove nothing. One is a profile key that is deliberately left out, the other a setting
    // that is no profile key at all.
    KestrelPrefs::SetString("pf_next_pause_time_ads", "5");
    KestrelPrefs::SetString("set_Music", "False");
    for (const auto& [key, text] : sync->ActiveRecords()) {
        EXPECT_NE(key, "pf_next_pause_time_ads");
        EXPECT_NE(key, "set_Music");
    }
}

TEST_F(SyncTest, ASyncWritesTheProfileFirstSendsTheKeysAndTakesTheAnswer) {
    KestrelPrefs::SetString(SyncAssistant::keyGuestIdentity, kGuest);
    KestrelPrefs::SetString(SyncAssistant::keyGuestSyncCount, "4");
    sync->Awake();  // the counts are read when the sync service is created
    Profile().current_level = 7;  // not saved yet: the sync saves it before it sends
    // Each of the four records meets a different fate: the level is taken, the pause advert time
    // is refused, the null is stored as empty text, and the unknown key is dropped. The answer's
    // count 9 replaces the 4 that was stored and sent.
    capture.answer = SyncAnswer({{"pf_current_level", "12"},
                                 {"pf_next_pause_time_ads", "999"},
                                 {"pf_quest", nullptr},
                                 {"not_a_profile_key", "x"}},
                                9, kGuest);
    ASSERT_TRUE(Finish(sync->SynchronizeAsync(false)));

    ASSERT_EQ(Syncs().size(), 1u);
    Json body = Json::parse(Syncs()[0].body);
    EXPECT_EQ(body["IdentityId"], kGuest);
    EXPECT_EQ(body["IdentityPoolId"], kPool);
    EXPECT_FALSE(body.contains("Token")) << "a guest has no token";
    EXPECT_EQ(body["Dataset"]["DatasetSyncCount"], 4);
    EXPECT_EQ(body["Dataset"]["Name"], "UserInfo");
    // The 7 was set in memory only, so finding it in the request shows that the profile was
    // written to the store before the records were collected from it. Since nobody touches the
    // level while the request is out, the answer's 12 may then replace it.
    EXPECT_EQ(body["Dataset"]["RecordPatches"]["pf_current_level"], "7");
    EXPECT_FALSE(body["Dataset"]["RecordPatches"].contains("pf_next_pause_time_ads"));

    EXPECT_TRUE(sync->isSyncDone);
    EXPECT_FALSE(sync->isFirstSyn);
    EXPECT_EQ(Profile().current_level, 12) << "the profile is read again from what the answer wrote";
    EXPECT_EQ(KestrelPrefs::GetString("pf_quest", "unset"), "") << "a null value is stored as empty text";
    EXPECT_FALSE(KestrelPrefs::HasKey("not_a_profile_key"));
    EXPECT_NE(KestrelPrefs::GetString("pf_next_pause_time_ads"), "999") << "that key stays on the device";
    EXPECT_EQ(sync->GuestSyncCount, 9);
    EXPECT_EQ(KestrelPrefs::GetString(SyncAssistant::keyGuestSyncCount), "9");
    EXPECT_EQ(KestrelPrefs::GetString(SyncAssistant::keyFBSyncCount), "");
    EXPECT_EQ(AchievementsAssistant::main->GetCurrentCount("facebook_login"), 0) << "a guest has not signed in";
}

// The sign-in decides which pair of identity and count a sync uses. Here the guest identity is
// stored and the social one is not, so the request must carry an empty identity and the social
// count 3. The identity in the answer is then filed under the social key, leaving the guest's
// alone.
TEST_F(SyncTest, SignedInTheTokenTravelsAndANewIdentityGoesToTheSocialKey) {
    FakeSignIn ann("1001");
    SocialState::Install(&ann);
    KestrelPrefs::SetString(SyncAssistant::keyGuestIdentity, kGuest);
    KestrelPrefs::SetString(SyncAssistant::keyFBSyncCount, "3");
    sync->Awake();
    const std::string social = "eu-west-1:99999999-8888-4777-8666-555555555555";
    capture.answer = SyncAnswer({}, 5, social);
    ASSERT_TRUE(Finish(sync->SynchronizeAsync(false)));
    Json body = Json::parse(Syncs().at(0).body);
    EXPECT_EQ(body["IdentityId"], "") << "the social identity is not known on this device yet";
    EXPECT_EQ(body["Token"], "token");
    EXPECT_EQ(body["Dataset"]["DatasetSyncCount"], 3);
    EXPECT_EQ(KestrelPrefs::GetString(SyncAssistant::keyFBIdentity), social);
    EXPECT_EQ(KestrelPrefs::GetString(SyncAssistant::keyGuestIdentity), kGuest) << "the guest's identity stays";
    EXPECT_EQ(sync->FBSyncCount, 5);
    EXPECT_EQ(sync->GetIdentityId(), social);
    EXPECT_EQ(AchievementsAssistant::main->GetCurrentCount("facebook_login"), 1)
        << "a signed-in sync counts the sign-in, on the profile the answer gave";
    // The identity is chosen at the time of the call, so signing out brings the guest's back
    // without another sync. It also takes the pointer to the local sign-in object away before that
    // object is destroyed.
    SocialState::Install(nullptr);
    EXPECT_EQ(sync->GetIdentityId(), kGuest);
}

TEST_F(SyncTest, SyncsOverlapUntilTheFirstHasFinishedAndTakeTurnsAfterwards) {
    // While hold is set the server keeps requests unanswered, so the number that have arrived
    // shows which syncs were let through. Two arrive in the first round, but only one more in the
    // second, because a sync has finished by then and later ones queue.
    capture.hold = true;
    Engine::RoutineHandle first = sync->SynchronizeAsync(false);
    Engine::RoutineHandle second = sync->SynchronizeAsync(false);
    ASSERT_TRUE(RunUntil([&] { return capture.arrived() == 2; })) << "before the first has finished, both go out";
    capture.hold = false;
    ASSERT_TRUE(Finish(first) && Finish(second));

    capture.hold = true;
    Engine::RoutineHandle third = sync->SynchronizeAsync(false);
    Engine::RoutineHandle fourth = sync->SynchronizeAsync(false);
    ASSERT_TRUE(RunUntil([&] { return capture.arrived() == 3; }));
    // There is no event to wait for when a request must not come, so frames run for a fixed 0.2
    // seconds and the result is ignored. The check after it carries the test.
    RunUntil([] { return false; }, 0.2);
    EXPECT_EQ(capture.arrived(), 3) << "the fourth waits for the third";
    EXPECT_FALSE(fourth.done());
    capture.hold = false;
    ASSERT_TRUE(Finish(third) && Finish(fourth));
    EXPECT_EQ(capture.arrived(), 4) << "and then sends its own request";
    // Four requests were sent in all, and the two at once come from the first round alone. A third
    // overlapping request, or a pair that failed to overlap at the start, would change this
    // maximum.
    EXPECT_EQ(capture.maxInFlight(), 2);
}

TEST_F(SyncTest, WithoutANetworkASyncIsDoneAtOnceAndSendsNothing) {
    // Set beforehand so that the check below can tell a cleared flag from one that was never
    // touched. The early exit for a missing network has to come after the block is cleared.
    sync->needtoBlock = true;
    Engine::Application::ForceOffline(true);
    Engine::RoutineHandle h = sync->SynchronizeAsync(true);
    EXPECT_TRUE(h.done()) << "done within the call";
    EXPECT_TRUE(sync->isSyncDone);
    EXPECT_TRUE(sync->isFirstSyn) << "nothing has been answered";
    EXPECT_FALSE(sync->needtoBlock);
    EXPECT_FALSE(ui->GetPanelVisible("LoadingSimple"));
    EXPECT_EQ(capture.arrived(), 0);

    // No backend at all (an embedded server that did not start) counts the same.
    Engine::Application::ForceOffline(false);
    server->settings.gatewayBaseUrl = "embedded";
    EXPECT_TRUE(sync->SynchronizeAsync(false).done());
    EXPECT_EQ(capture.arrived(), 0);
}

TEST_F(SyncTest, ARequestThatEndsWithoutAnAnswerFailsAndTheNextSyncGoesOn) {
    // A first sync finishes; the next one is held at the server while another waits behind it.
    ASSERT_TRUE(Finish(sync->SynchronizeAsync(false)));
    capture.hold = true;
    Engine::RoutineHandle held = sync->SynchronizeAsync(true);
    Engine::RoutineHandle behind = sync->SynchronizeAsync(false);
    // The two arrivals are the finished first sync and the held one. The waiting sync has sent
    // nothing yet, so it only gets to its request after the network is gone.
    ASSERT_TRUE(RunUntil([&] { return capture.arrived() == 2; }));
    // The network goes away while the waiting sync has passed its check: its request ends
    // without an answer.
    Engine::Application::ForceOffline(true);
    capture.hold = false;
    ASSERT_TRUE(Finish(held));
    ASSERT_TRUE(Finish(behind)) << "a sync without an answer must not wait forever";
    EXPECT_TRUE(sync->isSyncDone);
    EXPECT_TRUE(sync->needtoBlock) << "on the desktop a failed sync holds play";
    // Visibility is only meaningful once the panels have stopped moving, so frames run until they
    // have settled. The return value is not needed, as the next check fails if the panel stays.
    RunUntil([] { return CPanel::Settled(); });
    EXPECT_FALSE(ui->GetPanelVisible("LoadingSimple")) << "the panel goes with the sync it covered";
    Engine::Application::ForceOffline(false);
    ASSERT_TRUE(Finish(sync->SynchronizeAsync(false)));
    // Three of the four syncs reached the server: the first, the held one and this last one. The
    // one that waited ended without a request arriving, and yet it released its turn, otherwise
    // the last would never have finished.
    EXPECT_EQ(Syncs().size(), 3u);
    EXPECT_FALSE(sync->needtoBlock) << "every sync starts by clearing the block";
}

TEST_F(SyncTest, OnlyAnAbortedFirstSyncIsLoggedToTheBackend) {
    // Both conditions are needed for a log entry: the sync is the first, and the error text is
    // exactly the aborted one. The second and third case each drop one of them.
    struct Case {
        bool first;
        const char* error;
        bool logged;
    } cases[] = {{true, "Aborted.", true}, {true, "HTTP 500", false}, {false, "Aborted.", false}};
    for (const Case& c : cases) {
        const size_t before = capture.Requests().size();
        // The flags are set by hand for every case, because the handler leaves the first-sync flag
        // cleared and the done flag raised, as the checks below show. Without this the later cases
        // would run with the state of the one before.
        sync->isFirstSyn = c.first;
        sync->isSyncDone = false;
        sync->HandleSyncSuccess(std::string(c.error), std::nullopt);
        EXPECT_TRUE(sync->isSyncDone);
        EXPECT_FALSE(sync->isFirstSyn);
        RunUntil([] { return Engine::HttpClient::main().Pending() == 0; }, 2);
        // A log entry that is expected gets up to five seconds and ends the wait as soon as it
        // arrives. One that must not come costs the full 0.2 seconds, after which the count has to
        // equal the one taken before the call.
        RunUntil([&] { return capture.Requests().size() > before; }, c.logged ? 5 : 0.2);
        const auto requests = capture.Requests();
        ASSERT_EQ(requests.size(), before + (c.logged ? 1 : 0)) << c.error << " first=" << c.first;
        if (!c.logged) continue;
        Json item = Json::parse(requests.back().body)["payload"]["Item"];
        EXPECT_EQ(Json::parse(requests.back().body)["payload"]["TableName"], "SyncError");
        EXPECT_EQ(item["Action"], "Sync");
        EXPECT_EQ(item["Error"], "Aborted.");
    }
}

TEST_F(SyncTest, AFailedStartOfPlayShowsTheErrorPageOnTheDesktopOnly) {
    struct Case {
        Engine::RuntimePlatform platform;
        bool blocked;
    } cases[] = {{Engine::RuntimePlatform::LinuxPlayer, true}, {Engine::RuntimePlatform::Android, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        // Each platform gets a new scene, since a start of play leaves its mark on the services.
        // The pointers used in this loop must be fetched again, as the old ones belong to the
        // scene that is destroyed by this assignment.
        fx = std::make_unique<BoardFixture>();
        server = fx->scene.Get<ServerAssistant>();
        sync = fx->scene.Get<SyncAssistant>();
        profiles = fx->scene.Get<ProfileAssistant>();
        server->settings.gatewayBaseUrl = capture.Base();
        server->settings.identityPoolId = kPool;
        Engine::Application::platform = c.platform;
        shown->clear();
        capture.status = 500;
        sync->StartImmediate();
        // Waits for either outcome and only then checks which one it was, so a wrong result fails
        // at once with a clear message instead of running into the time limit.
        ASSERT_TRUE(RunUntil([&] { return Shown("ErrorPage") || profiles->LifeClockRunning(); }));
        EXPECT_EQ(Shown("ErrorPage"), c.blocked);
        EXPECT_EQ(profiles->LifeClockRunning(), !c.blocked);
        EXPECT_EQ(shown->front(), "Loading");
        capture.status = 200;
    }
}

TEST_F(SyncTest, TheVersionItemComparesVersionsWithoutTheirDots) {
    struct Case {
        const char* remote;
        const char* app;
        bool update;
    } cases[] = {
        {"1.10.0", "1.9.5", true},   // 195 < 1100
        {"1.2.0", "1.10.0", false},  // 1100 > 120
        {"1.0.0", "1.0.0", false},
        {"1.0.1", "1.0.0", true},
        {"one.two", "1.0.0", false},  // not a number: ignored
        {"", "1.0.0", false},
    };
    for (const Case& c : cases) {
        Engine::Application::version = c.app;
        // Cleared for each case so that a false result belongs to this comparison. The second case
        // follows one that raised the flag and would otherwise fail.
        sync->needtoUpdate = false;
        sync->HandleVersionInfo(std::nullopt, VersionAnswer({{"Version", c.remote}}));
        EXPECT_EQ(sync->needtoUpdate, c.update) << c.remote << " against " << c.app;
    }
    sync->needtoUpdate = false;
    // None of these may raise the flag or throw. The last one matters most: the app version is
    // still 1.0.0 from the table, read as 100, so a Version of 200 would announce an update if a
    // number were accepted where text is expected.
    for (const char* answer : {"", "not json", "[]", "{}", R"({"Item": "text"})", R"({"Item": {"Version": 200}})"}) {
        sync->HandleVersionInfo(std::nullopt, std::string(answer));
        EXPECT_FALSE(sync->needtoUpdate) << answer;
    }
    sync->HandleVersionInfo(std::string("HTTP 500"), std::nullopt);
    EXPECT_FALSE(sync->needtoUpdate);
}

TEST_F(SyncTest, TheVersionItemSetsEpisodesDatesTheTournamentTermsAndTuning) {
    std::vector<std::string> crossAds;
    // The handler writes into a local vector, so it has to be replaced before the test ends, which
    // the empty install further down does.
    CrossPromotion::Install([&crossAds](const std::string& t) { crossAds.push_back(t); });
    sync->HandleVersionInfo(
        std::nullopt,
        VersionAnswer({{"Episode", R"({"ep_0001": 3, "ep_0002": 5})"},
                       {"NextLevels", "2026-04-01"},
                       {"Tournament", R"({"enddate": "2026-03-11T03:00:00.000Z", "turn": 4, "time": 90})"},
                       {"Terms", "1.2"},
                       {"Config", R"({"ct_moves": 2, "ct_quest_coins": 25, "ct_wait_time_reward_ads": 15,
                                      "ct_count_interstitial": 4, "ct_block_interstitial_level": 6,
                                      "on_move_video": 0, "on_move_extra": 5})"},
                       {"CrossAds", R"({"OneLink": []})"}}));
    FieldAssistant* field = fx->scene.Get<FieldAssistant>();
    EXPECT_EQ(field->episodever.at("ep_0001"), 3);
    EXPECT_EQ(field->episodever.at("ep_0002"), 5);
    // A plain date means midnight on the device's own calendar, whereas the tournament's end
    // carries a Z and is an instant in UTC that is converted to local time. Outside UTC the two
    // readings differ, so they must not share one rule.
    EXPECT_EQ(NextLevelsDate::nextTimeLevels,
              Engine::DateTime::FromParts(2026, 4, 1, 0, 0, 0, Engine::DateTimeKind::Local));
    const ProjectParameters& p = *fx->scene.Get<ProjectParameters>();
    EXPECT_EQ(p.tournament_endDate,
              Engine::DateTime::FromParts(2026, 3, 11, 3, 0, 0, Engine::DateTimeKind::Utc).ToLocalTime());
    EXPECT_EQ(p.tournament_turn, 4);
    EXPECT_EQ(p.tournament_timeleft, 90);
    // The terms version follows the same rule as the app version: the dot is dropped and "1.2"
    // becomes 12.
    EXPECT_EQ(sync->termsVersion, 12);
    EXPECT_EQ(fx->scene.Get<SessionAssistant>()->configuredMoveCountAdj, 2);
    EXPECT_EQ(p.quest_coins, 25);
    EXPECT_EQ(p.wait_time_reward_ads, 15);
    EXPECT_EQ(p.count_interstitial, 4);
    EXPECT_EQ(p.block_interstitial_level, 6);
    EXPECT_EQ(p.on_move_video, 0);
    EXPECT_EQ(p.on_move_extra, 5);
    EXPECT_EQ(crossAds, std::vector<std::string>{R"({"OneLink": []})"});
    CrossPromotion::Install({});

    // Unreadable members: dates become the minimum time, numbers keep their values.
    sync->HandleVersionInfo(std::nullopt,
                            VersionAnswer({{"NextLevels", "2026-02-30"},
                                           {"Tournament", R"({"enddate": "tomorrow", "turn": "x"})"},
                                           {"Terms", "latest"},
                                           {"Config", R"({"ct_quest_coins": "many", "ct_moves": 1.5})"}}));
    EXPECT_EQ(NextLevelsDate::nextTimeLevels, Engine::DateTime::MinValue());
    EXPECT_EQ(p.tournament_endDate, Engine::DateTime::MinValue());
    EXPECT_EQ(p.tournament_turn, 4);
    EXPECT_EQ(sync->termsVersion, 12);
    EXPECT_EQ(p.quest_coins, 25);
    EXPECT_EQ(fx->scene.Get<SessionAssistant>()->configuredMoveCountAdj, 2);
    // An array, a broken text and a bare number: the first and last parse without error yet are no
    // objects. Members of such a value must not be looked up, and all earlier settings stay.
    for (const char* bad : {"[1]", "{", "7"})
        sync->HandleVersionInfo(std::nullopt, VersionAnswer({{"Config", bad}, {"Tournament", bad}, {"Episode", bad}}));
    EXPECT_EQ(p.quest_coins, 25);
    EXPECT_EQ(field->episodever.at("ep_0001"), 3);
}

TEST_F(SyncTest, TheTitleShowsTheTermsUntilTheCurrentVersionIsAccepted) {
    struct Case {
        Json item;
        int accepted;
        bool terms;
    } cases[] = {
        {Json{{"Terms", "3"}}, 2, true},
        {Json{{"Terms", "2"}}, 2, false},
        {Json::object(), 0, false},  // no terms version: 0, always accepted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.dump());
        // The third case has no Terms member to overwrite what the second left behind. With 2
        // still in place and 0 accepted the terms would be shown, so the version goes back to 0
        // first.
        sync->termsVersion = 0;
        Profile().agree_terms_version = c.accepted;
        capture.answer = VersionAnswer(c.item);
        shown->clear();
        ASSERT_TRUE(Finish(sync->StartTitle()));
        EXPECT_EQ(shown->front(), "TitleUI");
        EXPECT_EQ(Shown("Terms"), c.terms);
    }
}

TEST_F(SyncTest, AnUpdateAnnouncedAtTheTitleIsShownOnce) {
    // SetUp runs the app as 1.9.5, so the comparison is 200 against 195 and an update is due.
    capture.answer = VersionAnswer({{"Version", "2.0.0"}});
    ASSERT_TRUE(Finish(sync->GetConfigInfo()));
    EXPECT_TRUE(Shown("Update"));
    EXPECT_FALSE(sync->needtoUpdate) << "cleared when the page is shown";
}

TEST_F(SyncTest, TheStartOfPlaySyncsLoadsTheStageAndStartsTheProfile) {
    Profile().current_level = 50;  // stage 1
    capture.answer = SyncAnswer({{"pf_current_level", "50"}}, 1, kGuest);
    // Starts at -1 so that a loader that was never called cannot be mistaken for one called with
    // stage 0. The loader itself is replaced by a stub that returns an empty handle, and the start
    // of play has to carry on from that.
    int loaded = -1;
    sync->loadEpisode = [&loaded](int stage) {
        loaded = stage;
        return Engine::RoutineHandle();
    };
    sync->StartImmediate();
    sync->StartImmediate();  // a second press while play is being prepared
    ASSERT_TRUE(RunUntil([&] { return profiles->LifeClockRunning(); }));
    EXPECT_EQ(shown->front(), "Loading");
    EXPECT_EQ(Syncs().size(), 1u);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(KestrelPrefs::GetString(SyncAssistant::keyGuestIdentity), kGuest);
}

TEST_F(SyncTest, TestModeSyncsNothing) {
    fx->scene.Get<SessionAssistant>()->TestMode = true;
    EXPECT_TRUE(sync->SynchronizeAsync(true).done());
    EXPECT_TRUE(sync->isSyncDone);
    EXPECT_FALSE(ui->GetPanelVisible("LoadingSimple"));
    sync->StartImmediate();
    RunUntil([] { return false; }, 0.5);
    EXPECT_EQ(capture.arrived(), 0);
    EXPECT_FALSE(profiles->LifeClockRunning()) << "in test mode the start of play ends after the loading page";
}

TEST_F(SyncTest, WhatThePlayerDoesWhileASyncIsOutIsKept) {
    KestrelPrefs::SetString(SyncAssistant::keyGuestIdentity, kGuest);
    Profile().current_level = 5;
    Profile()["coins"] = 100;
    capture.hold = true;
    // The service holds level 5 and 100 coins too, and a score from another device.
    capture.answer = SyncAnswer({{"pf_current_level", "5"}, {"pf_inventory", R"({"coins":100})"}, {"pf_score", R"({"3":900})"}},
                                2, kGuest);
    Engine::RoutineHandle h = sync->SynchronizeAsync(false);
    // The change below must come after the sync has saved and sent the profile, or it would simply
    // travel with the request. Seeing the request at the server proves that point has passed.
    ASSERT_TRUE(RunUntil([&] { return capture.arrived() == 1; }));
    // Meanwhile a level is won and coins are spent.
    Profile().current_level = 6;
    Profile()["coins"] = 90;
    capture.hold = false;
    ASSERT_TRUE(Finish(h));
    // What changed since sending wins over the answer: the level went out as 5 and is 6 now, the
    // coins went out as 100 and are 90 now. The score for level 3 was untouched here, so the 900
    // from the answer comes in.
    EXPECT_EQ(Profile().current_level, 6);
    EXPECT_EQ(Profile().Count("coins"), 90) << "no coin comes back from the answer";
    EXPECT_EQ(Profile().GetScore(3), 900) << "what the player did not touch is taken from the answer";
}

TEST_F(SyncTest, StoredCountsThatAreNoCountReadAsNone) {
    // A negative number, a word, an empty text and a number too large for 64 bits. Each must read
    // as 0, the same as no count at all, and the 17 afterwards shows that a proper text is still
    // read.
    for (const char* text : {"-3", "many", "", "99999999999999999999"}) {
        KestrelPrefs::SetString(SyncAssistant::keyGuestSyncCount, text);
        sync->Awake();
        EXPECT_EQ(sync->GuestSyncCount, 0) << text;
    }
    KestrelPrefs::SetString(SyncAssistant::keyGuestSyncCount, "17");
    sync->Awake();
    EXPECT_EQ(sync->GuestSyncCount, 17);
    // An answer with a count that is no count leaves the known one.
    sync->UpdateRecords(R"({"DatasetSyncCount": -1, "IdentityId": 5})");
    EXPECT_EQ(sync->GuestSyncCount, 17);
    EXPECT_EQ(sync->GetIdentityId(), "");
    sync->UpdateRecords("not an answer");
    EXPECT_EQ(sync->GuestSyncCount, 17);
}

TEST_F(SyncTest, AnOfflineStartAddsFiveMovesToThatLevelOnly) {
    SessionAssistant& session = *fx->scene.Get<SessionAssistant>();
    sync->HandleVersionInfo(std::nullopt, VersionAnswer({{"Config", R"({"ct_moves": 2})"}}));
    LevelProfile::main = fx->Profile("R G B\nG B R\nB R G", {.limit = 20});
    // The player's own adjustment is part of the base, so the checks measure only what the
    // connection and the configuration add to it.
    const int base = 20 + Profile().GetControlMoves();
    Engine::Application::ForceOffline(true);
    SessionAssistant::Reset();
    // The five offline moves take the place of the two configured ones: a limit of 20 gives 25
    // before the player's adjustment, not 27. Once online the next reset gives 22, and repeating
    // it gives 22 again, since each reset starts from the level's limit.
    EXPECT_EQ(session.movesCount, base + 5);
    Engine::Application::ForceOffline(false);
    SessionAssistant::Reset();
    EXPECT_EQ(session.movesCount, base + 2) << "back online, the configured moves again";
    SessionAssistant::Reset();
    EXPECT_EQ(session.movesCount, base + 2) << "never added up over levels";
}
