/*
 * Checks how the game camera frames the board area, how it slides in and out of view, and how the
 * field page's background is placed. Screen size, field area and background name are statics that
 * outlive a test, so a test that changes the screen or the background name puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board/field_area.h"
#include "game/board/field_background.h"
#include "game/board/game_camera.h"
#include "game/profile/project_parameters.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

TEST(FieldView, CameraFitsTheBaseBoardIntoTheArea) {
    BoardFixture f;
    const int w = Engine::Screen::width, h = Engine::Screen::height;
    GameCamera& camera = *f.scene.Get<Kestrel::GameCamera>();
    const float o = f.scene.Get<Kestrel::ProjectParameters>()->slot_offset;
    FieldArea::size = {600, 600};
    FieldArea::screen_size = {720, 1280};
    FieldArea::position = {0, 100};
    // Tall: the width term wins.
    Engine::Screen::width = 720;
    Engine::Screen::height = 1600;
    // The 9 cells must span 600 of the 720 units of width, and the orthographic size is half the
    // visible height, hence the factor 1600 / 720. That gives 12 o, above the 9.6 o of the height
    // term.
    const float a = o * 9 * (720.f / 600) * 0.5f * 1600 / 720;
    EXPECT_FLOAT_EQ(camera.GetTargetSize(), a);
    // Wide: the height term; the base board exactly fills the area's height.
    Engine::Screen::width = 1600;
    Engine::Screen::height = 720;
    // The width term would give only 2.43 o on this screen, so the height term of 9.6 o decides.
    const float b = o * 9 * (1280.f / 600) * 0.5f;
    EXPECT_FLOAT_EQ(camera.GetTargetSize(), b);
    EXPECT_FLOAT_EQ(9 * o / (2 * b) * FieldArea::screen_size.y, 600) << "board height in interface units";
    const Engine::Vector3 p = camera.GetTargetPosition();
    // The area lies 100 units above the centre, so the camera moves down by that share of the
    // visible height 2b, here 1.5 o, and the board appears higher.
    EXPECT_FLOAT_EQ(p.y, -2 * 100.f / 1280 * b);
    EXPECT_FLOAT_EQ(p.z, -10);
    Engine::Screen::width = w;
    Engine::Screen::height = h;
}

TEST(FieldView, ShowSlidesOnceHideSlidesOutAndResizeWaitsForTheBoard) {
    BoardFixture f;
    GameCamera& camera = *f.scene.Get<Kestrel::GameCamera>();
    f.RunSeconds(0.5f);
    f.scene.Get<Kestrel::UIAssistant>()->ShowPage("Field");
    // The page's layout fills in the static area, replacing whatever an earlier test left there.
    f.RunFrames(1);
    ASSERT_TRUE(FieldArea::main);
    EXPECT_EQ(FieldArea::size, Engine::Vector2(700, 700)) << "from the shipped layout";
    camera.ShowField();
    // Called again while the first slide runs, it must not start a second one.
    camera.ShowField();
    EXPECT_EQ(camera.RunningRoutineCount(), 1u) << "one slide";
    int frames = 0;
    // The limit ends the loop if the slide never finishes. At 60 frames a second the expected 0.8
    // seconds are about 48 frames.
    while (camera.RunningRoutineCount() > 0 && frames < 200) {
        f.RunFrames(1);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.f, 0.8f, 0.1f);
    EXPECT_NEAR(Engine::Vector3::Distance(camera.transform->position(), camera.GetTargetPosition()), 0, 1e-5);
    EXPECT_FLOAT_EQ(GameCamera::cam->orthographicSize, camera.GetTargetSize());

    Engine::RoutineHandle hiding = camera.HideField();
    while (!hiding.done()) f.RunFrames(1);
    EXPECT_EQ(camera.transform->position(), GameCamera::hiddenPosition);
    const float before = GameCamera::cam->orthographicSize;
    const int w = Engine::Screen::width;
    // Only the width changes, which is enough to move the target size; a hidden camera must not
    // follow it.
    Engine::Screen::width = 1400;
    f.RunFrames(30);
    EXPECT_EQ(camera.transform->position(), GameCamera::hiddenPosition) << "hidden: the camera stays";
    EXPECT_EQ(GameCamera::cam->orthographicSize, before);
    EXPECT_NE(camera.GetTargetSize(), before) << "but the targets follow the screen";
    Engine::Screen::width = w;
}

TEST(FieldView, BackgroundTakesTheLocationPictureAndAnOffset) {
    BoardFixture f;
    FieldBackground::background = "MapLocation2";
    f.RunSeconds(0.5f);
    f.scene.Get<Kestrel::UIAssistant>()->ShowPage("Field");
    f.RunFrames(1);
    Engine::Transform* element = f.scene.Get<Kestrel::UIAssistant>()->FindPanel("Field")->transform->Find("FieldBackground");
    ASSERT_TRUE(element);
    auto* background = element->gameObject->GetComponent<FieldBackground>();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->rectRange, 20.f);
    const Engine::Vector2 offset = static_cast<Engine::RectTransform*>(element)->anchoredPosition;
    EXPECT_LE(std::fabs(offset.x), 20.f);
    EXPECT_LE(std::fabs(offset.y), 20.f);
    // The two bounds above would also accept no offset at all, so this shows that one was applied.
    EXPECT_NE(offset, Engine::Vector2(0, 0));
    FieldBackground::background.clear();
}
