/*
 * Carries out the area bomb's blast and the larger one made by mixing two. Destroying strikes the
 * cells through NeighborMustDie, while the mix sends each cell of a diamond through Crush, which
 * hands over to CrossBomb. Both pass the bomb's own jam on. Both also keep the piece busy until
 * the blast is done, then wait for its animation before it goes.
 */
#include "game/pieces/simple_bomb.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/game_object.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/cross_bomb.h"
#include "game/pieces/piece_tools.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {
using Utils::int2;
using Utils::Side;

namespace {
constexpr float kEffectLifetime = 2.f;
// Manhattan radius of the diamond two area bombs make.
constexpr int kDiamondRadius = 3;
}  // namespace

void SimpleBomb::Awake() {
    IBomb::Awake();
    if (Chip* c = chip()) c->chipType = "SimpleBomb";
    AudioAssistant::Shot("CreateBomb");
}

// Coordinates without a cell are skipped, so callers can pass positions beyond the board's edge.
// The piece takes the bomb's jam before it is destroyed.
void SimpleBomb::NeighborMustDie(int2 coord) {
    Slot* cell = Slot::GetSlot(coord);
    if (!cell) return;
    if (Chip* c = cell->chip()) {
        c->SetScore(0.3f);
        if (Chip* self = chip()) c->jamType = self->jamType;
        c->DestroyChip();
    }
    // Jelly under a blocker is out of reach; BiscuitCrush checks that.
    PieceTools::HitCell(coord, false);
}

void SimpleBomb::Crush(int2 coord) {
    Chip* self = chip();
    CrossBomb::Crush(coord, self ? self->jamType : std::string());
}

std::vector<Chip*>& SimpleBomb::GetDangeredChips(std::vector<Chip*>& stack) {
    Chip* self = chip();
    // The bomb is listed before its neighbours are asked, and a listed bomb returns at once. Two
    // bombs side by side therefore do not call each other forever.
    if (!self || std::find(stack.begin(), stack.end(), self) != stack.end()) return stack;
    stack.push_back(self);
    if (!self->slot) return stack;
    const int2 at = self->slot->coord;
    for (Side side : Utils::Utils::allSides)
        if (Slot* cell = Slot::GetSlot(at + side))
            if (Chip* c = cell->chip()) c->GetDangeredChips(stack);
    return stack;
}

Engine::Routine SimpleBomb::Destroying() {
    Chip* self = chip();
    if (!self) co_return;
    if (CancelledByBirth()) co_return;
    self->SetBusy(true);
    co_await Engine::WaitForSeconds(0.1f);

    PieceTools::SpawnEffect("RLineEffect", transform->position(), kEffectLifetime);
    self->Play(Chip::ani_death);
    AudioAssistant::Shot("CrossBombCrush");
    co_await PieceTools::Delay(0.05f);

    // A bomb that has left its cell has no area to blow up: it only plays its end.
    if (Slot* cell = self->slot.get()) {
        // Copied, since the cell is not looked up again after the waits below.
        const int2 coord = cell->coord;
        PieceTools::HitCell(coord, false);
        co_await Engine::NextFrame{};
        for (Side side : Utils::Utils::allSides) NeighborMustDie(coord + side);
        // With the bomb at (4,4) these are (6,4), (2,4), (4,6) and (4,2); together with the ring
        // before them that makes 12 cells.
        for (Side side : Utils::Utils::straightSides) NeighborMustDie(coord + Utils::Utils::SideOffset(side) * 2);
        co_await PieceTools::Delay(0.1f);
    }

    // The bomb holds on to its cell until the blast is over, and only then gives it up.
    self->ParentRemove();
    self->SetBusy(false);
    while (self->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};
    gameObject->world->Destroy(gameObject);
}

// ---- mixes ---------------------------------------------------------------------------------------
bool SimpleBomb::SendMessage(std::string_view message, Chip* partner) {
    if (message != "SimpleMix") return false;
    SimpleMix(partner);
    return true;
}

// The partner plays no part: centre and jam are both taken from this bomb.
void SimpleBomb::SimpleMix(Chip* /*partner*/) { StartCoroutine(SimpleMixRoutine()); }

Engine::Routine SimpleBomb::SimpleMixRoutine() {
    Chip* self = chip();
    if (!self) co_return;
    const int2 c = Coord();
    self->SetBusy(true);
    // The diamond includes the bomb's own cell, so the blast below also strikes there while the
    // routine still needs this piece.
    self->destroyable = false;
    PieceTools::EventCounter();
    PieceTools::SpawnEffect("RRLineMixEffect", transform->position(), kEffectLifetime);
    AudioAssistant::Shot("CrossBombCrush");
    PieceTools::TakeCellJam(self);
    self->Minimize();

    // A bomb without a cell has no centre, so the whole blast is left out. From (4,4), cell (6,5)
    // is 2 + 1 = 3 steps away and is hit, while (6,6) is 4 away and is not. A diamond clear of the
    // edges has 25 cells.
    if (const LevelProfile* level = LevelProfile::main.get(); level && c != int2::Null)
        for (int x = 0; x < level->width; ++x)
            for (int y = 0; y < level->height; ++y)
                if (std::abs(x - c.x) + std::abs(y - c.y) <= kDiamondRadius) Crush({x, y});

    self->SetBusy(false);
    while (self->IsPlaying()) co_await Engine::NextFrame{};
    // Calls BlockCrush directly, because HitCell would strike the jelly as well.
    if (FieldAssistant* fa = FieldAssistant::main) fa->BlockCrush(c, false, false);
    self->HideChip();
}

}  // namespace Kestrel
