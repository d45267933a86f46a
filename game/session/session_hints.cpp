// Possible moves: the search behind hints and shuffles, the hint and shuffle timers, and the
// shuffle itself.
#include <algorithm>

#include "engine/game_object.h"
#include "engine/random.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/profile/project_parameters.h"
#include "game/session/board_model.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/page_names.h"

namespace Kestrel {
namespace {
using Solution = SessionAssistant::Solution;
using Move = SessionAssistant::Move;
}  // namespace

// The cell's best match: its line, unless its square is worth strictly more.
std::optional<Solution> SessionAssistant::BestAt(Slot* slot) {
    std::optional<Solution> best = LineAnalysis(slot);
    std::optional<Solution> square = SquareAnalysis(slot);
    // With no line match, `!best` is tested first, so the potential of an empty result is never
    // read and the square wins by default.
    if (square && (!best || square->potential > best->potential)) best = std::move(square);
    return best;
}

// Tries each swap in the analysis model and rates it by what both cells would then match, so the
// pieces on the board never move. Without an active board or a level profile the list is empty,
// which callers read as no move left.
std::vector<Move> SessionAssistant::FindHints() {
    std::vector<Move> moves;
    FieldAssistant* field = FieldAssistant::main;
    if (!field || !field->gameObject->activeInHierarchy() || !LevelProfile::main) return moves;
    model_->Sync();
    // Right and top are enough: a pair of neighbours is met once, from its left or lower cell.
    // Adding the other two sides would list every move twice.
    for (Side direction : {Side::Right, Side::Top}) {
        for (const auto& [position, ref] : Slot::all) {
            Slot* c = ref.get();
            Slot* n = c ? (*c)[direction] : nullptr;
            if (!n || c->block || n->block) continue;
            Chip* a = c->chip();
            Chip* b = n->chip();
            if (!a || !b || a->id == b->id) continue;
            Move move;
            move.from = c->coord;
            move.to = n->coord;
            // The exchange must be undone right after the two analyses. Otherwise the next pair
            // would be judged on a model that still holds this swap.
            model_->Exchange(c, n);
            std::optional<Solution> atC = BestAt(c);
            std::optional<Solution> atN = BestAt(n);
            model_->Exchange(c, n);
            // Both ends count: potentials of 3 and 5 give the move 8, while the stored solution is
            // only the stronger one, here the 5. On a tie the solution at `move.to` is kept.
            move.potencial = (atC ? atC->potential : 0) + (atN ? atN->potential : 0);
            if (atC && atN)
                move.solution = atC->potential > atN->potential ? std::move(atC) : std::move(atN);
            else
                move.solution = atC ? std::move(atC) : std::move(atN);
            // A mix counts even when neither cell matches. Such a move is listed with 100 and an
            // empty solution, so users of the list must check `solution` before reading it.
            if (Mix::ContainsThisMix(a->chipType, b->chipType)) move.potencial += 100;
            if (move.potencial > 0) moves.push_back(std::move(move));
        }
    }
    return moves;
}

void SessionAssistant::AnalizSwap(const Move& move) {
    model_->Sync();
    Slot* from = model_->At(move.from);
    Slot* to = model_->At(move.to);
    if (from && to && from->chip() && to->chip()) model_->Exchange(from, to);
}

bool SessionAssistant::ShowHint(bool bTest) {
    if (!isPlaying) return false;
    std::vector<Move> moves = FindHints();
    if (moves.empty()) return false;
    size_t pick = static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(moves.size())));
    if (bTest) {
        int32_t best = moves[pick].potencial;
        for (const Move& m : moves) best = std::max(best, m.potencial);
        // A random pick that already has the top value stays, otherwise the first best move is
        // taken. With values 3, 8, 8 a pick of index 2 is kept, while index 0 becomes index 1.
        if (moves[pick].potencial != best)
            for (size_t i = 0; i < moves.size(); ++i)
                if (moves[i].potencial == best) {
                    pick = i;
                    break;
                }
        Slot* from = Slot::GetSlot(moves[pick].from);
        Slot* to = Slot::GetSlot(moves[pick].to);
        SwapChips(from ? from->chip() : nullptr, to ? to->chip() : nullptr);
        return true;
    }
    const Move& move = moves[pick];
    // A move listed only for its mix has no solution, so the two chips to be swapped flash
    // instead.
    if (move.solution && !move.solution->chips.empty()) {
        for (Chip* c : move.solution->chips) c->Flashing(eventCount);
    } else {
        for (Utils::int2 at : {move.from, move.to})
            if (Slot* s = Slot::GetSlot(at); s && s->chip()) s->chip()->Flashing(eventCount);
    }
    return true;
}

Engine::Routine SessionAssistant::ShowingHintRoutine() {
    int32_t last = 0;
    co_await Engine::WaitForSeconds(GetDelayTime(1));
    auto tutorial = [this] { return hooks.tutorialRunning && hooks.tutorialRunning(); };
    while (tutorial()) co_await Engine::NextFrame{};
    auto reached = [this] { return CheckReachedTheTarget(); };
    if (reached()) co_return;
    auto still = [this] { return CanIWait(); };
    while (true) {
        while (!isPlaying) co_await Engine::NextFrame{};
        const float delay = ProjectParameters::main ? ProjectParameters::main->findhint_duration : 5.f;
        co_await Utils::Utils::WaitFor(still, GetDelayTime(delay));
        // One hint per change: nothing more is shown until `eventCount` moves past the value
        // stored here. It is stored even if `ShowHint` finds no move, so an unchanged board is not
        // searched again.
        if (iteraction && eventCount > last) {
            last = eventCount;
            ShowHint(false);
        }
        if (reached()) co_return;
    }
}

Engine::Routine SessionAssistant::ShuffleRoutine() {
    int32_t last = 0;
    auto still = [this] { return CanIWait(); };
    while (true) {
        co_await Utils::Utils::WaitFor(still, GetDelayTime(1));
        // The search runs only after something has happened on the board. `RawShuffle` raises
        // `eventCount` too, so a shuffle is followed by one more check, which returns at once if a
        // move exists.
        if (eventCount > last && !targetRoutineIsOver && Chip::busyList.empty()) {
            last = eventCount;
            co_await Shuffle(false, true);
        }
    }
}

Engine::Routine SessionAssistant::Shuffle(bool f, bool showpage) {
    std::vector<Move> moves = FindHints();
    if ((!moves.empty() && !f) || !isPlaying) co_return;
    // Taking the session out of play keeps hints from being shown while the chips are rearranged.
    // It is restored only on success; the exits for a removed board or a lost level leave it
    // false.
    isPlaying = false;
    shuffling_ = true;

    // The cells are held across frames: a board removed meanwhile (the level ended) ends the shuffle.
    const uint64_t board = Slot::folder.key();
    auto boardGone = [board] { return Slot::folder.key() != board; };
    if (showpage) {
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::NoMatchMore);
        co_await Utils::Utils::WaitFor(CPanel::Settled, GetDelayTime(1.83f));
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::Field);
        if (boardGone()) {
            shuffling_ = false;
            co_return;
        }
    }

    std::vector<Slot*> cells;
    for (const auto& [position, ref] : Slot::all)
        if (Slot* s = ref.get(); s && !s->block && s->chip() && s->chip()->chipType == "SimpleChip") cells.push_back(s);

    if (f || moves.empty()) RawShuffle(cells);
    moves = FindHints();
    std::vector<Solution> solutions = FindSolutions();
    int rounds = 0;
    while (true) {
        // Both conditions are needed: a ready match would go off by itself as soon as play
        // resumes, and a board without moves would need another shuffle.
        if (solutions.empty() && !moves.empty()) {
            AudioAssistant::Shot("Shuffle");
            if (Engine::GameObject* root = Slot::folder.get()) {
                root->transform->localScale = Engine::Vector3::one();
                root->transform->localEulerAngles = Engine::Vector3::zero();
            }
            shuffling_ = false;
            isPlaying = true;
            co_return;
        }
        // Tested after the success check, so the last arrangement still gets its chance. Passes
        // with `rounds` from 0 to 100 rearrange the chips, and at 101 the shuffle gives up.
        if (rounds > 100) {
            // No playable arrangement: the level is lost.
            shuffling_ = false;
            ShowLosePopup();
            co_return;
        }
        if (solutions.empty()) {
            RawShuffle(cells);
        } else if (!cells.empty()) {
            // Break every ready match by swapping one of its plain chips with a chip of another
            // colour; bombs and special pieces stay where they are.
            for (const Solution& s : solutions) {
                Slot* cell = cells[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(cells.size()) - 1))];
                Chip* other = cell->chip();
                // A partner with the match's own id would leave the match standing. A match
                // skipped here is not lost, since the search below finds it again for the next
                // round.
                if (!other || other->id == s.id || s.chips.empty()) continue;
                Chip* member = s.chips[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(s.chips.size()) - 1))];
                if (member->chipType != "SimpleChip" || member->destroying) continue;
                Swap(member, other);
            }
        }
        // Both lists describe the arrangement before the swaps, so they are rebuilt before the
        // loop judges the board again.
        moves = FindHints();
        solutions = FindSolutions();
        rounds += 1;
        // Yielding each round spreads a long search over frames, but the board can vanish
        // meanwhile, hence the check before `cells` is used again.
        co_await Engine::NextFrame{};
        if (boardGone()) {
            shuffling_ = false;
            co_return;
        }
    }
}

// Walks the list and swaps each cell's chip with that of a randomly drawn cell from the same list,
// so chips outside it stay put. The list must hold no null cells; cells without a chip are passed
// over.
void SessionAssistant::RawShuffle(const std::vector<Slot*>& slots) {
    eventCount += 1;
    for (size_t i = 0; i < slots.size(); ++i) {
        const size_t j = static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(i) - 1));
        Chip* a = slots[i]->chip();
        Chip* b = slots[j]->chip();
        if (a && b && a->chipType != "Sugar" && b->chipType != "Sugar") Swap(a, b);
    }
}

}  // namespace Kestrel
