/*
 * Converts the measured field area into an orthographic size and a camera position, and moves the
 * camera between that framing and its hidden place. The playing flag links the routines: showing
 * sets it, hiding clears it, and a refit runs only while it is set. The targets rest on
 * FieldArea's static measurements, so UpdateParameters has to run before they are computed.
 */
#include "game/board/game_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "game/board/field_area.h"
#include "game/profile/project_parameters.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {
using Engine::Vector3;

namespace {
float SlotOffset() { return ProjectParameters::main ? ProjectParameters::main->slot_offset : 0.7f; }
// At least 1, since both screen measures serve as divisors below.
float ScreenW() { return static_cast<float>(std::max(Engine::Screen::width, 1)); }
float ScreenH() { return static_cast<float>(std::max(Engine::Screen::height, 1)); }
}  // namespace

void GameCamera::Awake() {
    main = this;
    cam = GetComponent<Engine::Camera>();
    Engine::Ref<GameCamera> self = this;
    UIAssistant::onScreenResize.AddListener([self] {
        if (GameCamera* c = self.get()) c->OnScreenResize();
    });
}

void GameCamera::OnDestroy() {
    if (main == this) main = nullptr;
}

float GameCamera::GetTargetSize() const {
    const Engine::Vector2 area = FieldArea::size, parent = FieldArea::screen_size;
    // A layout that has not been measured yet frames nothing; keep what the camera has.
    if (area.x <= 0 || area.y <= 0) return cam ? cam->orthographicSize : 5.f;
    const float o = SlotOffset();
    // The size is half the visible height, so the width fit is converted by the screen's aspect.
    // With slot_offset 0.7, 9 columns, an area as wide as its parent and a 1000 x 2000 screen this
    // gives 0.7 * 9 * 0.5 * 2 = 6.3.
    const float a = o * static_cast<float>(base_field_width) * (parent.x / area.x) * 0.5f * ScreenH() / ScreenW();
    const float b = o * static_cast<float>(base_field_height) * (parent.y / area.y) * 0.5f;
    return std::max(a, b);
}

Vector3 GameCamera::GetTargetPosition() const {
    const Engine::Vector2 parent = FieldArea::screen_size;
    if (parent.x <= 0 || parent.y <= 0) return {0, 0, -10};
    // The camera moves opposite to the area's offset: an area 100 units up in a parent 1000 high
    // gives py = -0.2, and at size 6 the camera goes to y = -1.2, which shows the world origin 1.2
    // above the screen's centre.
    const float px = -2 * FieldArea::position.x / parent.x;
    const float py = -2 * FieldArea::position.y / parent.y;
    const float size = GetTargetSize();
    return {px * size * ScreenW() / ScreenH(), py * size, -10};
}

void GameCamera::OnScreenResize() {
    FieldArea* area = FieldArea::main.get();
    if (!area) return;
    area->UpdateParameters();
    // Ends an earlier refit, which would keep pulling towards outdated targets.
    StopAllCoroutines();
    StartCoroutine(Resizing());
}

Engine::Routine GameCamera::Resizing() {
    const float targetSize = GetTargetSize();
    const Vector3 targetPosition = GetTargetPosition();
    const float speed = std::max(3.f, 3.f * Vector3::Distance(transform->position(), targetPosition));
    while (playing && cam) {
        Engine::Camera* c = cam.get();
        if (transform->position() == targetPosition && c->orthographicSize == targetSize) co_return;
        const float step = speed * Engine::Time::unscaledDeltaTime;
        c->orthographicSize = Engine::Mathf::MoveTowards(c->orthographicSize, targetSize, step);
        transform->SetPosition(Vector3::MoveTowards(transform->position(), targetPosition, step));
        co_await Engine::NextFrame{};
    }
}

Engine::RoutineHandle GameCamera::ShowField() { return StartCoroutine(ShowFieldRoutine()); }

Engine::RoutineHandle GameCamera::HideField() { return StartCoroutine(HideFieldRoutine()); }

Engine::Routine GameCamera::ShowFieldRoutine() {
    if (playing) co_return;
    // Set before the wait for the field area, so a second call in the meantime returns at once.
    playing = true;
    while (!FieldArea::main) co_await Engine::NextFrame{};
    FieldArea::main->UpdateParameters();
    if (cam) cam->orthographicSize = GetTargetSize();
    co_await Slide(hiddenPosition, GetTargetPosition());
}

Engine::Routine GameCamera::HideFieldRoutine() {
    if (!playing) co_return;
    playing = false;
    co_await Slide(transform->position(), hiddenPosition);
}

// Eases in and out: the step is smallest at both ends, so the slide takes about 0.8 s at any
// frame rate.
Engine::Routine GameCamera::Slide(Vector3 from, Vector3 to) {
    float t = 0;
    transform->SetPosition(from);
    while (true) {
        // The 0.05 gets the slide going: without it the step at t = 0 would be zero and the loop
        // would never end.
        t += (0.5f - std::fabs(0.5f - t) + 0.05f) * Engine::Time::unscaledDeltaTime * 6;
        transform->SetPosition(Vector3::Lerp(from, to, std::min(t, 1.f)));
        if (t >= 1) co_return;
        co_await Engine::NextFrame{};
    }
}

}  // namespace Kestrel
