#pragma once
// The balance of a duel: how many cells carry the player's jam "Jam A" and how many the
// opponent's "Jam B", and whose turn it is. The session decides the duel goal on it; the duel's
// panel shows it.
#include <cstdint>

namespace Kestrel {

struct DuelState {
    // Cells whose jam is "Jam A" / "Jam B".
    static inline int32_t jamAcount = 0;
    static inline int32_t jamBcount = 0;
    // The player moves now: a match spreads the player's jam. Off while the opponent moves.
    static inline bool playerTurn = true;

    // Recounts the two jams on the board into jamAcount and jamBcount.
    static void CountJams();
};

}  // namespace Kestrel
