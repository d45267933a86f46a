#pragma once
// The board fixture with what boosters need around it: a profile on an in-memory store, the
// shipped booster pages, clicks on cells, and the booster state put back between tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/key_value_store.h"
#include "engine/world.h"
#include "game/board/game_camera.h"
#include "game/board/slot.h"
#include "game/pieces/boosters/booster_button.h"
#include "game/pieces/boosters/booster_table.h"
#include "game/pieces/boosters/booster_use.h"
#include "game/pieces/boosters/ibooster_logic.h"
#include "game/pieces/boosters/su_booster_button.h"
#include "game/pieces/chip.h"
#include "game/profile/profile_assistant.h"
#include "game/session/control_assistant.h"
#include "game/session/game_cursor.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "tests/support/board_fixture.h"
#include "tests/support/bomb_markers.h"
#include "tests/support/element_markers.h"

namespace BoosterTests {

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

// Booster state is program-wide; each test starts from the game's start-up values.
// A board with a move to make, so that the session does not reshuffle it at the start.
inline constexpr const char* kBoard = R"(
    O B G R
    G R R Y
    R G B R
    B O R O
)";

inline void ResetBoosterState() {
    BoosterButton::bbtype = BoosterButton::BoosterButtonType::Tutorial;
    BoosterButton::boosterSelectedId.clear();
    BoosterUse::busy = false;
    SUBoosterButton::bag.clear();
    ControlAssistant::swap = &SessionAssistant::SwapChip;
    Engine::Input::Reset();
}

struct StoreScope {
    StoreScope() { Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>()); }
    ~StoreScope() { Engine::KeyValueStore::SetMain(nullptr); }
};

struct BoosterBoard {
    StoreScope store;
    BoardFixture f;
    ProfileAssistant* profiles = nullptr;

    BoosterBoard() {
        ResetBoosterState();
        Testing::UseElementMarkers();
        Testing::UseBombMarkers();
        profiles = f.world.CreateGameObject("ProfileAssistant")->AddComponent<ProfileAssistant>();
    }
    ~BoosterBoard() { ResetBoosterState(); }

    UserProfile& profile() { return *profiles->local_profile; }
    SessionAssistant& session() { return *f.scene.Get<Kestrel::SessionAssistant>(); }
    UIAssistant& ui() { return *f.scene.Get<Kestrel::UIAssistant>(); }

    bool Play(const char* picture, BoardFixture::Level level = {}) {
        const bool started = f.Play(picture, level);
        f.RunFrames(2);
        return started;
    }

    // A booster button as the level's interface holds it (the table's row for the item).
    BoosterButton* Button(const std::string& item,
                          BoosterButton::BoosterButtonType type = BoosterButton::BoosterButtonType::Page) {
        const BoosterTable::Booster* row = BoosterTable::Find(item);
        EXPECT_NE(row, nullptr) << item;
        Engine::GameObject* go = f.world.CreateUIObject("Booster_" + item);
        go->SetActive(false);
        auto* button = go->AddComponent<BoosterButton>();
        button->boosterItemId = item;
        button->logic_content = row ? row->logic_content : "";
        button->type = type == BoosterButton::BoosterButtonType::Page && row ? row->type : type;
        go->SetActive(true);
        return button;
    }

    Engine::Vector2 Screen(int x, int y) const {
        const Engine::Vector3 p = GameCamera::cam->WorldToScreenPoint(f.SlotAt(x, y)->transform->position());
        return {p.x, p.y};
    }
    // A tap: press, a frame, release, a frame.
    void Tap(Engine::Vector2 at) {
        Engine::Input::QueueMouseButton(0, true, at);
        f.RunFrames(1);
        Engine::Input::QueueMouseButton(0, false, at);
        f.RunFrames(1);
    }
    void Tap(int x, int y) { Tap(Screen(x, y)); }

    // The close button of a shipped booster page.
    void PressClose(const char* panel) {
        for (BoosterPageClose* close : ui().gameObject->GetComponentsInChildren<BoosterPageClose>(true))
            if (close->gameObject->activeInHierarchy() &&
                close->GetComponentInParent<CPanel>()->gameObject->name == panel) {
                close->Close();
                return;
            }
        ADD_FAILURE() << "no close button on " << panel;
    }

    // Runs until the booster has ended and the board is still again.
    void Settle() {
        for (int i = 0; i < 600 && IBoosterLogic::Running(); ++i) f.RunFrames(1);
        EXPECT_EQ(IBoosterLogic::Running(), nullptr) << "the booster did not end";
        f.RunUntilStill();
        f.RunFrames(30);
    }

    bool ControlOn() const { return f.scene.Get<Kestrel::ControlAssistant>()->enabled(); }
};

}  // namespace BoosterTests
