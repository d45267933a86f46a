#pragma once
// The duel opponent: how it chooses its swap, and its turns. Every possible move is rated by the
// jam it would win for the opponent's "Jam B"; its strength, the level's ai_difficult, says how
// close to the best-rated move it plays.
#include <cstddef>
#include <vector>

#include "engine/routine.h"
#include "game/session/session_assistant.h"

namespace Kestrel::Duel {

// The moves the opponent considers among `moves` (as FindHints gives them), each with its rating
// added to `potencial`, lowest rating first. A match move gains for every cell it would take:
// 1 + 2 per cell taken from the player + 1 per free cell when the match touches the opponent's
// jam, -(cells not the player's) - 1 when it touches only the player's, 0 when it touches no jam;
// the gain counts 1000 each. A move that only mixes two pieces is kept only when one of its cells
// carries the opponent's jam, turned so that the mix lands there, and counts 10000.
std::vector<SessionAssistant::Move> RateMoves(SessionAssistant& session, std::vector<SessionAssistant::Move> moves);

// Index into `count` rated candidates (lowest first) for the draw `r` in [0, 1] at strength
// `difficulty` (clamped to [0, 1]): 1 always takes the last, the best; lower strengths take one
// from an upper part of the list that widens to the upper 70 % at 0.
size_t PickIndex(float difficulty, float r, size_t count);

// The opponent's turns, a routine of the session for the whole duel: after each kept swap of the
// player and once the board is still, it plays its own swap; when the goal routine is over it
// covers the board with the player's jam.
Engine::Routine DuelModeAI(SessionAssistant* session);

}  // namespace Kestrel::Duel
