// Match detection, the matching pass and the special pieces it makes.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/board/field_assistant.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/simple_chip.h"
#include "game/session/board_model.h"
#include "game/session/duel_state.h"
#include "game/session/session_assistant.h"

namespace Kestrel {
namespace {
using Utils::int2;
using Solution = SessionAssistant::Solution;

// Longest run from a cell in one direction on the largest board.
constexpr size_t kMaxRun = LevelProfile::maxSize;

// A neighbour chip counts with the origin's colour `id`. The colour is compared first: it is
// cheap and settles most neighbours.
inline bool Agrees(Chip* c, int32_t id) { return c && (c->id == id || c->IsUniversalColor()) && c->IsMatcheble(); }

// Cell offsets walked by the analyses, in straightSides order: one step per direction, and the
// three other cells of the 2 x 2 block each direction opens (the direction, then 45 and 90
// degrees clockwise of it).
struct Offsets {
    std::array<int2, 4> step;
    std::array<std::array<int2, 3>, 4> block;
    // With k = 0 the side is not turned, so the first cell of each block is the direct neighbour
    // also held in step.
    Offsets() {
        for (size_t d = 0; d < 4; ++d) {
            const Side side = Utils::Utils::straightSides[d];
            step[d] = Utils::Utils::SideOffset(side);
            for (int k = 0; k < 3; ++k)
                block[d][static_cast<size_t>(k)] = Utils::Utils::SideOffset(Utils::Utils::RotateSide(side, k));
        }
    }
};
// Built on the first call and then shared, so straightSides is read at first use and not during
// static initialisation.
const Offsets& Walk() {
    static const Offsets offsets;
    return offsets;
}

// Needs s.chips complete, since count and potential are taken from it. One chip that is not
// bombable sets b, and MakeSpecialPiece then makes nothing from the match. The shape flags h, v
// and q are left to the caller.
void Finish(Solution& s, Slot* origin, int32_t id) {
    s.count = static_cast<int32_t>(s.chips.size());
    s.x = origin->coord.x;
    s.y = origin->coord.y;
    s.id = id;
    s.b = false;
    s.potential = 0;
    for (Chip* c : s.chips) {
        if (!c->IsBombable()) s.b = true;
        s.potential += c->GetPotencial();
    }
}

// Keeps the candidate when it beats what was found before; the first found wins ties.
void KeepBest(std::optional<Solution>& best, std::optional<Solution>&& candidate) {
    if (candidate && (!best || candidate->potential > best->potential)) best = std::move(candidate);
}
}  // namespace

// The lock is searched for as a substring, so LadyBird anywhere in chipLock turns squares off.
// Without a level profile the flag alone decides.
bool SessionAssistant::SquaresAllowed() const {
    if (!squareCombination) return false;
    const LevelProfile* level = LevelProfile::main.get();
    return !(level && level->chipLock.find("LadyBird") != std::string::npos);
}

// The public entry points sync the model and the analyses only read it, which lets FindSolutions
// sync once for the whole board.
std::optional<Solution> SessionAssistant::MatchAnaliz(Slot* slot) {
    if (!slot) return std::nullopt;
    model_->Sync();
    return LineAnalysis(slot);
}

std::optional<Solution> SessionAssistant::MatchSquareAnaliz(Slot* slot) {
    if (!slot) return std::nullopt;
    model_->Sync();
    return SquareAnalysis(slot);
}

// Walks from the cell in four directions until a chip disagrees, then joins opposite runs into a
// horizontal and a vertical count. The origin is in neither count.
std::optional<Solution> SessionAssistant::LineAnalysis(Slot* slot) {
    Chip* chip = model_->ChipIn(slot);
    if (!chip || !chip->IsMatcheble()) return std::nullopt;
    if (chip->IsUniversalColor()) {
        // Tried as every colour; the analysis always gives the chip its id back.
        std::optional<Solution> best;
        // A colour is written into the chip and the analysis called again on it. Squares are tried
        // here too, so the result for such a chip may be a square. Nothing may leave the loop
        // early, or the chip would keep a trial colour.
        for (int32_t i = 0; i < 6; ++i) {
            chip->id = i;
            KeepBest(best, LineAnalysis(slot));
            KeepBest(best, SquareAnalysis(slot));
        }
        chip->id = Chip::universalColorId;
        return best;
    }
    const int32_t id = chip->id;
    std::array<std::array<Chip*, kMaxRun>, 4> runs;
    std::array<size_t, 4> length{};
    const Offsets& walk = Walk();
    for (size_t d = 0; d < 4; ++d) {
        const int2 step = walk.step[d];
        int2 at = slot->coord;
        // The bound keeps the write inside the run's array; entries from length[d] on are never
        // set and must not be read.
        while (length[d] < kMaxRun) {
            at = at + step;
            Slot* s = model_->At(at);
            if (!s) break;
            Chip* c = model_->ChipIn(s);
            if (!Agrees(c, id)) break;
            runs[d][length[d]++] = c;
        }
    }
    // straightSides: Top, Bottom, Right, Left.
    const size_t horizontal = length[2] + length[3], vertical = length[0] + length[1];
    // Two neighbours on one axis plus the origin make the shortest match of three, whether they
    // lie on one side or one on each.
    if (horizontal <= 1 && vertical <= 1) return std::nullopt;
    Solution s;
    s.h = horizontal >= 2;
    s.v = vertical >= 2;
    s.chips.reserve(1 + (s.h ? horizontal : 0) + (s.v ? vertical : 0));
    s.chips.push_back(chip);
    auto append = [&](size_t d) { s.chips.insert(s.chips.end(), runs[d].begin(), runs[d].begin() + static_cast<long>(length[d])); };
    // Only an axis with a full run adds its chips: two to the right and one above give three
    // chips, and the one above stays out.
    if (s.h) {
        append(2);
        append(3);
    }
    if (s.v) {
        append(0);
        append(1);
    }
    // Has to come before the jam bonus, because it sets the count used there and starts potential
    // from 0.
    Finish(s, slot, id);
    // Under the jam goal, every chip the match would newly put jam under is worth 10 more.
    if (const LevelProfile* level = LevelProfile::main.get(); level && HasFlag(level->target, FieldTarget::Jam)) {
        int32_t onJam = 0;
        for (Chip* c : s.chips)
            if (Slot* cell = model_->CellOf(c); cell && cell->jam) ++onJam;
        // Five chips with two on jam add 30. With none on jam there is nothing to spread, so no
        // bonus is given.
        if (onJam > 0) s.potential += (s.count - onJam) * 10;
    }
    return s;
}

// Tests the four 2 x 2 blocks that have this cell as a corner and merges those that agree
// completely into one solution.
std::optional<Solution> SessionAssistant::SquareAnalysis(Slot* slot) {
    if (!SquaresAllowed()) return std::nullopt;
    Chip* chip = model_->ChipIn(slot);
    if (!chip || !chip->IsMatcheble()) return std::nullopt;
    if (chip->IsUniversalColor()) {
        std::optional<Solution> best;
        for (int32_t i = 0; i < 6; ++i) {
            chip->id = i;
            KeepBest(best, SquareAnalysis(slot));
        }
        chip->id = Chip::universalColorId;
        return best;
    }
    const int32_t id = chip->id;
    // Eight is enough, as the blocks cover just the eight cells around the origin. Neighbouring
    // blocks share a straight neighbour, so two of them give five different chips, not six, and
    // the search before each insert drops the repeat.
    std::array<Chip*, 8> found{};
    size_t count = 0;
    const Offsets& walk = Walk();
    for (size_t d = 0; d < 4; ++d) {
        std::array<Chip*, 3> block{};
        bool counts = true;
        for (size_t k = 0; k < 3 && counts; ++k) {
            Slot* s = model_->At(slot->coord + walk.block[d][k]);
            Chip* c = s ? model_->ChipIn(s) : nullptr;
            counts = Agrees(c, id);
            block[k] = c;
        }
        if (!counts) continue;
        for (Chip* c : block)
            if (std::find(found.begin(), found.begin() + static_cast<long>(count), c) == found.begin() + static_cast<long>(count))
                found[count++] = c;
    }
    // One full block brings three chips, so fewer means that no block agreed.
    if (count < 3) return std::nullopt;
    Solution s;
    s.q = true;
    s.chips.reserve(1 + count);
    s.chips.push_back(chip);
    s.chips.insert(s.chips.end(), found.begin(), found.begin() + static_cast<long>(count));
    Finish(s, slot, id);
    return s;
}

Slot* SessionAssistant::ModelSlotOf(Chip* chip) {
    model_->Sync();
    return model_->CellOf(chip);
}

// The same match can be found from several of its cells: a plain row of three gives three
// solutions. MatchSolutions sorts out the overlap.
std::vector<Solution> SessionAssistant::FindSolutions() {
    model_->Sync();
    std::vector<Solution> solutions;
    for (const auto& [position, ref] : Slot::all) {
        Slot* s = ref.get();
        if (!s) continue;
        if (auto line = LineAnalysis(s)) solutions.push_back(std::move(*line));
        if (auto square = SquareAnalysis(s)) solutions.push_back(std::move(*square));
    }
    return solutions;
}

// Works in three steps: sort by potential, pick greedily so that no cell is used twice, then
// destroy the picked matches one by one. Equal potentials keep the order in which they were found.
void SessionAssistant::MatchSolutions(std::vector<Solution>& solutions) {
    if (!isPlaying) return;
    std::stable_sort(solutions.begin(), solutions.end(),
                     [](const Solution& a, const Solution& b) { return a.potential > b.potential; });

    // Which positions still hold an untaken chip.
    const LevelProfile* level = LevelProfile::main.get();
    const int width = level ? level->width : 0, height = level ? level->height : 0;
    // Without a level the grid is empty and index gives -1 for every position, so no solution is
    // taken.
    std::vector<char> free(static_cast<size_t>(std::max(0, width) * std::max(0, height)), 0);
    auto index = [&](int2 p) -> long {
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return -1;
        return static_cast<long>(p.y) * width + p.x;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Slot* s = Slot::GetSlot(x, y); s && s->chip()) free[static_cast<size_t>(index({x, y}))] = 1;

    std::vector<Solution*> taken;
    // All chips are checked before any cell is marked, so a rejected solution claims nothing. In a
    // row of five, the first solution taken uses up the cells and the other four fall away.
    for (Solution& solution : solutions) {
        bool all = true;
        for (Chip* c : solution.chips) {
            Slot* s = c->slot.get();
            const long i = s ? index(s->coord) : -1;
            if (i < 0 || !free[static_cast<size_t>(i)]) {
                all = false;
                break;
            }
        }
        if (!all) continue;
        for (Chip* c : solution.chips) free[static_cast<size_t>(index(c->slot->coord))] = 0;
        // Points into solutions, which must not grow or be reordered from here on.
        taken.push_back(&solution);
    }

    // What one match destroys may take chips of a later one with it (a bomb's blast), so later
    // matches hold their chips by reference.
    std::vector<std::vector<Engine::Ref<Chip>>> chips;
    chips.reserve(taken.size());
    for (const Solution* solution : taken) chips.emplace_back(solution->chips.begin(), solution->chips.end());

    const bool jamGoal = level && HasFlag(level->target, FieldTarget::Jam);
    const bool duel = level && HasFlag(level->target, FieldTarget::Duel);
    for (size_t t = 0; t < taken.size(); ++t) {
        eventCount += 1;
        bool onA = false, onB = false;
        for (const auto& c : chips[t]) {
            const std::string jam = c ? Jam::GetType(c->slot.get()) : std::string();
            onA = onA || jam == "Jam A";
            onB = onB || jam == "Jam B";
        }
        std::string jamType;
        if (jamGoal && onA) jamType = "Jam A";
        // In a duel the opponent's matches spread its jam where they touch it; the player's
        // spread the player's jam where they touch that, else the opponent's.
        if (duel && DuelState::playerTurn) {
            if (onA)
                jamType = "Jam A";
            else if (onB)
                jamType = "Jam B";
        } else if (duel && onB) {
            jamType = "Jam B";
        }
        // The board changed under the pass; the next one looks again.
        for (const auto& c : chips[t])
            if (!c || !c->IsMatcheble()) return;
        // Destruction comes first; the special piece is then placed using the chips whose
        // references are still live.
        TakeSolution(*taken[t], chips[t], jamType);
        MakeSpecialPiece(*taken[t], chips[t]);
    }
}

void SessionAssistant::TakeSolution(const Solution& solution, const std::vector<Engine::Ref<Chip>>& chips,
                                    const std::string& jamType) {
    FieldAssistant* field = FieldAssistant::main;
    for (const auto& ref : chips) {
        Chip* c = ref.get();
        // A chip that has changed colour since the analysis is spared; universal chips go with any
        // colour.
        if (!c || (c->id != solution.id && !c->IsUniversalColor())) continue;
        Slot* cell = c->slot.get();
        if (!cell) continue;
        // Copied because the position is needed again after the chip is destroyed.
        const int2 coord = cell->coord;
        if (!cell->block && field) field->BlockCrush(coord, true, false);
        c->jamType = jamType;
        c->DestroyChip();
        if (cell->biscuit && field) field->BiscuitCrush(coord);
    }
    // The score value 2^(n - 3), credited through the middle chip.
    const size_t n = chips.size();
    if (n == 0) return;
    // Three chips give 1, four give 2 and five give 4. Chips skipped above still count in n.
    const float value = std::ldexp(1.f, static_cast<int>(n) - 3);
    if (Chip* middle = chips[n / 2].get()) {
        middle->SetScore(value);
    } else {
        // The middle chip is gone, so its credit is booked here directly; bombsCount is what
        // CreateBombs compares with its limit.
        bombsCount += value;
        score += static_cast<int32_t>(std::lround(static_cast<float>(scoreC) * value));
    }
}

void SessionAssistant::MakeSpecialPiece(const Solution& solution, std::vector<Engine::Ref<Chip>>& chips) {
    // Empty references go first, since the sort and the searches below dereference each one.
    std::erase_if(chips, [](const Engine::Ref<Chip>& c) { return !c; });
    // The highest movementID comes first, and the search below takes the first plain chip that
    // still has a cell, so this order decides where the new piece appears.
    std::stable_sort(chips.begin(), chips.end(),
                     [](const Engine::Ref<Chip>& a, const Engine::Ref<Chip>& b) { return a->movementID > b->movementID; });
    if (solution.b) return;
    // The order of the rows is their priority. A square row asks only for q; the others need at
    // least minCount chips and exactly the same axes, so a purely horizontal five does not fit a
    // row that wants both.
    for (const Combinations& row : combinations) {
        const bool fits = row.square ? solution.q
                                     : solution.count >= row.minCount && row.horizontal == solution.h && row.vertical == solution.v;
        if (!fits) continue;
        auto plain = std::find_if(chips.begin(), chips.end(),
                                  [](const Engine::Ref<Chip>& c) { return c->chipType == "SimpleChip" && c->slot; });
        if (plain == chips.end()) continue;
        Chip* chosen = plain->get();
        Slot* cell = chosen->slot.get();
        for (const auto& c : chips)
            if (c.get() != chosen && c->chipType == "SimpleChip")
                if (auto* simple = dynamic_cast<SimpleChip*>(c->GetLogic())) simple->target = cell;
        // The piece takes the colour of the solution, which for a universal origin is the trial
        // colour that scored best.
        if (FieldAssistant* field = FieldAssistant::main)
            field->GetNewBomb(cell->coord, row.chip, cell->transform->position(), solution.id);
        return;
    }
}

}  // namespace Kestrel
