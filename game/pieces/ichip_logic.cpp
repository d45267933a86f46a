/*
 * Looks up the Chip once in Awake, so overrides must call this version.
 */
#include "game/pieces/ichip_logic.h"

#include "engine/game_object.h"
#include "game/pieces/chip.h"

namespace Kestrel {

void IChipLogic::Awake() { chip_ = GetComponent<Chip>(); }

Chip* IChipLogic::chip() const { return chip_.get(); }

}  // namespace Kestrel
