// The event log: what every event carries, when nothing is kept, and the events the rest of the
// game hands to it with their options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/level_profile.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/tracking.h"
#include "game/services/tracking_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shop/store_assistant.h"
#include "tests/services/services_fixture.h"

namespace ServicesTests {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// The tests act through the session, profile or shop and read the log back with Tracked, Options
// or the raw event list. The log is shared by everything a test does, so a count covers all events
// since the test began.
class TrackedEvents : public ServicesTest {
protected:
    Kestrel::SessionAssistant& session() { return *fx->scene.Get<Kestrel::SessionAssistant>(); }
    // The options of the only event of that name.
    std::vector<std::string> Only(const std::string& name) {
        // A wrong count is reported without ending the test, so an empty result must be guarded
        // before its first element is read. With two events of the name, the check fails and the
        // options of the first are returned.
        auto found = Tracked(name);
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? std::vector<std::string>{} : Options(found[0]);
    }
    // No level is passed here, so events from this board name "level0000". TheResultsOfALevel
    // passes number 3 and gets "level0003".
    bool Play() { return fx->Play("R G B Y\nG B Y R\nB Y R G\nY R R B"); }
};

TEST_F(TrackedEvents, AnEventCarriesTheInstallDateTodayAndItsOptionsInOrder) {
    profile().install_date = "260301";
    Kestrel::TrackingAssistant::main->LogEvent("c_button", {"settings", "level0003", "terms"});
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].name, "c_button");
    // Params is a vector of pairs, so the comparison also fixes the order: both dates come first,
    // then the options numbered from 1.
    EXPECT_EQ(events.events[0].params, (Params{{"install_date", "260301"},
                                               {"log_date", "260310"},
                                               {"option1", "settings"},
                                               {"option2", "level0003"},
                                               {"option3", "terms"}}));
    // Just after midnight in Seoul: the player's own calendar day.
    SetLocalNow(DateTime::FromParts(2026, 3, 11, 0, 5, 0, DateTimeKind::Local));
    // Five past midnight in Seoul on 11 March is 15:05 UTC on 10 March, so a date taken from UTC
    // would still read 260310. Without options only the two dates remain.
    Kestrel::Tracking::LogEvent("user");
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events[1].params, (Params{{"install_date", "260301"}, {"log_date", "260311"}}));
}

TEST_F(TrackedEvents, NothingIsKeptUntilTheSocialLayerIsReady) {
    social.initialized = false;
    social.loggedIn = false;
    Kestrel::SocialState::Install(&social);
    Kestrel::Tracking::LogEvent("c_scene_title", {"play"});
    Kestrel::SocialState::Uninstall(&social);
    // The event is dropped, not held back for later: after the same call is repeated below, the
    // log holds one event, not two.
    EXPECT_TRUE(events.events.empty());
    Kestrel::Tracking::LogEvent("c_scene_title", {"play"});
    EXPECT_EQ(events.events.size(), 1u);
}

TEST_F(TrackedEvents, TheResultsOfALevel) {
    Kestrel::Testing::BoardFixture::Level level;
    level.number = 3;
    level.limit = 25;
    ASSERT_TRUE(fx->Play("R G B Y\nG B Y R\nB Y R G\nY R R B", level));
    // The values 3, 25 and 7 differ so that each can be recognised in the win event: the level
    // name, the fourth option and the fifth.
    session().movesCount = 7;
    session().remainMoves = 7;
    // The win sequence is a routine, so frames have to run until its handle reports the end before
    // the log is read.
    Kestrel::Engine::RoutineHandle win = session().StartCoroutine(session().YouWinMoves());
    ASSERT_TRUE(RunUntil([&] { return win.done(); }));
    EXPECT_EQ(Only("i_scene_win_0000"), (std::vector<std::string>{"level0003", "get", "0", "25", "7"}));

    session().ShowLosePopup();
    EXPECT_EQ(Only("i_scene_lose_0000"), (std::vector<std::string>{"level0003", "get", "0", "25", "0"}));

    // The time-limited win logs under a name of its own and carries neither level nor limit.
    Kestrel::Engine::RoutineHandle tournament = session().StartCoroutine(session().YouWinTime());
    ASSERT_TRUE(RunUntil([&] { return tournament.done(); }));
    EXPECT_EQ(Only("i_scene_tournament"), (std::vector<std::string>{"done"}));
}

TEST_F(TrackedEvents, LeavingAndReplayingALevel) {
    ASSERT_TRUE(Play());
    Settle();
    session().Quit();
    EXPECT_EQ(Only("c_button"), (std::vector<std::string>{"field", "level0000", "quit"}));

    ASSERT_TRUE(Play());
    Settle();
    session().RestartLevel();
    EXPECT_EQ(Only("c_scene_lose"), (std::vector<std::string>{"level0000", "retry"}));
}

TEST_F(TrackedEvents, GoingOnToTheNextLevel) {
    ASSERT_TRUE(Play());
    Show("YouWin");
    session().PlayNextLevel();
    // The event need not be there when PlayNextLevel returns, so the test waits for it. The wait
    // also makes the index below valid.
    ASSERT_TRUE(RunUntil([&] { return !Tracked("c_scene_win").empty(); }));
    EXPECT_EQ(Options(Tracked("c_scene_win")[0]).back(), "next");
}

TEST_F(TrackedEvents, CoinsSpentOnMovesAndMovesFromAVideo) {
    ASSERT_TRUE(Play());
    Settle();
    profile()["coins"] = 500;
    session().extraMoveCount = 2;
    session().AddExtraMoves(20);
    // The expected 40 equals the argument 20 times extraMoveCount 2, which the 500 coins cover.
    EXPECT_EQ(Only("c_item_use"), (std::vector<std::string>{"field", "level0000", "coins", "40"}));
}

TEST_F(TrackedEvents, GoodsBoughtInTheShopEachCountAsGot) {
    Show("Shop");
    profile()["coins"] = 1000;
    Kestrel::StoreAssistant::GoodsTable goods;
    goods.Set("spoon", 2);
    goods.Set("life", 1);
    ASSERT_TRUE(Kestrel::StoreAssistant::main->Purchase(300, "pack", goods));
    auto got = Tracked("c_item_get");
    // One purchase logs one event per kind of goods, in the order they were set, so Only would
    // fail here. The price and "pack" do not appear in the options.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Options(got[0]), (std::vector<std::string>{"shop", "level0001", "spoon", "2"}));
    EXPECT_EQ(Options(got[1]), (std::vector<std::string>{"shop", "level0001", "life", "1"}));
}

TEST_F(TrackedEvents, TheTermsAcceptedAndPlayStartedFromTheTitle) {
    profile().AgreeTerms(3);
    EXPECT_EQ(Only("c_agreement"), (std::vector<std::string>{"accept"}));
    Show("TitleUI");
    Kestrel::SyncAssistant::main->StartImmediate();
    EXPECT_EQ(Only("c_scene_title"), (std::vector<std::string>{"play"}));
}

TEST_F(TrackedEvents, TheFirstSwapOfALevelSchedulesTheLivesFullNotification) {
    // Full is five lives and the first swap takes one. From 5, 4 are left and one refill of 30 *
    // 60 = 1800 s is due; from 4, 3 are left and two make 3600 s; from 9, 8 are left, which is
    // still full.
    struct Case {
        const char* what;
        int lives;
        double delay;  // 0: nothing scheduled
    } cases[] = {
        {"full lives: full again one interval later", 5, 30 * 60},
        {"one short: two intervals", 4, 60 * 60},
        {"more than full before the level: still full, nothing to announce", 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first swap of a level costs a life, so each case needs a level of its own.
        ASSERT_TRUE(Play());
        Settle();
        profile()["life"] = c.lives;
        // As the life clock keeps it: the next refill a whole interval away.
        profile().next_life_time = Now().AddMinutes(30);
        // Cleared after the level has started, so that whatever is found below comes from the swap
        // alone.
        notifications.pendingByKind.clear();
        notifications.calls.clear();
        session().ReduceMovesByUser(1);
        EXPECT_EQ(profile().Count("life"), c.lives - 1);
        if (c.delay == 0) {
            EXPECT_TRUE(notifications.calls.empty());
        } else {
            ASSERT_EQ(notifications.pendingByKind.count("noti_lifefull"), 1u);
            EXPECT_DOUBLE_EQ(notifications.pendingByKind.at("noti_lifefull").delaySeconds, c.delay);
        }
        // Later swaps of the level take nothing and schedule nothing.
        notifications.calls.clear();
        session().ReduceMovesByUser(1);
        EXPECT_TRUE(notifications.calls.empty());
        EXPECT_EQ(profile().Count("life"), c.lives - 1);
    }
}

}  // namespace
}  // namespace ServicesTests
