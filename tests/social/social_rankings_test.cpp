// Rankings and the friends' tournament: the rank queries with their ties and companions, the
// checks that raise the beat pages after a win and the order those pages come in, the
// tournament's scores as the backend answers them before and after a turn's end, the tournament
// entry for every turn the player may be in, the prize claim, the podium and the map button.
#include <set>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/board/level_profile.h"
#include "game/profile/reward_types.h"
#include "game/rewards/bonus_tab.h"
#include "game/session/session_assistant.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_elements.h"
#include "game/social/beat_ui.h"
#include "game/social/tournament.h"
#include "tests/social/social_fixture.h"

using namespace Kestrel;
using namespace SocialTests;

namespace {
using Engine::DateTime;
using Engine::TimeSpan;

constexpr int kLevel = 500;  // a level no stage holds: only the scores a test gives count there

// Signs ann in with bob at level 4 and cat at level 2 as friends, and adds short ways to set
// scores, move the tournament's turn and enter it. Companions are the table's entries "0" to "4".
class RankingTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        SignInAs("ann");
        backend.gameInfo["bob"] = {{"FbId", "bob"}, {"CurrentLevel", "4"}};
        backend.gameInfo["cat"] = {{"FbId", "cat"}, {"CurrentLevel", "2"}};
        ASSERT_TRUE(Run(social->PreProcessUsers()));
        // The three flags are static and outlive a test. They are lowered before and after each
        // one, so that a beat page raised in one test cannot turn up in another.
        BeatUI::onBeatChampion = BeatUI::onBeatScore = BeatUI::onBeatLevel = false;
    }
    void TearDown() override {
        BeatUI::onBeatChampion = BeatUI::onBeatScore = BeatUI::onBeatLevel = false;
        SocialTest::TearDown();
    }
    // Writes a score straight into its table, so it can also lower one. Ann's scores live in the
    // profile and everybody else's in gameusers. Entry 0 is the running tournament turn, -1 the
    // previous turn and positive numbers are levels. The id has to be in the table already.
    void Score(const std::string& id, int entry, int score) {
        if (id == "ann") profile().score[entry] = score;
        else social->gameusers.Find(id)->Scores()[entry] = score;
    }
    // Returns -999 when the person has no such entry, which keeps a missing entry apart from one
    // that is stored as 0. The person must be in gameusers; the player's own entries are read from
    // the profile.
    int Entry(const std::string& id, int entry) {
        const auto& scores = social->gameusers.Find(id)->Scores();
        auto it = scores.find(entry);
        return it == scores.end() ? -999 : it->second;
    }
    // Every companion's tournament entries.
    void CompanionEntries(int current, int previous) {
        for (int i = 0; i < 5; ++i) {
            Score(std::to_string(i), 0, current);
            Score(std::to_string(i), -1, previous);
        }
    }
    ProjectParameters& settings() { return *ProjectParameters::main; }
    // Sets the turn and its end relative to the current time. A negative span gives a turn that
    // has already ended.
    void Turn(int turn, TimeSpan endsIn) {
        settings().tournament_turn = turn;
        settings().tournament_endDate = DateTime::Now() + endsIn;
    }
    // Puts the map back as the current page, so that a later check for the map proves that nothing
    // opened over it.
    bool ShowMap() {
        if (!Settle()) return false;
        UIAssistant::main->ShowPage(Pages::LevelList, true, true);
        return Settle();
    }
    // Runs the tournament entry to its end and lets the pages settle. False if no routine was
    // started or either wait failed.
    bool Enter() {
        Engine::RoutineHandle entry = SessionAssistant::main->StartTournament();
        return entry && Wait(entry) && Settle();
    }
};

TEST_F(RankingTest, RankQueriesOrderByScoreKeepTiesInTableOrderAndSkipCompanionsWhereFriendsCount) {
    Score("ann", kLevel, 500);
    Score("bob", kLevel, 700);
    Score("cat", kLevel, 700);
    // Bob and cat tie at 700, and bob comes first because he stands first in the table. Ranks
    // count from 1, so ann with 500 is third, and 9999 stands for not being ranked.
    EXPECT_EQ(social->GetRankScoreList(kLevel), (std::vector<std::string>{"bob", "cat", "ann"}));
    EXPECT_EQ(social->GetScoreRank("ann", kLevel), 3);
    EXPECT_EQ(social->GetScoreRank("0", kLevel), 9999) << "no score on the level";
    EXPECT_EQ(social->GetScoreRank("nobody", kLevel), 9999);

    // The friend just overtaken is the first friend below the player; a companion there is skipped.
    struct Case {
        int ann, companion, bob, cat;
        std::string overtaken;
    };
    // In the first two cases bob is next below ann's 900, with the companion's 800 passed over in
    // the second. With 650 the order is companion, bob, ann, cat, which gives cat. With 500 ann is
    // last and has overtaken nobody.
    for (const Case& c : {Case{900, -1, 700, 600, "bob"}, Case{900, 800, 700, 600, "bob"}, Case{650, 800, 700, 600, "cat"},
                          Case{500, 800, 700, 600, ""}}) {
        auto& companion = social->gameusers.Find("0")->Scores();
        // A negative companion score means no entry at all, so it is erased and not stored as a
        // number that could be ranked.
        if (c.companion < 0) companion.erase(kLevel);
        else companion[kLevel] = c.companion;
        Score("ann", kLevel, c.ann);
        Score("bob", kLevel, c.bob);
        Score("cat", kLevel, c.cat);
        EXPECT_EQ(social->GetBeatScoreFriend(kLevel), c.overtaken) << "player " << c.ann << ", companion " << c.companion;
    }
    profile().score.erase(kLevel);
    EXPECT_EQ(social->GetBeatScoreFriend(kLevel), "") << "the player is not ranked there";

    // The player's own score was erased just before, so this depends on the friends' 700 alone.
    EXPECT_TRUE(social->IsBeatableScore(kLevel));
    EXPECT_FALSE(social->IsBeatableScore(kLevel + 1));
    social->gameusers.Find("0")->Scores()[kLevel + 1] = 100;
    EXPECT_FALSE(social->IsBeatableScore(kLevel + 1)) << "a companion's score is not a friend's";
    // Bob stands at level 4 and cat at level 2, so nobody is at level 3.
    EXPECT_TRUE(social->IsBeatableLevel(4));
    EXPECT_FALSE(social->IsBeatableLevel(3));

    // A friend standing at the level, drawn among those who do.
    EXPECT_EQ(social->GetRankLevelList(4), "bob");
    EXPECT_EQ(social->GetRankLevelList(3), "");
    social->gameusers.Find("cat")->CurrentLevel = 4;
    std::set<std::string> drawn;
    // With an even draw between two friends, the chance that 200 draws miss one of them is about 2
    // in 2 to the power of 200, so the test does not fail by chance.
    for (int i = 0; i < 200; ++i) drawn.insert(social->GetRankLevelList(4));
    EXPECT_EQ(drawn, (std::set<std::string>{"bob", "cat"}));

    network.LogOut();
    EXPECT_FALSE(social->IsBeatableScore(kLevel)) << "signed out";
}

TEST_F(RankingTest, AWinThatOvertakesFriendsRaisesTheBeatPagesWhichComeInOrderBeforeATreasure) {
    // Bob has 900 and cat 800. Going from 850 to 1000 passes bob and takes first place, from 700
    // to 850 passes cat but stays second, and from 1100 to 1200 passes nobody. A first score of
    // 700 overtakes no one by score, but bob stands at this level, which raises the level page.
    struct Case {
        int before, after;  // the player's score on the level
        int bobLevel;
        bool champion, beatScore, beatLevel;
    };
    // bob 900, cat 800.
    for (const Case& c : {Case{850, 1000, 2, true, true, false}, Case{700, 850, 2, false, true, false},
                          Case{0, 700, kLevel, false, false, true}, Case{1100, 1200, 2, false, false, false}}) {
        BeatUI::onBeatChampion = BeatUI::onBeatScore = BeatUI::onBeatLevel = false;
        Score("bob", kLevel, 900);
        Score("cat", kLevel, 800);
        social->gameusers.Find("bob")->CurrentLevel = c.bobLevel;
        // A before of 0 stands for a level never won. The entry is erased, so the old rank becomes
        // 9999 and not a real last place.
        if (c.before) Score("ann", kLevel, c.before);
        else profile().score.erase(kLevel);
        // The old rank has to be read before the new score is written, since the checks compare it
        // with the rank afterwards.
        const int oldRank = social->GetScoreRank("ann", kLevel);
        Score("ann", kLevel, c.after);
        // beatChecks is a hook that can be empty, so it is tested before the call.
        ASSERT_TRUE(SessionAssistant::beatChecks);
        const int rank = SessionAssistant::beatChecks(kLevel, oldRank);
        EXPECT_EQ(rank, social->GetScoreRank("ann", kLevel));
        EXPECT_EQ(BeatUI::onBeatChampion, c.champion) << c.before << " -> " << c.after;
        EXPECT_EQ(BeatUI::onBeatScore, c.beatScore) << c.before << " -> " << c.after;
        EXPECT_EQ(BeatUI::onBeatLevel, c.beatLevel) << c.before << " -> " << c.after;
    }

    // All three raised: one page each time the player goes on, champion first; then the treasure.
    ASSERT_TRUE(ShowMap());
    BeatUI::onBeatChampion = BeatUI::onBeatScore = BeatUI::onBeatLevel = true;
    // The treasure lies at level 501, the level passed to CheckNextEvents() below, and its profile
    // entry of 0 leaves it still to be given.
    settings().mapBonusRewards = {MapReward{kLevel + 1, "coins", 40, RewardType::Level}};
    profile().mapReward[kLevel + 1] = 0;
    for (const char* page : {Pages::Champion, Pages::BeatScore, Pages::BeatLevel, Pages::RewardBox}) {
        // Each call opens one page and uses up its flag, so four calls are needed: three for the
        // beat pages and a fourth that reaches the treasure.
        ASSERT_TRUE(SessionAssistant::CheckNextEvents(kLevel + 1));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(CurrentPage(), page);
    }
    EXPECT_FALSE(BeatUI::onBeatChampion || BeatUI::onBeatScore || BeatUI::onBeatLevel);
}

TEST_F(RankingTest, WinsStoreTheirScoresCheckTheFriendsOvertakenAndUploadTheTournamentsBest) {
    SessionAssistant& session = *SessionAssistant::main;
    // Sets the session's score and then runs the given result routine to its end. The score must
    // be set first because the routine reads it. The routine is passed as a member pointer, so
    // moves and timed wins share this helper.
    auto win = [&](Engine::Routine (SessionAssistant::*result)(), int score) {
        session.score = score;
        return Wait(session.StartCoroutine((session.*result)())) && Settle();
    };
    Score("bob", kLevel, 900);
    Score("cat", kLevel, 800);
    Score("ann", kLevel, 850);
    auto level = std::make_shared<LevelProfile>();
    level->level = kLevel;
    LevelProfile::main = level;
    // The win compares with the rank held here from before it. Ann's 850 lies between bob's 900
    // and cat's 800, so she starts second, and 1000 makes her first.
    session.myrank = social->GetScoreRank("ann", kLevel);
    ASSERT_TRUE(win(&SessionAssistant::YouWinMoves, 1000));
    EXPECT_EQ(profile().GetScore(kLevel), 1000);
    EXPECT_EQ(session.myrank, 1);
    EXPECT_TRUE(BeatUI::onBeatChampion);
    EXPECT_TRUE(BeatUI::onBeatScore);
    // A win below the best stores nothing and overtakes nobody.
    BeatUI::onBeatChampion = BeatUI::onBeatScore = false;
    // 500 is below the stored 1000, so the score, the rank and both flags must stay as they are.
    ASSERT_TRUE(win(&SessionAssistant::YouWinMoves, 500));
    EXPECT_EQ(profile().GetScore(kLevel), 1000);
    EXPECT_FALSE(BeatUI::onBeatChampion || BeatUI::onBeatScore);

    // Timed play: the best of the turn is entry 0, uploaded with the player's turn.
    profile().tournament_turn = 4;
    // Returns a copy of the last upload, taken under the backend's lock because the list is filled
    // while the test is polling. A null value means nothing has been uploaded yet.
    auto uploaded = [&] {
        std::lock_guard lock(backend.mutex);
        return backend.tournament.empty() ? Json() : backend.tournament.back();
    };
    ASSERT_TRUE(win(&SessionAssistant::YouWinTime, 3000));
    ASSERT_TRUE(RunUntil([&] { return !uploaded().is_null(); }));
    // The turn and the score travel as strings, and the turn is the one from the player's profile.
    EXPECT_EQ(uploaded(), (Json{{"FbId", "ann"}, {"Turn", "4"}, {"TopScore", "3000"}}));
    EXPECT_EQ(social->GetTournamentScore("ann"), 3000);
    ASSERT_TRUE(win(&SessionAssistant::YouWinTime, 1000));
    EXPECT_EQ(social->GetTournamentScore("ann"), 3000);
    // Both timed wins were played with this level selected. If they were stored as level scores,
    // the 3000 would have replaced the 1000.
    EXPECT_EQ(profile().GetScore(kLevel), 1000) << "a timed win leaves the level scores";
}

TEST_F(RankingTest, TournamentAnswersFillTheEntriesByTurnAndTheEndTime) {
    Turn(4, TimeSpan::FromHours(2));
    // Turn 4 is running, so items of turn 4 belong in entry 0 and items of turn 3 in entry -1.
    // Three of cat's items cannot be used: one has no turn, one has no score and one has a score
    // that is not a number.
    const std::string answer = R"({"Responses": {"UserTournament": [
        {"FbId": "bob", "TopScore": "1200", "Turn": "4"},
        {"FbId": "bob", "TopScore": "800", "Turn": "3"},
        {"FbId": "cat", "TopScore": "999"},
        {"FbId": "cat", "Turn": "4"},
        {"FbId": "cat", "TopScore": "many", "Turn": "4"},
        {"FbId": "dan", "TopScore": "50", "Turn": "2"},
        {"FbId": "eve", "TopScore": "70", "Turn": "4"}]}})";
    Score("bob", 7, 321);
    // The first argument is the request's error, and nullopt means that it succeeded.
    social->CBRequestTournamentData(std::nullopt, answer);
    EXPECT_EQ(Entry("bob", 0), 1200);
    EXPECT_EQ(Entry("bob", -1), 800);
    EXPECT_EQ(Entry("bob", 7), 321) << "level scores stay";
    // The expected value is 0 and not the helper's -999, so the entry must exist even though none
    // of cat's items could be read.
    EXPECT_EQ(Entry("cat", 0), 0) << "an item without both members, or unreadable, is ignored";
    EXPECT_EQ(Entry("cat", -1), 0);
    EXPECT_TRUE(social->gameusers.Contains("dan")) << "a new person joins the table";
    // Dan is added to the table with both entries at 0, although his only score belongs to an
    // older turn.
    EXPECT_EQ(Entry("dan", 0), 0);
    EXPECT_EQ(Entry("dan", -1), 0) << "turn 2 is neither the turn nor the one before";
    EXPECT_EQ(Entry("eve", 0), 70);

    // From the end on, the turn's scores are the previous turn's results.
    Score("bob", 0, 5);
    Score("bob", -1, 6);
    // Three hours on, the turn that had two hours left is over. Turn 4's 1200 now goes into entry
    // -1 over the 6, turn 3's 800 must not overwrite it, and entry 0 keeps its 5.
    AdvanceClock(TimeSpan::FromHours(3));
    social->CBRequestTournamentData(std::nullopt, answer);
    EXPECT_EQ(Entry("bob", -1), 1200);
    EXPECT_EQ(Entry("bob", 0), 5);

    // Answers that fail or lack the list change nothing.
    for (const char* bad : {"", "[]", "{\"Responses\": {}}", "{\"Responses\": {\"UserTournament\": 3}}", "not json"})
        social->CBRequestTournamentData(std::nullopt, std::string(bad));
    // The answer itself is good here, but the error given with it must keep it from being read.
    social->CBRequestTournamentData(std::string("timeout"), answer);
    EXPECT_EQ(Entry("bob", -1), 1200);
    EXPECT_EQ(Entry("bob", 0), 5);
}

TEST_F(RankingTest, ClearingTheTournamentEntriesLeavesTheCompanions) {
    Score("ann", 0, 10);
    Score("ann", -1, 20);
    Score("bob", 0, 30);
    CompanionEntries(400, 500);
    social->InitTournamentScores();
    // at() throws for a missing key, so clearing has to leave the player's entries in place with
    // the value 0 and not erase them.
    EXPECT_EQ(profile().score.at(0), 0);
    EXPECT_EQ(profile().score.at(-1), 0);
    EXPECT_EQ(Entry("bob", 0), 0);
    EXPECT_EQ(Entry("3", 0), 400);
    EXPECT_EQ(Entry("3", -1), 500);
}

TEST_F(RankingTest, TheTournamentEntryFollowsTheTurnThePlayerIsIn) {
    struct Case {
        int profileTurn, turn;
        bool running;
        const char* page;  // "" for none: the map stays
        int profileTurnAfter;
        bool cleared;
    };
    // One turn behind, the player first sees the results, and joins turn 4 if it is running. In
    // step with it, the running turn opens its page, and the ended one shows the results and sets
    // the profile to 0. With turn 0 the entry joins nothing. Two turns behind, the old entries are
    // cleared before joining, but nothing happens once turn 4 has ended.
    for (const Case& c : {Case{3, 4, true, Pages::TournamentRank, 4, false}, Case{3, 4, false, Pages::TournamentRank, 0, false},
                          Case{4, 4, true, Pages::Tournament, 4, false}, Case{4, 4, false, Pages::TournamentRank, 0, false},
                          Case{0, 4, true, Pages::Tournament, 4, false}, Case{0, 1, true, Pages::Tournament, 1, false},
                          Case{2, 4, true, Pages::Tournament, 4, true},
                          Case{2, 4, false, "", 2, false}, Case{0, 0, false, "", 0, false}, Case{0, 0, true, "", 0, false}}) {
        SCOPED_TRACE(testing::Message() << "profile turn " << c.profileTurn << ", turn " << c.turn << (c.running ? ", running" : ", ended"));
        ASSERT_TRUE(ShowMap());
        Turn(c.turn, TimeSpan::FromHours(c.running ? 5 : -5));
        profile().tournament_turn = c.profileTurn;
        // Bob's 77 is a marker: it turns to 0 just in the case where the entry clears the old
        // turns' scores.
        Score("bob", 0, 77);
        // A level is selected on purpose, so the check at the end of the round shows that the
        // entry itself dropped it.
        LevelProfile::main = std::make_shared<LevelProfile>();
        ASSERT_TRUE(Enter());
        EXPECT_EQ(CurrentPage(), *c.page ? c.page : Pages::LevelList);
        EXPECT_EQ(profile().tournament_turn, c.profileTurnAfter);
        EXPECT_EQ(Entry("bob", 0) == 0, c.cleared);
        EXPECT_FALSE(LevelProfile::main) << "no level is selected afterwards";
    }

    // A turn ended: the configuration is fetched again and may announce the next turn.
    ASSERT_TRUE(ShowMap());
    Turn(4, TimeSpan::FromHours(-1));
    profile().tournament_turn = 4;
    // The fetched item announces turn 5. The player, still at turn 4, is then one turn behind a
    // running one, as in the table's first case, and so gets the results page and joins turn 5.
    backend.versionItem = {{"Title", "plumtide"}, {"Platform", "LinuxPlayer"},
                           {"Tournament", R"({"enddate":"2026-03-17T10:00:00.000Z","turn":5,"time":90})"}};
    ASSERT_TRUE(Enter());
    EXPECT_EQ(settings().tournament_turn, 5);
    EXPECT_EQ(settings().tournament_timeleft, 90);
    EXPECT_EQ(CurrentPage(), Pages::TournamentRank);
    EXPECT_EQ(profile().tournament_turn, 5);

    // Signed out, the entry asks for a sign-in and changes nothing.
    ASSERT_TRUE(ShowMap());
    network.LogOut();
    ASSERT_TRUE(Enter());
    EXPECT_EQ(CurrentPage(), Pages::FbLoginRequest);
    EXPECT_EQ(profile().tournament_turn, 5);
}

TEST_F(RankingTest, AFinishedTurnsScoreMovesToThePreviousTurnAndIsNotCountedInTheNext) {
    // The player played turn 3 (their best is still entry 0); turn 4 runs now.
    Turn(4, TimeSpan::FromHours(5));
    profile().tournament_turn = 3;
    // The companions' entries are set to 0 so that none of them can stand above ann in the
    // previous turn's list.
    CompanionEntries(0, 0);
    Score("ann", 0, 4200);
    ASSERT_TRUE(ShowMap());
    ASSERT_TRUE(Enter());
    EXPECT_EQ(CurrentPage(), Pages::TournamentRank);
    EXPECT_EQ(profile().score.at(-1), 4200);
    EXPECT_EQ(profile().score.at(0), 0);
    // The podium and the claim see the player's previous-turn score.
    EXPECT_EQ(social->GetTournamentRankListLast().front(), "ann");
}

TEST_F(RankingTest, ThePrizeIsTheOneOfThePreviousTurnsRankAndTheEntriesAreClearedEitherWay) {
    ASSERT_EQ(settings().tournamentRewards.size(), 3u);
    struct Case {
        int ann, bob, cat, companion;
        int prize;  // index, or -1 for none
    };
    // With 800 ann is second behind bob and gets prize 1. With 600 the companion's 750 pushes her
    // to fourth, past the three prizes. First place with 5000 earns nothing while no friend has a
    // score, since the companion's does not count, but bob's 10 is enough for prize 0.
    for (const Case& c : {Case{800, 900, 700, 100, 1}, Case{600, 900, 700, 750, -1}, Case{5000, 0, 0, 100, -1},
                          Case{5000, 10, 0, 100, 0}}) {
        SCOPED_TRACE(testing::Message() << "ann " << c.ann << ", bob " << c.bob << ", cat " << c.cat);
        ASSERT_TRUE(ShowMap());
        // Wipes the reward left by the round before, so a count of 0 afterwards proves that
        // nothing was given.
        BonusTab::SetReward("", 0, RewardType::Daily);
        CompanionEntries(0, 0);
        // CompanionEntries() zeroed the companions' scores just before, so this one companion is
        // the only one that can take a place. The order of the two calls matters.
        Score("0", -1, c.companion);
        Score("ann", -1, c.ann);
        Score("bob", -1, c.bob);
        Score("cat", -1, c.cat);
        Engine::RoutineHandle claim = social->StartCoroutine(BeatUI::CanGetTournamentReward());
        ASSERT_TRUE(Wait(claim) && Settle());
        if (c.prize >= 0) {
            const PieceReward& prize = settings().tournamentRewards[static_cast<size_t>(c.prize)];
            EXPECT_EQ(CurrentPage(), Pages::Reward);
            EXPECT_EQ(BonusTab::currentReward.itemid, prize.id);
            EXPECT_EQ(BonusTab::currentReward.count, prize.count);
            EXPECT_EQ(BonusTab::currentReward.type, RewardType::Tournament);
        } else {
            EXPECT_EQ(CurrentPage(), Pages::LevelList);
            EXPECT_EQ(BonusTab::currentReward.count, 0);
        }
        // The entries are cleared whether or not a prize was won, so a second claim finds no score
        // to reward.
        EXPECT_EQ(profile().score.at(-1), 0);
        EXPECT_EQ(Entry("bob", -1), 0);
        EXPECT_EQ(Entry("0", -1), c.companion) << "the companions keep theirs";
    }
}

TEST_F(RankingTest, TheTournamentPodiumShowsThePreviousTurnsBestAndItsBarsRiseThirdFirst) {
    // The companions' 9000 is in the running turn and their previous entry is 0. If the podium
    // read the wrong entry, they or cat's 9999 would take the places of bob, ann and cat.
    CompanionEntries(9000, 0);
    Score("ann", -1, 800);
    Score("bob", -1, 900);
    Score("cat", -1, 700);
    Score("ann", 0, 5);  // the current turn's scores play no part
    Score("cat", 0, 9999);
    ASSERT_TRUE(Settle());
    // No Settle() follows here: it would run frames, and the bars have to be caught before they
    // start to rise.
    UIAssistant::main->ShowPage(Pages::TournamentRank, true, true);
    std::vector<BeatUI*> podiums;
    UIAssistant::main->FindPanel(Pages::TournamentRank)->gameObject->GetComponentsInChildren(podiums, false);
    ASSERT_EQ(podiums.size(), 1u);
    BeatUI& podium = *podiums[0];
    EXPECT_EQ(podium.fbids, (std::array<std::string, 3>{"bob", "ann", "cat"}));
    const char* names[3] = {"Bob", "Ann", "Cat"};
    const char* scores[3] = {"900", "800", "700"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(podium.places[i].txtName->text, names[i]);
        EXPECT_EQ(podium.places[i].txtScore->text, scores[i]);
        EXPECT_EQ(podium.places[i].txtRank->text, "#" + std::to_string(i + 1));
    }
    // Bob's level is the one the backend gave, while the player's own comes from her profile.
    EXPECT_EQ(podium.places[0].txtLevel->text, "Level 4");
    EXPECT_EQ(podium.places[1].txtLevel->text, "Level " + std::to_string(profile().current_level));

    auto heights = [&] {
        std::array<float, 3> h{};
        for (size_t i = 0; i < 3; ++i) h[i] = podium.places[i].bar->sizeDelta.y;
        return h;
    };
    EXPECT_EQ(heights(), (std::array<float, 3>{34, 34, 34}));
    // After 0.6 seconds the third bar has left its starting height of 34 while the first two still
    // stand at it, which fixes the order of the rise.
    game->RunSeconds(0.6f);  // the third bar has started, the others not
    std::array<float, 3> h = heights();
    EXPECT_EQ(h[0], 34);
    EXPECT_EQ(h[1], 34);
    EXPECT_GT(h[2], 34);
    game->RunSeconds(2.0f);
    h = heights();
    // The full heights step down by thirds: 188 for the first place, two thirds of it or about
    // 125.3 for the second, and one third or about 62.7 for the third.
    EXPECT_FLOAT_EQ(h[0], 188);
    EXPECT_NEAR(h[1], 125.3f, 0.1f);
    EXPECT_NEAR(h[2], 62.7f, 0.1f);
}

TEST_F(RankingTest, TheMapButtonShowsWhileATurnRunsOrResultsWaitWithItsTimeLeftOrItsHighlight) {
    ASSERT_TRUE(ShowMap());
    Tournament* button = Tournament::main;
    ASSERT_TRUE(button);
    // Runs a little over a second so the button can take in the new settings, then puts what it
    // shows into one string: hidden, shown with the highlight, or shown with the time left.
    auto state = [&] {
        game->RunSeconds(1.1f);
        std::string s = button->button->activeSelf() ? "shown" : "hidden";
        if (button->button->activeSelf()) s += button->paticleObj->activeSelf() ? "+highlight" : " " + button->endDate->text;
        return s;
    };
    struct Case {
        int turn, profileTurn;
        double endsInHours;
        bool signedIn, online;
        std::string shows;
    };
    // 26.5 hours read as 1 day, 2 hours and 30 minutes. An ended turn 4 lights the button for a
    // player who was in it and hides it for one who was not. Signed out, the button is highlighted
    // instead of showing the time, and offline it is hidden even though the turn runs.
    for (const Case& c : {Case{4, 0, 26.5, true, true, "shown Ends in 1d 02:30:00"}, Case{4, 4, -1, true, true, "shown+highlight"},
                          Case{4, 0, -1, true, true, "hidden"}, Case{4, 0, 2, false, true, "shown+highlight"},
                          Case{4, 4, 2, true, false, "hidden"}}) {
        Turn(c.turn, TimeSpan::FromHours(c.endsInHours));
        profile().tournament_turn = c.profileTurn;
        if (c.signedIn) network.SignInAs("ann");
        else network.LogOut();
        Engine::Application::ForceOffline(!c.online);
        EXPECT_EQ(state(), c.shows) << "turn " << c.turn << ", profile turn " << c.profileTurn << ", ends in " << c.endsInHours << " h";
    }
    // The switch affects the whole application, so it is turned back before the presses below and
    // for the tests that follow.
    Engine::Application::ForceOffline(false);

    // Pressed while a turn runs: the player joins it on the tournament page, whose play starts
    // the timed level.
    network.SignInAs("ann");
    Turn(4, TimeSpan::FromHours(2));
    profile().tournament_turn = 0;
    ASSERT_TRUE(ShowMap());
    ASSERT_TRUE(UIElements::Invoke("LoadTournament", ""));
    // The page becomes current before its panels have come to rest, so both are awaited before the
    // next press.
    ASSERT_TRUE(RunUntil([&] { return CurrentPage() == Pages::Tournament && CPanel::Settled(); }));
    EXPECT_EQ(profile().tournament_turn, 4);
    ASSERT_TRUE(UIElements::Invoke("PlayTournament", ""));
    // The level has to be chosen and play has to have begun, since the next line reads the level
    // through this pointer.
    ASSERT_TRUE(RunUntil([] { return LevelProfile::main && SessionAssistant::main->isPlaying; }));
    EXPECT_EQ(LevelProfile::main->limitation, Limitation::Time);

    // Under a day the day part is left out, so five seconds read 00:00:05. With no time left the
    // text is empty and not a row of zeros.
    EXPECT_EQ(Tournament::TimeLeftText(DateTime::FromParts(2026, 1, 1, 0, 0, 5), DateTime::FromParts(2026, 1, 1)), "Ends in 00:00:05");
    EXPECT_EQ(Tournament::TimeLeftText(DateTime::FromParts(2026, 1, 1), DateTime::FromParts(2026, 1, 1)), "");
}

}  // namespace
