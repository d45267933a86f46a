// Drawing through a real SDL window with the software renderer (X server or SDL's offscreen
// driver), checked pixel by pixel.
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "platform/sdl/art_library.h"
#include "engine/picture.h"
#include "platform/sdl/demo_scene.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/text_renderer.h"
#include "tests/support/test_window.h"

using namespace Kestrel;
using namespace Kestrel::Engine;
using Platform::SdlPlatform;

namespace {
// With the camera of SetUp showing 6.4 units over 640 pixels, the view is 3.6 x 6.4 units, so
// world points stay within 1.8 and 3.2 of the centre.
constexpr int kW = 360, kH = 640;
const Color kBackground{0.1f, 0.2f, 0.3f, 1};
// The order is the numbering of Platform::ChipArtColor: a chip's colour number picks both its
// skeleton name here and the colour expected on screen.
const char* const kColours[6] = {"Red", "Orange", "Yellow", "Green", "Blue", "Purple"};

using Testing::Distance;
using Testing::Rgb8;
using Testing::Unpack;

// Without an X server the window goes to SDL's offscreen driver; sound to the dummy driver.
class RenderTest : public ::testing::Test {
protected:
    // Without a window the test is skipped, and GoogleTest still runs TearDown: world and camera
    // are then null and the platform was not opened, so both steps there have to accept that.
    void SetUp() override {
        Screen::width = kW;
        Screen::height = kH;
        std::string why;
        if (!Testing::OpenTestWindow(platform, kW, kH, &why)) GTEST_SKIP() << why;
        world = std::make_unique<World>();
        platform.Attach(*world);
        GameObject* cam = world->CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform->localPosition = {0, 0, -10};
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 3.2f;  // 100 pixels per world unit at 640 pixels high
        camera->backgroundColor = kBackground;
    }
    void TearDown() override {
        world.reset();
        platform.Close();
    }

    // Every tick advances by the same 1/60 second, so animation time depends on the number of
    // frames alone: 30 frames are half a second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(1.f / 60.f);
    }
    // Turns world units into a pixel of the frame just drawn, for the camera at the origin and 100
    // pixels a unit; y flips because row 0 is the top. World (-1, 1) in a 360 x 640 frame is
    // column 180 - 100 = 80 and row 320 - 100 = 220. The index is not range checked, so the point
    // must lie in the view.
    Rgb8 PixelAtWorld(float x, float y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(platform.ReadPixels(px, w, h));
        int sx = int(std::lround(w / 2.f + x * 100)), sy = int(std::lround(h / 2.f - y * 100));
        return Unpack(px[size_t(sy) * size_t(w) + size_t(sx)]);
    }
    // Takes y the way Input counts it, from the bottom: 320 in a 640 high frame reads row 640 - 1
    // - 320 = 319.
    Rgb8 PixelAtScreen(int x, int yFromBottom) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(platform.ReadPixels(px, w, h));
        return Unpack(px[size_t(h - 1 - yFromBottom) * size_t(w) + size_t(x)]);
    }
    // Chips stand on a grid of one unit, and the scale of 0.9 leaves a strip of background between
    // neighbours. The colour must be 0 to 5, as it indexes kColours; 4 gives the skeleton
    // SimpleChipBlue.
    GameObject* Chip(int colour, float x, float y) {
        GameObject* go = world->CreateGameObject("chip");
        go->transform->localPosition = {x, y, 0};
        go->transform->localScale = {0.9f, 0.9f, 1};
        go->AddComponent<MeshRenderer>()->sortingLayerName = "Chips";
        go->AddComponent<SkeletonAnimation>()->skeletonName = std::string("SimpleChip") + kColours[colour];
        return go;
    }
    // The object keeps the position it was created with, so sprites made in a row cover each
    // other, which the order tests build on. A caller that wants another place sets it through the
    // returned renderer's transform.
    SpriteRenderer* Sprite(const char* art, Color c, const char* layer, int order, Vector2 size = {1, 1}) {
        GameObject* go = world->CreateGameObject(art);
        auto* s = go->AddComponent<SpriteRenderer>();
        s->sprite = art;
        s->color = c;
        s->sortingLayerName = layer;
        s->sortingOrder = order;
        s->size = size;
        return s;
    }

    SdlPlatform platform;
    std::unique_ptr<World> world;
    Camera* camera = nullptr;
};

TEST_F(RenderTest, KnownBoardShowsEachChipColourAtItsCellCentre) {
    const int board[3][3] = {{0, 1, 2}, {3, 4, 5}, {2, 0, 4}};  // top row first
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) Chip(board[row][col], float(col - 1), float(1 - row));
    // The first frames draw size-stepped rasters scaled down, later ones exact ones: both must
    // show the right colour.
    for (int frames : {1, 10}) {
        Frames(frames);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                Rgb8 p = PixelAtWorld(float(col - 1), float(1 - row));
                int expected = board[row][col];
                int nearest = 0;
                // Two separate checks: the nearest of the six colours finds a chip drawn as
                // another one, and the limit of 40 below finds the right hue drawn too pale or too
                // dark.
                for (int k = 1; k < 6; ++k)
                    if (Distance(p, Platform::ChipArtColor(k)) < Distance(p, Platform::ChipArtColor(nearest))) nearest = k;
                EXPECT_EQ(nearest, expected) << "cell " << col << "," << row << " after " << frames << " frames";
                EXPECT_LE(Distance(p, Platform::ChipArtColor(expected)), 40) << "cell " << col << "," << row;
            }
        // Between the chips only the camera's background shows.
        EXPECT_LE(Distance(PixelAtWorld(-0.5f, 0.5f), kBackground), 2);
    }
}

TEST_F(RenderTest, SoftwareFramesAreTheSameBytesEveryRunAndOffScreen) {
    auto scene = [](World& w) {
        GameObject* cam = w.CreateGameObject("cam");
        cam->transform->localPosition = {0, 0, -10};
        cam->AddComponent<Camera>()->orthographicSize = 3.2f;
        for (int k = 0; k < 6; ++k) {
            GameObject* go = w.CreateGameObject("chip");
            // Integer division puts chips 0 to 2 in a row at y = -0.5 and 3 to 5 at 0.5, each
            // turned 15 degrees further than the last, from 0 to 75.
            go->transform->localPosition = {float(k % 3) - 1, float(k / 3) - 0.5f, 0};
            go->transform->localEulerAngles = {0, 0, 15.f * k};
            go->AddComponent<MeshRenderer>();
            auto* sk = go->AddComponent<SkeletonAnimation>();
            sk->skeletonName = std::string("HLineBomb") + kColours[k];
        }
        GameObject* line = w.CreateGameObject("bolt");
        auto* l = line->AddComponent<LineRenderer>();
        l->texture = "Lightning";
        l->positions = {{-1.5f, -1}, {0, 0.3f}, {1.5f, 1}};
        GameObject* text = w.CreateGameObject("text");
        text->AddComponent<TextMesh>()->text = "+120";
    };
    auto render = [&](bool offscreen) {
        SdlPlatform p;
        Platform::PlatformOptions o = Testing::TestWindowOptions(kW, kH);
        o.offscreen = offscreen;
        std::string error;
        EXPECT_TRUE(p.Open(o, &error)) << error;
        World w;
        scene(w);
        p.Attach(w);
        for (int i = 0; i < 8; ++i) w.Tick(1.f / 60.f);
        std::vector<uint32_t> px;
        int pw = 0, ph = 0;
        EXPECT_TRUE(p.ReadPixels(px, pw, ph));
        return px;
    };
    // Each run opens a platform of its own, so the fixture's one is closed first; TearDown closes
    // it a second time.
    platform.Close();
    std::vector<uint32_t> a = render(false), b = render(false), c = render(true);
    ASSERT_EQ(a.size(), size_t(kW) * kH);
    auto differing = [&](const std::vector<uint32_t>& x) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < x.size(); ++i) n += a[i] != x[i];
        return n;
    };
    EXPECT_EQ(differing(b), 0u) << "two window runs differ";
    EXPECT_EQ(differing(c), 0u) << "the window and the off-screen surface differ";
}

TEST_F(RenderTest, ScreenshotWritesTheFrameAsPng) {
    Chip(4, 0, 0);
    Frames(2);
    std::string path =
        (std::filesystem::temp_directory_path() / ("plumtide_render_test_" + std::to_string(getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(platform.Screenshot(path, &error)) << error;
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), kW);
    EXPECT_EQ(cairo_image_surface_get_height(png), kH);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(png));
    // Cairo gives the stride in bytes and may pad rows, so the index uses stride / 4 pixels a row
    // and not the width.
    int stride = cairo_image_surface_get_stride(png) / 4;
    uint32_t centre = data[size_t(kH / 2) * size_t(stride) + kW / 2];
    EXPECT_LE(Distance(Unpack(centre), Platform::ChipArtColor(4)), 40);
    cairo_surface_destroy(png);
    std::filesystem::remove(path);
    EXPECT_FALSE(platform.Screenshot("/nonexistent-folder/x.png", &error));
    EXPECT_NE(error, "");
}

TEST_F(RenderTest, DrawOrderFollowsLayerThenOrderThenCreation) {
    struct Case {
        const char* firstLayer;
        int firstOrder;
        const char* secondLayer;
        int secondOrder;
        bool firstOnTop;
    };
    const Case cases[] = {
        {"Chips", 0, "Slots", 0, true},     // a later layer in the table wins over creation
        {"Chips", 5, "Chips", 2, true},     // same layer: the higher order
        {"Chips", 1, "Chips", 1, false},    // same layer and order: the one created later
        {"Nonsense", 0, "Slots", 0, false}, // an unknown layer sorts as "Default", below "Slots"
    };
    for (const Case& c : cases) {
        // A new world for each case, so that sprites of the case before cannot lie on top. It has
        // none of SetUp's objects, hence the second camera with the same size, on which
        // PixelAtWorld relies.
        world = std::make_unique<World>();
        platform.Attach(*world);
        GameObject* cam = world->CreateGameObject("cam");
        cam->transform->localPosition = {0, 0, -10};
        cam->AddComponent<Camera>()->orthographicSize = 3.2f;
        Sprite("White", {1, 0, 0, 1}, c.firstLayer, c.firstOrder);
        Sprite("White", {0, 0, 1, 1}, c.secondLayer, c.secondOrder);
        Frames(1);
        Rgb8 p = PixelAtWorld(0, 0);
        EXPECT_EQ(p.r > 200, c.firstOnTop) << c.firstLayer << c.firstOrder << " vs " << c.secondLayer << c.secondOrder;
        EXPECT_EQ(p.b > 200, !c.firstOnTop);
    }
}

TEST_F(RenderTest, UnknownArtShowsAPlaceholderAndIsLoggedOnce) {
    int warnings = 0;
    // The sink counts into a local by reference, so the previous sink must be back in place before
    // the test ends.
    Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Warning && m.find("NoSuchArt") != std::string_view::npos) ++warnings;
    });
    Sprite("NoSuchArt", {1, 1, 1, 1}, "Chips", 0);
    // 1.2 units to the side clears the first sprite, which is one unit wide, so the centre pixel
    // sees the first alone. Two sprites over five frames are ten chances to warn, and only one
    // warning may come.
    Sprite("NoSuchArt", {1, 1, 1, 1}, "Chips", 0)->transform->localPosition = {1.2f, 0, 0};
    Frames(5);
    Log::SetSink(std::move(previous));
    EXPECT_EQ(warnings, 1);
    EXPECT_GT(Distance(PixelAtWorld(0, 0), kBackground), 30);
}

TEST_F(RenderTest, InterfaceIsDrawnOverTheWorldWithGroupAlphaAndFill) {
    Sprite("White", {1, 0, 0, 1}, "Foreground", 0, {10, 10});  // the whole view red
    GameObject* canvasObj = world->CreateUIObject("Canvas");
    auto* canvas = canvasObj->AddComponent<Canvas>();
    canvas->referenceResolution = {float(kW), float(kH)};
    GameObject* panel = world->CreateUIObject("Panel", canvasObj->transform);
    auto* rt = static_cast<RectTransform*>(panel->transform);
    // The reference resolution equals the window, so canvas units are pixels and the centred panel
    // covers 80 to 280 across and 270 to 370 up.
    rt->sizeDelta = {200, 100};
    auto* img = panel->AddComponent<Image>();
    img->color = {0, 1, 0, 1};
    Frames(1);
    EXPECT_GT(PixelAtScreen(kW / 2, kH / 2).g, 200);
    EXPECT_LT(PixelAtScreen(kW / 2, kH / 2).r, 40);

    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Horizontal;
    // Filling half of the 200 wide panel ends it at x = 180; the two samples, at 130 and 230, lie
    // 50 pixels to either side of that edge.
    img->fillAmount = 0.5f;
    Frames(1);
    EXPECT_GT(PixelAtScreen(kW / 2 - 50, kH / 2).g, 200);  // left half filled
    EXPECT_GT(PixelAtScreen(kW / 2 + 50, kH / 2).r, 200);  // right half shows the world

    img->fillAmount = 1;
    panel->AddComponent<CanvasGroup>()->alpha = 0;
    Frames(1);
    EXPECT_GT(PixelAtScreen(kW / 2, kH / 2).r, 200);

    // Cells a tutorial lifts (sorting layer "Tutorial") are drawn over its backdrop, and pieces
    // flying to the interface (sorting layer "UI") over both; "Effects" stays under it.
    panel->GetComponent<CanvasGroup>()->alpha = 1;
    // These sprites pile up at the centre, and each step tells them apart by channel: white under
    // the green panel must leave red low, yellow over it raises red, and blue over that lowers red
    // and raises blue. The steps depend on this order.
    Sprite("White", {1, 1, 1, 1}, "Effects", 10, {0.3f, 0.3f});
    Frames(1);
    EXPECT_GT(PixelAtScreen(kW / 2, kH / 2).g, 200);
    EXPECT_LT(PixelAtScreen(kW / 2, kH / 2).r, 40);
    Sprite("White", {1, 1, 0, 1}, "Tutorial", 1, {0.3f, 0.3f});
    Frames(1);
    EXPECT_GT(PixelAtScreen(kW / 2, kH / 2).r, 200);
    EXPECT_LT(PixelAtScreen(kW / 2, kH / 2).b, 40);
    Sprite("White", {0, 0, 1, 1}, "UI", 10, {0.3f, 0.3f});
    Frames(1);
    EXPECT_GT(PixelAtScreen(kW / 2, kH / 2).b, 200);
    EXPECT_LT(PixelAtScreen(kW / 2, kH / 2).r, 40);
}

TEST_F(RenderTest, APictureFromOutsideIsDrawnUnderItsName) {
    // Left half yellow, right half magenta, 8 x 4: drawn at 200 x 100 keeping its aspect.
    Picture picture;
    picture.width = 8;
    picture.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) picture.argb.push_back(x < 4 ? 0xffffff00u : 0xffff00ffu);
    const std::string name = Pictures::Add(picture);
    GameObject* canvasObj = world->CreateUIObject("Canvas");
    canvasObj->AddComponent<Canvas>()->referenceResolution = {float(kW), float(kH)};
    GameObject* panel = world->CreateUIObject("Picture", canvasObj->transform);
    // The box is 200 x 200 and the picture twice as wide as high, so it fills 270 to 370 up. The
    // check at 320 + 80 = 400 is still in the box, which ends at 420, but above the picture.
    static_cast<RectTransform*>(panel->transform)->sizeDelta = {200, 200};
    auto* img = panel->AddComponent<Image>();
    img->sprite = name;
    img->preserveAspect = true;
    int warnings = 0;
    Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
    Frames(1);
    Log::SetSink(std::move(previous));
    EXPECT_EQ(warnings, 0) << "a picture's name is not unknown art";
    const Rgb8 left = PixelAtScreen(kW / 2 - 60, kH / 2), right = PixelAtScreen(kW / 2 + 60, kH / 2);
    EXPECT_GT(left.r, 220);
    EXPECT_GT(left.g, 220);
    EXPECT_LT(left.b, 40);
    EXPECT_GT(right.r, 220);
    EXPECT_LT(right.g, 40);
    EXPECT_GT(right.b, 220);
    EXPECT_LT(Distance(PixelAtScreen(kW / 2, kH / 2 + 80), kBackground), 20) << "its aspect kept: nothing above it";
    // Pictures are added through a static call and not to this world, so the test takes its own
    // out again.
    Pictures::Remove(name);
}

TEST_F(RenderTest, InterfaceTextIsDrawnInsideItsRectangle) {
    GameObject* canvasObj = world->CreateUIObject("Canvas");
    canvasObj->AddComponent<Canvas>()->referenceResolution = {float(kW), float(kH)};
    GameObject* label = world->CreateUIObject("Label", canvasObj->transform);
    static_cast<RectTransform*>(label->transform)->sizeDelta = {300, 80};
    auto* text = label->AddComponent<Text>();
    text->text = "WWWW 레벨";  // Korean falls back to a CJK font when one is installed
    text->fontSize = 40;
    text->bold = true;
    Frames(1);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(platform.ReadPixels(px, w, h));
    int inside = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool lit = Unpack(px[size_t(y) * size_t(w) + size_t(x)]).r > 160;
            bool inRect = std::abs(x - w / 2) <= 150 && std::abs(y - h / 2) <= 40;
            (inRect ? inside : outside) += lit;
        }
    // The lower limit matters as much as the zero: with no text drawn at all, nothing would be
    // outside either.
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, MouseAndTouchEventsReachTheEngineWithBottomLeftOrigin) {
    // Opening the window can queue events of its own. Two frames and a pump bring them in and the
    // flush throws the rest away, so that what follows works on the pushed events.
    Frames(2);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20;
    push(down);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // A whole pixel is reported at its centre and y is turned over: (10, 20) from the top left
    // becomes 10.5 and 640 - 20.5 = 619.5.
    EXPECT_NEAR(Input::mousePosition().x, 10.5f, 0.01f);
    EXPECT_NEAR(Input::mousePosition().y, kH - 20.5f, 0.01f);

    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    push(up);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // The first finger also drives the mouse; a second finger is only a touch.
    SDL_Event f1{};
    f1.type = SDL_FINGERDOWN;
    f1.tfinger.fingerId = 77;
    // SDL gives finger positions as shares of the window from the top left, so 0.25 and 0.75
    // become 90 from the left and 160 from the bottom.
    f1.tfinger.x = 0.25f;
    f1.tfinger.y = 0.75f;
    SDL_Event f2 = f1;
    f2.tfinger.fingerId = 78;
    f2.tfinger.x = 0.9f;
    push(f1);
    push(f2);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(Input::GetTouch(0).position.x, kW * 0.25f, 0.01f);
    EXPECT_NEAR(Input::GetTouch(0).position.y, kH * 0.25f, 0.01f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::mousePosition().x, kW * 0.25f, 0.01f);

    // Only the first finger is lifted. The mouse button it drove goes up in the same frame, and
    // its touch is still listed, as Ended.
    SDL_Event lift = f1;
    lift.type = SDL_FINGERUP;
    push(lift);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(RenderTest, ThePointerOverAnInterfaceElementIsReported) {
    GameObject* canvasObj = world->CreateUIObject("Canvas");
    canvasObj->AddComponent<Canvas>()->referenceResolution = {float(kW), float(kH)};
    GameObject* button = world->CreateUIObject("Button", canvasObj->transform);
    static_cast<RectTransform*>(button->transform)->sizeDelta = {100, 100};
    button->AddComponent<Image>();
    Frames(2);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The button covers 130 to 230 across and 270 to 370 up. The centre is the same point from the
    // top or the bottom, and (10, 10) is off the button either way.
    for (auto [x, y, over] : {std::tuple{kW / 2, kH / 2, true}, std::tuple{10, 10, false}}) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        Frames(1);
        EXPECT_EQ(EventSystem::IsPointerOverGameObject(), over) << x << "," << y;
    }
}

// Pieces at rest are drawn from rasters of their exact size; animations that scale a piece
// every frame reuse a few size steps instead of painting it again and again.
TEST_F(RenderTest, AnimatedPiecesReuseAFewRasters) {
    Platform::Demo::RegisterPieceSkeletons(1.f);
    Chip(0, -1, 0);  // at rest
    GameObject* pulsing = Chip(4, 1, 0);
    pulsing->GetComponent<SkeletonAnimation>()->SetAnimation(0, "hint", true);
    Frames(30);
    // After half a second the count is taken; over the next five seconds, 300 frames, at most two
    // rasters may be added, where painting every new scale would add far more.
    size_t settled = platform.art().rasterCount();
    Frames(300);
    EXPECT_LE(platform.art().rasterCount(), settled + 2);
    EXPECT_LT(settled, 40u);
}

// With the software renderer a frame is drawn only where it changed; that must give the bytes
// of the frame drawn whole: a cascade with turned pieces and lightning, an interface whose boxes
// grow (their text moving inside them, drawn from the raster of another box width) and a dim
// fading in over all of it. In windows of other shapes the frame lies between bars, which the
// partial redraws must leave as the whole frames drew them.
TEST(PartialRedraw, FramesDrawnOverWhatChangedAreTheSameBytesAsFramesDrawnWhole) {
    int windowW = kW, windowH = kH;
    auto run = [&](bool partial, std::vector<std::vector<uint32_t>>& frames, int& partialFrames) {
        SdlPlatform p;
        std::string why;
        if (!Testing::OpenTestWindow(p, windowW, windowH, &why)) return false;
        // Both shortcuts, redrawing only what changed and reusing text across box widths, are
        // switched together, so the whole run is the reference for both.
        p.scene().SetPartialRedraw(partial);
        p.text().SetReuseAcrossWidths(partial);
        World w;
        Platform::Demo::Board board = Platform::Demo::BuildBoard(w, {
            "R O Y G B P R", "O Y- G| B+ P* R@ O", "Y G B P R O Y", "G B S S2 s P R", "B P R O Y G B",
        });
        Platform::Demo::AddCascade(w, board);
        GameObject* canvasObj = w.CreateUIObject("Canvas");
        canvasObj->AddComponent<Canvas>()->referenceResolution = {float(kW), float(kH)};
        GameObject* dim = w.CreateUIObject("Dim", canvasObj->transform);
        auto* dimRect = static_cast<RectTransform*>(dim->transform);
        dimRect->anchorMin = {0, 0};
        dimRect->anchorMax = {1, 1};
        dimRect->sizeDelta = {0, 0};
        auto* dimImage = dim->AddComponent<Image>();
        dimImage->sprite = "White";
        GameObject* panel = w.CreateUIObject("Panel", canvasObj->transform);
        auto* panelRect = static_cast<RectTransform*>(panel->transform);
        auto* panelImage = panel->AddComponent<Image>();
        panelImage->sprite = "UIPanel";
        panelImage->type = Image::Type::Sliced;
        std::vector<RectTransform*> labels;
        for (int k = 0; k < 3; ++k) {
            GameObject* label = w.CreateUIObject("Label", panel->transform);
            auto* rt = static_cast<RectTransform*>(label->transform);
            // The two anchors share a height, so a label spans the panel's width less 20 and is 50
            // high, placed at 20, 45 or 70 percent of the panel's height. Its box therefore
            // changes with the panel's.
            rt->anchorMin = {0, 0.2f + 0.25f * float(k)};
            rt->anchorMax = {1, 0.2f + 0.25f * float(k)};
            rt->sizeDelta = {-20, 50};
            auto* text = label->AddComponent<Text>();
            text->text = k == 0 ? "Level complete!" : (k == 1 ? "15240" : "Next");
            text->fontSize = 30 + 6 * k;
            text->alignment = k == 0 ? Text::Align::MiddleLeft : (k == 1 ? Text::Align::MiddleCenter : Text::Align::MiddleRight);
            labels.push_back(rt);
        }
        p.Attach(w);
        for (int f = 0; f < 150; ++f) {
            // The page comes in over the first second, then rests; the board keeps moving.
            const float t = std::min(1.f, float(f) / 60.f);
            dimImage->color = {0.08f, 0.04f, 0.13f, 0.7f * t};
            // At frame 30, t is 0.5 and the panel is 220 x 250. From frame 60 on t stays at 1, but
            // f % 3 still moves the width between 320 and 322, so the labels keep getting new box
            // widths.
            panelRect->sizeDelta = {120 + 200 * t + float(f % 3), 160 + 180 * t};
            w.Tick(1.f / 60.f);
            partialFrames += !p.scene().stats().whole;
            std::vector<uint32_t> px;
            int pw = 0, ph = 0;
            EXPECT_TRUE(p.ReadPixels(px, pw, ph, true));
            frames.push_back(std::move(px));
        }
        return true;
    };
    // 360 x 640 is the frame's own 9:16 shape, 640 x 360 leaves bars left and right, and 300 x 720
    // above and below.
    const int sizes[][2] = {{kW, kH}, {640, 360}, {300, 720}};
    for (const auto& size : sizes) {
        windowW = size[0], windowH = size[1];
        const std::string at = std::to_string(windowW) + "x" + std::to_string(windowH);
        std::vector<std::vector<uint32_t>> partial, whole;
        int partialFrames = 0, none = 0;
        // The first run decides whether there is a window at all and skips the test; after that a
        // run without one is a failure.
        if (!run(true, partial, partialFrames)) GTEST_SKIP() << "no software window";
        ASSERT_TRUE(run(false, whole, none));
        EXPECT_EQ(none, 0) << at;
        // Without this, frames that were all drawn whole would compare equal and prove nothing.
        // More than 60 of the 150 must be partial.
        EXPECT_GT(partialFrames, 60) << at << ": the frames were not drawn over what changed";
        ASSERT_EQ(partial.size(), whole.size()) << at;
        for (size_t f = 0; f < partial.size(); ++f) {
            size_t differing = 0;
            for (size_t i = 0; i < partial[f].size() && i < whole[f].size(); ++i) differing += partial[f][i] != whole[f][i];
            EXPECT_EQ(differing, 0u) << at << " frame " << f;
            // Later frames are drawn over earlier ones, so one wrong pixel may last; stopping at
            // the first bad frame names where it began.
            if (differing) break;
        }
    }
}

TEST(ExternalLinks, OnlyPlainWebAndMailAddressesAreOpened) {
    struct Case {
        const char* url;
        bool safe;
    };
    const Case cases[] = {
        {"https://example.com/help?a=1&b=2", true},
        {"HTTP://example.com", true},
        {"mailto:help@example.com", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--option", false},
        {"/usr/bin/xterm", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Platform::IsSafeExternalLink(c.url), c.safe) << c.url;
    // Length alone decides here: 8 characters of scheme and 3000 plain letters are refused, though
    // the same form passes when short.
    EXPECT_FALSE(Platform::IsSafeExternalLink("https://" + std::string(3000, 'a')));
}

}  // namespace
