#pragma once
// The colour bomb: lightning to every chip of its colour, then all of them go. Mixed with
// another bomb it plants one bomb of that kind on a chip of every colour and sets them off.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "game/pieces/ibomb.h"

namespace Kestrel {

class ColorBomb : public IBomb {
public:
    Engine::Color color = Engine::Color::white();  // tint of its lightning
    Engine::Ref<Chip> _targetChip;

    Engine::Routine Destroying() override;
    std::string GetChipType() override { return "ColorBomb"; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
    bool IsMatchable() override { return true; }
    bool IsBombBreaker() override { return true; }
    int GetPotencial() override;
    bool SendMessage(std::string_view message, Chip* partner) override;

    void ColorMix(Chip* partner);

    void Awake() override;

private:
    Engine::Routine ColorMixRoutine(Engine::Ref<Chip> partner, std::string partnerType);
};

}  // namespace Kestrel
