#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"

using namespace Kestrel::Engine;

TEST(Physics, RaycastByLayerPicksTheCellUnderThePoint) {
    World world;
    int slot = LayerMask::NameToLayer("Slot");
    int tutorial = LayerMask::NameToLayer("Tutorial");
    ASSERT_GE(slot, 8);
    EXPECT_EQ(LayerMask::NameToLayer("Slot"), slot);
    GameObject* a = world.CreateGameObject("a");
    a->layer = slot;
    a->AddComponent<BoxCollider2D>();
    GameObject* b = world.CreateGameObject("b");
    b->layer = tutorial;
    b->transform->localPosition = {1, 0, 0};
    b->AddComponent<BoxCollider2D>();

    EXPECT_EQ(Physics2D::Raycast({0.2f, 0.3f}, {}).transform, a->transform);
    EXPECT_EQ(Physics2D::Raycast({1.2f, 0.3f}, {}).transform, b->transform);
    EXPECT_FALSE(Physics2D::Raycast({1.2f, 0.3f}, {}, 0, LayerMask::GetMask({"Slot"})));
    EXPECT_FALSE(Physics2D::Raycast({5, 5}, {}));
    RaycastHit2D ray = Physics2D::Raycast({-3, 0}, {1, 0}, 10, LayerMask::GetMask({"Tutorial"}));
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray.transform, b->transform);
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
    EXPECT_NEAR(top.y, 10, 1e-4);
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
