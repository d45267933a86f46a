#pragma once
// Stand-in blockers and layers for board tests: they record the hits the board routes to them.
// Registered as templates of the test's scene and as fixture markers:
//   k  "Crate": holds no piece, hit by neighbouring matches
//   c  "Sack":  holds a piece that never matches, hit by neighbouring matches
//   u  "Cover": holds a piece, not hit by neighbouring matches
//   jN jelly of thickness N ("Biscuit"), xN glass ("Glass")
#include <string>
#include <vector>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "game/board/ibiscuit.h"
#include "game/board/iblock.h"
#include "tests/support/board_fixture.h"

namespace BoardTests {

class TestBlock : public Kestrel::IBlock {
public:
    bool holdsChip = false;
    bool nearHits = true;
    bool locks = false;
    bool initialized = false;
    std::vector<bool> hits;  // the force of each hit

    void BlockCrush(bool force) override { hits.push_back(force); }
    bool CanBeCrushedByNearSlot() override { return nearHits; }
    void Initialize() override { initialized = true; }
    bool CanItContainChip() override { return holdsChip; }
    bool CanRemoveBy() override { return true; }
    int GetLevels() override { return 1; }
    void SetSortingLayer(std::string, int) override {}
    bool KeepsChipFromMatching() const override { return locks; }
};

class TestLayer : public Kestrel::IBiscuit {
public:
    int hits = 0;
    bool initialized = false;
    void BiscuitCrush() override { ++hits; }
    int GetLevels() override { return 5; }
    void SetSortingLayer(std::string, int) override {}
    void Initialize() override { initialized = true; }
};

inline void RegisterTestKinds(Kestrel::Engine::ContentAssistant& content) {
    using Kestrel::Engine::GameObject;
    using Kestrel::Engine::World;
    auto block = [&content](const char* name, bool holds, bool near, bool locks) {
        std::string n = name;
        content.Register(n, [n, holds, near, locks](World& w) {
            GameObject* go = w.CreateGameObject(n);
            auto* b = go->AddComponent<TestBlock>();
            b->holdsChip = holds;
            b->nearHits = near;
            b->locks = locks;
            return go;
        });
    };
    block("Crate", false, true, false);
    block("Sack", true, true, true);
    block("Cover", true, false, false);
    for (const char* layer : {"Biscuit", "Glass"}) {
        std::string n = layer;
        content.Register(n, [n](World& w) {
            GameObject* go = w.CreateGameObject(n);
            go->AddComponent<TestLayer>();
            return go;
        });
    }
    static bool markers = false;
    if (markers) return;
    markers = true;
    using Kestrel::SlotSettings;
    using Kestrel::Testing::BoardFixture;
    BoardFixture::AddCellMarker('k', [](SlotSettings& s, int) { s.block_type = "Crate"; });
    BoardFixture::AddCellMarker('c', [](SlotSettings& s, int) { s.block_type = "Sack"; });
    BoardFixture::AddCellMarker('u', [](SlotSettings& s, int) { s.block_type = "Cover"; });
    BoardFixture::AddCellMarker('j', [](SlotSettings& s, int n) { s.biscuit_level = n < 0 ? 1 : n; });
    BoardFixture::AddCellMarker('x', [](SlotSettings& s, int n) { s.glass_level = n < 0 ? 1 : n; });
}

}  // namespace BoardTests
