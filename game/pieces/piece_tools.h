#pragma once
// Small helpers the special pieces share: the chips on the board, the level rectangle, the board
// effects they spawn and the session counters they step.
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/routine.h"
#include "game/utils/int2.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine
class Chip;
class Slot;
class SimpleChip;

namespace PieceTools {

// Every chip object on the board (pieces are children of their cell, also after they leave it),
// in board order.
std::vector<Chip*> BoardChips();
// The plain coloured pieces among them.
std::vector<SimpleChip*> BoardSimpleChips();

// Whether `coord` lies inside the rectangle of the level in play.
bool InsideLevel(Utils::int2 coord);

// The cell a piece belongs to: its own, or, for a piece that has left it, the cell object it
// still hangs under. None for a piece outside the board.
Slot* CellOf(const Chip* chip);

// Spawns the board effect `name` at `position` under the board's root; `lifetime` > 0 removes
// it that many seconds later. None when the template is missing.
Engine::GameObject* SpawnEffect(std::string_view name, Engine::Vector3 position, float lifetime);

// Advances the session's event counter (nothing without a session).
void EventCounter();

// A blast on one cell: its blocker (with `radius`, also the blockers and stones beside it), then
// its jelly. Nothing without a board.
void HitCell(Utils::int2 coord, bool radius, bool force = false);

// Keeps the session's freeze watchdog off for as long as it lives: colour strikes keep the board
// busy for long stretches on purpose. Strikes may overlap; the watchdog resumes when the last one
// ends, also when it is cut short (its routine killed with the board).
class AntifreezeHold {
public:
    AntifreezeHold();
    ~AntifreezeHold();
    AntifreezeHold(const AntifreezeHold&) = delete;
    AntifreezeHold& operator=(const AntifreezeHold&) = delete;

private:
    static inline int holds_ = 0;
};

// A timed wait of the match session.
Engine::WaitForSeconds Delay(float seconds);

// A piece working from a jam cell spreads that jam: it takes the cell's jam type, if any.
void TakeCellJam(Chip* chip);

// Lightning colour of a piece: its colour when it has one, else white.
Engine::Color TintOf(const Chip* chip);

}  // namespace PieceTools
}  // namespace Kestrel
