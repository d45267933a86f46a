/*
 * Turns a text picture of a board into a level profile, has the scene build or play it, advances
 * the world and prints the board back in the same notation. The parsed profile becomes the global
 * LevelProfile::main, which the session setup and the read-back use. Extra markers live in one
 * process-wide registry consulted by both parsing and printing, so a marker must be registered
 * before a picture that uses it is parsed. Build runs the field coroutine and sets up the session
 * by hand, while Play and PlayerSwap leave the work to a LevelDriver.
 */
#include "tests/support/board_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <vector>

#include "engine/key_value_store.h"
#include "engine/random.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/scene/level_driver.h"
#include "game/session/session_assistant.h"

namespace Kestrel::Testing {
namespace {
// The order of the letters matters: parsing stores position plus one in color_id, and printing
// indexes with the chip's id. O sits at 1, so it is written as color_id 2 and printed for id 1.
constexpr std::string_view kColours = "ROYGBP";

// The two names serve opposite directions: pieceName goes into the slot settings when a picture is
// parsed, chipType is compared with the live chip when the board is printed.
struct PieceMarker {
    char marker;
    std::string pieceName;
    std::string chipType;
    bool colored;
};

struct Notation {
    std::vector<PieceMarker> pieces;
    std::map<char, std::function<void(SlotSettings&, int)>> cells;
    std::vector<std::function<std::string(const Slot&)>> reads;
};

// A function-local static is ready at the first registration, even one made during static
// initialisation, and markers added by one test stay known to later ones.
Notation& Extensions() {
    static Notation n;
    return n;
}

constexpr std::string_view kCoreMarkers = "v^<>gtT_s";

// The pointer goes into the vector, so it holds only until another piece marker is added.
const PieceMarker* FindPiece(char marker, bool colored) {
    for (const auto& p : Extensions().pieces)
        if (p.marker == marker && p.colored == colored) return &p;
    return nullptr;
}

// Joins the words of each line with single blanks and drops blank lines, so the indentation and
// outer newlines of a raw string add no rows.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word, joined;
        while (words >> word) joined += (joined.empty() ? "" : " ") + word;
        if (!joined.empty()) lines.push_back(joined);
    }
    return lines;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream words(line);
    for (std::string w; words >> w;) out.push_back(w);
    return out;
}
}  // namespace

BoardFixture::BoardFixture(uint64_t seed) {
    // Seeding comes before the scene is built, so random draws made during building repeat for the
    // same seed too.
    Engine::Random::InitState(seed);
    // Every fixture starts from a fresh profile kept in memory: tests never touch a player's save.
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    scene = BuildMainScene(world);
    EXPECT_EQ(scene.errors, "") << "the shipped configuration must load";
    // A player with full lives, as after the first start.
    if (scene.Get<Kestrel::ProfileAssistant>() && scene.Get<Kestrel::ProfileAssistant>()->local_profile) (*scene.Get<Kestrel::ProfileAssistant>()->local_profile)["life"] = scene.Get<Kestrel::ProjectParameters>()->lifes_limit;
}

// The profile is global and could outlive the fixture, so it is let go here, before the members
// scene and world are destroyed.
BoardFixture::~BoardFixture() { LevelProfile::main.reset(); }

void BoardFixture::AddPieceMarker(char marker, std::string pieceName, std::string chipType, bool colored) {
    Extensions().pieces.push_back({marker, std::move(pieceName), std::move(chipType), colored});
}

// Registering a marker again replaces its function. Profile matches the built-in markers first, so
// a function under one of their letters is not reached.
void BoardFixture::AddCellMarker(char marker, std::function<void(SlotSettings&, int)> apply) {
    Extensions().cells[marker] = std::move(apply);
}

void BoardFixture::AddReadMarker(std::function<std::string(const Slot&)> read) {
    Extensions().reads.push_back(std::move(read));
}

std::string BoardFixture::Normalize(std::string_view picture) {
    std::string out;
    for (const std::string& line : Lines(picture)) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// Teleport ends are collected first and linked after the last row, because a target may stand
// further down the picture than its source. An unknown character fails the test and returns at
// once, before any parsed cell is put into the profile's slots.
std::shared_ptr<LevelProfile> BoardFixture::Profile(std::string_view picture, const Level& level) const {
    auto profile = std::make_shared<LevelProfile>();
    profile->level = level.number;
    profile->colorCount = level.colorCount;
    profile->target = level.target;
    profile->limitation = level.limitation;
    profile->limit = level.limit;
    profile->stonePortion = level.stonePortion;
    profile->bunnyPortion = level.bunnyPortion;

    const std::vector<std::string> rows = Lines(picture);
    profile->height = static_cast<int>(rows.size());
    profile->width = 0;
    std::map<int, int2> sources, targets;
    std::vector<std::shared_ptr<SlotSettings>> cells;
    for (size_t r = 0; r < rows.size(); ++r) {
        // The picture starts with the top row while y grows upwards: of 3 rows, row 0 gets y = 2
        // and row 2 gets y = 0.
        const int y = static_cast<int>(rows.size() - 1 - r);
        int x = 0;
        for (const std::string& token : Tokens(rows[r])) {
            if (token == "|") {
                // A wall token does not advance x, so it is stored with the column of the cell to
                // its right: in R | O the wall is at x = 1.
                profile->wall_vertical->push_back({x, y});
                continue;
            }
            const int2 at(x++, y);
            const char lead = token[0];
            size_t i = 1;
            // Reads the digits at i and moves i past them. Starting from -1 tells no number from
            // 0: for t12 n goes -1, 1, 12, while a bare t gives -1 and pairs with a bare T.
            auto number = [&]() {
                int n = -1;
                while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
                    n = (n < 0 ? 0 : n * 10) + (token[i++] - '0');
                return n;
            };
            if (lead == '#') {
                if (i < token.size() && token[i] == 'T') {
                    ++i;
                    targets[number()] = at;
                }
                EXPECT_EQ(i, token.size()) << "a hole takes only a teleport target: " << token;
                continue;
            }
            auto s = std::make_shared<SlotSettings>(at);
            if (size_t colour = kColours.find(lead); colour != std::string_view::npos) {
                s->chip = "SimpleChip";
                s->color_id = static_cast<int>(colour) + 1;
                // A coloured piece marker counts only directly after the colour letter, where it
                // wins over cell markers. In R+g a registered + picks the piece and g is left for
                // the loop below.
                if (i < token.size())
                    if (const PieceMarker* piece = FindPiece(token[i], true)) {
                        s->chip = piece->pieceName;
                        ++i;
                    }
            } else if (lead == '?') {
                s->chip = "SimpleChip";
            } else if (const PieceMarker* piece = FindPiece(lead, false)) {
                s->chip = piece->pieceName;
            } else if (lead != '.') {
                ADD_FAILURE() << "unknown cell '" << token << "'";
                return profile;
            }
            while (i < token.size()) {
                const char m = token[i++];
                switch (m) {
                    case 'v': s->gravity = Side::Bottom; break;
                    case '^': s->gravity = Side::Top; break;
                    case '<': s->gravity = Side::Left; break;
                    case '>': s->gravity = Side::Right; break;
                    case 'g': s->generator = true; break;
                    // A label joins one source to one target; if it is repeated, the later cell
                    // replaces the earlier one.
                    case 't': sources[number()] = at; break;
                    case 'T': targets[number()] = at; break;
                    case '_': profile->wall_horizontal->push_back(at); break;
                    case 's': s->tags->push_back("SugarDrop"); break;
                    default: {
                        auto ext = Extensions().cells.find(m);
                        if (ext == Extensions().cells.end()) {
                            ADD_FAILURE() << "unknown marker '" << m << "' in '" << token << "'";
                            return profile;
                        }
                        ext->second(*s, number());
                    }
                }
            }
            cells.push_back(s);
        }
        // The first row fixes the width the others must match. Holes count as cells, wall tokens
        // do not.
        if (r == 0) profile->width = x;
        EXPECT_EQ(x, profile->width) << "row " << r << " has " << x << " cells, the first row " << profile->width;
    }
    // Cells in the usual level order: bottom row first, left to right.
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return a->position.y != b->position.y ? a->position.y < b->position.y : a->position.x < b->position.x;
    });
    for (auto& s : cells) {
        for (auto& [label, from] : sources)
            if (from == s->position) {
                auto to = targets.find(label);
                EXPECT_NE(to, targets.end()) << "teleport t" << label << " has no target T" << label;
                // The target may be a hole, since only its position was recorded.
                if (to != targets.end()) s->teleport = to->second;
            }
        profile->slots->push_back(s);
    }
    return profile;
}

bool BoardFixture::Build(std::string_view picture, const Level& level) { return BuildProfile(Profile(picture, level)); }

// The session is switched on only after a build without an error. For a refused level this returns
// false with the session still disabled and LevelProfile::main holding that level.
bool BoardFixture::BuildProfile(std::shared_ptr<LevelProfile> profile) {
    LevelProfile::main = std::move(profile);
    SessionAssistant* session = scene.Get<Kestrel::SessionAssistant>();
    session->SetEnabled(false);
    session->isPlaying = false;
    Engine::RoutineHandle building = scene.Get<Kestrel::FieldAssistant>()->StartCoroutine(scene.Get<Kestrel::FieldAssistant>()->CreateField());
    // The frame limit makes a builder that never ends fail the test instead of hanging it.
    for (int frames = 0; !building.done() && frames < 30; ++frames) world.Tick(kStep);
    EXPECT_TRUE(building.done()) << "the board builder did not finish";
    if (!scene.Get<Kestrel::FieldAssistant>()->lastBuildError.empty()) return false;
    session->SetEnabled(true);
    session->eventCount += 1;
    session->isPlaying = true;
    session->iteraction = true;
    session->movesCount = LevelProfile::main->limit;
    session->timeLeft = static_cast<float>(LevelProfile::main->limit);
    // The goal counters as play starts them (the goal routine itself does not run here).
    session->InitTargetCounts(LevelProfile::main->target);
    return true;
}

void BoardFixture::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
}

// Adding 0.5 before the cast rounds to the nearest frame: 1.01 s is 60.6 frames and runs 61.
void BoardFixture::RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.f + 0.5f)); }

bool BoardFixture::RunUntilStill(int maxFrames) {
    // Longer than a generator waits between two pieces, and than the one frame in which a chip
    // that was just handed on is not yet marked busy.
    constexpr int kStillFrames = 10;
    int still = 0;
    for (int frame = 0; frame < maxFrames; ++frame) {
        world.Tick(kStep);
        // One busy frame puts the count back to 0, so the quiet frames must be consecutive. A
        // maxFrames below 10 therefore cannot succeed.
        still = Chip::busyList.empty() ? still + 1 : 0;
        if (still >= kStillFrames) return true;
    }
    ADD_FAILURE() << "board still moving after " << maxFrames << " frames:\n" << BoardAscii();
    return false;
}

bool BoardFixture::Play(std::string_view picture, const Level& level) {
    LevelDriver driver(world, scene);
    std::string error;
    const bool started = driver.Start(Profile(picture, level), &error);
    EXPECT_TRUE(started) << error;
    return started;
}

bool BoardFixture::PlayerSwap(int2 a, int2 b) {
    LevelDriver driver(world, scene);
    std::string why;
    const LevelDriver::SwapOutcome outcome = driver.PlayerSwap(a, b, &why);
    EXPECT_NE(outcome, LevelDriver::SwapOutcome::Refused) << why;
    // A refused swap returns false and fails the test; any other outcome except Kept returns false
    // without a failure, so a test can expect it.
    return outcome == LevelDriver::SwapOutcome::Kept;
}

Slot* BoardFixture::SlotAt(int x, int y) const { return Slot::GetSlot(x, y); }

// Null means either a hole or an empty cell; SlotAt tells them apart.
Chip* BoardFixture::ChipAt(int x, int y) const {
    Slot* s = SlotAt(x, y);
    return s ? s->chip() : nullptr;
}

// Shows the piece in each cell plus whatever the read markers append. Gravity, walls, generators
// and teleports appear only if a reader adds them, so a cell written Rv reads back as R without
// one.
std::string BoardFixture::BoardAscii() const {
    const LevelProfile* level = LevelProfile::main.get();
    if (!level) return "";
    std::string out;
    for (int y = level->height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < level->width; ++x) {
            const Slot* s = SlotAt(x, y);
            std::string token;
            if (!s) {
                token = "#";
            } else if (const Chip* c = s->chip(); !c) {
                token = ".";
            } else if (c->IsColored()) {
                // The id must lie in 0 to 5, as it indexes the six letters.
                token = std::string(1, kColours[static_cast<size_t>(c->id)]);
                if (c->chipType != "SimpleChip") {
                    char marker = '*';
                    // The loop does not stop at a match, so the last marker registered for a chip
                    // type is printed, whereas parsing takes the first match.
                    for (const auto& p : Extensions().pieces)
                        if (p.colored && p.chipType == c->chipType) marker = p.marker;
                    token += marker;
                }
            } else {
                token = "*";
                for (const auto& p : Extensions().pieces)
                    if (!p.colored && p.chipType == c->chipType) token = std::string(1, p.marker);
            }
            if (s)
                for (const auto& read : Extensions().reads) token += read(*s);
            row += (row.empty() ? "" : " ") + token;
        }
        out += (out.empty() ? "" : "\n") + row;
    }
    return out;
}

}  // namespace Kestrel::Testing
