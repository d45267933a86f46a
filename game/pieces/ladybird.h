#pragma once
// The Ladybird: when set off it leaves its cell, flies to the most valuable cell it can find and
// destroys it there. Ladybirds launched by a mix may carry a bomb ("seed") that they plant and
// set off where they land.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "game/utils/int2.h"
#include "game/pieces/ibomb.h"

namespace Kestrel {

class Slot;

class Ladybird : public IBomb {
public:
    // Cells chosen by Ladybirds in flight: no other Ladybird picks them.
    static inline std::vector<Engine::Ref<Slot>> targetStack;

    Engine::Ref<Slot> target;
    std::string seed;  // bomb type planted on arrival

    // Block (with the four neighbours), jelly and piece of `coord`. Returns whether `coord`
    // lies inside the level rectangle.
    bool Crush(Utils::int2 coord);
    // Chooses a target cell and reserves it in targetStack; none when the board offers nothing.
    Slot* FindTarget();
    // Whether a seeded Ladybird must look elsewhere: the chip is already something special.
    static bool CanRemoveByLadyMix(const Chip* chip);

    Engine::Routine Destroying() override;
    std::string GetChipType() override { return "Ladybird"; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
    bool IsMatchable() override { return true; }
    bool IsBombBreaker() override { return true; }
    int GetPotencial() override { return 5; }
    bool SendMessage(std::string_view message, Chip* partner) override;

    void LadybirdsMix(Chip* partner);

    void Awake() override;
    void OnDestroy() override;

private:
    static bool Reserved(const Slot* cell);
    static void Release(const Slot* cell);
    std::vector<Slot*> GoalCells() const;
    Engine::Routine Fly(Engine::Vector3 from);
    Engine::Routine LadybirdsMixRoutine(std::string partnerType, int32_t partnerId);
};

}  // namespace Kestrel
