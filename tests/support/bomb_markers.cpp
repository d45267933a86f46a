/*
 * Gives BoardFixture a one-character marker for each of seven bomb kinds, guarded by a static flag
 * so that repeated calls add nothing.
 */
#include "tests/support/bomb_markers.h"

#include "tests/support/board_fixture.h"

namespace Kestrel::Testing {

void UseBombMarkers() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    BoardFixture::AddPieceMarker('+', "CrossBomb", "CrossBomb", true);
    BoardFixture::AddPieceMarker('-', "HLineBomb", "HLineBomb", true);
    BoardFixture::AddPieceMarker('|', "VLineBomb", "VLineBomb", true);
    BoardFixture::AddPieceMarker('%', "SimpleBomb", "SimpleBomb", true);
    BoardFixture::AddPieceMarker('@', "ColorBomb", "ColorBomb", true);
    BoardFixture::AddPieceMarker('~', "Ladybird", "Ladybird", true);
    // The last argument is false for this marker alone, as it stands without a colour letter.
    BoardFixture::AddPieceMarker('U', "UltraColorBomb", "UltraColorBomb", false);
}

}  // namespace Kestrel::Testing
