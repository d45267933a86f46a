#pragma once
// A headless world with the main scene built from the shipped content, a seeded random generator
// and a fixed 1/60 s step, for board tests. Boards come from short pictures and are read back the
// same way.
//
// Pictures: one line per row, top row first (the last line is y = 0), cells separated by blanks.
// Each cell is one token: a leading character, then markers in any order.
//
//   R O Y G B P   a simple chip of that level colour (the fixture's level 0 shows level colours as
//                 the same board colours, so R is red on the board)
//   ?             a simple chip whose colour the board picks
//   .             an empty cell
//   #             no cell (a hole); it takes only the T marker
//
// Markers after the leading character (a marker may carry a number right after it):
//   v ^ < >       gravity Bottom (the default), Top, Left, Right
//   g             generator
//   tN            teleport from this cell to the cell marked TN (N a number)
//   TN            target of teleport N (on a hole: a teleport into no cell)
//   _             wall on this cell's bottom edge
//   s             sugar-drop exit (the tag "SugarDrop")
//   |             a token of its own between two cells: a wall between them (at the start of a
//                 row: on the left edge of column 0)
//
// Later kinds extend the notation without changing it: AddPieceMarker for special pieces ("R+"
// after a colour letter for a coloured kind, a letter of its own for an uncoloured one),
// AddCellMarker for blockers and layers ("j2" jelly of thickness 2 ...), AddReadMarker for what
// BoardAscii shows about them.
//   Blockers, layers, stones, bunnies, sugar drops: tests/support/element_markers.cpp (UseElementMarkers).
//
// BoardAscii() reads the board back: one token per cell, single blanks, rows top first; '#' for
// no cell, '.' for an empty cell, the colour letter (plus the piece marker) for a chip, '*' for a
// chip the fixture has no letter for.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/world.h"
#include "game/board/level_profile.h"
#include "game/scene/scene_builder.h"

namespace Kestrel {
class Chip;
class Slot;
}  // namespace Kestrel

namespace Kestrel::Testing {

class BoardFixture {
public:
    static constexpr float kStep = 1.f / 60.f;

    struct Level {
        int number = 0;
        int colorCount = 6;
        FieldTarget target = FieldTarget::None;
        Limitation limitation = Limitation::Moves;
        int limit = 30;
        float stonePortion = 0;
        float bunnyPortion = 0;
    };

    explicit BoardFixture(uint64_t seed = 1);
    ~BoardFixture();
    BoardFixture(const BoardFixture&) = delete;
    BoardFixture& operator=(const BoardFixture&) = delete;

    // The level a picture describes (nothing is built). A malformed picture fails the test.
    std::shared_ptr<LevelProfile> Profile(std::string_view picture, const Level& level) const;
    std::shared_ptr<LevelProfile> Profile(std::string_view picture) const { return Profile(picture, Level{}); }
    // Builds the board as the level start does (session disabled while building) and starts play.
    // False when the builder refused the level (its reason is in FieldAssistant::lastBuildError).
    bool Build(std::string_view picture, const Level& level);
    bool Build(std::string_view picture) { return Build(picture, Level{}); }
    bool BuildProfile(std::shared_ptr<LevelProfile> profile);

    void RunFrames(int frames);
    void RunSeconds(float seconds);
    // Runs until no chip has been busy for a generator's spawn delay; a board still moving after
    // `maxFrames` fails the test and returns false.
    bool RunUntilStill(int maxFrames = 3600);
    // Starts the level a picture describes as a player starts it (the level-start routine with
    // its pages and the session's routines) and runs until it can be played on a still board.
    bool Play(std::string_view picture, const Level& level);
    bool Play(std::string_view picture) { return Play(picture, Level{}); }
    // The player's swap of the pieces in two neighbouring cells, run until the board is still
    // again; true when the swap was kept.
    bool PlayerSwap(int2 a, int2 b);

    std::string BoardAscii() const;
    // A picture with its indentation and repeated blanks removed, as BoardAscii writes it.
    static std::string Normalize(std::string_view picture);

    Slot* SlotAt(int x, int y) const;
    Chip* ChipAt(int x, int y) const;

    // ---- notation for later kinds ---------------------------------------------------------------
    // `marker` after a colour letter makes a coloured piece of chip-info `pieceName`; for an
    // uncoloured kind `marker` is the cell's leading character.
    static void AddPieceMarker(char marker, std::string pieceName, std::string chipType, bool colored);
    // A cell marker; `argument` is the number written after it, or -1.
    static void AddCellMarker(char marker, std::function<void(SlotSettings&, int argument)> apply);
    // Text appended to a cell's token when the board is read back.
    static void AddReadMarker(std::function<std::string(const Slot&)> read);

    Engine::World world;
    MainScene scene;
};

}  // namespace Kestrel::Testing
