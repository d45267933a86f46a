/*
 * Drives the board's mouse input through whole frames and checks which cell gets selected and
 * which swap is asked for. InputBoard builds a board from a text picture, points
 * ControlAssistant::swap at a recorder, and queues a mouse event before running one frame, so a
 * test can read the effect right after each step. Swaps are recorded and not carried out, which
 * leaves the chips where the picture put them. The last test does without InputBoard because it
 * needs the default swap. The input state, the swap hook and the time scale are global, so they
 * are put back after use.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/board/field_assistant.h"
#include "game/board/game_camera.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/control_assistant.h"
#include "game/session/game_cursor.h"
#include "game/session/session_assistant.h"
#include "game/shell/ui_assistant.h"
#include "tests/session/session_test_kit.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Engine::Input;
using Engine::Vector2;
using Kestrel::Testing::BoardFixture;

namespace {
// The swap hook captures `this`, so an InputBoard has to stay where it was built: with a copy, the
// hook would still write to the first object's list. The destructor body runs before the members
// are destroyed, so the hook is replaced while `swaps` still exists.
struct InputBoard {
    BoardFixture f;
    std::vector<std::pair<Chip*, Side>> swaps;

    explicit InputBoard(const char* picture) {
        // Clears input left by an earlier test before the first frame here can read it.
        Input::Reset();
        Testing::UseElementMarkers();
        EXPECT_TRUE(f.Build(picture));
        f.scene.Get<Kestrel::GameCamera>()->transform->SetPosition({0, 0, -10});
        ControlAssistant::swap = [this](Chip* c, Side s) { swaps.emplace_back(c, s); };
        f.RunFrames(1);
    }
    ~InputBoard() {
        ControlAssistant::swap = &SessionAssistant::SwapChip;
        Input::Reset();
    }
    // Projects the cell's world position through the game camera, so the result depends on the
    // camera position set in the constructor. Row y = 0 is the last line of the picture.
    Vector2 Screen(int x, int y) const {
        const Engine::Vector3 p = GameCamera::cam->WorldToScreenPoint(f.SlotAt(x, y)->transform->position());
        return {p.x, p.y};
    }
    // The event is only queued here; the frame that follows reads it, so the caller sees the
    // outcome on return.
    void Press(Vector2 at) {
        Input::QueueMouseButton(0, true, at);
        f.RunFrames(1);
    }
    void MoveTo(Vector2 at) {
        Input::QueueMouseMove(at);
        f.RunFrames(1);
    }
    void Release(Vector2 at) {
        Input::QueueMouseButton(0, false, at);
        f.RunFrames(1);
    }
    Slot* Selected() const { return f.scene.Get<Kestrel::ControlAssistant>()->gameCursor->GetSlot(); }
};

float H() { return static_cast<float>(Engine::Screen::height); }
}  // namespace

TEST(Input, DragPastFivePercentOfTheScreenHeightSwapsTowardsTheNeighbour) {
    struct Case {
        Vector2 drag;  // in screen heights
        bool swaps;
        Side side;
    };
    // The diagonal cases show that the length of the drag counts: (0.04, -0.05) has no component
    // above 0.05, but its length is about 0.064. The larger component picks the side, here Bottom,
    // and an exact tie such as (0.05, 0.05) goes to the vertical one. The last case stops just
    // short, so its side is not checked.
    const Case cases[] = {
        {{0, 0.06f}, true, Side::Top},   {{0, -0.06f}, true, Side::Bottom}, {{0.06f, 0}, true, Side::Right},
        {{-0.06f, 0}, true, Side::Left}, {{0.05f, 0.05f}, true, Side::Top},   {{0.04f, -0.05f}, true, Side::Bottom},
        {{0, 0.049f}, false, Side::Null},
    };
    for (const Case& c : cases) {
        InputBoard b("R G B\nB R G\nG B R");
        const Vector2 from = b.Screen(1, 1);
        b.Press(from);
        EXPECT_EQ(b.Selected(), b.f.SlotAt(1, 1));
        b.MoveTo(from + c.drag * H());
        if (!c.swaps) {
            EXPECT_TRUE(b.swaps.empty());
            EXPECT_EQ(b.Selected(), b.f.SlotAt(1, 1)) << "the selection stays until the button is released";
            continue;
        }
        ASSERT_EQ(b.swaps.size(), 1u) << c.drag.x << "," << c.drag.y;
        EXPECT_EQ(b.swaps[0].first, b.f.ChipAt(1, 1));
        EXPECT_EQ(b.swaps[0].second, c.side) << c.drag.x << "," << c.drag.y;
        EXPECT_EQ(b.Selected(), nullptr);
        // Twice the distance from the same start, with the button still down: the swap has cleared
        // the selection, so dragging on asks for nothing more.
        b.MoveTo(from + c.drag * (2 * H()));
        EXPECT_EQ(b.swaps.size(), 1u) << "one swap per drag";
    }
}

TEST(Input, TapASelectedChipsNeighbourToSwapElsewhereToMoveTheSelection) {
    InputBoard b("R G B\nB R G\nG B R");
    b.Press(b.Screen(0, 0));
    b.Release(b.Screen(0, 0));
    EXPECT_EQ(b.Selected(), b.f.SlotAt(0, 0)) << "a tap selects";
    b.Press(b.Screen(2, 2));
    EXPECT_TRUE(b.swaps.empty());
    EXPECT_EQ(b.Selected(), b.f.SlotAt(2, 2)) << "not a neighbour: the selection moves";
    b.Release(b.Screen(2, 2));
    // (2, 1) lies one row below the selected (2, 2), hence Side::Bottom. The swap is asked for on
    // the press, before any release.
    b.Press(b.Screen(2, 1));
    ASSERT_EQ(b.swaps.size(), 1u);
    EXPECT_EQ(b.swaps[0].first, b.f.ChipAt(2, 2));
    EXPECT_EQ(b.swaps[0].second, Side::Bottom);
    EXPECT_EQ(b.Selected(), nullptr);
}

TEST(Input, WhatSelectsNothingOrIsNotRead) {
    {
        // A blocker, an empty cell: nothing is selected and the cursor clears.
        InputBoard b("R Gc .\nB R G");
        b.Press(b.Screen(0, 1));
        b.Release(b.Screen(0, 1));
        // Something has to be selected first, or the null selection after the next press would
        // prove nothing.
        ASSERT_EQ(b.Selected(), b.f.SlotAt(0, 1));
        b.Press(b.Screen(1, 1));
        EXPECT_EQ(b.Selected(), nullptr);
        b.Release(b.Screen(1, 1));
        // Selects (0, 1) again, so that the press on the empty cell also has a selection to clear.
        b.Press(b.Screen(0, 1));
        b.Release(b.Screen(0, 1));
        b.Press(b.Screen(2, 1));
        EXPECT_EQ(b.Selected(), nullptr);
        EXPECT_TRUE(b.swaps.empty());
    }
    {
        // A drag towards a wall does nothing and clears the cursor.
        InputBoard b("R | G B");
        b.Press(b.Screen(0, 0));
        // A drag of 0.1 is twice the distance that swaps elsewhere, so it is the wall that stops
        // it.
        b.MoveTo(b.Screen(0, 0) + Vector2(0.1f, 0) * H());
        EXPECT_TRUE(b.swaps.empty());
        EXPECT_EQ(b.Selected(), nullptr);
    }
    {
        // Over an interface element, with the clock stopped, or while the board moves.
        InputBoard b("R G B\nB R G");
        Engine::GameObject* popup = b.f.world.CreateUIObject("Popup", b.f.scene.Get<Kestrel::UIAssistant>()->transform);
        static_cast<Engine::RectTransform*>(popup->transform)->Stretch();
        popup->AddComponent<Engine::Image>();
        b.Press(b.Screen(0, 0));
        EXPECT_EQ(b.Selected(), nullptr);
        b.Release(b.Screen(0, 0));
        // The popup has to be gone before the next step, or it would still cover the board and
        // hide what the stopped clock does.
        b.f.world.DestroyImmediate(popup);

        Engine::Time::timeScale = 0;
        b.Press(b.Screen(0, 0));
        EXPECT_EQ(b.Selected(), nullptr);
        b.Release(b.Screen(0, 0));
        Engine::Time::timeScale = 1;

        // The busy chip is not the one pressed: one moving chip anywhere holds back input for the
        // whole board.
        b.f.ChipAt(2, 1)->SetBusy(true);
        b.Press(b.Screen(0, 0));
        EXPECT_EQ(b.Selected(), nullptr);
        b.Release(b.Screen(0, 0));
        b.f.ChipAt(2, 1)->SetBusy(false);

        b.f.scene.Get<Kestrel::SessionAssistant>()->isBurstTime = true;
        b.Press(b.Screen(0, 0));
        EXPECT_EQ(b.Selected(), nullptr);
        b.Release(b.Screen(0, 0));
        b.f.scene.Get<Kestrel::SessionAssistant>()->isBurstTime = false;

        b.Press(b.Screen(0, 0));
        EXPECT_EQ(b.Selected(), b.f.SlotAt(0, 0)) << "and read again once the board accepts moves";
    }
}

TEST(Input, TutorialLayerConfinesPicksAndDrags) {
    InputBoard b("R G B\nB R G");
    ControlAssistant& control = *b.f.scene.Get<Kestrel::ControlAssistant>();
    const int tutorial = Engine::LayerMask::NameToLayer("Tutorial");
    // Only (0, 0) and its upper neighbour (0, 1) join the layer. (1, 0) stays outside, so it can
    // serve both as a refused pick and as a refused drag target.
    b.f.SlotAt(0, 0)->gameObject->layer = tutorial;
    b.f.SlotAt(0, 1)->gameObject->layer = tutorial;
    control.SetLayerMask("Tutorial");
    EXPECT_EQ(control.gameCursor->sr->sortingLayerName, "Tutorial");
    EXPECT_EQ(control.gameCursor->sr->sortingOrder, 5);
    b.Press(b.Screen(1, 0));
    EXPECT_EQ(b.Selected(), nullptr) << "a cell outside the tutorial cannot be picked";
    b.Release(b.Screen(1, 0));
    b.Press(b.Screen(0, 0));
    b.MoveTo(b.Screen(0, 0) + Vector2(0.1f, 0) * H());
    EXPECT_TRUE(b.swaps.empty()) << "its neighbour is on another layer";
    b.Release(b.Screen(0, 0));
    // A new press starts a new drag from the same cell, this time upwards to the neighbour on the
    // same layer.
    b.Press(b.Screen(0, 0));
    b.MoveTo(b.Screen(0, 0) + Vector2(0, 0.1f) * H());
    ASSERT_EQ(b.swaps.size(), 1u);
    EXPECT_EQ(b.swaps[0].second, Side::Top);
    control.SetLayerMask("Slot");
    EXPECT_EQ(control.gameCursor->sr->sortingLayerName, "Foreground");
}

TEST(Input, TheDefaultSwapIsAPlayerSwapAndSurvivesTheBoard) {
    BoardFixture f;
    Input::Reset();
    ASSERT_TRUE(f.Play("B G R\nR R G"));
    EXPECT_TRUE(f.scene.Get<Kestrel::ControlAssistant>()->gameCursor);
    // Called directly, with no mouse involved. `swaping` is checked before another frame runs, so
    // the call itself must set it.
    ControlAssistant::swap(f.ChipAt(0, 1), Side::Right);
    EXPECT_TRUE(f.scene.Get<Kestrel::SessionAssistant>()->swaping);
    f.RunSeconds(1);
    // The cursor sits on the board, which goes with the level; the input makes a new one.
    Engine::Ref<GameCursor> cursor = f.scene.Get<Kestrel::ControlAssistant>()->gameCursor;
    cursor->SetSlot(f.SlotAt(0, 0));
    f.scene.Get<Kestrel::FieldAssistant>()->RemoveField();
    // The Ref tests false once its object is destroyed, so the cursor can be held across
    // RemoveField and asked afterwards.
    EXPECT_FALSE(cursor);
    f.RunFrames(1);
    EXPECT_TRUE(f.scene.Get<Kestrel::ControlAssistant>()->gameCursor);
    Input::Reset();
}
