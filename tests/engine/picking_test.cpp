/*
 * Checks how a point finds what lies under it: raycasts against 2D colliders, conversion between
 * screen and world, and pointer input on buttons and a scrolling list. The interface tests build a
 * canvas with an event system, queue mouse input and call Tick, since queued input takes effect
 * only when a frame runs. The screen size is static, so the tests that depend on it set it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"

using namespace Kestrel::Engine;

TEST(Physics, RaycastByLayerPicksTheCellUnderThePoint) {
    World world;
    int slot = LayerMask::NameToLayer("Slot");
    int tutorial = LayerMask::NameToLayer("Tutorial");
    // The objects carry layer numbers while the masks below are built from names, so looking up a
    // name again must give the same number.
    ASSERT_GE(slot, 8);
    EXPECT_EQ(LayerMask::NameToLayer("Slot"), slot);
    GameObject* a = world.CreateGameObject("a");
    a->layer = slot;
    a->AddComponent<BoxCollider2D>();
    GameObject* b = world.CreateGameObject("b");
    b->layer = tutorial;
    b->transform->localPosition = {1, 0, 0};
    b->AddComponent<BoxCollider2D>();

    // A zero direction asks what lies at the point itself. The default box is one unit wide around
    // its object, so a covers x from -0.5 to 0.5 and b from 0.5 to 1.5.
    EXPECT_EQ(Physics2D::Raycast({0.2f, 0.3f}, {}).transform, a->transform);
    EXPECT_EQ(Physics2D::Raycast({1.2f, 0.3f}, {}).transform, b->transform);
    // The point lies in b, but b's layer is not in the mask.
    EXPECT_FALSE(Physics2D::Raycast({1.2f, 0.3f}, {}, 0, LayerMask::GetMask({"Slot"})));
    EXPECT_FALSE(Physics2D::Raycast({5, 5}, {}));
    RaycastHit2D ray = Physics2D::Raycast({-3, 0}, {1, 0}, 10, LayerMask::GetMask({"Tutorial"}));
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray.transform, b->transform);
    // The ray also crosses a, which the mask leaves out. It starts at -3 and meets the left edge
    // of b at 0.5, hence 3.5.
    EXPECT_NEAR(ray.distance, 3.5f, 1e-5);
    a->SetActive(false);
    EXPECT_FALSE(Physics2D::Raycast({0.2f, 0.3f}, {}));
}

TEST(Camera, ScreenAndWorldPointsRoundTrip) {
    World world;
    Screen::width = 720;
    Screen::height = 1280;
    auto* cam = world.CreateGameObject("cam")->AddComponent<Camera>();
    cam->gameObject->tag = "MainCamera";
    cam->orthographicSize = 8;
    cam->transform->localPosition = {1, 2, -10};
    EXPECT_EQ(Camera::main(), cam);
    Vector3 centre = cam->ScreenToWorldPoint({360, 640, 0});
    EXPECT_NEAR(centre.x, 1, 1e-4);
    EXPECT_NEAR(centre.y, 2, 1e-4);
    Vector3 top = cam->ScreenToWorldPoint({360, 1280, 0});
    // The orthographic size is half the visible height, so the top edge lies 8 above the camera's
    // y of 2.
    EXPECT_NEAR(top.y, 10, 1e-4);
    // 1280 pixels show 16 units, so a unit is 80 pixels. The point is 2 right of and 3 below the
    // camera, which puts it at 360 + 160 = 520 and 640 - 240 = 400.
    Vector3 back = cam->WorldToScreenPoint({3, -1, 0});
    Vector3 again = cam->ScreenToWorldPoint(back);
    EXPECT_NEAR(again.x, 3, 1e-3);
    EXPECT_NEAR(again.y, -1, 1e-3);
}

TEST(Interface, PointerOverAnElementAndButtonClicks) {
    World world;
    Screen::width = 720;
    Screen::height = 1280;
    GameObject* canvas = world.CreateUIObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<EventSystem>();
    GameObject* button = world.CreateUIObject("Pause", canvas->transform);
    auto* rt = static_cast<RectTransform*>(button->transform);
    // Anchors and pivot sit in the top right corner, so the offset of -10 puts that corner of the
    // button at (710, 1270). With a size of 100 its lower left corner is at (610, 1170), as y
    // grows upwards.
    rt->anchorMin = rt->anchorMax = {1, 1};
    rt->pivot = {1, 1};
    rt->sizeDelta = {100, 100};
    rt->anchoredPosition = {-10, -10};
    button->AddComponent<Image>();
    auto* b = button->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });

    Rect r = rt->ScreenRect();
    EXPECT_NEAR(r.x, 610, 1e-3);
    EXPECT_NEAR(r.y, 1170, 1e-3);
    EXPECT_NEAR(r.width, 100, 1e-3);

    Input::QueueMouseMove({660, 1220});
    world.Tick(1.f / 60);
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    Input::QueueMouseMove({300, 300});
    world.Tick(1.f / 60);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());

    Input::QueueMouseButton(0, true, {660, 1220});
    world.Tick(1.f / 60);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Released a few pixels away but still on the button, which counts as a click. Press and
    // release go into separate frames because each is reported for one frame only.
    Input::QueueMouseButton(0, false, {665, 1215});
    world.Tick(1.f / 60);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(clicks, 1);

    button->SetActive(false);
    Input::QueueMouseMove({660, 1220});
    world.Tick(1.f / 60);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

TEST(Interface, AScrollViewShowsTheRowsInsideItAndADragIsNoClick) {
    World world;
    Screen::width = 720;
    Screen::height = 1280;
    GameObject* canvas = world.CreateUIObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<EventSystem>();
    // A 300 tall viewport centred on the screen, ten rows of 100 in its content.
    GameObject* view = world.CreateUIObject("List", canvas->transform);
    auto* vr = static_cast<RectTransform*>(view->transform);
    vr->sizeDelta = {400, 300};
    GameObject* content = world.CreateUIObject("Rows", view->transform);
    auto* cr = static_cast<RectTransform*>(content->transform);
    cr->anchorMin = {0, 1};
    cr->anchorMax = {1, 1};
    // With the pivot on the top edge and both anchors at the top of the viewport, the rows hang
    // down from there and the scroll offset is the distance the content has moved up.
    cr->pivot = {0.5f, 1};
    cr->sizeDelta = {0, 1000};
    std::vector<GameObject*> rows;
    int clicks = 0;
    for (int i = 0; i < 10; ++i) {
        GameObject* row = world.CreateUIObject("Row" + std::to_string(i), content->transform);
        auto* rr = static_cast<RectTransform*>(row->transform);
        rr->anchorMin = {0, 1};
        rr->anchorMax = {1, 1};
        rr->pivot = {0.5f, 1};
        rr->sizeDelta = {0, 100};
        rr->anchoredPosition = {0, -100.f * i};
        row->AddComponent<Image>();
        row->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
        rows.push_back(row);
    }
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = cr;
    // Draws the rows as one character each, '#' for shown. The test adds no CanvasGroup itself, so
    // a '#' also proves that the scroll view has given the row one.
    auto shown = [&] {
        std::string s;
        for (GameObject* row : rows) {
            auto* g = row->GetComponent<CanvasGroup>();
            s += g && g->alpha > 0 ? '#' : '.';
        }
        return s;
    };
    scroll->UpdateRows();
    EXPECT_EQ(shown(), "###.......");
    // 1000 of content less 300 of viewport. The normalized position is 1 at the top of the list.
    EXPECT_FLOAT_EQ(scroll->maxOffset(), 700);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    scroll->SetOffset(250);  // rows half way out are neither shown nor pressed
    // The viewport now covers 250 to 550 of the content. Rows 3 and 4, from 300 to 500, lie fully
    // inside, while rows 2 and 5 are cut in half and hidden.
    EXPECT_EQ(shown(), "...##.....");
    scroll->ScrollIntoView(static_cast<RectTransform*>(rows[9]->transform));
    // The last row ends at 1000, so the list has to move to its limit of 700 to show all of it.
    EXPECT_FLOAT_EQ(scroll->offset(), 700);
    EXPECT_EQ(shown(), ".......###");
    scroll->SetOffset(-50);
    EXPECT_FLOAT_EQ(scroll->offset(), 0);

    // The wheel over the list moves it; elsewhere it does not.
    Input::QueueMouseMove({360, 640});
    Input::QueueScroll({0, -1});
    world.Tick(1.f / 60);
    EXPECT_FLOAT_EQ(scroll->offset(), scroll->scrollSensitivity);
    // The viewport spans y from 490 to 790 on the screen, so this point lies below the list and
    // the wheel must leave it alone.
    Input::QueueMouseMove({360, 100});
    Input::QueueScroll({0, -1});
    world.Tick(1.f / 60);
    EXPECT_FLOAT_EQ(scroll->offset(), scroll->scrollSensitivity);

    // A press and release on a row clicks it; one that dragged the list does not.
    scroll->SetOffset(0);
    // Back at the top, row 0 spans y from 690 to 790, so this press lands on it.
    Input::QueueMouseButton(0, true, {360, 760});
    world.Tick(1.f / 60);
    Input::QueueMouseButton(0, false, {360, 760});
    world.Tick(1.f / 60);
    EXPECT_EQ(clicks, 1);
    Input::QueueMouseButton(0, true, {360, 700});
    world.Tick(1.f / 60);
    // Moving 60 pixels up with the button held carries the content along, so the offset becomes 60
    // and the release must not click.
    Input::QueueMouseMove({360, 760});
    world.Tick(1.f / 60);
    EXPECT_FLOAT_EQ(scroll->offset(), 60);
    Input::QueueMouseButton(0, false, {360, 760});
    world.Tick(1.f / 60);
    EXPECT_EQ(clicks, 1);
    // This state is static, so it has to be cleared by the release or it would affect later input.
    EXPECT_FALSE(ScrollRect::dragging());
}
