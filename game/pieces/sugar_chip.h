#pragma once
// The sugar drop: never matched, never blasted; it is collected when it comes to rest on a
// sugar exit cell while the board is still.
#include <cstdint>
#include <string>
#include <vector>

#include "game/pieces/ichip_logic.h"

namespace Kestrel {

class SugarChip : public IChipLogic {
public:
    // Sugar drops alive; generators make a new one only while this is 0.
    static inline int32_t live_count = 0;

    bool live() const { return live_; }
    void SetLive(bool value);

    Engine::Routine Destroying() override;
    std::string GetChipType() override { return "Sugar"; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override { return stack; }
    bool IsMatchable() override { return false; }
    bool IsBombBreaker() override { return false; }
    int GetPotencial() override { return 0; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool live_ = false;
};

}  // namespace Kestrel
