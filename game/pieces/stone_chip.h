#pragma once
// The stone: a piece that never matches and is broken by nearby matches and blasts, `level` hits
// in all. Each hit scores; the last one removes it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/rendering.h"
#include "game/pieces/ichip_logic.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

class StoneChip : public IChipLogic {
public:
    Engine::Ref<Engine::TextMesh> txtCounter;  // the hits still needed, set with the template
    int32_t level = 1;                         // hits still needed

    // Makes a piece object a stone: the kind component and its counter label.
    static StoneChip* AddTo(Engine::GameObject& go);

    // The look of the current level: skin "basic" for a last hit, else "basic_bomb" with the
    // counter shown (and punched).
    void Initialize();

    Engine::Routine Destroying() override;
    std::string GetChipType() override { return "Stone"; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
    bool IsMatchable() override { return false; }
    bool IsBombBreaker() override { return false; }
    int GetPotencial() override;
};

}  // namespace Kestrel
