/*
 * Registers the bomb kinds with PieceKinds, each as a name and a factory that adds the logic
 * component to a game object. The three line kinds share CrossBomb and differ only in name and
 * directions, while the others have a class of their own. RegisterBombKinds must run before pieces
 * are made by these names.
 */
#include "game/pieces/bomb_kinds.h"

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "game/utils/side.h"
#include "game/pieces/chip.h"
#include "game/pieces/color_bomb.h"
#include "game/pieces/cross_bomb.h"
#include "game/pieces/ladybird.h"
#include "game/pieces/piece_kinds.h"
#include "game/pieces/simple_bomb.h"
#include "game/pieces/ultra_color_bomb.h"

namespace Kestrel {
using Utils::Side;

namespace {
void RegisterLine(const char* type, std::vector<Side> sides) {
    std::string name = type;
    // The factory captures the name and the sides by value, because it can be called after this
    // function has returned.
    PieceKinds::Register({name,
                          [name, sides](Engine::GameObject& go) -> IChipLogic* {
                              auto* bomb = go.AddComponent<CrossBomb>();
                              // All line kinds share one class, so the component has to carry the
                              // registered name.
                              bomb->type = name;
                              bomb->sides = sides;
                              return bomb;
                          },
                          {}, {}, {}});
}

template <class Kind>
void RegisterPlain(const char* name) {
    PieceKinds::Register({name, [](Engine::GameObject& go) -> IChipLogic* { return go.AddComponent<Kind>(); }, {}, {}, {}});
}
}  // namespace

void RegisterBombKinds() {
    RegisterLine("CrossBomb", {Side::Left, Side::Right, Side::Top, Side::Bottom});
    RegisterLine("HLineBomb", {Side::Left, Side::Right});
    RegisterLine("VLineBomb", {Side::Top, Side::Bottom});
    RegisterPlain<SimpleBomb>("SimpleBomb");
    PieceKinds::Register({"ColorBomb",
                          [](Engine::GameObject& go) -> IChipLogic* {
                              // The object needs its Chip, with the id set, before this factory
                              // runs; otherwise the bomb keeps its default colour. IsColored is
                              // asked first because the id becomes an index into Chip::colors.
                              auto* bomb = go.AddComponent<ColorBomb>();
                              // The bolts take the bomb's own colour.
                              if (const Chip* c = go.GetComponent<Chip>(); c && c->IsColored())
                                  bomb->color = Chip::colors[static_cast<size_t>(c->id)];
                              return bomb;
                          },
                          {}, {}, {}});
    RegisterPlain<UltraColorBomb>("UltraColorBomb");
    RegisterPlain<Ladybird>("Ladybird");
}

}  // namespace Kestrel
