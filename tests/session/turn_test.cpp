/*
 * Plays levels on small boards drawn as text and checks what the session does with swaps, mixes, a
 * stuck board, a level's start and end, and a quit. Each test builds its own BoardFixture, starts
 * a level, calls the session or sets its fields by hand, and then runs the world for a while,
 * because swaps, matches and results are routines spread over many frames. Rows are written top
 * first while y counts from the bottom, so (2, 0) is the last letter of the last row. The network
 * overrides are static and outlive a fixture, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/application.h"
#include "engine/key_value_store.h"
#include "engine/network_probe.h"
#include "engine/time.h"
#include "game/board/field_assistant.h"
#include "game/board/game_camera.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"
#include "game/profile/sync_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "tests/session/session_test_kit.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

namespace {
// A board with one move, (2, 0) with (2, 1); the top row's first two chips swap without a match.
constexpr const char* kBoard = "B G R\nR R G";

// Frames until the swap in progress ends.
int RunSwap(BoardFixture& f) {
    // The cap of 600 frames, 10 s, keeps a swap that does not end from hanging the run. The result
    // is 0 when no swap is in progress.
    int frames = 0;
    while (f.scene.Get<Kestrel::SessionAssistant>()->swaping && frames < 600) {
        f.RunFrames(1);
        ++frames;
    }
    return frames;
}

// The pages shown from now on, in order.
std::shared_ptr<std::vector<std::string>> RecordPages() {
    // The listener holds its own share of the list, so the list stays valid for as long as the
    // event can call it, even after the test has dropped its pointer.
    auto pages = std::make_shared<std::vector<std::string>>();
    UIAssistant::onShowPage.AddListener([pages](const std::string& p) { pages->push_back(p); });
    return pages;
}
}  // namespace

TEST(PlayerSwap, KeptSwapIsMatchedAfterTheMatchingDelay) {
    BoardFixture f;
    ASSERT_TRUE(f.Play("B G R\nR R G"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    EXPECT_EQ(s.movesCount, 30);
    EXPECT_EQ(s.eventCount, 1);
    // The chips are kept by pointer, because after the swap the same cells hold the other chip.
    Chip* green = f.ChipAt(2, 0);
    Chip* red = f.ChipAt(2, 1);
    // Brings the red of (2, 1) down to (2, 0), which makes R R R in the bottom row. Green is the
    // first argument, so red is the one stamped last.
    s.SwapByPlayer(green, red, false);
    ASSERT_TRUE(s.swaping);
    EXPECT_TRUE(green->busy() && red->busy());
    EXPECT_NEAR(RunSwap(f), 12, 1) << "0.2 s";
    EXPECT_EQ(f.ChipAt(2, 0), red);
    EXPECT_EQ(f.ChipAt(2, 1), green);
    EXPECT_EQ(s.swapEvent, 1);
    EXPECT_EQ(s.movesCount, 29);
    // The count was 1 after the start; the finished swap adds one, and the match further down adds
    // the third.
    EXPECT_EQ(s.eventCount, 2);
    EXPECT_TRUE(s.isReduceLife);
    EXPECT_FALSE(s.firstChipGeneration);
    EXPECT_GT(red->movementID, green->movementID) << "b is stamped after a";
    // At 60 frames a second 10 frames are about 0.17 s, still short of the 0.2 s rest. The 6
    // frames after that bring it to about 0.27 s, past it.
    f.RunFrames(10);
    EXPECT_FALSE(red->destroying) << "the pass waits for the board to rest 0.2 s";
    f.RunFrames(6);
    EXPECT_TRUE(red->destroying);
    EXPECT_EQ(s.score, 100);
    EXPECT_EQ(s.matchCount, 1);
    EXPECT_EQ(s.eventCount, 3);
}

TEST(PlayerSwap, SwapWithoutMatchGoesBackCostingOnlyTheLife) {
    BoardFixture f;
    // Installed before the level starts, so the swap's sound goes to the recorder.
    SessionTests::SoundLog sounds(f);
    ASSERT_TRUE(f.Play(kBoard));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    Chip* a = f.ChipAt(0, 1);
    Chip* b = f.ChipAt(1, 1);
    // Compared exactly at the end, so the way back has to finish on the very same position and not
    // merely close to it.
    const Engine::Vector3 home = a->transform->position();
    // The top row would become G B R, which matches nothing. The way out and the way back take 0.2
    // s each, hence about 24 frames.
    s.SwapByPlayer(a, b, false);
    EXPECT_NEAR(RunSwap(f), 24, 2) << "there and back";
    EXPECT_EQ(f.ChipAt(0, 1), a);
    EXPECT_EQ(f.ChipAt(1, 1), b);
    EXPECT_EQ(a->transform->position(), home);
    EXPECT_EQ(s.movesCount, 30);
    EXPECT_EQ(s.swapEvent, 0);
    // A refused match still counts as an event, though neither swapEvent nor movesCount changes.
    EXPECT_EQ(s.eventCount, 2);
    EXPECT_TRUE(s.isReduceLife) << "the first attempt takes the level's life";
    EXPECT_EQ(sounds.Count("SwapFailed"), 1);
    EXPECT_FALSE(a->busy() || b->busy());
}

// Starts a fresh level for each case, spoils one condition and tries the same swap. The session
// has to refuse at once, before any frame runs.
TEST(PlayerSwap, GuardsRefuseWithoutEffect) {
    Testing::UseElementMarkers();
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*arrange)(BoardFixture&);
        bool byAI;
        bool accepted;
        // The default lets the rows about moves leave this out; the last row needs a timed level
        // for timeLeft to matter.
        Limitation limitation = Limitation::Moves;
    };
    // The rows for interaction and for moves come in pairs that differ in byAI: both conditions
    // stop the player and let the opponent through. The busy chip is (2, 0), which is not part of
    // the swap, so a chip elsewhere on the board is enough to refuse it.
    const Case cases[] = {
        {"not playing", [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->isPlaying = false; }, false, false},
        {"no interaction", [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->iteraction = false; }, false, false},
        {"no interaction, opponent", [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->iteraction = false; }, true, true},
        {"a swap in progress", [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->swaping = true; }, false, false},
        {"a chip destroying", [](BoardFixture& f) { f.ChipAt(0, 1)->destroying = true; }, false, false},
        {"a chip busy", [](BoardFixture& f) { f.ChipAt(2, 0)->SetBusy(true); }, false, false},
        {"no moves left", [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->movesCount = 0; }, false, false},
        {"no moves left, opponent", [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->movesCount = 0; }, true, true},
        {"no time left", [](BoardFixture& f) { f.scene.Get<Kestrel::SessionAssistant>()->timeLeft = 0; }, false, false, Limitation::Time},
    };
    for (const Case& c : cases) {
        BoardFixture f;
        BoardFixture::Level level;
        level.limitation = c.limitation;
        ASSERT_TRUE(f.Play(kBoard, level)) << c.what;
        // Has to come after Play(), since starting the level sets up the very fields that the
        // cases change.
        c.arrange(f);
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        // One case raises swaping itself, so a swap counts as accepted only if the flag went up
        // during the call.
        const bool wasSwapping = s.swaping;
        s.SwapByPlayer(f.ChipAt(0, 1), f.ChipAt(1, 1), false, c.byAI);
        EXPECT_EQ(s.swaping && !wasSwapping, c.accepted) << c.what;
        EXPECT_EQ(s.isReduceLife, false) << c.what;
    }
    // A blocker in either cell.
    BoardFixture f;
    ASSERT_TRUE(f.Play("B Gc R\nR R G"));
    f.scene.Get<Kestrel::SessionAssistant>()->SwapByPlayer(f.ChipAt(0, 1), f.ChipAt(1, 1), false);
    EXPECT_FALSE(f.scene.Get<Kestrel::SessionAssistant>()->swaping);
}

TEST(PlayerSwap, OpponentSwapIsKeptWithoutMatchAndCostsNoMove) {
    BoardFixture f;
    ASSERT_TRUE(f.Play(kBoard));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    Chip* a = f.ChipAt(0, 1);
    Chip* b = f.ChipAt(1, 1);
    // The same pair goes back when a player swaps it. With both flags set it stays, and it costs
    // neither a move nor the life.
    s.SwapByPlayer(a, b, true, true);
    RunSwap(f);
    EXPECT_EQ(f.ChipAt(1, 1), a);
    EXPECT_EQ(s.swapEvent, 1);
    EXPECT_EQ(s.movesCount, 30);
    EXPECT_FALSE(s.isReduceLife);
}

TEST(PlayerSwap, ChipDestroyedInFlightAbortsTheSwap) {
    BoardFixture f;
    ASSERT_TRUE(f.Play(kBoard));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    Chip* b = f.ChipAt(1, 1);
    s.SwapByPlayer(f.ChipAt(0, 1), b, false);
    // A quarter of the 12 frames a swap takes, so both chips are still on their way.
    f.RunFrames(3);
    // The cells have not been exchanged yet, so (0, 1) still gives the chip that started there.
    Chip* a = f.ChipAt(0, 1);
    b->DestroyChip();
    f.RunFrames(2);
    EXPECT_FALSE(s.swaping);
    EXPECT_EQ(s.movesCount, 30);
    EXPECT_FALSE(s.isReduceLife);
    ASSERT_TRUE(f.RunUntilStill());
    EXPECT_EQ(f.ChipAt(0, 1), a) << "released: it goes home";
    // A local position of zero means that the chip sits exactly on its slot again, not where the
    // broken swap left it.
    EXPECT_EQ(a->transform->localPosition, Engine::Vector3::zero());
}

TEST(Mixes, TheFirstTypeOfTheRowReceivesTheMixInTheSwappedIntoCell) {
    for (bool dragReceiver : {true, false}) {
        BoardFixture f;
        // Must come before Play(), which needs the A and Z markers to read the board text.
        SessionTests::UseTestPieces(f);
        ASSERT_TRUE(f.Play("RA GZ B\nB G R\nR R G"));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        // The first row would need two TestB pieces, so the lookup has to pass over it. In the
        // second row TestA stands first, which makes it the receiver whichever piece is dragged.
        ASSERT_TRUE(s.LoadMixes(R"([{"a": "TestB", "b": "TestB", "function": "Other"},
                                    {"a": "TestA", "b": "TestB", "function": "TestMix"}])"));
        Chip* receiver = f.ChipAt(0, 2);
        Chip* partner = f.ChipAt(1, 2);
        // Events are compared with this count, so the check does not depend on how many the start
        // produced.
        const int events = s.eventCount;
        if (dragReceiver)
            s.SwapByPlayer(receiver, partner, false);
        else
            s.SwapByPlayer(partner, receiver, false);
        RunSwap(f);
        auto* piece = receiver->GetComponent<SessionTests::RecordingPiece>();
        ASSERT_EQ(piece->messages.size(), 1u);
        EXPECT_EQ(piece->messages[0].first, "TestMix");
        EXPECT_EQ(piece->messages[0].second.get(), partner);
        EXPECT_TRUE(partner->GetComponent<SessionTests::RecordingPiece>()->messages.empty());
        // The first argument of the swap is the dragged chip. Dragging the receiver takes it from
        // column 0 to column 1; dragging the partner into column 0 leaves the receiver there.
        EXPECT_EQ(f.ChipAt(dragReceiver ? 1 : 0, 2), receiver) << "the cell the player swapped into";
        EXPECT_TRUE(partner->destroying) << "hidden";
        EXPECT_EQ(s.swapEvent, 1);
        EXPECT_EQ(s.eventCount, events + 2);
        EXPECT_EQ(s.movesCount, 30) << "the move counts a moment later";
        // The mix takes its move after a delay, unlike a matching swap, where the count has
        // already dropped when the swap ends.
        f.RunSeconds(0.35f);
        EXPECT_EQ(s.movesCount, 29);
    }
}

TEST(Mixes, ShippedTableFindsRowsInEitherOrder) {
    BoardFixture f;
    using Mix = SessionAssistant::Mix;
    struct Case {
        const char *a, *b, *function, *receiver;
    };
    const Case cases[] = {
        {"HLineBomb", "VLineBomb", "LineMix", "HLineBomb"},     {"VLineBomb", "HLineBomb", "LineMix", "HLineBomb"},
        {"SimpleBomb", "CrossBomb", "CrossSimpleMix", "CrossBomb"}, {"HLineBomb", "CrossBomb", "CrossMix", "CrossBomb"},
        {"Ladybird", "ColorBomb", "ColorMix", "ColorBomb"},       {"SimpleChip", "UltraColorBomb", "UltraColorMix", "UltraColorBomb"},
        {"Ladybird", "UltraColorBomb", "UltraColorMix", "UltraColorBomb"}, {"SimpleBomb", "Ladybird", "LadybirdsMix", "Ladybird"},
        {"SimpleBomb", "SimpleBomb", "SimpleMix", "SimpleBomb"},
    };
    for (const Case& c : cases) {
        // The row comes back as the table holds it, not in the order asked: VLineBomb with
        // HLineBomb still has HLineBomb as pair.a, the piece that receives the mix.
        const Mix* row = Mix::FindMix(c.a, c.b);
        ASSERT_TRUE(row) << c.a << " + " << c.b;
        EXPECT_EQ(row->function, c.function) << c.a << " + " << c.b;
        EXPECT_EQ(row->pair.a, c.receiver) << c.a << " + " << c.b;
    }
    EXPECT_FALSE(Mix::ContainsThisMix("SimpleChip", "SimpleChip"));
    EXPECT_FALSE(Mix::ContainsThisMix("SimpleChip", "HLineBomb"));
    std::string error;
    // The row lacks its "b". The load has to fail as a whole and give a reason, leaving the table
    // in use untouched.
    EXPECT_FALSE(f.scene.Get<Kestrel::SessionAssistant>()->LoadMixes(R"([{"a": "HLineBomb", "function": "LineMix"}])", &error));
    EXPECT_NE(error, "");
    EXPECT_TRUE(Mix::ContainsThisMix("HLineBomb", "HLineBomb")) << "a refused table keeps the old one";
}

TEST(Watchdog, DestroysWhatHoldsAStillBoardForFourSeconds) {
    BoardFixture f;
    ASSERT_TRUE(f.Play(kBoard));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    // A Ref turns false when its object is destroyed, so it can be tested afterwards, where a raw
    // pointer would dangle.
    Engine::Ref<Chip> stuck = f.ChipAt(0, 0);
    stuck->SetBusy(true);
    // Events keep it alive however long it stays busy.
    for (int i = 0; i < 6; ++i) {
        // Six rounds keep the chip busy for 6 s, past the limit of 4 s, but each EventCounter()
        // starts the count again.
        f.RunSeconds(1);
        s.EventCounter();
    }
    ASSERT_TRUE(stuck);
    // Raised by hand with no swap behind it, so nothing but the watchdog can clear it.
    s.swaping = true;
    // 3.9 s is just under the limit; the 0.2 s that follow make 4.1 s and cross it.
    f.RunSeconds(3.9f);
    EXPECT_TRUE(stuck);
    f.RunSeconds(0.2f);
    EXPECT_FALSE(stuck);
    EXPECT_FALSE(s.swaping);
    ASSERT_TRUE(f.RunUntilStill()) << "the board moves on: the chip above falls in";
    // The chip that stood here has dropped into the freed cell, and nothing refills the top.
    EXPECT_EQ(f.ChipAt(0, 1), nullptr);

    // Suspended while a bomb shower runs.
    Engine::Ref<Chip> other = f.ChipAt(1, 0);
    s.isOnAntifreeze = true;
    other->SetBusy(true);
    f.RunSeconds(6);
    EXPECT_TRUE(other);
}

TEST(LevelStart, PagesSessionAndCamera) {
    BoardFixture::Level level;
    level.limit = 20;
    {
        BoardFixture f;
        // Recording begins before Play(), or the loading page would be missed.
        auto pages = RecordPages();
        ASSERT_TRUE(f.Play(kBoard, level));
        EXPECT_EQ(*pages, (std::vector<std::string>{"Loading", "GoalMoves", "Field"}));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        EXPECT_TRUE(s.isPlaying);
        EXPECT_TRUE(s.enabled());
        EXPECT_EQ(s.eventCount, 1);
        EXPECT_EQ(s.movesCount, 20);
        EXPECT_TRUE(f.scene.Get<Kestrel::GameCamera>()->playing);
        const Engine::Vector3 at = f.scene.Get<Kestrel::GameCamera>()->transform->position(), target = f.scene.Get<Kestrel::GameCamera>()->GetTargetPosition();
        EXPECT_NEAR(Engine::Vector3::Distance(at, target), 0, 1e-5) << "slid in";
    }
    {
        // Offline the level gives five moves more.
        Engine::Application::ForceOffline(true);
        BoardFixture f;
        ASSERT_TRUE(f.Play(kBoard, level));
        EXPECT_EQ(f.scene.Get<Kestrel::SessionAssistant>()->movesCount, 25);
        Engine::Application::ForceOffline(false);
    }
    {
        // So does a machine without a network, unless the backend it is set to reach runs on it
        // (as the shipped settings' gateway does) and loopback is up.
        struct Machine : Engine::NetworkProbe {
            Engine::NetworkState state;
            Engine::NetworkState Query() override { return state; }
        };
        // Shared, so that the test can change the state of the probe it has handed over.
        auto machine = std::make_shared<Machine>();
        Engine::Application::SetNetworkProbe(machine);
        // Each row gives the state (routed, then loopback), whether the services are local, and
        // the moves. Without a route the limit stays at 20 only if the services are local and
        // loopback is up; the other unrouted rows give 20 + 5 = 25.
        for (auto [state, local, moves] : {std::tuple{Engine::NetworkState{false, false}, true, 25},
                                           std::tuple{Engine::NetworkState{false, true}, true, 20},
                                           std::tuple{Engine::NetworkState{false, true}, false, 25},
                                           std::tuple{Engine::NetworkState{true, true}, false, 20}}) {
            machine->state = state;
            BoardFixture f;
            // Set before Play(), because the moves are settled when the level starts.
            Engine::Application::SetLocalServicesOnly(local);
            ASSERT_TRUE(f.Play(kBoard, level));
            EXPECT_EQ(f.scene.Get<Kestrel::SessionAssistant>()->movesCount, moves)
                << "routed " << state.routed << ", loopback " << state.loopback << ", local services " << local;
        }
        Engine::Application::SetNetworkProbe(nullptr);
        Engine::Application::SetLocalServicesOnly(false);
    }
    {
        // A timed level shows its own goal page; a level with a tutorial ends on the tutorial page
        // (once a tutorial part is installed; without one it opens on the board).
        BoardFixture f;
        f.scene.Get<Kestrel::SessionAssistant>()->hooks.tutorialRunning = [] { return false; };
        auto pages = RecordPages();
        level.limitation = Limitation::Time;
        // The profile is built and started by hand, because the tutorial has to be set on it
        // before StartLevel() reads it.
        std::shared_ptr<LevelProfile> profile = f.Profile(kBoard, level);
        profile->tutorial = TutorialType::MATCH_BASIC;
        LevelProfile::main = profile;
        f.scene.Get<Kestrel::FieldAssistant>()->StartLevel();
        f.RunSeconds(4);
        EXPECT_EQ(*pages, (std::vector<std::string>{"Loading", "GoalTime", "Tutorial"}));
        EXPECT_FLOAT_EQ(f.scene.Get<Kestrel::SessionAssistant>()->timeLeft, 60) << "timed play lasts the configured time";
    }
}

TEST(LevelStart, ThePlayersMoveAdjustmentAndThePageSaves) {
    BoardFixture f;
    ProfileAssistant* profiles = f.scene.Get<Kestrel::ProfileAssistant>();
    profiles->local_profile->current_level = 20;
    // A loss takes movesMagni off these points, so this equals two losses and is worth two moves:
    // 20 + 2 = 22.
    profiles->local_profile->movesPoint = -2 * UserProfile::movesMagni;
    BoardFixture::Level level;
    level.limit = 20;
    ASSERT_TRUE(f.Play(kBoard, level));
    EXPECT_EQ(f.scene.Get<Kestrel::SessionAssistant>()->movesCount, 22) << "two moves for a player who keeps losing";
    EXPECT_FALSE(Engine::KeyValueStore::main().entries().empty()) << "the profile is saved on page changes";
}

TEST(LevelStart, ABoardThatCannotBeBuiltGoesBackToTheMap) {
    BoardFixture f;
    std::shared_ptr<LevelProfile> profile = f.Profile("R G B");
    // A colour count that the board builder refuses, so the level fails while it is being built
    // and not during play.
    profile->colorCount = 9;
    LevelProfile::main = profile;
    f.scene.Get<Kestrel::FieldAssistant>()->StartLevel();
    f.RunSeconds(2);
    EXPECT_NE(f.scene.Get<Kestrel::FieldAssistant>()->lastBuildError, "");
    EXPECT_FALSE(f.scene.Get<Kestrel::SessionAssistant>()->isPlaying);
    EXPECT_EQ(f.scene.Get<Kestrel::UIAssistant>()->CurrentPage, "LevelList");
}

TEST(Arbiter, LimitOverWithoutGoalsLosesAndTimedLevelsWin) {
    {
        BoardFixture f;
        ASSERT_TRUE(f.Play(kBoard));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        // Set directly instead of playing the moves out: this flag is what tells the arbiter that
        // the limit is over.
        s.limitationRoutineIsOver = true;
        f.RunSeconds(1.5f);
        EXPECT_EQ(s.result, SessionAssistant::Result::Lose);
        EXPECT_EQ(f.scene.Get<Kestrel::UIAssistant>()->CurrentPage, "YouLose");
        EXPECT_FALSE(Slot::folder) << "board removed";
        EXPECT_FALSE(f.scene.Get<Kestrel::GameCamera>()->playing);
    }
    {
        BoardFixture f;
        BoardFixture::Level level;
        level.limitation = Limitation::Time;
        ASSERT_TRUE(f.Play(kBoard, level));
        SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
        auto pages = RecordPages();
        s.timeLeft = 0;  // no seconds left to burn into bombs
        s.limitationRoutineIsOver = true;
        f.RunSeconds(0.1f);
        // Input is locked within 0.1 s, well before the result, so the player cannot swap during
        // the win sequence.
        EXPECT_FALSE(s.iteraction);
        f.RunSeconds(6);
        EXPECT_EQ(*pages, (std::vector<std::string>{"TargetIsReached", "Field", "YouWin"}));
        EXPECT_EQ(s.result, SessionAssistant::Result::Win);
        EXPECT_FALSE(Slot::folder);
    }
}

TEST(Session, QuitPauseAndTheSettingsPopup) {
    BoardFixture f;
    ASSERT_TRUE(f.Play(kBoard));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    UIAssistant& ui = *f.scene.Get<Kestrel::UIAssistant>();
    s.OnApplicationPause(true);
    EXPECT_EQ(ui.CurrentPage, "Pause");
    EXPECT_EQ(Engine::Time::timeScale, 0.f) << "the game's clock stops under the pause page";
    f.RunSeconds(0.5f);
    ui.ShowPage("Field");
    EXPECT_EQ(Engine::Time::timeScale, 1.f);
    f.RunSeconds(0.5f);
    // Without interaction the settings request is ignored and the page stays; with it the same
    // call opens the popup.
    s.iteraction = false;
    s.ShowSettingPopup();
    EXPECT_EQ(ui.CurrentPage, "Field");
    s.iteraction = true;
    s.ShowSettingPopup();
    EXPECT_EQ(ui.CurrentPage, "SettingsInGame");
    f.RunSeconds(0.5f);
    ui.ShowPage("Field");
    f.RunSeconds(0.5f);

    // A quit waits for the cloud sync to be done: the start of play runs one (here, without a
    // backend, it ends at once).
    Kestrel::SyncAssistant::main->SynchronizeAsync(false);
    // Recording starts here, so the pause and settings pages shown earlier are not in the list.
    auto pages = RecordPages();
    s.Quit();
    f.RunSeconds(1.5f);
    EXPECT_FALSE(s.isPlaying);
    EXPECT_EQ(*pages, (std::vector<std::string>{"Loading", "LevelList"})) << "the loading page, then the map";
    EXPECT_FALSE(Slot::folder);
    EXPECT_EQ(s.RunningRoutineCount(), 0u) << "the level's routines are gone";
}
