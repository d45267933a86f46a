#pragma once
// The piece kinds the templates are built from, by template base name ("SimpleChip",
// "HLineBomb", "Stone" ...). Each kind adds its kind component to a new piece object; kinds that
// carry a level (stones) or a live count (sugar drops) provide those hooks for the factories and
// generators. A piece template exists only for the kinds registered here.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel {

namespace Engine {
class GameObject;
}
class Chip;
class IChipLogic;

struct PieceKind {
    std::string name;
    // Adds the kind component (and sets its per-template fields) on an inactive piece object.
    std::function<IChipLogic*(Engine::GameObject&)> addLogic;
    // Optional: sets the piece's level (a stone's hit count), then `initialize` refreshes its look.
    std::function<void(Chip&, int)> setLevel;
    std::function<void(Chip&)> initialize;
    // Optional: how many pieces of the kind are alive (generators make one sugar drop at a time).
    std::function<int()> liveCount;
};

class PieceKinds {
public:
    static void Register(PieceKind kind);
    static const PieceKind* Find(std::string_view name);
    static std::vector<std::string> Names();
};

// The kinds built so far; the scene builder calls this before it registers the piece templates.
void RegisterPieceKinds();

}  // namespace Kestrel
