#include "game/pieces/cross_bomb.h"

#include <algorithm>
#include <utility>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/effects/particle_effect.h"
#include "game/pieces/piece_tools.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {
using Utils::int2;
using Utils::Side;

namespace {
// Rays reach this far for move rating, whatever the board.
constexpr int kDangerReach = 11;
// The three-wide bands of a line mixed with an area bomb run this far from the centre.
constexpr int kBandReach = 11;
constexpr float kEffectLifetime = 2.f;

// One step of rays that leave `centre` along `rays`: the cells `path` away are hit. Returns how
// many of them lie inside the level.
template <class Sides>
int CrushRayStep(int2 centre, const Sides& rays, int path, const std::string& jamType) {
    int inside = 0;
    for (Side side : rays)
        if (CrossBomb::Crush(centre + Utils::Utils::SideOffset(side) * path, jamType)) ++inside;
    return inside;
}
}  // namespace

void CrossBomb::Awake() {
    IBomb::Awake();
    AudioAssistant::Shot("CreateCrossBomb");
}

bool CrossBomb::Has(Side side) const { return std::find(sides.begin(), sides.end(), side) != sides.end(); }

bool CrossBomb::Crush(int2 coord, std::string jamType) {
    PieceTools::HitCell(coord, false, true);
    if (Slot* cell = Slot::GetSlot(coord)) {
        Jam::JamIt(cell, jamType);
        if (Chip* c = cell->chip()) {
            c->SetScore(0.3f);
            c->jamType = std::move(jamType);
            c->DestroyChip();
        }
    }
    return PieceTools::InsideLevel(coord);
}

int CrossBomb::GetPotencial() {
    const LevelProfile* level = LevelProfile::main.get();
    return level ? level->height + level->width - 1 : 0;
}

std::vector<Chip*>& CrossBomb::GetDangeredChips(std::vector<Chip*>& stack) {
    Chip* self = chip();
    if (!self || !self->slot || std::find(stack.begin(), stack.end(), self) != stack.end()) return stack;
    stack.push_back(self);
    const int2 at = self->slot->coord;
    for (int i = 1; i <= kDangerReach; ++i)
        for (Side side : sides)
            if (Slot* cell = Slot::GetSlot(at + Utils::Utils::SideOffset(side) * i))
                if (Chip* c = cell->chip()) c->GetDangeredChips(stack);
    return stack;
}

Engine::Routine CrossBomb::Destroying() {
    Chip* self = chip();
    if (!self) co_return;
    const int2 coord = Coord();
    if (CancelledByBirth()) co_return;
    self->SetBusy(true);

    // The bomb may still be on its way to the cell: it goes off from the cell itself.
    while (transform->localPosition != Engine::Vector3::zero()) {
        transform->localPosition =
            Engine::Vector3::MoveTowards(transform->localPosition, Engine::Vector3::zero(), 10 * Engine::Time::smoothDeltaTime);
        co_await Engine::NextFrame{};
    }

    self->Play(Chip::ani_death);
    const Engine::Vector3 here = transform->position();
    if (Has(Side::Left) && Has(Side::Right)) PieceTools::SpawnEffect("HLineEffect", here, kEffectLifetime);
    if (Has(Side::Top) && Has(Side::Bottom)) PieceTools::SpawnEffect("VLineEffect", here, kEffectLifetime);
    AudioAssistant::Shot("CrossBombCrush");

    if (!self->slot) {
        self->ParentRemove();
        co_await PieceTools::Delay(0.1f);
    } else {
        PieceTools::HitCell(coord, false);
        co_await PieceTools::Delay(0.05f);
        // All rays advance together, one cell per step, until every one has left the level.
        for (int path = 1; CrushRayStep(coord, sides, path, self->jamType) > 0; ++path)
            co_await PieceTools::Delay(0.05f);
        self->ParentRemove();
        co_await PieceTools::Delay(0.1f);
    }

    while (self->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};
    self->SetBusy(false);
    gameObject->world->Destroy(gameObject);
}

// ---- mixes ---------------------------------------------------------------------------------------
bool CrossBomb::SendMessage(std::string_view message, Chip* partner) {
    using Mix = void (CrossBomb::*)(Chip*);
    static constexpr std::pair<std::string_view, Mix> table[] = {
        {"LineMix", &CrossBomb::LineMix},
        {"CrossMix", &CrossBomb::CrossMix},
        {"CrossSimpleMix", &CrossBomb::CrossSimpleMix},
    };
    for (const auto& [name, mix] : table)
        if (name == message) {
            (this->*mix)(partner);
            return true;
        }
    return false;
}

void CrossBomb::LineMix(Chip* /*partner*/) {
    // Two lines make one bomb that fires along its row and its column at once.
    sides.assign(Utils::Utils::straightSides.begin(), Utils::Utils::straightSides.end());
    if (Chip* self = chip()) self->DestroyChip();
}

void CrossBomb::CrossMix(Chip* /*partner*/) { StartCoroutine(CrossMixRoutine()); }

void CrossBomb::CrossSimpleMix(Chip* /*partner*/) { StartCoroutine(CrossSimpleMixRoutine()); }

Engine::Routine CrossBomb::CrossMixRoutine() {
    Chip* self = chip();
    if (!self) co_return;
    const int2 c = Coord();
    self->SetBusy(true);
    self->destroyable = false;
    PieceTools::EventCounter();
    if (Engine::GameObject* effect = PieceTools::SpawnEffect("CrossMixEffect", transform->position(), 0))
        if (auto* burst = effect->GetComponent<ParticleSystem>()) burst->Play();
    AudioAssistant::Shot("CrossBombCrush");
    self->Minimize();

    PieceTools::HitCell(c, false);
    PieceTools::TakeCellJam(self);
    co_await PieceTools::Delay(0.05f);
    for (int path = 1; CrushRayStep(c, Utils::Utils::allSides, path, self->jamType) > 0; ++path)
        co_await PieceTools::Delay(0.05f);
    self->ParentRemove();
    co_await PieceTools::Delay(0.1f);
    self->SetBusy(false);
    self->HideChip();
}

Engine::Routine CrossBomb::CrossSimpleMixRoutine() {
    Chip* self = chip();
    if (!self) co_return;
    const int2 c = Coord();
    self->SetBusy(true);
    self->destroyable = false;
    PieceTools::EventCounter();
    self->jamType = Jam::GetType(self->slot.get());
    PieceTools::SpawnEffect("RVHLineMixEffect", transform->position(), kEffectLifetime);
    AudioAssistant::Shot("CrossBombCrush");
    self->Minimize();
    co_await PieceTools::Delay(0.1f);

    if (FieldAssistant* fa = FieldAssistant::main) {
        fa->BiscuitCrush(c);
        fa->BlockCrush(c, false, false);
    }
    for (Side side : Utils::Utils::allSides) Crush(c + Utils::Utils::SideOffset(side), self->jamType);
    co_await PieceTools::Delay(0.05f);

    // Bands three cells wide in the four straight directions; a band step runs even when every
    // cell of it is off the board, so the mix always takes the same time.
    for (int path = 2; path <= kBandReach; ++path) {
        for (Side side : Utils::Utils::straightSides) {
            const int2 middle = c + Utils::Utils::SideOffset(side) * path;
            Crush(middle, self->jamType);
            Crush(middle + Utils::Utils::SideOffset(Utils::Utils::RotateSide(side, 2)), self->jamType);
            Crush(middle + Utils::Utils::SideOffset(Utils::Utils::RotateSide(side, -2)), self->jamType);
        }
        co_await PieceTools::Delay(0.05f);
    }
    self->SetBusy(false);
    self->HideChip();
}

}  // namespace Kestrel
