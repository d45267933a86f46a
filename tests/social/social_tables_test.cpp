// The social tables: who is who (fbusers) and how far they got (gameusers), rebuilt from the
// social network and the backend; the companions; signing in and out; the rank queries.
#include <algorithm>

#include "engine/key_value_store.h"
#include "engine/random.h"
#include "engine/time.h"
#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/profile/achievement_events.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_keys.h"
#include "game/profile/tracking.h"
#include "game/session/session_assistant.h"
#include "game/shell/page_names.h"
#include "game/social/sign_in_page.h"
#include "tests/social/social_fixture.h"

using namespace Kestrel;
using namespace SocialTests;

namespace {
// Collects the keys in the table's own iteration order, so comparing the result with a list checks
// the order as well as the membership, and an extra or missing entry fails too.
std::vector<std::string> Ids(const OrderedTable<std::string, FBUserInfo>& t) {
    std::vector<std::string> ids;
    for (const auto& [id, info] : t) ids.push_back(id);
    return ids;
}
std::vector<std::string> Ids(const OrderedTable<std::string, Users>& t) {
    std::vector<std::string> ids;
    for (const auto& [id, info] : t) ids.push_back(id);
    return ids;
}
// Ids of the companions in the order the tables are expected to hold them, after the player and
// any friends. The position in this list also picks the matching entry of `npcNames`.
const std::vector<std::string> kCompanions = {"0", "1", "2", "3", "4"};
}  // namespace

TEST_F(SocialTest, AGuestHasTheCompanionsAndTheirOwnScoresByReference) {
    ASSERT_TRUE(Run(social->PreProcessUsers()));
    std::vector<std::string> expected{"Guest"};
    expected.insert(expected.end(), kCompanions.begin(), kCompanions.end());
    EXPECT_EQ(Ids(social->fbusers), expected);
    EXPECT_EQ(Ids(social->gameusers), expected);
    const FBUserInfo& me = *social->fbusers.Find("Guest");
    EXPECT_EQ(me.name, "YOU");
    EXPECT_TRUE(me.is_silhouette);
    EXPECT_EQ(me.friendtype, FriendType::ME);
    for (size_t i = 0; i < kCompanions.size(); ++i) {
        EXPECT_EQ(social->fbusers.Find(kCompanions[i])->name, SocialAssistant::npcNames[i]);
        EXPECT_EQ(social->fbusers.Find(kCompanions[i])->friendtype, FriendType::NPC);
    }
    // The player's scores are the profile's own map, and follow a replaced profile.
    Users& mine = *social->gameusers.Find("Guest");
    // Compares addresses, not contents: a copy of the scores with equal values would fail here.
    EXPECT_EQ(&mine.Scores(), &profile().score);
    // Replacing the profile destroys the old one and its map. The same `mine` reference is asked
    // again afterwards, so the entry has to look the profile up on each call; a pointer kept from
    // the rebuild would now dangle.
    ProfileAssistant::main->local_profile = std::make_unique<UserProfile>();
    EXPECT_EQ(&mine.Scores(), &profile().score);
    // Nobody signed in: no backend read was even tried.
    EXPECT_EQ(backend.Requests("UserGameInfo"), 0u);
}

TEST_F(SocialTest, ASignedInRebuildReadsThePlayerFriendsAndTheirProgress) {
    // Only cat gets a picture. Bob stays without one, so the silhouette flag is checked both ways
    // further down.
    network.FindAccount("cat")->pictureUrl = "http://pictures.test/cat.png";
    SignInAs("ann");
    // `Scores` is JSON text inside a string field, so it is parsed a second time. Keys 0 and -1
    // are the tournament entries: their 900 and 800 must not come through, while level 3's 5000
    // must.
    backend.gameInfo["bob"] = {{"FbId", "bob"}, {"CurrentLevel", "7"}, {"Scores", R"({"0":900,"-1":800,"3":5000})"}};
    backend.gameInfo["cat"] = {{"FbId", "cat"}, {"CurrentLevel", "12"}};
    // Starts at -1 so that an event that never came can be told from a reported count of 0. The
    // listener takes only a forced event, meaning the count is expected as an absolute value.
    int gameFriends = -1;
    AchievementEvents::Install([&](std::string_view type, int count, bool force) {
        if (type == "facebook_gamefreinds" && force) gameFriends = count;
    });
    ASSERT_TRUE(Run(social->PreProcessUsers()));
    // The listener writes to a local of this test, so it must not stay installed once the test
    // ends.
    AchievementEvents::Install({});

    std::vector<std::string> expected{"ann", "bob", "cat"};
    expected.insert(expected.end(), kCompanions.begin(), kCompanions.end());
    EXPECT_EQ(Ids(social->fbusers), expected);
    const FBUserInfo& me = *social->fbusers.Find("ann");
    EXPECT_EQ(me.name, "Ann");
    EXPECT_EQ(me.friendtype, FriendType::ME);
    EXPECT_EQ(profile().name, "Ann");
    EXPECT_EQ(profile().email, "ann@example.com");
    EXPECT_EQ(gameFriends, 2);
    ASSERT_NE(std::find(network.graphReads.begin(), network.graphReads.end(), social->FriendsQuery()), network.graphReads.end());
    EXPECT_EQ(social->FriendsQuery(), "/me/friends?fields=id,name,picture.width(64).height(64)&limit=50");

    // Stored scores give level 3; the tournament entries stay as the tournament data set them.
    const Users& bob = *social->gameusers.Find("bob");
    EXPECT_EQ(bob.Level(), 7);
    EXPECT_EQ(bob.Scores().at(3), 5000);
    EXPECT_EQ(bob.Scores().at(0), 0);
    EXPECT_EQ(bob.Scores().at(-1), 0);
    EXPECT_EQ(bob.fbUser.name, "Bob");
    EXPECT_TRUE(bob.fbUser.is_silhouette);
    // No scores: the level all the same, no level scores.
    const Users& cat = *social->gameusers.Find("cat");
    EXPECT_EQ(cat.Level(), 12);
    // The two entries are the tournament keys 0 and -1, which exist even when the backend item
    // carries no scores.
    EXPECT_EQ(cat.Scores().size(), 2u);
    EXPECT_EQ(cat.fbUser.img_url, "http://pictures.test/cat.png");
    EXPECT_FALSE(cat.fbUser.is_silhouette);
}

TEST_F(SocialTest, FriendsProgressAnswersThatAreDamagedChangeNothing) {
    SignInAs("ann");
    ASSERT_TRUE(Run(social->PreProcessUsers()));
    const size_t before = social->gameusers.size();
    // Goes from no text at all to items of the wrong shape: a bare number, an id that is a number,
    // and an item with no id. None of them names a user, so the table must keep its size.
    for (const char* answer : {"", "not json", "[]", R"({"Responses":{}})", R"({"Responses":{"UserGameInfo":{}}})",
                               R"({"Responses":{"UserGameInfo":[7,{"FbId":3},{"Scores":"{}"}]}})"}) {
        social->CBRequestFriendsData(std::nullopt, std::string(answer));
        EXPECT_EQ(social->gameusers.size(), before) << answer;
    }
    // The answer itself is well formed here. The error passed beside it decides, and zed must not
    // be added.
    social->CBRequestFriendsData(std::string("timed out"), std::string(R"({"Responses":{"UserGameInfo":[{"FbId":"zed"}]}})"));
    EXPECT_FALSE(social->gameusers.Find("zed"));
    // Unreadable parts of an item are skipped, the rest is taken; the player's own entry is never
    // written by an answer.
    social->CBRequestFriendsData(std::nullopt, std::string(R"({"Responses":{"UserGameInfo":[
        {"FbId":"zed","CurrentLevel":"x9","Scores":"{\"4\":\"800\",\"five\":1,\"6\":[1]}"},
        {"FbId":"ann","CurrentLevel":"99","Scores":"{\"1\":99999}"}]}})"));
    // zed has no entry among the social users, hence no `fbUser`. The level "x9" is not a number
    // and leaves 0; the score "800" is text but still reads as 800; the array under key 6 is
    // dropped without losing key 4.
    const Users* zed = social->gameusers.Find("zed");
    ASSERT_TRUE(zed);
    EXPECT_FALSE(zed->hasFbUser);
    EXPECT_EQ(zed->CurrentLevel, 0);
    EXPECT_EQ(zed->Scores().at(4), 800);
    EXPECT_EQ(zed->Scores().count(6), 0u);
    // Ann's scores are the profile's own map, so taking 99999 from the answer would have
    // overwritten the profile itself. Her level 99 is ignored for the same reason.
    EXPECT_EQ(profile().GetScore(1), 0);
    EXPECT_EQ(social->gameusers.Find("ann")->Level(), profile().current_level);
}

TEST_F(SocialTest, WithoutTheFriendsPermissionOnlyThePlayerAndTheCompanions) {
    network.SignInAs("ann", {"public_profile", "email"});
    ASSERT_TRUE(Run(social->PreProcessUsers()));
    std::vector<std::string> expected{"ann"};
    expected.insert(expected.end(), kCompanions.begin(), kCompanions.end());
    EXPECT_EQ(Ids(social->fbusers), expected);
    // Counts the reads that were sent, so the friends query must not go out at all; a query that
    // was sent and came back empty would fail.
    EXPECT_EQ(std::count_if(network.graphReads.begin(), network.graphReads.end(),
                            [](const std::string& q) { return q.find("friends") != std::string::npos; }),
              0);
}

TEST_F(SocialTest, AFailedProfileReadKeepsThePreparedEntry) {
    SignInAs("ann");
    network.failingPaths = {"me"};
    ASSERT_TRUE(Run(social->PreProcessUsers()));
    const FBUserInfo* me = social->fbusers.Find("ann");
    ASSERT_TRUE(me);
    // These are the values a guest's entry has as well: the entry is in place before the read, and
    // a failed read overwrites neither it nor the profile's name.
    EXPECT_EQ(me->name, "YOU");
    EXPECT_TRUE(me->is_silhouette);
    EXPECT_TRUE(me->img_url.empty());
    EXPECT_TRUE(profile().name.empty());
}

TEST_F(SocialTest, CompanionsDrawAStarScoreForEveryLoadedLevel) {
    // `Level::all` is shared by the whole program, so it is put back at the end. The checks in
    // between are EXPECT, not ASSERT, because an ASSERT that failed would return before the levels
    // are restored.
    std::map<int32_t, std::shared_ptr<LevelProfile>> saved = Level::all;
    Level::all.clear();
    for (int n = 0; n <= 45; ++n) {
        auto level = std::make_shared<LevelProfile>();
        level->level = n;
        // The offsets keep the values apart: with levels up to 45, a score of 207 can only be the
        // second star of level 7. A score drawn from the wrong level therefore shows.
        level->firstStarScore = 100 + n;
        level->secondStarScore = 200 + n;
        level->thirdStarScore = 300 + n;
        Level::all[n] = level;
    }
    social->RefreshNPCData();
    for (const std::string& id : kCompanions) {
        const Users& npc = *social->gameusers.Find(id);
        EXPECT_EQ(npc.Level(), 0);
        EXPECT_EQ(npc.Scores().size(), 47u) << "45 levels and both tournament entries";
        // Level 0 supplies the tournament score, so its plain thresholds 100, 200 and 300 are the
        // possible values, and both entries carry the same one.
        EXPECT_EQ(npc.Scores().at(0), npc.Scores().at(-1));
        EXPECT_TRUE(npc.Scores().at(0) == 100 || npc.Scores().at(0) == 200 || npc.Scores().at(0) == 300);
        for (int n = 1; n <= 45; ++n) {
            const int s = npc.Scores().at(n);
            EXPECT_TRUE(s == 100 + n || s == 200 + n || s == 300 + n) << id << " level " << n << ": " << s;
        }
    }
    Level::all = saved;
}

TEST_F(SocialTest, ALoadedStageRefreshesTheCompanions) {
    // Emptied first, so that a companion found afterwards can only have come from the callback.
    social->gameusers.Clear();
    ASSERT_TRUE(FieldAssistant::onStageLoaded);
    FieldAssistant::onStageLoaded();
    EXPECT_TRUE(social->gameusers.Find("4"));
}

TEST(SocialSignIn, TheDeviceRemembersASignInOnlyForARealId) {
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    struct Case {
        const char* stored;
        bool remembered;
    };
    // The order matters: the case with nothing stored must come first, on the fresh store, because
    // the later cases write the key and nothing removes it.
    for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"Guest", false}, Case{"1001", true}}) {
        if (c.stored) KestrelPrefs::SetString(ProfileKeys::keyFacebookID, c.stored);
        EXPECT_EQ(SocialAssistant::FBLoginCheckLocal(), c.remembered) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(SocialTest, SigningInOnTheTitleAsksThePlayerThenRefreshesTheTitle) {
    UIAssistant::main->ShowPage(Pages::TitleUI, true, true);
    ASSERT_TRUE(Settle());
    bool loginEvent = false;
    AchievementEvents::Install([&](std::string_view type, int, bool) { loginEvent |= type == "facebook_login"; });
    // Started without waiting, since the routine stays suspended until credentials arrive. That
    // lets the test look at the processing flag and the panel halfway through.
    Engine::RoutineHandle login = social->StartCoroutine(social->FBLogin());
    // The sign-in panel comes up over the title and takes what the player types.
    ASSERT_TRUE(RunUntil([&] { return network.AwaitingCredentials(); }));
    EXPECT_TRUE(social->isFBLoginProcessing);
    ASSERT_TRUE(RunUntil([] { return SignInPage::main && UIAssistant::main->GetPanelVisible(Pages::SignIn); }));
    network.SubmitCredentials({"ann", "pw", false, ""});
    ASSERT_TRUE(Wait(login));
    AchievementEvents::Install({});
    EXPECT_FALSE(social->isFBLoginProcessing);
    EXPECT_EQ(KestrelPrefs::GetString(ProfileKeys::keyFacebookID), "ann");
    EXPECT_EQ(CurrentPage(), Pages::TitleUI);
    EXPECT_FALSE(loginEvent) << "the sync at the start of play counts the sign-in, as an absolute 1";
    // The panel may still be closing when the login routine ends, so frames are run until it is
    // gone.
    ASSERT_TRUE(RunUntil([] { return !UIAssistant::main->GetPanelVisible(Pages::SignIn); }));
}

TEST_F(SocialTest, AFailedOrCancelledSignInEndsOnTheFailurePage) {
    for (auto next : {Platform::ScriptedSocialNetwork::NextLogin::Fail, Platform::ScriptedSocialNetwork::NextLogin::Cancel}) {
        // Shown again on each pass, because the first pass leaves the failure page up and the
        // second must start from the map too.
        UIAssistant::main->ShowPage(Pages::LevelList, true, true);
        ASSERT_TRUE(Settle());
        network.nextLogin = next;
        ASSERT_TRUE(Run(social->FBLogin()));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(CurrentPage(), Pages::FailLogin);
        EXPECT_FALSE(UIAssistant::main->GetPanelVisible(Pages::LoadingSimple));
        // "Guest" is the stored id that does not count as a remembered sign-in.
        EXPECT_EQ(KestrelPrefs::GetString(ProfileKeys::keyFacebookID), "Guest");
    }
}

TEST_F(SocialTest, SigningInOnTheMapLoadsTheStageRebuildsTheTablesAndReturnsToTheMap) {
    UIAssistant::main->ShowPage(Pages::LevelList, true, true);
    ASSERT_TRUE(Settle());
    bool mapShown = false;
    auto saved = SessionAssistant::showLevelMap;
    // Replaces the hook with a flag, so the return to the map is seen without running the real
    // one; the saved hook goes back after the wait.
    SessionAssistant::showLevelMap = [&] { mapShown = true; };
    Engine::RoutineHandle login = social->StartCoroutine(social->FBLogin());
    ASSERT_TRUE(RunUntil([&] { return network.AwaitingCredentials(); }));
    network.SubmitCredentials({"ann", "pw", false, ""});
    ASSERT_TRUE(Wait(login));
    SessionAssistant::showLevelMap = saved;
    EXPECT_TRUE(mapShown);
    // The test never calls `PreProcessUsers` itself, so finding the friend shows that signing in
    // rebuilt the tables.
    EXPECT_TRUE(social->fbusers.Find("bob"));
    EXPECT_TRUE(social->fbusers.Find("ann"));
}

TEST_F(SocialTest, SigningOutLeavesAGuestWithoutTheAccountsFriends) {
    SignInAs("ann");
    // Builds the tables while signed in, so that bob is there for the sign-out to remove.
    ASSERT_TRUE(Run(social->PreProcessUsers()));
    ASSERT_TRUE(Run(social->FBLogout()));
    EXPECT_FALSE(SocialState::IsLoggedIn());
    EXPECT_EQ(KestrelPrefs::GetString(ProfileKeys::keyFacebookID), "Guest");
    EXPECT_FALSE(social->fbusers.Find("bob"));
    EXPECT_TRUE(social->fbusers.Find("Guest"));
}

TEST_F(SocialTest, TheNetworksScreensStopTheGameWhileTheyCoverIt) {
    // The argument tells whether the game is visible: false stops time, true lets it run again.
    network.CoverGame(false);
    EXPECT_EQ(Engine::Time::timeScale, 0.f);
    network.CoverGame(true);
    EXPECT_EQ(Engine::Time::timeScale, 1.f);
    // Already up: activated again, told the event log's data use, and the player is logged.
    const int before = network.activations;
    std::vector<std::pair<std::string, std::vector<std::string>>> logged;
    Tracking::Install([&logged](const std::string& name, const std::vector<std::string>& options) { logged.emplace_back(name, options); }, {});
    SocialAssistant::InitFB();
    Tracking::Install({}, {});
    EXPECT_EQ(network.activations, before + 1);
    EXPECT_EQ(network.dataProcessing, std::vector<std::string>{"LDU"});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, "user");
    EXPECT_TRUE(logged[0].second.empty());
}

TEST_F(SocialTest, RanksFollowScoresAndEqualScoresKeepTheTableOrder) {
    social->gameusers.Clear();
    // Entries are added in call order, which is the order that settles ties below.
    auto add = [&](const std::string& id, std::map<int, int> scores) {
        Users u;
        u.fbUser.id = id;
        for (auto [level, score] : scores) u.Scores()[level] = score;
        social->gameusers.Set(id, u);
    };
    add("a", {{5, 500}});
    add("b", {{5, 700}, {0, 30}});
    add("c", {{5, 700}, {0, 90}});
    add("d", {{6, 100}});
    // b and c tie at 700 and b was added first, so b leads; a follows with 500. d has no score on
    // level 5 and is left out.
    EXPECT_EQ(social->GetRankScoreList(5), (std::vector<std::string>{"b", "c", "a"}));
    // Ranks count from 1, so c, second in the list, has rank 2. Having no score on the level gives
    // 9999 instead.
    EXPECT_EQ(social->GetScoreRank("c", 5), 2);
    EXPECT_EQ(social->GetScoreRank("d", 5), 9999);
    // Ranked by entry 0, where c's 90 beats b's 30, so the order differs from level 5. An unknown
    // id scores 0.
    EXPECT_EQ(social->GetTournamentRank("c"), 1);
    EXPECT_EQ(social->GetTournamentScore("b"), 30);
    EXPECT_EQ(social->GetTournamentScore("nobody"), 0);
    // The session takes the player's rank on the level as it starts.
    ASSERT_TRUE(SessionAssistant::scoreRank);
    // The cleared table has no entry for the player, so the session gets the unranked value 9999.
    EXPECT_EQ(SessionAssistant::scoreRank(5), 9999);
}
