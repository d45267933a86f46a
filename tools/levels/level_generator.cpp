/*
 * Turns a small recipe into the JSON of a level. Apply fills the recipe, Check tests it, and
 * GenerateLevel relies on Check having passed. The holes are cut first, then come the goal's
 * items, the blockers, the list of cells and last the walls, all drawing on one seeded random
 * stream inside Draft. That order is part of the result: a draw added, removed or moved changes
 * what the same seed gives from there on. Rows count upwards, so y 0 is the bottom.
 */
#include "tools/levels/level_generator.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "engine/json_full.h"
#include "game/board/level_profile.h"

namespace Kestrel::Levels {
namespace {
using Engine::Json;

constexpr std::string_view kSymmetries[] = {"none", "mirror", "rotate"};
// A goal added here needs its own branch in GenerateLevel; a name without one passes Check and
// comes out with the target "Score".
constexpr std::string_view kGoals[] = {"score", "jelly", "glass", "blocks", "colours", "stones", "bunnies", "sugar", "jam", "duel"};
constexpr std::string_view kFeatures[] = {"holes", "walls", "blockers"};

template <size_t N>
bool OneOf(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

template <size_t N>
std::string List(const std::string_view (&names)[N]) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// The board being drafted: which cells exist and what each holds, kept symmetric by placing
// everything on a cell and its image together.
class Draft {
public:
    // Keeps a reference to the recipe, which must outlive the draft.
    Draft(const LevelRecipe& r) : r_(r), rng_(r.seed), cells_(static_cast<size_t>(r.width * r.height)) {
        for (Cell& c : cells_) c.exists = true;
    }

    struct Cell {
        bool exists = false;
        Json extra = Json::object();  // what the cell carries beyond a random simple chip
        bool piece = true;            // a starting piece (none under a blocker)
    };

    int W() const { return r_.width; }
    int H() const { return r_.height; }
    // Tests the bounds before it reads the cell, so places off the board may be asked about; At
    // makes no such test.
    bool Exists(int x, int y) const { return x >= 0 && y >= 0 && x < W() && y < H() && At(x, y).exists; }
    Cell& At(int x, int y) { return cells_[static_cast<size_t>(y * W() + x)]; }
    const Cell& At(int x, int y) const { return cells_[static_cast<size_t>(y * W() + x)]; }
    // A cell with nothing above it: the top row, since y = H is off the board, but also a cell
    // right below a hole.
    bool Generator(int x, int y) const { return Exists(x, y) && !Exists(x, y + 1); }

    // A cell can be its own image: on a board 9 wide, x 4 mirrors to 9 - 1 - 4 = 4, and Scatter
    // must not count it twice.
    std::pair<int, int> Image(int x, int y) const {
        if (r_.symmetry == "mirror") return {W() - 1 - x, y};
        if (r_.symmetry == "rotate") return {W() - 1 - x, H() - 1 - y};
        return {x, y};
    }
    // Takes the remainder of the raw mt19937_64 output, whose sequence the C++ standard fixes; the
    // standard distributions may differ between libraries. A bound below 1 counts as 1, which
    // avoids a division by zero.
    int Random(int below) { return static_cast<int>(rng_() % static_cast<uint64_t>(std::max(below, 1))); }

    // Calls `place` on up to `count` cells (with their images) picked at random among those
    // `fits`; returns how many cells it placed on.
    template <class Fits, class Place>
    int Scatter(int count, Fits fits, Place place) {
        int placed = 0;
        // The cap on tries ends the loop when too few cells fit.
        for (int tries = 0; placed < count && tries < 50 * count; ++tries) {
            const int x = Random(W()), y = Random(H());
            const auto [ix, iy] = Image(x, y);
            // Both cells are tested before either is filled, because the answers can differ: after
            // a half turn the image of a plain cell may be a generator.
            if (!fits(x, y) || !fits(ix, iy)) continue;
            place(x, y);
            placed += 1;
            // A pair counts as two, so the total can pass `count` by one: with 4 wanted and 3
            // placed, a further pair makes 5.
            if (ix != x || iy != y) {
                place(ix, iy);
                placed += 1;
            }
        }
        return placed;
    }
    // A plain cell of the board: not a generator, nothing on it yet.
    bool Free(int x, int y) const { return Exists(x, y) && !Generator(x, y) && At(x, y).extra.empty(); }
    int CellCount() const {
        return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](const Cell& c) { return c.exists; }));
    }

private:
    const LevelRecipe& r_;
    std::mt19937_64 rng_;
    std::vector<Cell> cells_;
};

int Round100(double v) { return std::max(100, static_cast<int>(std::lround(v / 100)) * 100); }

bool Has(const LevelRecipe& r, std::string_view feature) {
    return std::find(r.features.begin(), r.features.end(), feature) != r.features.end();
}
}  // namespace

// Members are stored as they are met, so those before a bad one stay changed when this returns
// false. Ranges are left to Check, so that a later option can still replace a value.
bool LevelRecipe::Apply(std::string_view jsonText, std::string* error) {
    Json j;
    std::string reason;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!Engine::ParseJson(jsonText, j, &reason) || !j.is_object()) return fail(reason.empty() ? "not a JSON object" : reason);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        // A known name with a value of the wrong type falls through to the last branch: "width":
        // "9" finds its integer member but holds no integer, and fails.
        int* integer = k == "number" ? &number : k == "width" ? &width : k == "height" ? &height : k == "colors" ? &colors
                       : k == "limit"                                                          ? &limit
                                                                                               : nullptr;
        std::string* text = k == "symmetry" ? &symmetry : k == "goal" ? &goal : nullptr;
        if (integer && v.is_number_integer()) {
            *integer = v.get<int>();
        } else if (text && v.is_string()) {
            *text = v.get<std::string>();
        } else if (k == "seed" && v.is_number_unsigned()) {
            seed = v.get<uint64_t>();
        } else if (k == "features" && v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& f) { return f.is_string(); })) {
            features = v.get<std::vector<std::string>>();
        } else {
            return fail("recipe member \"" + k + "\" is unknown or of the wrong type");
        }
    }
    return true;
}

// GenerateLevel leans on these bounds: a colour indexes a list of six counts, and a wall needs two
// columns to stand between.
bool LevelRecipe::Check(std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (width < 3 || height < 3 || width > LevelProfile::maxSize || height > LevelProfile::maxSize)
        return fail("the size must be 3 to " + std::to_string(LevelProfile::maxSize) + " cells each way");
    if (colors < 3 || colors > 6) return fail("the colours must be 3 to 6");
    if (limit < 1 || limit > 999) return fail("the limit must be 1 to 999");
    if (number < 1) return fail("the level number must be at least 1");
    if (!OneOf(kSymmetries, symmetry)) return fail("unknown symmetry \"" + symmetry + "\" (" + List(kSymmetries) + ")");
    if (!OneOf(kGoals, goal)) return fail("unknown goal \"" + goal + "\" (" + List(kGoals) + ")");
    for (const std::string& f : features)
        if (!OneOf(kFeatures, f)) return fail("unknown feature \"" + f + "\" (" + List(kFeatures) + ")");
    return true;
}

Json GenerateLevel(const LevelRecipe& r) {
    Draft d(r);
    const int W = d.W(), H = d.H();

    // Shape: holes below the top row, so that every column keeps a generator at its top.
    if (Has(r, "holes"))
        d.Scatter(W * H / 10, [&](int x, int y) { return d.Exists(x, y) && y > 0 && y < H - 1; },
                  [&](int x, int y) { d.At(x, y).exists = false; });

    Json level = Json::object();
    level["number"] = r.number;
    level["width"] = W;
    level["height"] = H;
    level["color_count"] = r.colors;
    level["limitation"] = "Moves";
    level["limit"] = r.limit;

    // What goes into `extra` stops the cell from being Free, so the blockers placed later keep off
    // the goal's cells.
    auto set = [&](int x, int y, const char* key, Json value) { d.At(x, y).extra[key] = std::move(value); };
    const int area = d.CellCount();
    std::string target = "Score";
    if (r.goal == "jelly" || r.goal == "glass") {
        target = r.goal == "jelly" ? "Biscuit" : "Glass";
        // On a 9 by 9 board that is rows 0 to 5, with the value 2 where |2x - 8| <= 3, so x 3 to
        // 5, and 1 elsewhere.
        const char* key = r.goal == "jelly" ? "biscuit" : "glass_level";
        // The lower two thirds, thicker in the middle.
        for (int y = 0; y < H * 2 / 3; ++y)
            for (int x = 0; x < W; ++x)
                if (d.Free(x, y)) set(x, y, key, std::abs(2 * x - (W - 1)) <= W / 3 ? 2 : 1);
    } else if (r.goal == "blocks") {
        target = "Block";
        d.Scatter(area / 6, [&](int x, int y) { return d.Free(x, y); }, [&](int x, int y) {
            set(x, y, "block", "Block");
            set(x, y, "block_level", 1 + (y < H / 2));
            d.At(x, y).piece = false;
        });
    } else if (r.goal == "colours") {
        target = "Color";
        std::vector<int> counts(6, 0);
        const int wanted = 2 + d.Random(2);
        // Since C++17 the right side of += is evaluated first, so the amount (12 to 21) is drawn
        // before the colour. A colour drawn twice adds up, for example 12 + 15 = 27.
        for (int i = 0; i < wanted; ++i) counts[static_cast<size_t>(d.Random(r.colors))] += 12 + d.Random(10);
        std::string values;
        for (int c : counts) values += (values.empty() ? "" : ",") + std::to_string(c);
        level["target_color_values"] = values;
    } else if (r.goal == "stones") {
        target = "Stone";
        const int stones = d.Scatter(std::max(4, area / 10), [&](int x, int y) { return d.Free(x, y); }, [&](int x, int y) {
            set(x, y, "chip", "Stone");
            set(x, y, "stone_level", 1);
        });
        // The number placed, not the number asked for, so the goal matches the stones on the
        // board.
        level["target_stone_count"] = stones;
    } else if (r.goal == "bunnies") {
        target = "Bunny";
        const int bunnies = d.Scatter(std::max(4, area / 14), [&](int x, int y) { return d.Free(x, y); },
                                      [&](int x, int y) { set(x, y, "chip", "BunnyChip"); });
        level["bunnyportion"] = 0.03;
        level["target_bunny_count"] = bunnies + 4;
    } else if (r.goal == "sugar") {
        target = "SugarDrop";
        // Each column's lowest cell lets the drops out.
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y)
                if (d.Exists(x, y)) {
                    // Holes never reach row 0, so the lowest cell is there; under a hole in row 1
                    // it is a generator and gets no tag.
                    if (!d.Generator(x, y)) set(x, y, "tags", "SugarDrop");
                    break;
                }
        level["target_sdrop_count"] = 3;
    } else if (r.goal == "jam") {
        target = "Jam";
        d.Scatter(2, [&](int x, int y) { return d.Free(x, y); }, [&](int x, int y) { set(x, y, "jam", "Jam A"); });
    } else if (r.goal == "duel") {
        target = "Duel";
        // Tests Exists, not Free, so generators get jam too. Where the two bands overlap the lower
        // one wins: with 3 rows, y 1 lies in both and becomes "Jam A".
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (d.Exists(x, y) && (y < 2 || y >= H - 2)) set(x, y, "jam", y < 2 ? "Jam A" : "Jam B");
        level["ai_difficult"] = 0.6;
    }
    if (Has(r, "blockers") && r.goal != "blocks")
        d.Scatter(area / 12, [&](int x, int y) { return d.Free(x, y); }, [&](int x, int y) {
            set(x, y, "block", "Block");
            set(x, y, "block_level", 1);
            d.At(x, y).piece = false;
        });

    level["target"] = target;
    // Star scores grow with the board and the moves; the score goal's first star is its goal.
    const double base = area * r.limit * (target == "Score" ? 1.0 : 0.8);
    // For the score goal, 81 cells and 30 moves give a base of 2430 and stars at 2400, 4900 and
    // 7800. Round100 never goes below 100, so a tiny board does not get a star at 0.
    level["star1"] = Round100(base);
    level["star2"] = Round100(base * 2);
    level["star3"] = Round100(base * 3.2);
    level["difficult"] = "Normal";

    Json slots = Json::array();
    for (int y = H - 1; y >= 0; --y)
        for (int x = 0; x < W; ++x) {
            if (!d.Exists(x, y)) continue;
            const Draft::Cell& c = d.At(x, y);
            Json cell = {{"x", x}, {"y", y}};
            if (c.piece) {
                cell["chip"] = "SimpleChip";
                cell["color_id"] = 0;
            }
            if (d.Generator(x, y)) cell["generator"] = true;
            // Copied last, so that a "chip" of Stone or BunnyChip replaces the SimpleChip written
            // above.
            for (auto it = c.extra.begin(); it != c.extra.end(); ++it) cell[it.key()] = it.value();
            slots.push_back(std::move(cell));
        }
    level["slot"] = std::move(slots);

    // Walls stand between columns, so they stop swaps but never the fall of the pieces.
    if (Has(r, "walls")) {
        // Drawn after everything else, so adding "walls" to a recipe leaves the rest of the level
        // as it was.
        Json walls = Json::array();
        std::set<std::pair<int, int>> placed;
        auto wall = [&](int x, int y) {
            // The insert comes last, so a place is recorded once it is known to lie between two
            // cells. A wall that is its own image, such as x 4 on a board 8 wide, is added once.
            if (x > 0 && x < W && d.Exists(x, y) && d.Exists(x - 1, y) && placed.insert({x, y}).second)
                walls.push_back({{"x", x}, {"y", y}});
        };
        for (int i = 0; i < 3; ++i) {
            // With 9 columns x runs from 1 to 8. A draw that meets a hole is not repeated, so
            // fewer walls may result.
            const int x = 1 + d.Random(W - 1), y = d.Random(H);
            wall(x, y);
            // The wall between (x-1, y) and (x, y) has its image between the images of those cells.
            if (r.symmetry != "none") wall(W - x, d.Image(x, y).second);
        }
        if (!walls.empty()) level["wallv"] = std::move(walls);
    }
    return level;
}

}  // namespace Kestrel::Levels
