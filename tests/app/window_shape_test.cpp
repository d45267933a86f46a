// The real game in windows of other shapes than its pages': the portrait frame is kept between
// bars, the board is whole and neither the top panel nor the boosters cover it, a player's drag
// through SDL's queue lands on the right cells, and a resize reaches the game once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/board_fixture.h"
#include "tests/support/test_window.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;
using Testing::Distance;
using Testing::Rgb8;

namespace {
constexpr const char* kBoard = Testing::kWindowBoard;

struct Shape {
    int w, h;
};

// Runs its tests once for each Shape of the suite below. SetUp opens the window, attaches the
// fixture's world to it and waits until the board is in place, so a test body starts with a board
// at rest.
class WindowShapeTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        std::string why;
        // A skip leaves SetUp at once, but TearDown still runs: fx is then empty, and resetting it
        // does nothing.
        if (!Testing::OpenTestWindow(platform, GetParam().w, GetParam().h, &why)) GTEST_SKIP() << why;
        fx = std::make_unique<BoardFixture>();
        platform.Attach(fx->world);
        ASSERT_TRUE(fx->Play(kBoard, {}));
        // Waits for the page animations to finish, for at most 600 frames, so a stuck animation
        // ends in failed checks and not in a hang.
        for (int f = 0; f < 600 && CPanel::uiAnimation != 0; ++f) fx->RunFrames(1);
        fx->RunFrames(60);  // the board slides in
    }
    void TearDown() override {
        // The world goes first, while the platform it is attached to is still open; this is the
        // reverse of the order in SetUp.
        fx.reset();
        platform.Close();
    }

    // Gives the centre of a cell in pixels of the frame, with y growing upwards from the bottom
    // edge. The pixel lookup and the mouse helper both have to turn y round.
    Engine::Vector2 ScreenOf(int x, int y) const {
        Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint(Slot::GetSlot(x, y)->transform->position());
        return {s.x, s.y};
    }
    // A cell's half size in screen pixels.
    float HalfCell() const { return (ScreenOf(1, 0).x - ScreenOf(0, 0).x) / 2; }
    // Uses EXPECT and an empty rectangle for a missing panel because the fatal ASSERT macros work
    // only in functions that return void.
    Engine::Rect PanelRect(const std::string& path) const {
        Engine::Transform* t = fx->scene.Get<Kestrel::UIAssistant>()->transform->Find("Panels/" + path);
        EXPECT_NE(t, nullptr) << path;
        return t ? static_cast<Engine::RectTransform*>(t)->ScreenRect() : Engine::Rect{};
    }
    // A mouse event as the window system gives it: window points, top-left origin, bars included.
    void Mouse(Uint32 type, Engine::Vector2 screen) {
        const Platform::Letterbox& box = platform.letterbox();
        SDL_Event e{};
        e.type = type;
        // Adds the bars and turns y round: with box.y 0 and box.h 720, screen y 0 becomes window
        // row 719 and 719.5 becomes row 0.
        const int x = box.x + int(std::floor(screen.x)), y = box.y + box.h - 1 - int(std::floor(screen.y));
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
        }
        // SDL copies the event into its queue, so the local may go. The game sees it when frames
        // run, which is why the callers run some after pushing.
        SDL_PushEvent(&e);
    }
    void ExpectTheWholeBoardInItsColours(const std::string& at) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(platform.ReadPixels(px, w, h));
        // The pixels have to cover the frame without its bars, or the unshifted indices below
        // would read the wrong places.
        ASSERT_EQ(w, Engine::Screen::width);
        const float half = HalfCell();
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const Engine::Vector2 s = ScreenOf(x, y);
                // Every cell wholly inside the frame: the board is not cut.
                EXPECT_GE(s.x - half, -0.5f) << at << " cell " << x << "," << y;
                EXPECT_LE(s.x + half, float(w) + 0.5f) << at << " cell " << x << "," << y;
                EXPECT_GE(s.y - half, -0.5f) << at << " cell " << x << "," << y;
                EXPECT_LE(s.y + half, float(h) + 0.5f) << at << " cell " << x << "," << y;
                // Row 0 of the pixels is the top, hence h - 1 - y. The checks above do not stop
                // the loop, so a cell outside the frame can get here; clamping keeps the index
                // inside the buffer.
                const int sx = std::clamp(int(s.x), 0, w - 1), sy = std::clamp(h - 1 - int(s.y), 0, h - 1);
                const Rgb8 p = Testing::Unpack(px[size_t(sy) * size_t(w) + size_t(sx)]);
                const Chip* chip = fx->ChipAt(x, y);
                ASSERT_NE(chip, nullptr);
                EXPECT_LE(Distance(p, Platform::ChipArtColor(chip->id)), 60) << at << " cell " << x << "," << y;
            }
    }

    Platform::SdlPlatform platform;
    std::unique_ptr<BoardFixture> fx;
};

// Gives names such as "720x1280"; gtest allows only letters, digits and underscores in them. The
// suite uses it to name its tests, and a test calls it for its messages.
std::string Name(const ::testing::TestParamInfo<Shape>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

TEST_P(WindowShapeTest, TheBoardIsWholeAndNeitherTheTopPanelNorTheBoostersCoverIt) {
    const std::string at = Name({GetParam(), 0});
    const Platform::Letterbox& box = platform.letterbox();
    EXPECT_EQ(Engine::Screen::width, box.w);
    EXPECT_EQ(Engine::Screen::height, box.h);
    // The frame has whole pixels: a width off by one shifts the ratio by 1 / box.h, so that is the
    // tolerance.
    EXPECT_NEAR(double(box.w) / box.h, 9.0 / 16.0, 1.0 / box.h) << at;
    ExpectTheWholeBoardInItsColours(at);

    const float half = HalfCell();
    // Rows count upwards, so row 8 is the top one; half a cell takes the edge from the cell's
    // centre to its border.
    const float boardTop = ScreenOf(0, 8).y + half, boardBottom = ScreenOf(0, 0).y - half;
    const Engine::Rect top = PanelRect("Field/HudTop"), bottom = PanelRect("Field/HudBottom");
    EXPECT_GE(top.y, boardTop - 1) << at << ": the top panel reaches down over the board";
    EXPECT_LE(top.y + top.height, float(box.h) + 1) << at;
    EXPECT_LE(bottom.y + bottom.height, boardBottom + 1) << at << ": the boosters reach up over the board";
    EXPECT_GE(bottom.y, -1) << at;
    for (const Engine::Rect& r : {top, bottom}) {
        EXPECT_GE(r.x, -1) << at << ": a panel is cut at the side";
        EXPECT_LE(r.x + r.width, float(box.w) + 1) << at << ": a panel is cut at the side";
    }
}

TEST_P(WindowShapeTest, ADragInTheWindowSwapsTheCellsUnderIt) {
    SessionAssistant* s = fx->scene.Get<Kestrel::SessionAssistant>();
    const Engine::Vector2 from = ScreenOf(2, 0), to = ScreenOf(3, 0);
    Mouse(SDL_MOUSEMOTION, from);
    Mouse(SDL_MOUSEBUTTONDOWN, from);
    fx->RunFrames(2);
    // Six moves with a frame after each one, so the pointer travels as a drag and does not jump;
    // at k = 3 it is halfway between the cells.
    for (int k = 1; k <= 6; ++k) {
        Mouse(SDL_MOUSEMOTION, from + (to - from) * (float(k) / 6));
        fx->RunFrames(1);
    }
    Mouse(SDL_MOUSEBUTTONUP, to);
    fx->RunFrames(2);
    ASSERT_TRUE(fx->RunUntilStill());
    EXPECT_EQ(s->swapEvent, 1) << "the drag became a kept swap";
}

// 720x1280 is exactly 9:16 and needs no bars. 1280x720 and 240x320 are wider than that, so the
// bars stand at the sides; 400x1200 is narrower and has them above and below.
INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapeTest,
                         ::testing::Values(Shape{720, 1280}, Shape{1280, 720}, Shape{400, 1200}, Shape{240, 320}), Name);

// A window resized to other shapes: the game hears of each new size once, and its camera fits the
// board into the new frame.
TEST(WindowResize, EachNewSizeReachesTheGameOnceAndTheBoardFitsAgain) {
    Platform::SdlPlatform platform;
    std::string why;
    if (!Testing::OpenTestWindow(platform, 720, 1280, &why)) GTEST_SKIP() << why;
    auto fx = std::make_unique<BoardFixture>();
    platform.Attach(fx->world);
    ASSERT_TRUE(fx->Play(kBoard, {}));
    for (int f = 0; f < 600 && CPanel::uiAnimation != 0; ++f) fx->RunFrames(1);
    fx->RunFrames(60);
    int resizes = 0;
    UIAssistant::onScreenResize.AddListener([&] { ++resizes; });
    // The third number is the total of resize calls expected so far. The second row repeats the
    // first size, so the total stays at 1 there.
    const int sizes[][3] = {{1280, 720, 1}, {1280, 720, 1}, {400, 1200, 2}, {720, 1280, 3}};
    for (const auto& size : sizes) {
        SDL_SetWindowSize(platform.window(), size[0], size[1]);
        const Platform::Letterbox expected = Platform::Letterbox::Fit(size[0], size[1]);
        // An X server answers a resize in its own time.
        for (int f = 0; f < 120 && Engine::Screen::width != expected.w; ++f) {
            SDL_Delay(f > 0 ? 5 : 0);
            fx->RunFrames(1);
        }
        ASSERT_EQ(Engine::Screen::width, expected.w);
        ASSERT_EQ(Engine::Screen::height, expected.h);
        fx->RunFrames(120);  // the camera moves to its new place
        EXPECT_EQ(resizes, size[2]) << size[0] << "x" << size[1];
        // Cells (0, 0) and (8, 8) are opposite corners of the board, so together they bound it on
        // all four sides.
        const Engine::Vector3 corner = Engine::Camera::main()->WorldToScreenPoint(Slot::GetSlot(8, 8)->transform->position());
        const Engine::Vector3 origin = Engine::Camera::main()->WorldToScreenPoint(Slot::GetSlot(0, 0)->transform->position());
        EXPECT_GT(origin.x, 0) << size[0] << "x" << size[1];
        EXPECT_GT(origin.y, 0) << size[0] << "x" << size[1];
        EXPECT_LT(corner.x, float(expected.w)) << size[0] << "x" << size[1];
        EXPECT_LT(corner.y, float(expected.h)) << size[0] << "x" << size[1];
    }
    fx.reset();
    platform.Close();
}

}  // namespace
