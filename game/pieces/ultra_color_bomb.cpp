/*
 * Strikes chips by colour id, whether the rainbow is hit alone or mixed. Both ways lead to
 * UltraColorMixRoutine: Destroying awaits it with the rainbow as its own partner, and the
 * "UltraColorMix" message starts it as a coroutine with the partner's type and id. The routine
 * walks the cells to gather targets, planting bombs where the mix asks for them, then destroys the
 * targets one by one and finally removes the rainbow.
 */
#include "game/pieces/ultra_color_bomb.h"

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/effects/lightning.h"
#include "game/pieces/piece_tools.h"
#include "game/pieces/simple_chip.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {
using Utils::int2;

void UltraColorBomb::Awake() {
    IBomb::Awake();
    AudioAssistant::Shot("RainbowHeartCreate");
}

int UltraColorBomb::GetPotencial() {
    const LevelProfile* level = LevelProfile::main.get();
    if (!level || level->colorCount <= 0) return 0;
    // Roughly the cells per colour, rounded down: 64 slots and 5 colours give 12.
    return static_cast<int>(Slot::all.size()) / level->colorCount;
}

std::vector<Chip*>& UltraColorBomb::GetDangeredChips(std::vector<Chip*>& /*stack*/) {
    // The list is a member so that a reference to it can be returned; the next call on this bomb
    // refills it.
    dangered_.clear();
    for (auto& [position, ref] : Slot::all)
        if (Slot* cell = ref.get())
            if (Chip* c = cell->chip()) dangered_.push_back(c);
    return dangered_;
}

Engine::Routine UltraColorBomb::Destroying() {
    Chip* self = chip();
    if (!self) co_return;
    if (CancelledByBirth()) co_return;
    const std::vector<SimpleChip*> plain = PieceTools::BoardSimpleChips();
    if (plain.empty()) co_return;
    // A negative id means no colour yet, so that of a random plain chip is taken; an id already
    // set is kept.
    if (self->id < 0) {
        SimpleChip* pick = Utils::Utils::GetRandom(plain);
        if (Chip* c = pick ? pick->chip() : nullptr) self->id = c->id;
    }
    // Struck on its own, the rainbow is its own plain partner: it takes out its colour.
    self->chipType = "SimpleChip";
    // The type passed here decides the reach: "SimpleChip" strikes one colour and plants nothing,
    // while "UltraColorBomb" would strike the whole board.
    co_await UltraColorMixRoutine(self, self->chipType, self->id);
}

// ---- mixes ---------------------------------------------------------------------------------------
bool UltraColorBomb::SendMessage(std::string_view message, Chip* partner) {
    if (message != "UltraColorMix") return false;
    UltraColorMix(partner);
    return true;
}

void UltraColorBomb::UltraColorMix(Chip* partner) {
    if (!partner) return;
    StartCoroutine(UltraColorMixRoutine(partner, partner->chipType, partner->id));
}

// The type and id are copies and the partner is a Ref, so the strike keeps its colour and kind
// even if the partner is destroyed during a wait.
Engine::Routine UltraColorBomb::UltraColorMixRoutine(Engine::Ref<Chip> partner, std::string partnerType, int32_t partnerId) {
    Chip* self = chip();
    if (!self) co_return;
    Slot* own = self->slot.get();
    const int2 c = own ? own->coord : int2::Null;
    self->SetBusy(true);
    self->destroyable = false;
    // Lives in the routine's frame, so it lasts through every wait until the routine ends.
    const PieceTools::AntifreezeHold hold;
    AudioAssistant::Shot("RainbowHeartCrush");
    FieldAssistant* fa = FieldAssistant::main;
    if (own) {
        if (fa) fa->BiscuitCrush(c);
        PieceTools::TakeCellJam(self);
    }

    // For example, a "VLineBomb" partner with id 2 gives false, true, true: plain chips of id 2
    // become line bombs. A second rainbow gives true, false, false.
    const bool wholeBoard = partnerType == "UltraColorBomb";
    const bool plantsBombs = !wholeBoard && partnerType != "SimpleChip";
    const bool plantsLines = partnerType == "HLineBomb" || partnerType == "VLineBomb";

    // Cells are chosen one at a time as the walk reaches them, so chips that arrive meanwhile
    // in cells further on are struck too.
    std::vector<Engine::Ref<Slot>> cells;
    // The walk below waits between cells, and a change to Slot::all meanwhile could break an
    // iterator into it; hence a copy of the Refs.
    for (auto& [position, ref] : Slot::all) cells.push_back(ref);
    auto struck = [&](const Chip* held) {
        return held && held != partner.get() && !held->IsStone() && (wholeBoard || held->id == partnerId);
    };
    std::vector<Engine::Ref<Chip>> targets;
    for (const Engine::Ref<Slot>& ref : cells) {
        Slot* cell = ref.get();
        // Tested before the delay, so cells with nothing to strike cost no time.
        if (!cell || cell == own || !struck(cell->chip())) continue;
        co_await PieceTools::Delay(0.02f);
        // Read again because the slot or its chip may have gone during the wait.
        cell = ref.get();
        Chip* held = cell ? cell->chip() : nullptr;
        // A stone that dropped into the cell during the wait is still out of the rainbow's reach.
        if (!held || held == partner.get() || held->IsStone()) continue;
        if (plantsBombs && held->chipType == "SimpleChip" && fa) {
            std::string kind = partnerType;
            // Drawn afresh for each chip, so one mix can plant both directions whichever line bomb
            // the partner was.
            if (plantsLines) kind = Engine::Random::value() <= 0.5f ? "VLineBomb" : "HLineBomb";
            // When nothing is planted, the plain chip itself stays the target.
            if (Chip* planted = fa->AddPowerup(cell->coord, kind)) held = planted;
        }
        Lightning::CreateLightning(3, transform, held->transform, PieceTools::TintOf(held));
        targets.emplace_back(held);
    }

    co_await PieceTools::Delay(0.5f);
    PieceTools::EventCounter();

    for (const Engine::Ref<Chip>& ref : targets) {
        Chip* t = ref.get();
        // A bomb among the targets may already have taken later ones; skipping those avoids
        // scoring and destroying them twice.
        if (!t || t->destroying) continue;
        t->SetScore(0.3f);
        if (Slot* cell = t->slot.get()) PieceTools::HitCell(cell->coord, true);
        t->jamType = self->jamType;
        t->DestroyChip();
        co_await PieceTools::Delay(0.05f);
    }

    co_await PieceTools::Delay(0.1f);
    // `c` was noted at the start, and is Null when the rainbow sat in no slot and so has no cell
    // to hit.
    if (c != int2::Null) PieceTools::HitCell(c, true);
    self->Play(Chip::ani_death);
    while (self->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};

    self->SetBusy(false);
    self->ParentRemove();
    gameObject->world->Destroy(gameObject);
}

}  // namespace Kestrel
