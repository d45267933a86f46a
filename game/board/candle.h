#pragma once
// A candle to be lit: the first hit lights it (and scores); it stays on its cell for the rest of
// the level, holds no piece and keeps the cell's gravity off.
#include <cstdint>
#include <string>

#include "engine/game_object.h"
#include "engine/object.h"
#include "game/board/iblock.h"
#include "game/board/slot_gravity.h"

namespace Kestrel {

class Candle : public IBlock {
public:
    int32_t eventCountBorn = 0;
    bool onCandle = false;  // lit
    Engine::Ref<SlotGravity> gravity;
    Engine::Ref<Engine::GameObject> candleFire;  // the flame, set with the template

    void BlockCrush(bool force) override;
    bool CanBeCrushedByNearSlot() override { return true; }
    void Initialize() override;
    bool CanItContainChip() override { return false; }
    bool CanRemoveBy() override { return false; }
    int GetLevels() override { return 1; }
    void SetSortingLayer(std::string layerName, int order) override;
    bool IsUnlitCandle() const override { return !onCandle; }

    void OnDestroy() override;
};

}  // namespace Kestrel
