#pragma once
// A board cell: its coordinate, its links to the eight neighbours (which walls cut), the piece it
// holds, its blocker and its under-piece layers. The `chip` property is the only way a piece moves
// between cells: it keeps the piece's back link and its parent in step.
#include <array>
#include <cassert>
#include <cstdint>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "game/board/ibiscuit.h"
#include "game/board/iblock.h"
#include "game/utils/int2.h"
#include "game/utils/ordered_table.h"
#include "game/utils/side.h"

namespace Kestrel {

using Utils::int2;
using Utils::Side;

class Chip;
class Jam;  // jam layer kind
class SlotGravity;
class SlotTeleport;

class Slot : public Engine::Component {
public:
    // Every cell of the current board, in the order the board was built.
    static inline OrderedTable<int2, Engine::Ref<Slot>> all;
    // The board's root object.
    static inline Engine::Ref<Engine::GameObject> folder;

    bool generator = false;
    bool teleportTarget = false;
    Engine::Ref<IBiscuit> biscuit;
    Engine::Ref<Jam> jam;
    Engine::Ref<IBlock> block;
    int2 coord;
    // Indexed by the integer value of Side; Null always maps to none. Changing a link wakes the
    // cells around (WakeGravityAround), as the board link-up does.
    std::array<Engine::Ref<Slot>, 9> nearSlot;
    std::array<bool, 9> wallMask{};
    Engine::Ref<SlotGravity> slotGravity;
    Engine::Ref<SlotTeleport> slotTeleport;
    bool sugarDropSlot = false;

    int x() const { return coord.x; }
    int y() const { return coord.y; }
    Slot* operator[](Side side) const {
        auto i = static_cast<size_t>(side);
        return i < nearSlot.size() ? nearSlot[i].get() : nullptr;
    }

    // A plain pointer, kept by SetChip and cleared by the piece when it is deleted: every cell
    // asks this every frame, and a reference look-up each time is most of what that costs.
    Chip* chip() const {
        assert(HeldAgrees());
        return held_;
    }
    // Moves `value` into this cell (none: the cell lets its piece go). The previous piece is only
    // unlinked, never destroyed; the new one is re-parented keeping its world position, so it
    // travels to the cell from where it was.
    void SetChip(Chip* value);

    static Slot* GetSlot(int2 position);
    static Slot* GetSlot(int x, int y) { return GetSlot(int2(x, y)); }

    // The gravity of this cell and of the cells around it may have work again.
    void WakeGravityAround();

    void SetWall(Side side);
    bool GetShadow() const;
    bool GetChipShadow() const;
    void SetScore(float s);
    // Links the cells of a newly built board: neighbours, falling directions, teleport targets.
    static void Initialize();

    void Awake() override;

private:
    friend class Chip;
    Engine::Ref<Chip> chip_;  // what held_ must agree with (checked in debug builds)
    Chip* held_ = nullptr;
    bool HeldAgrees() const;
    void Cut(Side side);
};

}  // namespace Kestrel
