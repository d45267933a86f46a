/*
 * Turns pointer input on the board into calls to swap. Each frame Update makes sure the cursor
 * exists and checks that the session accepts input, then InputStep handles the press, drag or
 * release. State lasts between frames in three places: pressedSlot is the cell under the last
 * press, bMouseDown says that press can still become a drag, and the cursor holds the selected
 * cell. A tap keeps its selection after release, so a second press on a neighbour can complete the
 * swap.
 */
#include "game/session/control_assistant.h"

#include <cmath>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/session/game_cursor.h"
#include "game/session/session_assistant.h"

namespace Kestrel {
using Engine::Vector2;

namespace {
Vector2 Pointer() {
    const Engine::Vector3 m = Engine::Input::mousePosition();
    return {m.x, m.y};
}

// Angle in degrees between two non-zero vectors.
float AngleBetween(Vector2 a, Vector2 b) {
    const float la = a.magnitude(), lb = b.magnitude();
    if (la <= 0 || lb <= 0) return 180;
    // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN.
    const float cosine = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.f, 1.f);
    return std::acos(cosine) * Engine::Mathf::Rad2Deg;
}
}  // namespace

void ControlAssistant::Awake() {
    main = this;
    isMobilePlatform = Engine::Application::isMobilePlatform();
    // swap is static and starts as a no-op, so gestures do nothing until this assignment.
    swap = &SessionAssistant::SwapChip;
    layermask = Engine::LayerMask::GetMask({"Slot"});
}

void ControlAssistant::OnDestroy() {
    if (main == this) main = nullptr;
}

void ControlAssistant::Start() { EnsureCursor(); }

void ControlAssistant::EnsureCursor() {
    if (gameCursor) return;
    if (Engine::ContentAssistant* content = Engine::ContentAssistant::main) gameCursor = content->GetItem<GameCursor>("GameCursor");
}

Engine::Camera* ControlAssistant::Camera() const {
    if (Engine::Camera* c = controlCamera.get()) return c;
    return Engine::Camera::main();
}

void ControlAssistant::SetLayerMask(std::string_view layername) {
    GameCursor* cursor = gameCursor.get();
    if (!cursor) return;
    layermask = Engine::LayerMask::GetMask({layername});
    if (layername == "Tutorial")
        cursor->SetSortLayer("Tutorial", 5);
    else
        cursor->SetSortLayer("Foreground", 0);
}

void ControlAssistant::InitCursor() {
    pressedSlot = nullptr;
    if (GameCursor* cursor = gameCursor.get()) cursor->SetSlot(nullptr);
}

Slot* ControlAssistant::GetSlotFromTouch() {
    Vector2 screen;
    if (isMobilePlatform) {
        if (Engine::Input::touchCount() == 0) return nullptr;
        screen = Engine::Input::GetTouch(0).position;
    } else {
        screen = Pointer();
    }
    Engine::Camera* camera = Camera();
    if (!camera) return nullptr;
    const Engine::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    // A zero direction makes the ray a point test at the touched position. No mask is passed,
    // unlike in InputStep.
    Engine::RaycastHit2D picked = Engine::Physics2D::Raycast({world.x, world.y}, {0, 0});
    return picked ? picked.collider->GetComponent<Slot>() : nullptr;
}

void ControlAssistant::Update() {
    // The cursor lives on the board, which each level replaces.
    EnsureCursor();
    if (Engine::Time::timeScale == 0) return;
    const SessionAssistant* session = SessionAssistant::main;
    if (!session || !session->iteraction || session->isBurstTime || !session->CanIWait()) return;
    InputStep();
}

void ControlAssistant::InputStep() {
    const bool down = Engine::Input::GetMouseButtonDown(0);
    const Vector2 pointer = Pointer();
    GameCursor* cursor = gameCursor.get();
    if (down) {
        if (Utils::Utils::IsPointerOverInterface()) return;
        Engine::Camera* camera = Camera();
        if (!camera) return;
        const Engine::Vector3 world = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0});
        hit = Engine::Physics2D::Raycast({world.x, world.y}, {0, 0}, std::numeric_limits<float>::infinity(), layermask);
        if (!hit) return;
        Slot* s = hit.collider->GetComponent<Slot>();
        // A blocked or chipless cell stores null, which skips the block below and clears the
        // selection at the end.
        pressedSlot = s && !s->block && s->chip() ? s : nullptr;
        pressPoint = pointer;
    }
    if (Slot* pressed = pressedSlot.get()) {
        if (down) {
            // A press on a neighbour of the selected cell swaps the two.
            Slot* selected = cursor ? cursor->GetSlot() : nullptr;
            if (selected && selected != pressed)
                for (Side d : Utils::Utils::straightSides)
                    if ((*selected)[d] == pressed && !pressed->block && selected->chip() && pressed->chip()) {
                        swap(selected->chip(), d);
                        InitCursor();
                        return;
                    }
            bMouseDown = true;
            if (cursor) cursor->SetSlot(pressed);
            return;
        }
        // After a tap the button is up but pressedSlot remains; returning here keeps the final
        // InitCursor from clearing the selection.
        if (!bMouseDown) return;
        if (Engine::Input::GetMouseButtonUp(0)) {
            bMouseDown = false;
            return;
        }
        Slot* selected = cursor ? cursor->GetSlot() : nullptr;
        if (!selected) return;
        const Vector2 drag = pointer - pressPoint;
        // A drag must exceed 5% of the screen height: on a screen 1000 pixels high, 50 pixels is
        // still a tap and 51 counts.
        if (drag.magnitude() <= 0.05f * static_cast<float>(Engine::Screen::height)) return;
        for (Side d : Utils::Utils::straightSides) {
            const Vector2 along(static_cast<float>(Utils::Utils::SideOffsetX(d)), static_cast<float>(Utils::Utils::SideOffsetY(d)));
            // A drag of (60, 20) is about 18 degrees from (1, 0) and 72 from (0, 1), so it picks
            // the side with offset (1, 0).
            Slot* neighbour = (*selected)[d];
            // A hair over 45 degrees still counts, so an exact diagonal goes to the vertical side.
            if (AngleBetween(drag, along) <= 45.f + 1e-3f && neighbour && pressed->chip() &&
                neighbour->gameObject->layer == pressed->gameObject->layer) {
                // Cleared before the swap so the same held press cannot start another one in later
                // frames.
                bMouseDown = false;
                swap(pressed->chip(), d);
                break;
            }
        }
    }
    // Reached with no usable pressed cell, after a drag swap, or when a long enough drag found no
    // neighbour to swap with; each drops the selection.
    InitCursor();
}

}  // namespace Kestrel
