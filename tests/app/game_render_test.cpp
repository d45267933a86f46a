// The real game scene drawn through a window with the software renderer (X server or SDL's
// offscreen driver): a known board shows each chip's colour at its cell's centre, and a player
// plays it with mouse events that go the whole way, from SDL's event queue through the board
// input and the interface's buttons. PLUMTIDE_RENDER_SHOTS=folder keeps screenshots of the way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/windowed_game.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/map/level_map.h"
#include "game/map/map_location.h"
#include "game/pieces/chip.h"
#include "game/profile/profile_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"
#include "game/tutorial/tutorial_page.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/sdl_mouse.h"
#include "tests/support/test_window.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

namespace {
constexpr const char* kBoard = Testing::kWindowBoard;
constexpr int kW = 720, kH = 1280;


using Testing::Distance;
using Testing::Rgb8;

// Opens a window, attaches the board fixture's world to it and starts a level before each test.
// The helpers send mouse events and read back pixels in the coordinates the camera uses, so tests
// can name cells instead of window positions.
class GameRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the scene is built, so that it sees the window's size from the start.
        Engine::Screen::width = kW;
        Engine::Screen::height = kH;
        std::string why;
        // Without a window the test is skipped, not failed. TearDown still runs then, with `fx`
        // empty.
        if (!Testing::OpenTestWindow(platform, kW, kH, &why)) GTEST_SKIP() << why;
        fx = std::make_unique<BoardFixture>();
        platform.Attach(fx->world);
        ASSERT_TRUE(fx->Play(kBoard, PlayedLevel()));
        ASSERT_FALSE(fx->scene.Get<Kestrel::SessionAssistant>()->FindHints().empty()) << "the board must leave a move, or it is reshuffled";
    }
    // A derived fixture overrides this to play another level. It works because SetUp runs after
    // construction, when virtual calls reach the override.
    virtual BoardFixture::Level PlayedLevel() const { return {}; }
    void TearDown() override {
        // The world goes before the platform it is attached to is closed.
        fx.reset();
        platform.Close();
    }

    // The result counts y upwards from the bottom of the screen; Pixel and the mouse helpers turn
    // it over where they need rows from the top.
    Engine::Vector2 ScreenOf(int x, int y) const {
        Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint(Slot::GetSlot(x, y)->transform->position());
        return {s.x, s.y};
    }
    Rgb8 Pixel(Engine::Vector2 screen) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(platform.ReadPixels(px, w, h));
        // Rows are stored from the top, so y is flipped: in a picture 1280 high, y = 100 reads row
        // 1179. Clamping keeps a point outside the picture from indexing past the buffer.
        const int sx = std::clamp(int(std::lround(screen.x)), 0, w - 1), sy = std::clamp(h - 1 - int(std::lround(screen.y)), 0, h - 1);
        const uint32_t p = px[size_t(sy) * size_t(w) + size_t(sx)];
        // A pixel is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
        return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    }
    void Mouse(Uint32 type, Engine::Vector2 screen) { Testing::PushMouse(type, screen, kH); }
    void Frames(int n) { fx->RunFrames(n); }
    // Moves in six equal steps with a frame after each, so the game sees a movement and not a
    // jump: from x = 100 to 160 the pointer stops at 110, 120 and so on. The frames after press
    // and release let the input be handled before the next event.
    void Drag(Engine::Vector2 from, Engine::Vector2 to) {
        Mouse(SDL_MOUSEMOTION, from);
        Mouse(SDL_MOUSEBUTTONDOWN, from);
        Frames(2);
        for (int k = 1; k <= 6; ++k) {
            Mouse(SDL_MOUSEMOTION, from + (to - from) * (float(k) / 6));
            Frames(1);
        }
        Mouse(SDL_MOUSEBUTTONUP, to);
        Frames(2);
    }
    // The helper gets Frames as a callback, so it can let this fixture's game run while it clicks.
    void Click(const std::string& path) {
        Testing::ClickElement(*fx->scene.Get<Kestrel::UIAssistant>()->transform, path, kH, [this](int n) { Frames(n); });
    }
    void Shot(const char* name) {
        if (const char* dir = std::getenv("PLUMTIDE_RENDER_SHOTS")) platform.Screenshot(std::string(dir) + "/" + name + ".png");
    }
    // Waits up to 600 frames for the panel animations and then 30 more. It does not fail when the
    // time runs out, so callers check the page themselves.
    void SettleInterface() {
        for (int f = 0; f < 600 && CPanel::uiAnimation != 0; ++f) Frames(1);
        Frames(30);
    }

    // Declared before `fx` and therefore destroyed after it, which keeps the platform alive as
    // long as the attached world.
    Platform::SdlPlatform platform;
    std::unique_ptr<BoardFixture> fx;
};

TEST_F(GameRenderTest, TheGamesBoardShowsEachChipColourAtItsCellCentre) {
    SettleInterface();
    Shot("board");
    int checked = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            Chip* chip = fx->ChipAt(x, y);
            ASSERT_NE(chip, nullptr);
            const Rgb8 p = Pixel(ScreenOf(x, y));
            // Starts at colour 0 and moves only to a strictly closer one, so a tie keeps the lower
            // index. The nearest colour tells which chip was drawn; the limit of 48 below also
            // rejects a washed-out or covered one that merely happens to be nearest.
            int nearest = 0;
            for (int k = 1; k < 6; ++k)
                if (Distance(p, Platform::ChipArtColor(k)) < Distance(p, Platform::ChipArtColor(nearest))) nearest = k;
            EXPECT_EQ(nearest, chip->id) << "cell " << x << "," << y;
            EXPECT_LE(Distance(p, Platform::ChipArtColor(chip->id)), 48) << "cell " << x << "," << y;
            ++checked;
        }
    // Nine rows of nine cells: no cell was passed over.
    EXPECT_EQ(checked, 81);
}

TEST_F(GameRenderTest, APlayerSwapsWithTheMouseAndUsesThePagesButtons) {
    SettleInterface();
    SessionAssistant* s = fx->scene.Get<Kestrel::SessionAssistant>();
    const int moves = s->movesCount;
    // The two cells are neighbours in the bottom row, and the board has to make a match from this
    // swap for it to be kept.
    Drag(ScreenOf(2, 0), ScreenOf(3, 0));
    ASSERT_TRUE(fx->RunUntilStill());
    Frames(30);
    Shot("after_swap");
    EXPECT_EQ(s->swapEvent, 1) << "the drag became a kept swap";
    // Compared with the count taken before the drag, so the test does not depend on the level's
    // limit.
    EXPECT_EQ(s->movesCount, moves - 1);
    EXPECT_GT(s->score, 0);

    // The pause button, the settings behind it, and back to the board.
    Click("Field/HudBottom/Pause");
    SettleInterface();
    EXPECT_EQ(fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage, "Pause");
    Shot("pause");
    Click("Pause/Window/Settings");
    SettleInterface();
    EXPECT_EQ(fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage, "SettingsInGame");
    Shot("settings");
    Click("SettingsInGame/Window/Back");
    SettleInterface();
    Click("Pause/Window/Resume");
    SettleInterface();
    EXPECT_EQ(fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage, "Field");

    // While a popup covers the board, a drag on it swaps nothing.
    Click("Field/HudBottom/Pause");
    SettleInterface();
    Drag(ScreenOf(4, 4), ScreenOf(4, 5));
    Frames(30);
    // Still the one swap from the start of the test: the drag over the covered board added none.
    EXPECT_EQ(s->swapEvent, 1);
}

TEST_F(GameRenderTest, AfterALossTheResultPageStartsTheLevelAgain) {
    SettleInterface();
    SessionAssistant* s = fx->scene.Get<Kestrel::SessionAssistant>();
    // The limit is used up: the offer of more moves, then the loss.
    s->movesCount = 0;
    // Waits by frames with an upper bound, so a page that never opens ends in the ASSERT below
    // instead of hanging the test.
    for (int f = 0; f < 900 && fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage != "NoMoreMoves"; ++f) Frames(1);
    ASSERT_EQ(fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage, "NoMoreMoves");
    SettleInterface();
    Shot("no_more_moves");
    // Turning down the offer is what leads on to the loss page.
    Click("NoMoreMoves/Window/GiveUp");
    for (int f = 0; f < 900 && fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage != "YouLose"; ++f) Frames(1);
    ASSERT_EQ(fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage, "YouLose");
    SettleInterface();
    Shot("you_lose");
    Click("YouLose/Window/Retry");
    SettleInterface();
    ASSERT_EQ(fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage, "LevelSelectedPopup");
    Shot("level_preview");
    Click("LevelSelectedPopup/Window/Play");
    // Waits for play as well as for the page, because the moves are read straight after the loop.
    for (int f = 0; f < 900 && !(fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage == "Field" && s->isPlaying); ++f) Frames(1);
    EXPECT_EQ(fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage, "Field");
    EXPECT_TRUE(s->isPlaying);
    // The count was set to 0 above, so a full limit shows that the retry reset the session.
    EXPECT_EQ(s->movesCount, LevelProfile::main->limit) << "a fresh start of the level";
}

// The same window and helpers with a level whose target is the score, so that setting the score is
// enough to win.
class ScoreLevelRenderTest : public GameRenderTest {
protected:
    BoardFixture::Level PlayedLevel() const override {
        BoardFixture::Level level;
        level.target = FieldTarget::Score;
        return level;
    }
};

TEST_F(ScoreLevelRenderTest, AWinShowsItsStarsOnTheResultPage) {
    SettleInterface();
    SessionAssistant* s = fx->scene.Get<Kestrel::SessionAssistant>();
    s->score = 1000;  // past every star of the fixture's level
    s->movesCount = 0;
    // Twice the frames of the loss test, to leave time for whatever the game plays between the
    // last move and the result page.
    for (int f = 0; f < 1800 && fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage != "YouWin"; ++f) Frames(1);
    ASSERT_EQ(fx->scene.Get<Kestrel::UIAssistant>()->CurrentPage, "YouWin");
    SettleInterface();
    // The stars' pixels are read only after 90 more frames, so that anything still moving on the
    // page can come to rest.
    Frames(90);
    Shot("you_win");
    // The three stars stand where the page lays them out, in the star's colour.
    for (const char* slot : {"Slot1", "Slot2", "Slot3"}) {
        // The cast is unchecked and relies on the star being an interface element. A missing one
        // stays null through the cast and is caught by the ASSERT.
        auto* star = static_cast<Engine::RectTransform*>(fx->scene.Get<Kestrel::UIAssistant>()->transform->Find(std::string("Panels/YouWin/Window/Stars/") + slot + "/Star"));
        ASSERT_NE(star, nullptr);
        const Rgb8 p = Pixel(star->ScreenCenter());
        // Together the three limits describe a yellow: white fails on blue, and a dark background
        // fails on red.
        EXPECT_GT(p.r, 200) << slot;
        EXPECT_GT(p.g, 150) << slot;
        EXPECT_LT(p.b, 120) << slot;
    }
}

}  // namespace

namespace {
// The first shipped episode played as a level file.
App::Options FirstEpisode() {
    App::Options options;
    // Setting `level` makes the game open this file; the content folder comes from the build.
    options.level = std::string(PLUMTIDE_CONTENT_DIR_FOR_TESTS) + "/episodes/ep_0001.json";
    return options;
}

// The window's game (here without drawing it) on a level file: "Next" on the result page opens
// the file's next level.
TEST(WindowedGame, NextOnTheResultPageOpensTheNextLevel) {
    std::string error;
    // A new store, so that no saved progress or lives from another test reach this game.
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    const int first = 1, second = 2;
    Engine::World world;
    App::WindowedGame game(FirstEpisode());
    ASSERT_TRUE(game.Start(world, &error)) << error;
    // Drives the world directly at 60 ticks a second, with no platform attached. It returns
    // quietly on a timeout, which the page check after it then reports.
    auto run = [&](int frames, const std::function<bool()>& until) {
        for (int f = 0; f < frames && !until(); ++f) world.Tick(1.f / 60.f);
    };
    SessionAssistant* s = game.scene().Get<Kestrel::SessionAssistant>();
    UIAssistant* ui = game.scene().Get<Kestrel::UIAssistant>();
    // All three must hold: the page is shown, the session plays and no panel moves. Only then does
    // changing the score and moves act on a running level.
    run(1200, [&] { return ui->CurrentPage == "Field" && s->isPlaying && CPanel::uiAnimation == 0; });
    ASSERT_EQ(LevelProfile::main->level, first);
    // Won at once: the score is past every star, and the limit is used up.
    s->score = LevelProfile::main->thirdStarScore;
    s->movesCount = 0;
    // At most 3000 ticks, or 50 seconds of game time, for the level to finish and the result page
    // to come to rest.
    run(3000, [&] { return ui->CurrentPage == "YouWin" && CPanel::uiAnimation == 0; });
    ASSERT_EQ(ui->CurrentPage, "YouWin");
    // Opens the next level's preview, not the level itself. The profile already names level 2
    // there, before StartLevel is invoked.
    UIElements::Invoke("PlayNextLevel", "");
    run(600, [&] { return ui->CurrentPage == "LevelSelectedPopup" && CPanel::uiAnimation == 0; });
    ASSERT_EQ(ui->CurrentPage, "LevelSelectedPopup");
    EXPECT_EQ(LevelProfile::main->level, second);
    UIElements::Invoke("StartLevel", "");
    // The second level teaches too.
    run(1200, [&] { return ui->CurrentPage == "Tutorial" && s->isPlaying && CPanel::uiAnimation == 0; });
    EXPECT_EQ(ui->CurrentPage, "Tutorial");
    EXPECT_TRUE(s->isPlaying);
    // The winning score set above belongs to the first level and must not carry over.
    EXPECT_EQ(s->score, 0);
}

// A level file's level starts at once (level 1 teaches: on its tutorial).
TEST(WindowedGame, ALevelFileStartsWithoutItsPreview) {
    std::string error;
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    Engine::World world;
    App::Options options = FirstEpisode();
    App::WindowedGame game(options);
    ASSERT_TRUE(game.Start(world, &error)) << error;
    UIAssistant* ui = game.scene().Get<Kestrel::UIAssistant>();
    std::vector<std::string> pages;
    // Records a page only when it differs from the last one, so many ticks on "Loading" give a
    // single entry. The exact comparison below then fails if the level preview shows even for one
    // tick.
    for (int f = 0; f < 1200 && !(ui->CurrentPage == "Tutorial" && CPanel::uiAnimation == 0); ++f) {
        world.Tick(1.f / 60.f);
        if (pages.empty() || pages.back() != ui->CurrentPage) pages.push_back(ui->CurrentPage);
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"Loading", "GoalMoves", "Tutorial"}));
    EXPECT_EQ(LevelProfile::main->level, 1);
}

// With no life left the next level waits on the lives page, and opens once a life is back.
TEST(WindowedGame, WithoutALifeNoLevelStarts) {
    std::string error;
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    Engine::World world;
    App::WindowedGame game(FirstEpisode());
    ASSERT_TRUE(game.Start(world, &error)) << error;
    auto run = [&](int frames, const std::function<bool()>& until) {
        for (int f = 0; f < frames && !until(); ++f) world.Tick(1.f / 60.f);
    };
    UIAssistant* ui = game.scene().Get<Kestrel::UIAssistant>();
    // A reference to the game's live profile, not a copy, so the lives written below are the ones
    // the game reads.
    UserProfile& profile = *game.scene().Get<Kestrel::ProfileAssistant>()->local_profile;
    EXPECT_EQ(profile.Count("life"), 5) << "the first start fills the lives";
    EXPECT_GT(profile.Count("coins"), 0) << "and grants the starting inventory";
    run(1200, [&] { return ui->CurrentPage == "Field" && CPanel::uiAnimation == 0; });
    // Taken away once the first level is on the board, so only the start of the next one can be
    // refused.
    profile["life"] = 0;
    UIElements::Invoke("PlayNextLevel", "");
    // Waits for the panels alone and names no page, since the point is to see where the game
    // stops. With no animation under way it returns without a tick.
    run(600, [&] { return CPanel::uiAnimation == 0; });
    EXPECT_EQ(ui->CurrentPage, "NotEnoughLifes");
    UIElements::Invoke("StartLevel", "");
    run(600, [&] { return CPanel::uiAnimation == 0; });
    // Asking again without a life must not get past the page.
    EXPECT_EQ(ui->CurrentPage, "NotEnoughLifes");
    // A single life is enough, and the same action that was refused now starts the level.
    profile["life"] = 1;
    UIElements::Invoke("StartLevel", "");
    // The level starts: it teaches, so on its tutorial.
    run(1200, [&] { return ui->CurrentPage == "Tutorial" && CPanel::uiAnimation == 0; });
    EXPECT_EQ(ui->CurrentPage, "Tutorial");
}
}  // namespace

namespace {
// The map drawn through the window: each level button's face is where the map says the button
// is (hiding a face changes the pixels at its centre, and nothing else drawn there explains it).
TEST(MapRenderTest, TheMapDrawsItsButtonsWhereItSaysTheyAre) {
    Engine::Screen::width = kW;
    Engine::Screen::height = kH;
    // Declared outside the inner block, so the game and its world are gone before the window is
    // closed at the end.
    Platform::SdlPlatform platform;
    std::string why;
    if (!Testing::OpenTestWindow(platform, kW, kH, &why)) GTEST_SKIP() << why;
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    {
        Engine::World world;
        App::Options options;
        // Starts the game on the map, without going through the title page.
        options.page = "LevelList";
        App::WindowedGame game(options);
        ASSERT_TRUE(game.Start(world, &why)) << why;
        platform.Attach(world);
        // Three seconds of game time for the map to be built and come to rest before pixels are
        // compared.
        for (int f = 0; f < 180; ++f) world.Tick(1.f / 60.f);
        LevelMap* map = LevelMap::main;
        ASSERT_TRUE(map);
        // Flips y like the fixture's Pixel, but returns the packed colour without its top byte,
        // because the test only asks whether two readings differ.
        auto pixel = [&](Engine::Vector2 at) {
            std::vector<uint32_t> px;
            int w = 0, h = 0;
            EXPECT_TRUE(platform.ReadPixels(px, w, h));
            const int sx = std::clamp(int(std::lround(at.x)), 0, w - 1), sy = std::clamp(h - 1 - int(std::lround(at.y)), 0, h - 1);
            return px[size_t(sy) * size_t(w) + size_t(sx)] & 0xffffff;
        };
        int checked = 0;
        for (const auto& [index, location] : map->locationsList) {
            // An entry without a location or a locator folder has no buttons to look at.
            if (!location || !location->locators_folder) continue;
            for (Engine::Transform* locator : location->locators_folder->children()) {
                // Uses the map's own camera, the one that draws the buttons. In this window of 720
                // by 1280, the margins below leave x from 200 to 520 and y from 260 to 1080.
                const Engine::Vector3 s = map->mapCamera->WorldToScreenPoint(locator->position());
                // Clear of the bars and buttons of the interface at the top and the bottom.
                if (s.x < 200 || s.x > kW - 200 || s.y < 260 || s.y > kH - 200) continue;
                Engine::Transform* face = locator->Find("Face");
                ASSERT_TRUE(face);
                // A little off the centre: the number is drawn there.
                const Engine::Vector2 at{s.x + 14, s.y + 14};
                const uint32_t shown = pixel(at);
                // Each change needs a tick before it shows in the picture. The face is switched on
                // again and drawn before the next button, so every comparison starts from the full
                // map.
                face->gameObject->SetActive(false);
                world.Tick(1.f / 60.f);
                const uint32_t hidden = pixel(at);
                face->gameObject->SetActive(true);
                world.Tick(1.f / 60.f);
                EXPECT_NE(shown, hidden) << "level button at " << s.x << ", " << s.y;
                ++checked;
            }
        }
        // Guards against passing with nothing compared, as the loop may skip every button.
        EXPECT_GE(checked, 3) << "some buttons lie in the middle of the screen";
    }
    platform.Close();
}
}  // namespace
