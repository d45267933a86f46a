/*
 * A bomb that strikes the chips sharing its colour id or, mixed with a partner, plants the
 * partner's kind on one cell per colour present. Both routines mark the bomb busy and hold gravity
 * while they work, then release both before waiting for the death clip. After their waits they
 * read the cells again, because chips may have changed meanwhile. The rating methods look at the
 * board without changing it.
 */
#include "game/pieces/color_bomb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "engine/game_object.h"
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

void ColorBomb::Awake() {
    IBomb::Awake();
    AudioAssistant::Shot("CreateColorBomb");
}

int ColorBomb::GetPotencial() {
    const LevelProfile* level = LevelProfile::main.get();
    // Estimates the cells per colour: 81 cells with 6 colours are 13.5, giving 14, while 75 cells
    // are 12.5, giving 12. The test also prevents a division by zero.
    if (!level || level->colorCount <= 0) return 0;
    // Halves round to even.
    return static_cast<int>(std::nearbyint(static_cast<float>(Slot::all.size()) / static_cast<float>(level->colorCount)));
}

std::vector<Chip*>& ColorBomb::GetDangeredChips(std::vector<Chip*>& stack) {
    Chip* self = chip();
    if (!self || std::find(stack.begin(), stack.end(), self) != stack.end()) return stack;
    // Pushed before the scan, or two bombs of the same colour would keep asking each other without
    // end.
    stack.push_back(self);
    const LevelProfile* level = LevelProfile::main.get();
    if (!level) return stack;
    const Slot* own = self->slot.get();
    for (int x = 0; x < level->width; ++x)
        for (int y = 0; y < level->height; ++y) {
            Slot* cell = Slot::GetSlot(x, y);
            if (!cell || cell == own) continue;
            if (Chip* c = cell->chip(); c && c->id == self->id) c->GetDangeredChips(stack);
        }
    return stack;
}

Engine::Routine ColorBomb::Destroying() {
    Chip* self = chip();
    if (!self) co_return;
    // Must stay ahead of SetBusy and SetGravity, since this exit releases neither.
    if (CancelledByBirth()) co_return;
    self->SetBusy(true);
    self->Play(Chip::ani_death);
    AudioAssistant::Shot("ColorBombCrush");
    FieldAssistant* fa = FieldAssistant::main;
    Slot* own = self->slot.get();
    // Held for the whole strike: a level selected meanwhile must not free the one it scans.
    const std::shared_ptr<LevelProfile> level = LevelProfile::main;

    // A colour bomb that has left its cell strikes nothing: it only plays its end.
    if (own && level) {
        if (fa) fa->BiscuitCrush(own->coord);
        self->SetGravity(false);

        // The first pass only draws the lightning, 0.03 s apart, so ten targets take about 0.3 s
        // before anything is destroyed.
        for (int x = 0; x < level->width; ++x)
            for (int y = 0; y < level->height; ++y) {
                Slot* cell = Slot::GetSlot(x, y);
                if (!cell || cell == own) continue;
                Chip* c = cell->chip();
                if (!c || c->id != self->id) continue;
                Lightning::CreateLightning(3, transform, c->transform, color);
                co_await Engine::WaitForSeconds(0.03f);
            }
        co_await PieceTools::Delay(0.1f);

        // The board is read again: what is destroyed is what has the colour now.
        for (int x = 0; x < level->width; ++x)
            for (int y = 0; y < level->height; ++y) {
                Slot* cell = Slot::GetSlot(x, y);
                if (!cell || cell == own) continue;
                Chip* c = cell->chip();
                if (!c || c->id != self->id) continue;
                c->SetScore(0.3f);
                PieceTools::HitCell(cell->coord, true);
                // Handed over before DestroyChip, because DestroyRoutine lays the jam first and
                // falls back on the cell's own kind only when jamType is empty.
                c->jamType = self->jamType;
                c->DestroyChip();
                co_await Engine::WaitForSeconds(0.02f);
            }
        co_await PieceTools::Delay(0.1f);
        self->SetGravity(true);
    }
    // Released before the clip is over, so the board need not wait for the rest of the animation.
    self->SetBusy(false);

    while (self->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};
    self->ParentRemove();
    gameObject->world->Destroy(gameObject);
}

// ---- mixes ---------------------------------------------------------------------------------------
bool ColorBomb::SendMessage(std::string_view message, Chip* partner) {
    if (message != "ColorMix") return false;
    ColorMix(partner);
    return true;
}

void ColorBomb::ColorMix(Chip* partner) {
    // The type is copied now because the partner may be gone when the routine needs it. A null
    // partner gives an empty type.
    StartCoroutine(ColorMixRoutine(partner, partner ? partner->chipType : std::string()));
}

Engine::Routine ColorBomb::ColorMixRoutine(Engine::Ref<Chip> partner, std::string partnerType) {
    Chip* self = chip();
    if (!self) co_return;
    Slot* own = self->slot.get();
    // Remembered for the crush at the end; Null marks a bomb without a cell, which skips it.
    const int2 c = own ? own->coord : int2::Null;
    self->SetBusy(true);
    self->SetGravity(false);
    // DestroyChip now ignores this bomb, so a hit from a planted one cannot start Destroying while
    // the mix is running.
    self->destroyable = false;

    // One plain chip of each colour that has one.
    std::array<std::vector<Slot*>, 6> byColour;
    for (SimpleChip* plain : PieceTools::BoardSimpleChips()) {
        Chip* p = plain->chip();
        if (!p || p->destroying || !p->slot || p == partner.get() || !p->IsColored()) continue;
        byColour[static_cast<size_t>(p->id)].push_back(p->slot.get());
    }
    // Cells are kept rather than chips, because planting goes by coordinate and the planted piece
    // is read back from the cell later. A colour with no free plain chip adds no target, so there
    // are at most six.
    std::vector<Engine::Ref<Slot>> targets;
    for (const auto& cells : byColour)
        if (!cells.empty()) targets.emplace_back(Utils::Utils::GetRandom(cells));
    co_await Engine::WaitForSeconds(0.1f);

    AudioAssistant::Shot("ColorBombCrush");
    self->Play(Chip::ani_death);

    FieldAssistant* fa = FieldAssistant::main;
    for (const Engine::Ref<Slot>& target : targets) {
        Slot* cell = target.get();
        if (!cell || !fa) continue;
        if (Chip* planted = fa->AddPowerup(cell->coord, partnerType))
            Lightning::CreateLightning(3, transform, planted->transform, PieceTools::TintOf(self));
        co_await Engine::WaitForSeconds(0.1f);
    }

    co_await Engine::WaitForSeconds(0.2f);
    PieceTools::TakeCellJam(self);
    // The planted bombs were made before this event, so they now go off.
    PieceTools::EventCounter();

    // Planted rainbows stay on the board for the player.
    if (partnerType != "UltraColorBomb")
        for (const Engine::Ref<Slot>& target : targets) {
            Slot* cell = target.get();
            // Whatever the cell holds now is set off; after the waits that may be nothing.
            Chip* planted = cell ? cell->chip() : nullptr;
            if (!planted) continue;
            planted->jamType = self->jamType;
            planted->DestroyChip();
            co_await PieceTools::Delay(0.05f);
        }

    self->SetBusy(false);
    self->SetGravity(true);
    if (fa && c != int2::Null) fa->BiscuitCrush(c);
    while (self->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};
    self->ParentRemove();
    // destroyable is still false, so DestroyChip would return at once; HideChip does not ask it.
    self->HideChip();
}

}  // namespace Kestrel
