// Player swaps, the exchange of chips for shuffles, and the dispatch of two special pieces
// swapped together.
#include <algorithm>
#include <optional>

#include "engine/game_object.h"
#include "engine/time.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/ichip_logic.h"
#include "game/profile/project_parameters.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {
namespace {
using Engine::Vector3;

// The result is always above zero, because SwapByPlayerRoutine divides by it. A configured value
// of 0 or less gives 0.2, the same as having no parameters at all.
float SwapDuration() {
    const float d = ProjectParameters::main ? ProjectParameters::main->swap_duration : 0.2f;
    return d > 0 ? d : 0.2f;
}

// Clamping t keeps the chip on the line between the two cells even when a long frame overshoots
// the duration.
Vector3 Between(Vector3 from, Vector3 to, float t) { return Vector3::LerpUnclamped(from, to, std::clamp(t, 0.f, 1.f)); }

// A chip counts as gone as soon as it is marked destroying, even while its object still exists.
bool Gone(const Engine::Ref<Chip>& c) { return !c || c->destroying; }
}  // namespace

// Only the neighbour cell is checked here. If it holds no chip, a null goes on to the routine,
// which drops the swap.
void SessionAssistant::SwapChip(Chip* chip, Side side) {
    Slot* cell = chip ? chip->slot.get() : nullptr;
    Slot* other = cell ? (*cell)[side] : nullptr;
    if (!other || !main) return;
    main->SwapByPlayer(chip, other->chip(), false, false);
}

void SessionAssistant::SwapChips(Chip* from, Chip* to) {
    if (from && to && main) main->SwapByPlayer(from, to, false, false);
}

// Returns at once. The checks run inside the routine, so the caller gets no sign that a swap was
// refused.
void SessionAssistant::SwapByPlayer(Chip* a, Chip* b, bool onlyForMatching, bool byAI) {
    StartCoroutine(SwapByPlayerRoutine(a, b, onlyForMatching, byAI));
}

void SessionAssistant::SwapByPlayer(const Move& move, bool onlyForMatching, bool byAI) {
    Slot* from = Slot::GetSlot(move.from);
    Slot* to = Slot::GetSlot(move.to);
    if (from && to && from->chip() && to->chip()) SwapByPlayer(from->chip(), to->chip(), onlyForMatching, byAI);
}

// Runs one swap over many frames: check, slide, then either hand over to MixChips or exchange the
// cells and look for a match, swinging back when there is none. Nothing is changed until all the
// opening checks have passed.
Engine::Routine SessionAssistant::SwapByPlayerRoutine(Chip* chipA, Chip* chipB, bool onlyForMatching, bool byAI) {
    // The routine outlives the call, so it holds the chips by Ref and asks Gone after each frame
    // of movement.
    const Engine::Ref<Chip> a = chipA, b = chipB;
    // For exits once swaping is set: without it a chip lost in flight would leave the other one
    // busy and block all later swaps.
    auto cleanUp = [this, a, b] {
        for (Chip* c : {a.get(), b.get()})
            if (c && !c->destroying) c->SetBusy(false);
        swaping = false;
    };

    // The AI may swap while interaction is off, but not while another swap is running.
    if (!isPlaying || (!iteraction && !byAI) || swaping) co_return;
    // One busy chip anywhere on the board is enough to refuse the swap, not just one of these two.
    if (Gone(a) || Gone(b) || a.get() == b.get() || !Chip::busyList.empty()) co_return;
    Slot* cellA = a->slot.get();
    Slot* cellB = b->slot.get();
    if (!cellA || !cellB || cellA->block || cellB->block) co_return;
    // The time and move limits bind the player only.
    if (!byAI)
        if (const LevelProfile* level = LevelProfile::main.get()) {
            if (level->limitation == Limitation::Time && timeLeft <= 0) co_return;
            if (level->limitation == Limitation::Moves && movesCount <= 0) co_return;
        }

    // Decided before anything moves, since it changes the animation: with a mix, only the first
    // chip travels and the second waits in its place.
    std::optional<Mix> mix;
    if (const Mix* row = Mix::FindMix(a->chipType, b->chipType)) mix = *row;

    int32_t kept = 0;
    // There is no wait between the test of swaping above and this line, so two routines cannot
    // both get through.
    swaping = true;
    const Vector3 A = cellA->transform->position(), B = cellB->transform->position();
    a->SetBusy(true);
    b->SetBusy(true);
    const float duration = SwapDuration();
    float p = 0;
    a->Play(Chip::ani_drop);
    b->Play(Chip::ani_drop);

    // With a duration of 0.2 and frames of 0.06, positions are drawn for p = 0, 0.06, 0.12 and
    // 0.18, and the loop ends with p at 0.24.
    while (p < duration) {
        const float t = Utils::EasingFunctions::easeInOutQuad(p / duration);
        a->transform->SetPosition(Between(A, B, t));
        if (!mix) b->transform->SetPosition(Between(B, A, t));
        p += Engine::Time::smoothDeltaTime;
        co_await Engine::NextFrame{};
        if (Gone(a) || Gone(b)) {
            cleanUp();
            co_return;
        }
    }
    // The last drawn frame falls short of the goal, so the chips are put exactly in place.
    a->transform->SetPosition(B);
    if (!mix) b->transform->SetPosition(A);
    a->movementID = GetMovementID();
    b->movementID = GetMovementID();

    // The busy marks and swaping are released before MixChips, so the piece logic starts with both
    // chips free. The cells are not exchanged here; MixChips places the surviving chip itself. The
    // move is charged after the delay.
    if (mix) {
        swaping = false;
        a->SetBusy(false);
        b->SetBusy(false);
        eventCount += 1;
        MixChips(a, b);
        swapEvent += 1;
        co_await Engine::WaitForSeconds(GetDelayTime(0.3f));
        ReduceMovesByUser(1);
        co_return;
    }

    // The cells may have changed hands while the chips were in flight.
    cellA = a->slot.get();
    cellB = b->slot.get();
    if (!cellA || !cellB) {
        cleanUp();
        co_return;
    }
    cellB->SetChip(a);
    cellA->SetChip(b);
    kept = 1;
    // The two chips have arrived on a board that was still when the swap began: they are judged
    // as at rest, as the move search judged them. Counted as moving, they would make every chip
    // beside an empty cell unmatchable, and the swap a hint proposed would swing back.
    a->SetBusy(false);
    b->SetBusy(false);
    // Both searches run on both cells and may count the same chip twice, so matched is not a
    // number of chips; only zero or more than zero matters.
    int32_t matched = 0;
    for (Slot* cell : {cellA, cellB}) {
        if (auto s = MatchAnaliz(cell)) matched += s->count;
        if (auto s = MatchSquareAnaliz(cell)) matched += s->count;
    }

    // With onlyForMatching set, the swap stays even when nothing matched.
    if (matched > 0 || onlyForMatching) {
        swapEvent += 1;
    } else {
        AudioAssistant::Shot("SwapFailed");
        a->SetBusy(true);
        b->SetBusy(true);
        a->Play(Chip::ani_drop);
        b->Play(Chip::ani_drop);
        while (p > 0) {
            // p still holds the overshoot of the way out, for example 0.24 of 0.2, so the ratio is
            // capped at 1 and the way back starts from the swapped places.
            const float t = Utils::EasingFunctions::easeInOutQuad(std::min(p / duration, 1.f));
            a->transform->SetPosition(Between(A, B, t));
            b->transform->SetPosition(Between(B, A, t));
            p -= Engine::Time::smoothDeltaTime;
            co_await Engine::NextFrame{};
            if (Gone(a) || Gone(b)) {
                cleanUp();
                co_return;
            }
        }
        a->transform->SetPosition(A);
        b->transform->SetPosition(B);
        a->movementID = GetMovementID();
        b->movementID = GetMovementID();
        // The cells held the exchanged chips during the swing back; each now gets its own chip
        // again.
        cellB->SetChip(b);
        cellA->SetChip(a);
        kept = 0;
    }

    firstChipGeneration = false;
    // kept is 1 for a swap that stayed and 0 for one that swung back, so a failed try costs no
    // move.
    if (!byAI) ReduceMovesByUser(kept);
    eventCount += 1;
    a->SetBusy(false);
    b->SetBusy(false);
    swaping = false;
}

// Exchanges the cells at once, without animation, match search or move cost. The transforms are
// not touched here.
void SessionAssistant::Swap(Chip* a, Chip* b) {
    if (!a || !b || a == b) return;
    Slot* cellA = a->slot.get();
    Slot* cellB = b->slot.get();
    if (!cellA || !cellB || cellA->block || cellB->block) return;
    cellB->SetChip(a);
    cellA->SetChip(b);
    a->movementID = GetMovementID();
    b->movementID = GetMovementID();
}

// The receiver is the chip whose type is the first of the row's pair; it survives and acts on the
// partner. For a row (X, Y) with a = Y and b = X, b receives. When both chips are of type X, b is
// preferred.
void SessionAssistant::MixChips(Chip* a, Chip* b) {
    if (!a || !b) return;
    const Mix* row = Mix::FindMix(a->chipType, b->chipType);
    if (!row) return;
    Chip* receiver = b->chipType == row->pair.a ? b : a->chipType == row->pair.a ? a : nullptr;
    if (!receiver) return;
    Chip* partner = receiver == a ? b : a;
    const std::string function = row->function;
    eventCount += 1;
    // The effect starts from the cell of b, where the player's move ended, whichever chip is the
    // receiver.
    if (Slot* cell = b->slot.get()) cell->SetChip(receiver);
    partner->HideChip();
    // A receiver that has its own jamType keeps it; otherwise the partner's is carried over before
    // the logic runs.
    if (receiver->jamType.empty()) receiver->jamType = partner->jamType;
    if (IChipLogic* logic = receiver->GetLogic()) logic->SendMessage(function, partner);
}

}  // namespace Kestrel
