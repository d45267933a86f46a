#pragma once
// The rainbow: strikes every chip of one colour (never stones). Mixed with a plain chip it takes
// that chip's colour; with a bomb it first turns the colour's plain chips into bombs of that
// kind; with another rainbow it strikes the whole board.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "game/pieces/ibomb.h"

namespace Kestrel {

class UltraColorBomb : public IBomb {
public:
    Engine::Routine Destroying() override;
    std::string GetChipType() override { return "UltraColorBomb"; }
    // Every chip on the board, as a list of its own: the incoming list is left as it was.
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
    bool IsMatchable() override { return false; }
    bool IsBombBreaker() override { return false; }
    int GetPotencial() override;
    bool SendMessage(std::string_view message, Chip* partner) override;

    void UltraColorMix(Chip* partner);
    // The strike itself, awaited by a rainbow destroyed on its own (its partner is itself).
    Engine::Routine UltraColorMixRoutine(Engine::Ref<Chip> partner, std::string partnerType, int32_t partnerId);

    void Awake() override;

private:
    std::vector<Chip*> dangered_;
};

}  // namespace Kestrel
