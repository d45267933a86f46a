// The duel opponent: its turn after each kept swap of the player, and how it rates and picks its
// own swap.
#include "game/duel/duel_mode_ai.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/world.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/board/thorn.h"
#include "game/pieces/chip.h"
#include "game/pieces/piece_tools.h"
#include "game/session/duel_state.h"
#include "game/duel/teds_hand.h"

namespace Kestrel {
namespace {
constexpr const char* kPlayerJam = "Jam A";
constexpr const char* kOpponentJam = "Jam B";
}  // namespace

namespace Duel {
namespace {
// Rounds to the nearest integer, halves to the even one.
double RoundHalfEven(double x) {
    const double down = std::floor(x);
    const double rest = x - down;
    if (rest > 0.5) return down + 1;
    if (rest < 0.5) return down;
    return std::fmod(down, 2) == 0 ? down : down + 1;
}
}  // namespace

std::vector<SessionAssistant::Move> RateMoves(SessionAssistant& session, std::vector<SessionAssistant::Move> moves) {
    std::vector<SessionAssistant::Move> candidates;
    candidates.reserve(moves.size());
    for (SessionAssistant::Move& move : moves) {
        if (move.solution && !move.solution->chips.empty()) {
            // Where the match would stand once the swap is made.
            session.AnalizSwap(move);
            int32_t onPlayer = 0, onOpponent = 0;
            for (Chip* chip : move.solution->chips) {
                const std::string jam = Jam::GetType(session.ModelSlotOf(chip));
                if (jam == kOpponentJam) ++onOpponent;
                if (jam == kPlayerJam) ++onPlayer;
            }
            session.AnalizSwap(move);
            const auto n = static_cast<int32_t>(move.solution->chips.size());
            int32_t gain = 0;
            if (onOpponent >= 1)
                gain = 1 + 2 * onPlayer + (n - onPlayer - onOpponent);
            else if (onPlayer >= 1)
                gain = -(n - onPlayer) - 1;
            move.potencial += 1000 * gain;
        } else {
            const bool fromOpponent = Jam::GetType(Slot::GetSlot(move.from)) == kOpponentJam;
            const bool toOpponent = Jam::GetType(Slot::GetSlot(move.to)) == kOpponentJam;
            if (!fromOpponent && !toOpponent) continue;
            // The mix happens in the cell swapped into: make that the opponent's cell.
            if (!toOpponent) std::swap(move.from, move.to);
            move.potencial += 10000;
        }
        candidates.push_back(std::move(move));
    }
    // Sorted through an index: equal ratings keep the search order, so a seed replays a duel.
    std::vector<size_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&candidates](size_t a, size_t b) { return candidates[a].potencial < candidates[b].potencial; });
    std::vector<SessionAssistant::Move> sorted;
    sorted.reserve(candidates.size());
    for (size_t i : order) sorted.push_back(std::move(candidates[i]));
    return sorted;
}

size_t PickIndex(float difficulty, float r, size_t count) {
    if (count <= 1) return 0;
    const double d = std::clamp(static_cast<double>(difficulty), 0.0, 1.0);
    const double spread = 0.7 * (1 - d);
    const double draw = std::clamp(static_cast<double>(r), 0.0, 1.0);
    const double at = RoundHalfEven((1 - spread + spread * draw) * static_cast<double>(count - 1));
    return std::min(static_cast<size_t>(std::max(at, 0.0)), count - 1);
}

}  // namespace Duel

namespace {
// A thorn in the air holds two cells and gives the player's input back when it lands.
bool ThornsJumping() {
    return std::any_of(Thorn::all.begin(), Thorn::all.end(), [](const Engine::Ref<Thorn>& t) {
        return t && t->target && t->target.get() != t->slot.get();
    });
}

// Waits until the board has been still, or the goals have been decided, without interruption
// for longer than `delay`. The player's input stays blocked for all of the opponent's turn, also
// when a landing thorn hands it back meanwhile.
Engine::Routine HoldTurn(SessionAssistant* session, float delay) {
    float held = 0;
    while (true) {
        session->iteraction = false;
        if (held > delay) co_return;
        const bool settled = (session->CanIWait() && !ThornsJumping()) || session->targetRoutineIsOver;
        held = settled ? held + Engine::Time::smoothDeltaTime : 0;
        co_await Engine::NextFrame{};
    }
}
}  // namespace

Engine::Routine Duel::DuelModeAI(SessionAssistant* session) {
    // A level left during the opponent's turn must not hand this one's first match to it.
    DuelState::playerTurn = true;
    int32_t last = session->swapEvent;
    while (true) {
        // The player's turn lasts until one of their swaps is kept.
        while (!session->targetRoutineIsOver && session->swapEvent <= last) co_await Engine::NextFrame{};
        if (session->targetRoutineIsOver) break;
        session->iteraction = false;
        co_await HoldTurn(session, SessionAssistant::GetDelayTime(0.5f));
        if (session->targetRoutineIsOver) break;

        DuelState::playerTurn = false;
        std::vector<SessionAssistant::Move> candidates = Duel::RateMoves(*session, session->FindHints());
        if (candidates.empty()) {
            // Nothing to play: the player moves again.
            last = session->swapEvent;
            DuelState::playerTurn = true;
            session->iteraction = true;
            co_await Engine::NextFrame{};
            continue;
        }
        const LevelProfile* level = LevelProfile::main.get();
        const float strength = level ? level->ai_difficult : 0.7f;
        const SessionAssistant::Move move = candidates[Duel::PickIndex(strength, Engine::Random::value(), candidates.size())];

        const int32_t before = session->swapEvent;
        if (Engine::GameObject* effect = PieceTools::SpawnEffect("TedsHand", session->transform->position(), 0)) {
            const Engine::Ref<Engine::GameObject> shown = effect;
            if (auto* hand = effect->GetComponent<TedsHand>()) {
                hand->Play(move);
            } else {
                // Not a hand: it would never go by itself.
                effect->world->Destroy(effect);
            }
            while (shown) {
                session->iteraction = false;
                co_await Engine::NextFrame{};
            }
        }
        // The hand made the swap; ask again only when it did not happen, for a swap kept already
        // would be made a second time, undoing it.
        if (session->swapEvent == before) session->SwapByPlayer(move, true, true);

        while (session->swaping) co_await Engine::NextFrame{};
        last = session->swapEvent;
        co_await HoldTurn(session, SessionAssistant::GetDelayTime(0.5f));
        if (session->targetRoutineIsOver) break;
        DuelState::playerTurn = true;
        session->iteraction = true;
        co_await Engine::NextFrame{};
    }

    // The goals are decided: the board is the player's, and stays out of their hands until the
    // result.
    session->iteraction = false;
    for (const auto& [position, cell] : Slot::all) Jam::JamIt(cell.get(), kPlayerJam);
}

}  // namespace Kestrel
