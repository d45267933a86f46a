// The goal routine: the counters of the level's goals, their periodic re-count, and the test
// that ends the level when every goal is reached.
#include <algorithm>

#include "engine/routine.h"
#include "game/board/bag.h"
#include "game/board/block.h"
#include "game/board/candle.h"
#include "game/board/chocolate.h"
#include "game/board/glass.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/board/weed.h"
#include "game/pieces/chip.h"
#include "game/session/duel_state.h"
#include "game/session/session_assistant.h"

namespace Kestrel {
namespace {
// Walks every entry of the board's cell map and skips those whose cell no longer exists, so a
// predicate gets a live cell.
template <class Wanted>
int32_t CountCells(Wanted wanted) {
    int32_t n = 0;
    for (const auto& [position, ref] : Slot::all)
        if (const Slot* cell = ref.get(); cell && wanted(*cell)) ++n;
    return n;
}

// Matches Kind and the classes derived from it. A cell without a blocker gives a null cast and so
// does not count.
template <class Kind>
bool BlockIs(const Slot& cell) {
    return dynamic_cast<const Kind*>(cell.block.get()) != nullptr;
}

bool HasLayer(const Slot& cell) { return bool(cell.biscuit); }
// Glass sits in the same member as any other layer, so a glass cell also passes HasLayer and
// counts towards a biscuit goal.
bool HasGlass(const Slot& cell) { return dynamic_cast<const Glass*>(cell.biscuit.get()) != nullptr; }

// A candle stays on the board once lit, so the goal looks at onCandle and not at whether the
// blocker is still there.
bool UnlitCandle(const Slot& cell) {
    const auto* candle = dynamic_cast<const Candle*>(cell.block.get());
    return candle && !candle->onCandle;
}

// Weed::all can contain empty references, so its size would give too high a count.
int32_t LiveWeeds() {
    return static_cast<int32_t>(std::count_if(Weed::all.begin(), Weed::all.end(), [](const auto& w) { return bool(w); }));
}

// Takes the test as a member pointer, so that stones and bunnies share one check. An empty cell
// holds nothing.
bool Holds(const Slot& cell, bool (Chip::*kind)() const) {
    const Chip* chip = cell.chip();
    return chip && (chip->*kind)();
}

// A cell the jam goal wants covered: one whose blocker, if any, can go.
bool JamCell(const Slot& cell) { return !cell.block || cell.block->CanRemoveBy(); }
}  // namespace

// Sets every counter to zero, then fills those of the goals in sessionType, either by counting the
// board or from the level's numbers. It must run before the first SetTargetReached, which compares
// against these values.
void SessionAssistant::InitTargetCounts(FieldTarget sessionType) {
    const LevelProfile* level = LevelProfile::main.get();
    auto has = [sessionType](FieldTarget goal) { return HasFlag(sessionType, goal); };
    // A counter of a goal the level does not have must not carry over from the last level: the
    // pieces and blockers read some of them whatever the goals are.
    countOfEachTargetCount = {};
    blockCountTotal = chocolateCountTotal = biscuitCountTotal = glassCountTotal = 0;
    cakeCountTotal = bagCountTotal = weedCountTotal = lollipopCountTotal = jamCountRemain = 0;
    stoneCountRemain = bossCountRemain = bunnyCountRemain = 0;
    targetSugarDropsCount = creatingSugarDropsCount = 0;

    if (has(FieldTarget::Block)) blockCountTotal = CountCells(BlockIs<Block>);
    if (has(FieldTarget::Chocolate)) chocolateCountTotal = CountCells(BlockIs<Chocolate>);
    if (has(FieldTarget::Candle)) cakeCountTotal = CountCells(BlockIs<Candle>);
    if (has(FieldTarget::Bag)) bagCountTotal = CountCells(BlockIs<Bag>);
    if (has(FieldTarget::Lollipop) && level) lollipopCountTotal = level->targetLollipopCount;
    if (has(FieldTarget::Weed)) weedCountTotal = LiveWeeds();
    if (has(FieldTarget::Biscuit)) biscuitCountTotal = CountCells(HasLayer);
    if (has(FieldTarget::Glass)) glassCountTotal = CountCells(HasGlass);
    if (has(FieldTarget::Color) && level && level->countOfEachTargetCount) {
        // The level names colours by index; the mask turns them into board colours.
        const std::vector<int32_t>& wanted = *level->countOfEachTargetCount;
        // If colorMask[0] is 3 and the level wants 20 of its first colour, entry 3 becomes 20. The
        // loop stops at the shorter of the two lists.
        for (size_t i = 0; i < wanted.size() && i < colorMask.size(); ++i)
            countOfEachTargetCount[static_cast<size_t>(colorMask[i])] = wanted[i];
    }
    // The two sugar drop counters start at opposite ends: this one holds the level's number, while
    // targetSugarDropsCount starts at 0 and is compared upwards with that number.
    if (has(FieldTarget::SugarDrop) && level) creatingSugarDropsCount = level->targetSugarDropsCount;
    if (has(FieldTarget::Stone) && level) stoneCountRemain = level->targetStoneCount;
    if (has(FieldTarget::Jam))
        jamCountRemain = CountCells([](const Slot& cell) { return !cell.block || !cell.block->CanRemoveBy(); });
    if (has(FieldTarget::Duel)) DuelState::CountJams();
    if (has(FieldTarget::Boss) && level) bossCountRemain = level->targetBossCount;
    if (has(FieldTarget::Bunny) && level) bunnyCountRemain = level->targetBunnyCount;
}

// Sets the counters up, then repeats a cycle of test, wait and re-count until the goals are
// reached or outOfLimit is set. The goals are polled, so a goal met on the board is noticed at the
// next re-count, up to one delay later.
Engine::Routine SessionAssistant::TargetSessions(FieldTarget sessionType) {
    InitTargetCounts(sessionType);
    // The duel opponent is optional; without one the goal routine runs alone.
    if (HasFlag(sessionType, FieldTarget::Duel) && DuelModeAI) StartCoroutine(DuelModeAI(this));
    co_await Engine::NextFrame{};
    while (true) {
        if (outOfLimit || CheckReachedTheTarget()) {
            // One last re-count, so that the counters and results are current before
            // targetRoutineIsOver is raised.
            SetTargetReached(sessionType);
            targetRoutineIsOver = true;
            co_return;
        }
        co_await Engine::WaitForSeconds(GetDelayTime(0.33f));
        SetTargetReached(sessionType);
    }
}

// Brings the results up to date for the goals in sessionType and writes no entry for others, since
// CheckReachedTheTarget requires every stored entry to be true. Goals that can be seen on the
// board are counted afresh, which corrects any drift; lollipops, colours and bosses rely on their
// running counters.
void SessionAssistant::SetTargetReached(FieldTarget sessionType) {
    const LevelProfile* level = LevelProfile::main.get();
    auto has = [sessionType](FieldTarget goal) { return HasFlag(sessionType, goal); };
    auto store = [this](FieldTarget goal, bool reached) { reachedTheTargets[goal] = reached; };

    // Without a level there is no score to compare with, so the goal stays unreached.
    if (has(FieldTarget::Score)) store(FieldTarget::Score, level && score >= level->firstStarScore);
    if (has(FieldTarget::Biscuit)) {
        biscuitCountTotal = CountCells(HasLayer);
        store(FieldTarget::Biscuit, biscuitCountTotal == 0);
    }
    if (has(FieldTarget::Glass)) {
        glassCountTotal = CountCells(HasGlass);
        store(FieldTarget::Glass, glassCountTotal == 0);
    }
    if (has(FieldTarget::Block)) {
        blockCountTotal = CountCells(BlockIs<Block>);
        store(FieldTarget::Block, blockCountTotal == 0);
    }
    if (has(FieldTarget::Chocolate)) {
        chocolateCountTotal = CountCells(BlockIs<Chocolate>);
        store(FieldTarget::Chocolate, chocolateCountTotal == 0);
    }
    if (has(FieldTarget::Candle)) {
        // Counts only unlit candles, so the number falls as candles are lit even though their
        // blockers remain.
        cakeCountTotal = CountCells(UnlitCandle);
        store(FieldTarget::Candle, cakeCountTotal == 0);
    }
    if (has(FieldTarget::Bag)) {
        bagCountTotal = CountCells(BlockIs<Bag>);
        store(FieldTarget::Bag, bagCountTotal == 0);
    }
    if (has(FieldTarget::Lollipop)) store(FieldTarget::Lollipop, lollipopCountTotal <= 0);
    if (has(FieldTarget::Weed)) {
        weedCountTotal = LiveWeeds();
        store(FieldTarget::Weed, weedCountTotal == 0);
    }
    // A colour collected beyond its number may go below zero and still counts as done.
    if (has(FieldTarget::Color))
        store(FieldTarget::Color, std::none_of(countOfEachTargetCount.begin(), countOfEachTargetCount.end(),
                                               [](int32_t left) { return left > 0; }));
    if (has(FieldTarget::SugarDrop))
        store(FieldTarget::SugarDrop, level && targetSugarDropsCount >= level->targetSugarDropsCount);
    if (has(FieldTarget::Jam)) {
        // Only jam on a cell the goal wants counts: jam stays under a thorn that jumps onto it,
        // and such a cell must not stand in for one still to cover.
        const int32_t wanted = CountCells(JamCell);
        const int32_t covered = CountCells([](const Slot& cell) { return JamCell(cell) && Jam::GetType(&cell) == "Jam A"; });
        // Covered cells are a subset of the wanted ones, so the result cannot be negative. With 30
        // wanted and 28 covered, 2 remain and the goal is open.
        jamCountRemain = wanted - covered;
        store(FieldTarget::Jam, jamCountRemain == 0);
    }
    if (has(FieldTarget::Stone)) {
        // With a stonePortion of 0 the stones on the board are the whole goal, and the count
        // replaces the level's number. Otherwise the running counter is kept, because the stones
        // now on the board are not the full amount.
        if (!level || level->stonePortion == 0) stoneCountRemain = CountCells([](const Slot& c) { return Holds(c, &Chip::IsStone); });
        store(FieldTarget::Stone, stoneCountRemain <= 0);
    }
    if (has(FieldTarget::Duel)) {
        // The goal is won when no B jam is left. Losing all A jam sets outOfLimit instead, which
        // ends TargetSessions at its next test without marking the goal as reached.
        store(FieldTarget::Duel, DuelState::jamBcount == 0);
        // The player has lost every cell: the level is over.
        if (DuelState::jamAcount == 0) outOfLimit = true;
    }
    if (has(FieldTarget::Boss)) store(FieldTarget::Boss, bossCountRemain <= 0);
    if (has(FieldTarget::Bunny)) {
        // The same rule as for stones: count the board when bunnyPortion is 0, otherwise trust the
        // running counter.
        if (!level || level->bunnyPortion == 0) bunnyCountRemain = CountCells([](const Slot& c) { return Holds(c, &Chip::IsBunny); });
        store(FieldTarget::Bunny, bunnyCountRemain <= 0);
    }
}

// all_of is true for an empty range, so without the first test the level would end before
// SetTargetReached had stored anything.
bool SessionAssistant::CheckReachedTheTarget() const {
    if (reachedTheTargets.empty()) return false;
    return std::all_of(reachedTheTargets.begin(), reachedTheTargets.end(), [](const auto& entry) { return entry.second; });
}

}  // namespace Kestrel
