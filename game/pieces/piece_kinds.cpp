/*
 * Keeps the table of piece kinds by name and fills it with the built-in ones. RegisterPieceKinds
 * must run before anything looks a kind up; the bomb kinds come from RegisterBombKinds.
 */
#include "game/pieces/piece_kinds.h"

#include <map>

#include "engine/game_object.h"
#include "game/pieces/bomb_kinds.h"
#include "game/pieces/bunny_chip.h"
#include "game/pieces/chip.h"
#include "game/pieces/simple_chip.h"
#include "game/pieces/stone_chip.h"
#include "game/pieces/sugar_chip.h"

namespace Kestrel {
namespace {
// Built on first use, so it is ready whenever the first Register comes. The transparent comparison
// lets Find search with a string_view without making a string.
std::map<std::string, PieceKind, std::less<>>& Table() {
    static std::map<std::string, PieceKind, std::less<>> table;
    return table;
}
}  // namespace

void PieceKinds::Register(PieceKind kind) {
    // Copied first, because the move below empties the kind's own name. Registering a name again
    // replaces the earlier entry.
    std::string key = kind.name;
    Table()[key] = std::move(kind);
}

// The pointer stays valid as more kinds are added, since map nodes do not move.
const PieceKind* PieceKinds::Find(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

// Names come out in sorted order, not in order of registration.
std::vector<std::string> PieceKinds::Names() {
    std::vector<std::string> out;
    for (auto& [n, k] : Table()) out.push_back(n);
    return out;
}

void RegisterPieceKinds() {
    PieceKinds::Register({"SimpleChip", [](Engine::GameObject& go) -> IChipLogic* { return go.AddComponent<SimpleChip>(); },
                          {}, {}, {}});
    // The level hook only stores the number; the initialize hook has to follow for the stone to
    // take it up.
    PieceKinds::Register({"Stone", [](Engine::GameObject& go) -> IChipLogic* { return StoneChip::AddTo(go); },
                          [](Chip& c, int level) {
                              if (auto* stone = c.GetComponent<StoneChip>()) stone->level = level;
                          },
                          [](Chip& c) {
                              if (auto* stone = c.GetComponent<StoneChip>()) stone->Initialize();
                          },
                          {}});
    PieceKinds::Register({"BunnyChip", [](Engine::GameObject& go) -> IChipLogic* { return go.AddComponent<BunnyChip>(); },
                          {}, {}, {}});
    PieceKinds::Register({"Sugar", [](Engine::GameObject& go) -> IChipLogic* { return go.AddComponent<SugarChip>(); },
                          {}, {}, [] { return static_cast<int>(SugarChip::live_count); }});
    RegisterBombKinds();
}

}  // namespace Kestrel
