// Fixture notation for the board elements, after a cell's leading character:
//
//   Pieces
//     S             a stone (leading character); iN gives it N hits (stone level N)
//     D             a sugar drop (leading character)
//     u             after a colour letter: a bunny of that colour ("Ru")
//   Blockers
//     bN            Block of level N (N + 1 hits; no number: level 0)
//     a             Bag (the piece written before it is inside: "Ra")
//     c             Chocolate over the piece ("Rc")
//     l             Candle (read back as L once lit)
//     y             KeyBox
//     h             Thorn
//     w             Weed
//   Layers (created when the level's goal uses them, as the board builder does)
//     jN            jelly of thickness N (no number: 1)
//     xN            glass, glass level N (no number: 1)
//     m             jam "Jam A" (the player's)
//     e             jam "Jam B" (the opponent's)
//
// BoardAscii reads the same markers back after the piece, in this order: stone hits (i, only
// above 1), blocker (b with its level, a, c, l or L, y, h, w), layer (j with its thickness, x),
// jam (m, e). So ".b2" is an empty cell under a level-2 Block and "Rj3m" a red chip on jelly of
// thickness 3 painted with "Jam A".
#include "tests/support/element_markers.h"

#include <string>

#include "game/board/bag.h"
#include "game/board/biscuit.h"
#include "game/board/block.h"
#include "game/board/candle.h"
#include "game/board/chocolate.h"
#include "game/board/glass.h"
#include "game/board/jam.h"
#include "game/board/key_box.h"
#include "game/board/slot.h"
#include "game/board/thorn.h"
#include "game/board/weed.h"
#include "game/pieces/chip.h"
#include "game/pieces/stone_chip.h"
#include "tests/support/board_fixture.h"

namespace Kestrel::Testing {
namespace {
std::string ReadElements(const Slot& s) {
    std::string out;
    if (const Chip* c = s.chip())
        if (const auto* stone = c->GetComponent<StoneChip>(); stone && stone->level > 1)
            out += "i" + std::to_string(stone->level);
    if (const IBlock* b = s.block.get()) {
        if (const auto* block = dynamic_cast<const Block*>(b))
            out += "b" + std::to_string(block->level);
        else if (dynamic_cast<const Bag*>(b))
            out += "a";
        else if (dynamic_cast<const Chocolate*>(b))
            out += "c";
        else if (const auto* candle = dynamic_cast<const Candle*>(b))
            out += candle->onCandle ? "L" : "l";
        else if (dynamic_cast<const KeyBox*>(b))
            out += "y";
        else if (dynamic_cast<const Thorn*>(b))
            out += "h";
        else if (dynamic_cast<const Weed*>(b))
            out += "w";
    }
    if (const IBiscuit* layer = s.biscuit.get()) {
        if (dynamic_cast<const Glass*>(layer))
            out += "x";
        else if (dynamic_cast<const Biscuit*>(layer))
            out += "j" + std::to_string(layer->level);
    }
    const std::string jam = Jam::GetType(&s);
    if (jam == "Jam A") out += "m";
    if (jam == "Jam B") out += "e";
    return out;
}
}  // namespace

void UseElementMarkers() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    BoardFixture::AddPieceMarker('S', "Stone", "Stone", false);
    BoardFixture::AddPieceMarker('D', "Sugar", "Sugar", false);
    BoardFixture::AddPieceMarker('u', "BunnyChip", "BunnyChip", true);
    BoardFixture::AddCellMarker('i', [](SlotSettings& s, int n) { s.stone_level = n; });
    BoardFixture::AddCellMarker('b', [](SlotSettings& s, int n) {
        s.block_type = "Block";
        s.block_level = n < 0 ? 0 : n;
    });
    auto blocker = [](char marker, const char* type) {
        std::string name = type;
        BoardFixture::AddCellMarker(marker, [name](SlotSettings& s, int) { s.block_type = name; });
    };
    blocker('a', "Bag");
    blocker('c', "Chocolate");
    blocker('l', "Candle");
    blocker('y', "KeyBox");
    blocker('h', "Thorn");
    blocker('w', "Weed");
    BoardFixture::AddCellMarker('j', [](SlotSettings& s, int n) { s.biscuit_level = n < 0 ? 1 : n; });
    BoardFixture::AddCellMarker('x', [](SlotSettings& s, int n) { s.glass_level = n < 0 ? 1 : n; });
    BoardFixture::AddCellMarker('m', [](SlotSettings& s, int) { s.jam = "Jam A"; });
    BoardFixture::AddCellMarker('e', [](SlotSettings& s, int) { s.jam = "Jam B"; });
    BoardFixture::AddReadMarker(ReadElements);
}

}  // namespace Kestrel::Testing
