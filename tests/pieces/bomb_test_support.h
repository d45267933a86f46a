#pragma once
// Helpers for the bomb tests: boards painted so that no three neighbours share a colour, a
// recorder of which original pieces a blast took and when, and the hand-over the session makes
// before it sends a mix to its primary piece.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/pieces/ichip_logic.h"
#include "game/session/session_assistant.h"
#include "tests/support/board_fixture.h"

namespace BombTests {

using Kestrel::Chip;
using Kestrel::Slot;
using Kestrel::Utils::int2;
using Kestrel::Testing::BoardFixture;

// A width x height picture of plain chips with no three of a colour in a line; `cells` replaces
// single tokens ("R-", "#", ".") at their coordinates. With `generators` the top row feeds the
// board, so pieces only drop straight down the columns (with none, every cell is unfed and
// pieces also slide diagonally into holes).
inline std::string Painted(int width, int height, const std::vector<std::pair<int2, std::string>>& cells = {},
                           std::string_view palette = "ROYGBP", bool generators = false) {
    std::string out;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            std::string token(1, palette[static_cast<size_t>(x + 2 * y) % palette.size()]);
            for (const auto& [at, replacement] : cells)
                if (at == int2(x, y)) token = replacement;
            if (generators && y == height - 1 && token != "#") token += "g";
            out += token + (x + 1 < width ? " " : "");
        }
        out += "\n";
    }
    return out;
}

// Watches the board frame by frame and notes, for each cell, when a piece in it was first hit
// (started to go, or vanished). Pieces that drop into a cell after others left it are followed,
// so the picture is of the cells a blast reached, not of where pieces ended up.
class BlastRecorder {
public:
    explicit BlastRecorder(BoardFixture& f) : f_(f) {
        const Kestrel::LevelProfile& level = *Kestrel::LevelProfile::main;
        width_ = level.width;
        height_ = level.height;
        Track();
    }

    void Frame() {
        f_.RunFrames(1);
        ++frame_;
        Track();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs until the board has been still for a while, then one more second: pieces that no
    // longer hold the board may still be playing their end.
    bool UntilStill(int maxFrames = 1200) {
        int still = 0;
        for (int i = 0; i < maxFrames; ++i) {
            Frame();
            still = Chip::busyList.empty() ? still + 1 : 0;
            if (still >= 10) {
                Frames(60);
                return true;
            }
        }
        ADD_FAILURE() << "board still moving after " << maxFrames << " frames";
        return false;
    }
    // Notes hits made outside a frame (by the test itself).
    void Now() { Track(); }

    // X for a cell that was hit, '.' for one that was not, '#' for no cell.
    std::string Mask() const {
        std::string out;
        for (int y = height_ - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < width_; ++x) {
                const char c = !Slot::GetSlot(x, y) ? '#' : (Gone({x, y}) ? 'X' : '.');
                row += (row.empty() ? "" : " ") + std::string(1, c);
            }
            out += (out.empty() ? "" : "\n") + row;
        }
        return out;
    }
    // The frame in which the cell was first hit (-1: never).
    int HitFrame(int2 at) const {
        auto it = hits_.find({at.x, at.y});
        return it == hits_.end() ? -1 : it->second;
    }
    bool Gone(int2 at) const { return HitFrame(at) >= 0; }
    int frame() const { return frame_; }

private:
    struct Piece {
        Kestrel::Engine::Ref<Chip> chip;
        int2 lastCell;
        bool hit = false;
    };
    BoardFixture& f_;
    int width_ = 0, height_ = 0, frame_ = 0;
    std::vector<Piece> pieces_;
    std::map<std::pair<int, int>, int> hits_;

    void Track() {
        for (Piece& p : pieces_) {
            if (p.hit) continue;
            Chip* c = p.chip.get();
            if (c && c->slot) p.lastCell = c->slot->coord;
            if (!c || c->destroying) {
                p.hit = true;
                hits_.emplace(std::make_pair(p.lastCell.x, p.lastCell.y), frame_);
            }
        }
        for (auto& [position, ref] : Slot::all) {
            Slot* s = ref.get();
            Chip* c = s ? s->chip() : nullptr;
            if (!c) continue;
            bool known = false;
            for (const Piece& p : pieces_) known = known || p.chip.get() == c;
            if (!known) pieces_.push_back({c, position, c->destroying});
        }
    }
};

// What the session does with a swap of `a` onto `b` that forms a mix whose primary is `primary`
// (a or b), before it sends `routine` to the primary.
inline bool MixAsSession(BoardFixture& f, Chip* a, Chip* b, Chip* primary, std::string_view routine) {
    Chip* partner = primary == a ? b : a;
    Slot* cell = b->slot.get();
    f.scene.Get<Kestrel::SessionAssistant>()->eventCount += 1;
    partner->HideChip();
    if (cell) cell->SetChip(primary);
    if (primary->jamType.empty()) primary->jamType = partner->jamType;
    return primary->GetLogic()->SendMessage(routine, partner);
}

}  // namespace BombTests
