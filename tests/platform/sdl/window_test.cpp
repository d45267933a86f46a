// The window around the game: the portrait frame kept at every window shape with bars around it,
// pointer positions taken into the frame, frames that did not change neither drawn nor presented
// again, and a minimised or unfocused window pausing the application. Events go through SDL's
// own queue, as the window system delivers them (an X server, or SDL's offscreen driver).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/rendering.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/test_window.h"

using namespace Kestrel;
using namespace Kestrel::Engine;
using Platform::SdlPlatform;
using Testing::Distance;
using Testing::Rgb8;
using Testing::Unpack;

namespace {
// About 51, 128, 77 in 8 bits. The green is far above the limit of 40 in IsBar, so a game pixel
// cannot pass for a bar.
const Color kBackground{0.2f, 0.5f, 0.3f, 1};

// Tests call Open, push events into SDL's queue and then run Frames, which lets the platform hear
// them before the checks. Input, Screen, Time and Application are reached statically, so their
// state is not bound to one fixture object.
class WindowTest : public ::testing::Test {
protected:
    // False (the test is skipped) when no window can be opened here.
    bool Open(int w, int h, bool audio = false) {
        // Some tests call Open once per case, so whatever the previous call left is taken down
        // first.
        platform.Close();
        world.reset();
        Platform::PlatformOptions o = Testing::TestWindowOptions(w, h);
        o.audio = audio;
        std::string why;
        if (!Testing::OpenTestWindow(platform, w, h, &why)) {
            skipped = why;
            return false;
        }
        // OpenTestWindow is not given the audio flag. When sound is wanted the platform is
        // therefore opened again with o, after the first open has shown that a window can be had.
        if (audio && !platform.Open(o, &why)) {
            skipped = why;
            return false;
        }
        world = std::make_unique<World>();
        platform.Attach(*world);
        GameObject* cam = world->CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform->localPosition = {0, 0, -10};
        camera = cam->AddComponent<Camera>();
        camera->backgroundColor = kBackground;
        return true;
    }
    // The world goes while the platform it was attached to is still open. The pause flag is static
    // and would carry over into the next test if it stayed set.
    void TearDown() override {
        world.reset();
        platform.Close();
        Application::SetPaused(false);
    }
    // One frame is a tick of 1/60 s followed by Present. An event pushed beforehand takes effect
    // within the next Frames(1), which is why the tests check right after it.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Tick(1.f / 60.f);
            platform.Present();
        }
    }
    // SDL copies the event into its queue, so the local may go out of scope. The window id marks
    // it as meant for the platform's window.
    void PushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(platform.window());
        SDL_PushEvent(&e);
    }
    void PushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, and the motion and button forms both carry a window id; setting
        // both serves either type.
        e.button.windowID = e.motion.windowID = SDL_GetWindowID(platform.window());
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
        }
        SDL_PushEvent(&e);
    }
    // Finger positions are fractions of the window, not pixels: in a 1280 x 720 window (0.5, 0.25)
    // is the point (640, 180). The id ties a finger's release to its press.
    void PushFinger(Uint32 type, int64_t id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = SDL_FingerID(id);
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    Rgb8 OutputPixel(int x, int y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        // The last argument asks for the whole window with its bars; without it ReadPixels gives
        // the game's area alone. Rows follow one another from the top, so pixel (x, y) is at y * w
        // + x.
        EXPECT_TRUE(platform.ReadPixels(px, w, h, true));
        if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
        return Unpack(px[size_t(y) * size_t(w) + size_t(x)]);
    }
    static bool IsBar(Rgb8 p) { return p.r < 60 && p.g < 40 && p.b < 70 && p.b >= p.g; }

    // Declared before world, so it is destroyed after it. The camera pointer belongs to the world
    // and is valid only until the next reset; skipped holds the reason of the last Open that
    // failed.
    SdlPlatform platform;
    std::unique_ptr<World> world;
    Camera* camera = nullptr;
    std::string skipped;
};

TEST_F(WindowTest, TheGameKeepsItsPortraitFrameInEveryWindowShapeWithBarsAround) {
    struct Case {
        int w, h;
        int x, y, areaW, areaH;
    };
    // The frame is 9:16 and as large as fits, with fractions dropped. At 1280 x 720 its width is
    // 720 * 9 / 16 = 405 and its left edge (1280 - 405) / 2 = 437. At 400 x 1200 the width limits
    // it: the height is 400 * 16 / 9 = 711 and the top edge (1200 - 711) / 2 = 244.
    const Case cases[] = {
        {720, 1280, 0, 0, 720, 1280},
        {1280, 720, 437, 0, 405, 720},
        {400, 1200, 0, 244, 400, 711},
        {480, 480, 105, 0, 270, 480},
    };
    for (const Case& c : cases) {
        if (!Open(c.w, c.h)) GTEST_SKIP() << skipped;
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        Frames(1);
        // The game is told the size of its frame, not that of the window.
        EXPECT_EQ(Screen::width, c.areaW) << at;
        EXPECT_EQ(Screen::height, c.areaH) << at;
        const Platform::Letterbox& box = platform.letterbox();
        EXPECT_EQ(box.x, c.x) << at;
        EXPECT_EQ(box.y, c.y) << at;

        // The game's own pixels are its area's, all of them its frame.
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(platform.ReadPixels(px, w, h)) << at;
        EXPECT_EQ(w, c.areaW) << at;
        EXPECT_EQ(h, c.areaH) << at;
        for (size_t i : {size_t(0), px.size() / 2, px.size() - 1}) EXPECT_LE(Distance(Unpack(px[i]), kBackground), 2) << at;

        // The window: the frame's corners are the game's, the bars are dark plum.
        EXPECT_LE(Distance(OutputPixel(c.x, c.y), kBackground), 2) << at;
        EXPECT_LE(Distance(OutputPixel(c.x + c.areaW - 1, c.y + c.areaH - 1), kBackground), 2) << at;
        // Samples the middle of each side bar. For 1280 x 720 these are x = 218 and x = 437 + 405
        // + 218 = 1060; the right bar runs from 842 to 1279, one pixel wider than the left because
        // 875 is odd.
        if (c.x > 0) {
            EXPECT_TRUE(IsBar(OutputPixel(c.x / 2, c.h / 2))) << at;
            EXPECT_TRUE(IsBar(OutputPixel(c.x + c.areaW + c.x / 2, c.h / 2))) << at;
        }
        if (c.y > 0) {
            EXPECT_TRUE(IsBar(OutputPixel(c.w / 2, c.y / 2))) << at;
            EXPECT_TRUE(IsBar(OutputPixel(c.w / 2, c.y + c.areaH + c.y / 2))) << at;
        }
    }
}

TEST_F(WindowTest, PressesOnTheBarsDoNothingAndADragLeavingTheFrameStillEnds) {
    if (!Open(1280, 720)) GTEST_SKIP() << skipped;  // the frame: 405 x 720 at x = 437
    Frames(1);
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 360);
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "a press on the left bar";
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Where the press began decides: its release is dropped too, even though x = 640 lies inside
    // the frame.
    PushMouse(SDL_MOUSEBUTTONUP, 640, 360);
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "its release, even over the frame";

    PushMouse(SDL_MOUSEBUTTONDOWN, 640, 360);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The mouse position is the centre of the pixel, measured from the frame's lower left corner:
    // x is 640.5 - 437 = 203.5, and y is turned over to 720 - 360.5 = 359.5.
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 640.5f - 437);
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 720 - 360.5f);
    // A drag that began in the frame is followed outside it without clamping, so x turns negative.
    PushMouse(SDL_MOUSEMOTION, 200, 100);
    Frames(1);
    EXPECT_LT(Input::mousePosition().x, 0) << "followed onto the bar, beyond the frame's edge";
    PushMouse(SDL_MOUSEBUTTONUP, 200, 100);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0)) << "the drag that began in the frame ends";

    // Touches: one put down on a bar is no touch at all; one in the frame is, where it lies.
    PushFinger(SDL_FINGERDOWN, 7, 0.05f, 0.5f);
    // 0.05 * 1280 = 64, well left of the frame's edge at 437.
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    // Finger 7 lifts over the frame, but its press was ignored, so finger 8 is the one touch left
    // to count.
    PushFinger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 8, 0.5f, 0.25f);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    // Touches get no half pixel, unlike the mouse: x = 640 - 437 = 203 and y = 720 - 180 = 540.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 640.f - 437);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 720 - 180.f);
    PushFinger(SDL_FINGERUP, 8, 0.5f, 0.25f);
    Frames(1);
}

TEST_F(WindowTest, AResizeGivesTheGameItsNewScreenAndDrawsTheBarsOnce) {
    if (!Open(720, 1280)) GTEST_SKIP() << skipped;
    Frames(2);
    ASSERT_EQ(Screen::width, 720);
    SDL_SetWindowSize(platform.window(), 1280, 720);
    // An X server answers a resize in its own time.
    for (int f = 0; f < 120 && Screen::width == 720; ++f) {
        // The first try does not wait; the later ones wait 5 ms each, so the loop gives up after
        // about 0.6 s of delays.
        SDL_Delay(f > 0 ? 5 : 0);
        Frames(1);
    }
    ASSERT_EQ(Screen::width, 405) << "the window did not take its new size";
    EXPECT_EQ(Screen::height, 720);
    Frames(1);
    EXPECT_TRUE(IsBar(OutputPixel(200, 360)));
    EXPECT_LE(Distance(OutputPixel(640, 360), kBackground), 2);
    // The frames after it change nothing: nothing is drawn, the bars stay.
    const int64_t presents = platform.presents();
    // Nothing moves in these frames, so the present count must stand still while the bars drawn
    // earlier remain readable in the output.
    Frames(3);
    EXPECT_FALSE(platform.scene().stats().changed);
    EXPECT_EQ(platform.presents(), presents);
    EXPECT_TRUE(IsBar(OutputPixel(200, 360)));
}

TEST_F(WindowTest, AFrameThatChangedNothingIsNotPresentedAndAChangeOnlyRedrawsItsPart) {
    if (!Open(1280, 720)) GTEST_SKIP() << skipped;
    // The orthographic size is half the visible height: 7.2 units over 720 pixels.
    camera->orthographicSize = 3.6f;  // 100 pixels per unit
    GameObject* go = world->CreateGameObject("square");
    auto* sprite = go->AddComponent<SpriteRenderer>();
    sprite->sprite = "White";
    sprite->color = {0.9f, 0.2f, 0.2f, 1};
    sprite->sortingLayerName = "Chips";
    Frames(10);  // the art settles: the first frames draw stand-in rasters until the exact ones are painted
    // Two separate counters: framesDrawn also grows for a frame that turns out equal to the last
    // one, presents does not.
    const int64_t presents = platform.presents(), drawn = platform.framesDrawn();
    Frames(5);
    EXPECT_EQ(platform.framesDrawn(), drawn + 5) << "every frame is still recorded and compared";
    EXPECT_EQ(platform.presents(), presents) << "but none of them reached the screen again";
    EXPECT_FALSE(platform.scene().stats().changed);

    // Half a unit is 50 pixels to the right, so both the place it left and the place it reaches
    // have to be drawn again.
    go->transform->localPosition = {0.5f, 0, 0};
    Frames(1);
    EXPECT_EQ(platform.presents(), presents + 1);
    // The partial redraw figures are checked for the software renderer alone. The bound below is a
    // quarter of the frame, 72900 pixels.
    if (platform.softwareRenderer()) {
        const auto& stats = platform.scene().stats();
        EXPECT_FALSE(stats.whole);
        EXPECT_GT(stats.redrawn, 0);
        EXPECT_LT(stats.redrawn, 405 * 720 / 4);
        const std::vector<int>& r = platform.scene().redrawnRects();
        ASSERT_FALSE(r.empty());
        // The rectangles lie flat in the vector, four ints each: x, y, width, height, in the
        // frame's own pixels.
        for (size_t i = 0; i < r.size(); i += 4) {
            EXPECT_GE(r[i], 0);
            EXPECT_LE(r[i] + r[i + 2], 405) << "partial redraws stay inside the frame";
        }
    }
    EXPECT_TRUE(IsBar(OutputPixel(200, 360)));
    // The square's new centre in the window: 437 for the left bar, 202 to the middle of the frame
    // and 50 for the move.
    const Rgb8 square = OutputPixel(437 + 202 + 50, 360);
    EXPECT_GT(square.r, 200);
    EXPECT_LT(square.g, 80);
}

// Pausing and drawing are separate. Losing the focus pauses the application but the window is
// still drawn and the sound goes on; a minimised or hidden window stops all three. In the last
// case the restore brings drawing back while the pause holds until the focus returns.
TEST_F(WindowTest, MinimisingOrLosingTheFocusPausesTheApplicationOnce) {
    struct Step {
        std::vector<Uint8> events;
        std::vector<bool> heard;  // everything heard so far
        bool drawing;
    };
    const std::vector<std::vector<Step>> cases = {
        {{{SDL_WINDOWEVENT_MINIMIZED}, {true}, false}, {{SDL_WINDOWEVENT_RESTORED}, {true, false}, true}},
        {{{SDL_WINDOWEVENT_FOCUS_LOST}, {true}, true}, {{SDL_WINDOWEVENT_FOCUS_GAINED}, {true, false}, true}},
        // A desktop that takes the window off the screen (another workspace) instead.
        {{{SDL_WINDOWEVENT_HIDDEN}, {true}, false}, {{SDL_WINDOWEVENT_SHOWN}, {true, false}, true}},
        // A window minimised loses the focus too: one pause, and the resume waits for both.
        {{{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}, {true}, false},
         {{SDL_WINDOWEVENT_RESTORED}, {true}, true},
         {{SDL_WINDOWEVENT_FOCUS_GAINED}, {true, false}, true}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        if (!Open(360, 640, true)) GTEST_SKIP() << skipped;
        std::vector<bool> heard;
        // The listener writes to heard, a local of this round, so it has to be removed before the
        // round ends.
        const auto token = Application::onApplicationPause.AddListener([&](bool paused) { heard.push_back(paused); });
        Frames(2);
        for (size_t s = 0; s < cases[k].size(); ++s) {
            const Step& step = cases[k][s];
            for (Uint8 e : step.events) PushWindowEvent(e);
            Frames(1);  // the frame that hears of it
            // Counted after the frame that hears the event, because this check is about the frames
            // that follow it.
            const int64_t drawn = platform.framesDrawn();
            Frames(3);
            EXPECT_EQ(heard, step.heard) << "case " << k << " step " << s;
            EXPECT_EQ(platform.framesDrawn() > drawn, step.drawing) << "case " << k << " step " << s;
            // audio() may be null, in which case the sound is left unchecked.
            if (Platform::SdlAudio* audio = platform.audio()) {
                EXPECT_EQ(audio->paused(), !step.drawing) << "case " << k << " step " << s;
            }
        }
        EXPECT_FALSE(Application::isPaused());
        Application::onApplicationPause.RemoveListener(token);
    }
}

TEST_F(WindowTest, AMinimisedWindowSleepsInTheEventQueueInsteadOfRunningFrames) {
    if (!Open(360, 640)) GTEST_SKIP() << skipped;
    Frames(1);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // Both counts are taken before Run, so the frame that hears the event is included. It ticks
    // the world but is not drawn, which is why the frame count grows by one and drawn stays the
    // same.
    const uint64_t frames = Time::frameCount;
    const int64_t drawn = platform.framesDrawn();
    platform.Run(*world, 0.25);
    EXPECT_EQ(Time::frameCount, frames + 1) << "only the frame that heard of it ran";
    EXPECT_EQ(platform.framesDrawn(), drawn);
    EXPECT_TRUE(Application::isPaused());
    // Already waiting in the queue when Run starts, so the sleep ends at once. The frame count
    // then has to grow by at least two more.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    platform.Run(*world, 0.2);
    EXPECT_GT(Time::frameCount, frames + 2);
    EXPECT_GT(platform.framesDrawn(), drawn);
    EXPECT_FALSE(Application::isPaused());
}

TEST_F(WindowTest, OffScreenTheSoftwareRendererDrawsUnlessTheGpuIsAskedFor) {
    const char* video = std::getenv("SDL_VIDEODRIVER");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string previous = video ? video : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Platform::PlatformOptions o = Testing::TestWindowOptions(360, 640);
    o.software = false;  // the automatic choice
    std::string why;
    // Opens the platform directly, since the fixture's Open takes no choice of renderer; TearDown
    // still closes it.
    const bool open = platform.Open(o, &why);
    // Put back before the skip below can leave the test, so the driver choice does not leak into
    // later tests. A variable that was set but empty ends up unset.
    if (previous.empty()) unsetenv("SDL_VIDEODRIVER");
    else setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    if (!open) GTEST_SKIP() << "no offscreen video driver: " << why;
    EXPECT_TRUE(platform.softwareRenderer());
    EXPECT_EQ(platform.rendererName(), "software");
}

}  // namespace
