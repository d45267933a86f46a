/*
 * Turns rows of text tokens into a board of slots, pieces and walls under a fitted camera, and can
 * then keep that board in motion. BuildBoard splits the rows and registers the skeletons before it
 * creates the pieces that name them. AddCascade adds a component that keeps a pointer to the
 * caller's Board, so the Board must stay alive and at the same address while the component runs.
 * On Start the component takes the pieces out of their slots, and from then on its index lists per
 * column decide which cell each piece heads for.
 */
#include "platform/sdl/demo_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/sdl/art_library.h"

namespace Kestrel::Platform::Demo {
using namespace Engine;

namespace {
const char* const kColours[6] = {"Red", "Orange", "Yellow", "Green", "Blue", "Purple"};

int ColourOf(char c) {
    switch (c) {
        case 'R': return 0;
        case 'O': return 1;
        case 'Y': return 2;
        case 'G': return 3;
        case 'B': return 4;
        case 'P': return 5;
        default: return -1;
    }
}

struct Piece {
    std::string skeleton;
    std::string skin;
    float scale = 0.89f;
};

// Whole tokens are tested first, then a colour letter plus a suffix: "R-" gives HLineBombRed at
// scale 0.98, and "RB" is a red bunny while "B" alone is a blue chip. Each return assigns through
// the comma operator and then yields true; on false, out is left untouched.
bool ParseToken(const std::string& t, Piece& out) {
    if (t == "U") return out = {"UltraColorBomb", "", 0.98f}, true;
    if (t == "S") return out = {"Stone", "basic", 0.82f}, true;
    if (t == "S2") return out = {"Stone", "basic_bomb", 0.82f}, true;
    if (t == "s") return out = {"Sugar", "", 0.89f}, true;
    int c = t.empty() ? -1 : ColourOf(t[0]);
    if (c < 0) return false;
    std::string col = kColours[c];
    std::string suffix = t.substr(1);
    if (suffix.empty()) return out = {"SimpleChip" + col, "", 0.89f}, true;
    if (suffix == "-") return out = {"HLineBomb" + col, "", 0.98f}, true;
    if (suffix == "|") return out = {"VLineBomb" + col, "", 0.98f}, true;
    if (suffix == "+") return out = {"CrossBomb" + col, "", 0.98f}, true;
    if (suffix == "*") return out = {"SimpleBomb" + col, "", 0.98f}, true;
    if (suffix == "@") return out = {"ColorBomb" + col, "", 0.89f}, true;
    if (suffix == "L") return out = {"Ladybird" + col, "", 1.0f}, true;
    if (suffix == "B") return out = {"BunnyChip" + col, "", 0.82f}, true;
    return false;
}

// Runs of spaces produce no empty tokens, so rows may be padded to line up: "R-  #" gives "R-" and
// "#". Only the space character separates.
std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : row) {
        if (ch == ' ') {
            if (!cur.empty()) out.push_back(cur), cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

GameObject* MakePiece(World& world, Transform* parent, const Piece& p) {
    GameObject* go = world.CreateGameObject(p.skeleton, parent);
    go->transform->localScale = {p.scale, p.scale, 1};
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->sortingLayerName = "Chips";
    auto* sk = go->AddComponent<SkeletonAnimation>();
    sk->skeletonName = p.skeleton;
    if (!p.skin.empty()) sk->skin = p.skin;
    return go;
}

// Moves the demo along like a long cascade: runs of pieces pop (with bursts and score text),
// the pieces above fall into the gaps and land with a squash, new ones drop in from the top,
// and now and then a line blast and lightning bolts cross the board.
class Cascade : public Component {
public:
    Board* board = nullptr;
    unsigned state = 1;

    struct Falling {
        GameObject* piece;
        int column, row;  // the cell it is heading to
        float velocity = 0;
        // Below zero means no pop is running; popping, refilling and falling all test this sign.
        float deathAt = -1;  // when its pop ends
    };
    std::vector<Falling> pieces;
    std::vector<std::vector<int>> columns;  // piece indices per column, bottom first
    struct Fx {
        Ref<GameObject> go;
        float born, life;
    };
    std::vector<Fx> fx;
    std::vector<Ref<GameObject>> bolts;
    float clock = 0, nextPop = 0.3f, nextBlast = 1.0f, boltsUntil = 0;

    // A linear congruential step on wrapping unsigned arithmetic, so a seed replays the same
    // sequence. The upper 24 bits fit a float exactly, and the division gives a value from 0 up to
    // but not including 1, which keeps int(Rand() * n) below n.
    float Rand() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.f;
    }

    GameObject* Sprite(const char* name, Vector3 at, Vector2 size, const char* layer) {
        GameObject* go = gameObject->world->CreateGameObject(name);
        go->transform->localPosition = at;
        auto* s = go->AddComponent<SpriteRenderer>();
        s->sprite = name;
        s->sortingLayerName = layer;
        s->size = size;
        return go;
    }

    void Start() override {
        columns.assign(size_t(board->columns), {});
        for (GameObject* p : board->pieces) {
            Vector3 w = p->transform->position();
            // Inverse of CellPosition: with 9 columns and a cell of 0.7, x = -2.8 gives -4 + 4 =
            // 0. Rounding absorbs the float error that truncation would turn into the wrong cell.
            int x = int(std::lround(w.x / board->cell + float(board->columns - 1) / 2.f));
            int y = int(std::lround(w.y / board->cell + float(board->rows - 1) / 2.f));
            // From here localPosition is relative to the board's root, the space CellPosition
            // works in; the fall in Update compares the two directly.
            p->transform->SetParent(board->root->transform);
            pieces.push_back({p, x, y});
        }
        for (int x = 0; x < board->columns; ++x) {
            for (size_t i = 0; i < pieces.size(); ++i)
                if (pieces[i].column == x) columns[size_t(x)].push_back(int(i));
            std::sort(columns[size_t(x)].begin(), columns[size_t(x)].end(), [&](int a, int b) { return pieces[size_t(a)].row < pieces[size_t(b)].row; });
        }
        for (int k = 0; k < 4; ++k) {
            GameObject* go = gameObject->world->CreateGameObject("Lightning");
            auto* l = go->AddComponent<LineRenderer>();
            l->texture = "Lightning";
            l->sortingLayerName = "Effects";
            l->startWidth = l->endWidth = 0.14f;
            l->startColor = l->endColor = Color(0.55f, 0.8f, 1.f, 1.f);
            l->SetPositionCount(5);
            go->SetActive(false);
            bolts.emplace_back(go);
        }
    }

    // Here row is an index into the column's list, so a column with fewer pieces is skipped. A
    // piece already popping is left alone, or a blast crossing a match would restart its clip and
    // delay its removal. The piece stays in the list until deathAt, which holds up those above it.
    void Pop(int column, int row) {
        auto& col = columns[size_t(column)];
        if (row >= int(col.size())) return;
        Falling& f = pieces[size_t(col[size_t(row)])];
        if (f.deathAt >= 0) return;
        f.piece->GetComponent<SkeletonAnimation>()->SetAnimation(0, "death", false);
        // Same length as the "death" clip in RegisterPieceSkeletons; change both together.
        f.deathAt = clock + 0.35f;
        Vector3 at = f.piece->transform->position();
        fx.push_back({Ref<GameObject>(Sprite("PuzzleEffect", at, {board->cell * 1.4f, board->cell * 1.4f}, "Effects")), clock, 1.0f});
    }

    // The order matters: new pops are marked first, finished ones are then moved to the top of
    // their column, rows are renumbered, and only then do pieces fall towards the new targets.
    // Bolts and effects come last and use the settled positions.
    void Update() override {
        float dt = Time::deltaTime;
        clock += dt;
        if (clock >= nextPop) {  // a match of three to five in a row
            nextPop = clock + 0.25f + 0.3f * Rand();
            // The run is 3 to 5 long and x0 keeps it on the board: 9 columns and a length of 5
            // allow starts 0 to 4. This needs at least five columns, since Pop indexes the columns
            // unchecked.
            int len = 3 + int(Rand() * 3), row = int(Rand() * board->rows), x0 = int(Rand() * (board->columns - len + 1));
            for (int x = x0; x < x0 + len; ++x) Pop(x, row);
            GameObject* t = gameObject->world->CreateGameObject("Score");
            t->transform->localPosition = board->CellPosition(x0 + len / 2, row);
            auto* tm = t->AddComponent<TextMesh>();
            tm->text = std::to_string(60 * len);
            tm->color = Color(1, 0.92f, 0.45f, 1);
            tm->sortingLayerName = "Effects";
            fx.push_back({Ref<GameObject>(t), clock, 0.8f});
        }
        if (clock >= nextBlast) {  // a line bomb goes off, a colour bomb throws lightning
            nextBlast = clock + 1.5f + Rand();
            int row = int(Rand() * board->rows);
            Vector3 at = board->CellPosition(board->columns / 2, row);
            fx.push_back({Ref<GameObject>(Sprite("HLineEffect", at, {board->cell * 9.5f, board->cell * 1.3f}, "Effects")), clock, 0.5f});
            for (int x = 0; x < board->columns; ++x) Pop(x, row);
            boltsUntil = clock + 0.6f;
            for (auto& b : bolts) b->SetActive(true);
        }
        // Finished pops leave their column: pieces above fall, the popped one drops in from the top.
        for (int x = 0; x < board->columns; ++x) {
            auto& col = columns[size_t(x)];
            for (size_t i = 0; i < col.size(); ++i) {
                Falling& f = pieces[size_t(col[i])];
                // Still alive, or still playing its pop.
                if (f.deathAt < 0 || clock < f.deathAt) continue;
                int id = col[i];
                // f refers into pieces, not col, so it survives the erase; the index has to be
                // copied out beforehand. Moving it to the back makes the piece the topmost of its
                // column.
                col.erase(col.begin() + ptrdiff_t(i));
                col.push_back(id);
                f.deathAt = -1;
                auto* sk = f.piece->GetComponent<SkeletonAnimation>();
                sk->skeletonName = std::string("SimpleChip") + kColours[int(Rand() * 6) % 6];
                sk->SetAnimation(0, "basic", false);
                // Spawning one cell above the highest piece keeps several refills of one column
                // apart. With 9 rows and a cell of 0.7 the top cell is at 2.8, so the first starts
                // at 3.5 and the second at 4.2.
                float topY = 0;
                for (int other : col)
                    if (other != id) topY = std::max(topY, pieces[size_t(other)].piece->transform->localPosition.y);
                Vector3 spawn = board->CellPosition(x, board->rows - 1);
                spawn.y = std::max(spawn.y, topY) + board->cell;
                f.piece->transform->localPosition = spawn;
                f.velocity = 0;
                // The next piece has slid into index i, so it must be looked at again. At 0 the
                // unsigned value wraps and the loop's ++i brings it back to 0.
                --i;
            }
            // Rows are simply list positions, so gaps left by empty cells in the starting layout
            // close up too, from the first Update on.
            for (size_t i = 0; i < col.size(); ++i) pieces[size_t(col[i])].row = int(i);
        }
        for (Falling& f : pieces) {
            if (f.deathAt >= 0) continue;
            Vector3 pos = f.piece->transform->localPosition;
            float target = board->CellPosition(f.column, f.row).y;
            if (pos.y <= target) continue;
            // Gains 20 units a second each second up to 17, so full speed takes 0.85 seconds. The
            // step may overshoot, hence the snap to target below, which also makes the landing
            // clip play once per fall.
            f.velocity = std::min(17.f, f.velocity + 20.f * dt);
            pos.y -= f.velocity * dt;
            if (pos.y <= target) {
                pos.y = target;
                f.velocity = 0;
                f.piece->GetComponent<SkeletonAnimation>()->SetAnimation(0, "drop", false);
            }
            f.piece->transform->localPosition = pos;
        }
        bool boltsOn = clock < boltsUntil;
        for (size_t k = 0; k < bolts.size(); ++k) {
            if (!boltsOn) {
                bolts[k]->SetActive(false);
                continue;
            }
            auto* l = bolts[k]->GetComponent<LineRenderer>();
            Vector3 a = board->CellPosition(board->columns / 2, board->rows / 2);
            // Spreads the bolts over the pieces: with 81 of them, indices 5, 22, 39 and 56. The
            // board needs at least one piece, or the modulo divides by zero.
            Vector3 b = pieces[(k * 17 + 5) % pieces.size()].piece->transform->position();
            float d = Vector3::Distance(a, b);
            for (int i = 0; i < 5; ++i) {
                Vector3 p = Vector3::LerpUnclamped(a, b, float(i) / 4.f);
                // The ends stay fixed; the three inner points shift by up to a tenth of the bolt's
                // length on each axis, drawn anew each frame so that it flickers.
                if (i > 0 && i < 4) p += Vector3{d * (2 * Rand() - 1) * 0.1f, d * (2 * Rand() - 1) * 0.1f, 0};
                l->SetPosition(i, p);
            }
        }
        for (size_t i = 0; i < fx.size();) {
            float age = (clock - fx[i].born) / fx[i].life;
            // The reference is tested before any use, so an effect whose object is already gone is
            // just dropped. Erasing moves the next entry to i, hence no increment on this path.
            if (!fx[i].go || age >= 1) {
                if (fx[i].go) Destroy(fx[i].go.get());
                fx.erase(fx.begin() + ptrdiff_t(i));
                continue;
            }
            if (auto* s = fx[i].go->GetComponent<SpriteRenderer>()) {
                s->color.a = 1 - age;
                float grow = 0.8f + 0.4f * age;
                fx[i].go->transform->localScale = {grow, grow, 1};
            } else if (auto* t = fx[i].go->GetComponent<TextMesh>()) {
                // Squaring keeps the score readable for longer than the sprites: at half its life
                // the alpha is 0.75 rather than 0.5.
                t->color.a = 1 - age * age;
                fx[i].go->transform->localPosition.y += dt * 0.9f;
            }
            ++i;
        }
    }
};
}  // namespace

// Centres the board on the origin: 9 columns of 0.7 put column 0 at -2.8 and column 4 at 0, while
// 8 columns put 3 and 4 at -0.35 and 0.35. Columns and rows must be final before the first call.
Vector3 Board::CellPosition(int x, int y) const {
    return {(float(x) - float(columns - 1) / 2.f) * cell, (float(y) - float(rows - 1) / 2.f) * cell, 0};
}

void RegisterPieceSkeletons(float size) {
    const std::vector<SkeletonClip> clips = {
        {"basic", 0.6f, ClipEffect::None},      {"basic2", 0.6f, ClipEffect::Bounce}, {"drop", 0.3f, ClipEffect::Squash},
        {"hint", 0.8f, ClipEffect::Pulse},      {"death", 0.35f, ClipEffect::Pop},    {"collect", 0.6f, ClipEffect::Glow},
        {"wing_jump", 0.6f, ClipEffect::Flap},  {"hit", 0.3f, ClipEffect::Shake},
    };
    for (const std::string& name : ArtCatalog::Get().Names()) {
        const ArtInfo* a = ArtCatalog::Get().Find(name);
        // Names with '#' are skins of another entry, gathered by the inner loop: "Stone#basic"
        // becomes the skin "basic" of "Stone". They get no skeleton of their own.
        if (!a || a->group != "Pieces" || name.find('#') != std::string::npos) continue;
        SkeletonData d;
        d.name = name;
        d.clips = clips;
        d.size = size;
        for (const std::string& other : ArtCatalog::Get().Names())
            if (other.size() > name.size() + 1 && other.compare(0, name.size() + 1, name + "#") == 0)
                d.skins.push_back(other.substr(name.size() + 1));
        SkeletonData::Register(std::move(d));
    }
}

Board BuildBoard(World& world, const std::vector<std::string>& rows, float cell) {
    Board b;
    b.cell = cell;
    b.rows = int(rows.size());
    std::vector<std::vector<std::string>> grid;
    // Every row is measured before anything is placed, because the widest one sets the centring.
    // Shorter rows start at the left and count as having no cells beyond their end.
    for (const auto& r : rows) {
        grid.push_back(Split(r));
        b.columns = std::max(b.columns, int(grid.back().size()));
    }
    RegisterPieceSkeletons(cell);

    GameObject* camObj = world.CreateGameObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform->localPosition = {0, 0, -10};
    b.camera = camObj->AddComponent<Camera>();
    float aspect = float(Screen::width) / float(std::max(Screen::height, 1));
    float framed = (9 + 0.7f) * cell;
    // Half the view's height, the larger of what the width and the rows need. At an aspect of
    // 0.5625 with 9 rows of 0.7, the width asks for 6.79 / 1.125 = 6.04 and the rows for 3.675, so
    // the width decides.
    b.camera->orthographicSize = std::max(framed / (2 * aspect), (b.rows + 1.5f) * cell / 2);
    b.camera->backgroundColor = Color(0.14f, 0.12f, 0.25f, 1);

    GameObject* bg = world.CreateGameObject("FieldBackground");
    auto* bgs = bg->AddComponent<SpriteRenderer>();
    bgs->sprite = "FieldBackground";
    bgs->sortingLayerName = "Background";
    float viewH = 2 * b.camera->orthographicSize;
    bgs->size = {viewH * aspect, viewH};

    b.root = world.CreateGameObject("Slots");
    for (int row = 0; row < b.rows; ++row) {
        // Text runs from the top down but y counts from the bottom up: of 9 rows, the first is y =
        // 8.
        int y = b.rows - 1 - row;
        for (int x = 0; x < int(grid[size_t(row)].size()); ++x) {
            const std::string& tok = grid[size_t(row)][size_t(x)];
            if (tok == "#") continue;
            GameObject* slot = world.CreateGameObject("Slot_" + std::to_string(x) + "x" + std::to_string(y), b.root->transform);
            slot->transform->localPosition = b.CellPosition(x, y);
            auto* sr = slot->AddComponent<SpriteRenderer>();
            sr->sprite = (x + y) % 2 ? "SlotEmpty1" : "SlotEmpty0";
            sr->sortingLayerName = "Slots";
            sr->size = {cell, cell};
            b.cells.push_back(slot);
            Piece p;
            // A token that does not parse, such as ".", leaves the slot empty but still part of
            // the board.
            if (ParseToken(tok, p)) b.pieces.push_back(MakePiece(world, slot->transform, p));
        }
    }
    // Walls round the outline of the board (a side without a neighbouring cell).
    auto has = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= b.columns || y >= b.rows) return false;
        const auto& r = grid[size_t(b.rows - 1 - y)];
        return x < int(r.size()) && r[size_t(x)] != "#";
    };
    for (GameObject* slot : b.cells) {
        Vector3 p = slot->transform->localPosition;
        int x = int(std::lround(p.x / cell + float(b.columns - 1) / 2.f)), y = int(std::lround(p.y / cell + float(b.rows - 1) / 2.f));
        const int dirs[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        for (const auto& d : dirs) {
            if (has(x + d[0], y + d[1])) continue;
            GameObject* wall = world.CreateGameObject("Wall", slot->transform);
            wall->transform->localPosition = {d[0] * cell * 0.5f, d[1] * cell * 0.5f, 0};
            // The sprite is laid out lengthwise along x, so walls on the left and right sides are
            // turned upright. Being 1.12 cells long, they overlap at the corners.
            if (d[0] != 0) wall->transform->localEulerAngles = {0, 0, 90};
            auto* ws = wall->AddComponent<SpriteRenderer>();
            ws->sprite = "Wall";
            ws->sortingLayerName = "Slots";
            ws->sortingOrder = 5;
            ws->size = {cell * 1.12f, cell * 0.16f};
        }
    }
    return b;
}

void AddCascade(World& world, Board& board, unsigned seed) {
    GameObject* go = world.CreateGameObject("Cascade");
    auto* c = go->AddComponent<Cascade>();
    // Both fields must be set before Start runs, as it reads board at once.
    c->board = &board;
    c->state = seed;
}

}  // namespace Kestrel::Platform::Demo
