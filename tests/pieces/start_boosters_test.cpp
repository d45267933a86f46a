/*
 * Checks the boosters a player equips before a level: what they add, what they cost and when they
 * leave the bag. Each test fills the profile and the static bag, starts a level through
 * BoosterBoard and lets time pass for the boosters to act. It then reads the session, the board
 * picture and the inventory. The bag outlives a level, so each test sets it before playing, and
 * the first test relies on this to play twice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "booster_fixture.h"
#include "engine/application.h"
#include "engine/services/analytics_sink.h"
#include "game/board/field_assistant.h"
#include "game/profile/project_parameters.h"
#include "platform/services/recording_event_sink.h"

using namespace BoosterTests;

namespace {
// A comparison adds 1 when it holds, so this counts the pieces carrying the marker, such as '%'
// for an area bomb.
int CountIn(const std::string& ascii, char marker) {
    int n = 0;
    for (char c : ascii) n += c == marker;
    return n;
}
}  // namespace

TEST(StartBoosters, EachSpendsItsItemAndStaysEquippedWhileItemsRemain) {
    BoosterBoard b;
    b.profile()["bombs"] = 2;
    b.profile()["move"] = 1;
    b.profile()["time"] = 1;
    // The unknown id stands before "time", so it must not stop the boosters listed after it.
    SUBoosterButton::bag = {"bombs", "move", "nonsense", "time"};

    BoardFixture::Level level;
    level.limit = 20;
    ASSERT_TRUE(b.Play(kBoard, level));
    b.f.RunSeconds(1);
    // The expected base follows the same terms as the session. With no control moves and no
    // adjustment it is 20, and the booster makes it 23.
    const int moves =
        level.limit + (Engine::Application::isEditor ? 0 : b.profile().GetControlMoves()) + b.session().moveCountAdj;
    // A nonzero tournament time takes the place of the level limit; at zero the expected time is
    // 20 + 5 = 25.
    const int tournament = ProjectParameters::main->tournament_timeleft;
    EXPECT_EQ(b.session().movesCount, moves + 3);
    EXPECT_FLOAT_EQ(b.session().timeLeft, static_cast<float>(tournament != 0 ? tournament : level.limit) + 5.f)
        << "time is added on a level limited by moves too";
    EXPECT_EQ(CountIn(b.f.BoardAscii(), '%'), 1) << "one area bomb waits on the board:\n" << b.f.BoardAscii();
    EXPECT_EQ(b.profile().Count("bombs"), 1);
    EXPECT_EQ(b.profile().Count("move"), 0);
    EXPECT_EQ(b.profile().Count("time"), 0);
    EXPECT_EQ(SUBoosterButton::bag, (std::vector<std::string>{"bombs", "nonsense"}))
        << "a kind that ran out is un-equipped; an unknown id places nothing and stays";
    EXPECT_EQ(b.session().useBooster, SessionAssistant::BOOSTER_USE::BOOSTER);
    EXPECT_EQ(b.f.world.Find("Slots/SUBoosterBombs"), nullptr) << "gone once applied";

    // Plays again with the bag the first level left behind. The last bomb is spent, so this time
    // its id goes too.
    ASSERT_TRUE(b.Play(kBoard, level));
    b.f.RunSeconds(1);
    EXPECT_EQ(CountIn(b.f.BoardAscii(), '%'), 1);
    EXPECT_EQ(b.profile().Count("bombs"), 0);
    EXPECT_EQ(SUBoosterButton::bag, (std::vector<std::string>{"nonsense"}));
}

TEST(StartBoosters, ABombBoosterWaitsForAnIdlePlainChip) {
    BoosterBoard b;
    b.profile()["bombs"] = 1;
    SUBoosterButton::bag = {"bombs"};
    // Bunnies match like chips but are not plain chips; the last cell is empty.
    ASSERT_TRUE(b.Play("Ru Ou Ru Ru ."));
    b.f.RunSeconds(3);
    EXPECT_EQ(b.profile().Count("bombs"), 0) << "spent when the board was built";
    EXPECT_EQ(b.f.BoardAscii(), "Ru Ou Ru Ru .");

    // Drops a plain blue chip, colour 4, into the empty cell; it is the first piece the waiting
    // booster can turn into a bomb.
    b.f.scene.Get<Kestrel::FieldAssistant>()->GetNewSimpleChip({4, 0}, b.f.SlotAt(4, 0)->transform->position(), 4);
    b.f.RunSeconds(1);
    EXPECT_EQ(b.f.BoardAscii(), "Ru Ou Ru Ru B%");
}

TEST(StartBoosters, AnEquippedBoosterThePlayerNoLongerHoldsGivesNothing) {
    BoosterBoard b;
    SUBoosterButton::bag = {"move"};
    ASSERT_TRUE(b.Play(kBoard));
    // Read before any time passes, so a move granted later would show as a difference.
    const int moves = b.session().movesCount;
    b.f.RunSeconds(1);
    EXPECT_EQ(b.session().movesCount, moves);
    EXPECT_TRUE(SUBoosterButton::bag.empty());
    EXPECT_FALSE(b.profile().inventory.count("move")) << "no count below 0";
}

TEST(StartBoosters, EachAppliedBoosterIsTracked) {
    Platform::RecordingEventSink events;
    Engine::AnalyticsSink::Install(&events);
    {
        // The inner scope destroys the board while the sink is still installed, and the sink
        // itself outlives both.
        BoosterBoard b;
        b.profile()["move"] = 1;
        b.profile()["bombs"] = 1;
        SUBoosterButton::bag = {"move", "bombs"};
        ASSERT_TRUE(b.Play(kBoard));
        b.f.RunSeconds(1);
    }
    Engine::AnalyticsSink::Install(nullptr);
    std::vector<std::string> items;
    for (const auto& e : events.events) {
        if (e.name != "c_item_use") continue;
        // Guards the fixed positions read below, up to index 5.
        ASSERT_EQ(e.params.size(), 6u);
        EXPECT_EQ(e.params[2].second, "field");
        EXPECT_EQ(e.params[3].second, "level0000");
        EXPECT_EQ(e.params[5].second, "1");
        items.push_back(e.params[4].second);
    }
    // Sorted because the test does not depend on which booster is applied first.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"bombs", "move"}));
}
