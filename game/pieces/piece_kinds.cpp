#include "game/pieces/piece_kinds.h"

#include <map>

#include "engine/game_object.h"
#include "game/pieces/simple_chip.h"

namespace Kestrel {
namespace {
std::map<std::string, PieceKind, std::less<>>& Table() {
    static std::map<std::string, PieceKind, std::less<>> table;
    return table;
}
}  // namespace

void PieceKinds::Register(PieceKind kind) {
    std::string key = kind.name;
    Table()[key] = std::move(kind);
}

const PieceKind* PieceKinds::Find(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::string> PieceKinds::Names() {
    std::vector<std::string> out;
    for (auto& [n, k] : Table()) out.push_back(n);
    return out;
}

void RegisterPieceKinds() {
    PieceKinds::Register({"SimpleChip", [](Engine::GameObject& go) -> IChipLogic* { return go.AddComponent<SimpleChip>(); },
                          {}, {}, {}});
}

}  // namespace Kestrel
