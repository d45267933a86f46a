// plumtide-gallery: renders the game's art for review by eye.
//   --out FILE      every art name in a labelled grid (default gallery.png)
//   --cell PX       side of one grid cell (default 112)
//   --only TEXT     only names containing TEXT
//   --scene FILE    a sample board at 720 x 1280 through the game's renderer
//   --poses FILE    pieces sampled along each animation clip (one row per clip)
//   --window        draw the scene in a window with the best renderer SDL offers (GPU when
//                   there is one) instead of the software renderer off-screen
//   --map DIR       the level map: every location with its buttons, stars, icons and
//                   decorations, stacks of locations and screens of several window shapes as
//                   the map shows them, the board backgrounds and the map pieces, as PNGs in
//                   DIR; prints how long each location takes to paint
//   --map-json      prints the map's layout file (content/config/map.json) as the art draws it
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/art_map.h"
#include "tools/gallery/map_sheets.h"
#include "platform/sdl/demo_scene.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/text_renderer.h"

using namespace Kestrel;
using namespace Kestrel::Platform;

namespace {
// Draws straight to the renderer of an off-screen platform sized to fit the grid: ten columns,
// with a label strip of 22 pixels under every cell. Returns 0 once the picture is saved and 1 when
// opening or saving fails.
int Grid(const std::string& out, int cell, const std::string& only) {
    std::vector<const ArtInfo*> arts;
    for (const std::string& n : ArtCatalog::Get().Names())
        if (only.empty() || n.find(only) != std::string::npos) arts.push_back(ArtCatalog::Get().Find(n));
    // The placeholder goes in whatever the filter says, so the list isn't empty and the picture
    // has at least one row even when no name matches. The count printed at the end takes it off
    // again.
    arts.push_back(&ArtCatalog::Get().placeholder());
    const int columns = 10, label = 22;
    // Rounds up so that a part-filled last row gets its space: 21 entries give 30 / 10 = 3 rows.
    int rows = int((arts.size() + columns - 1) / columns);
    SdlPlatform platform;
    PlatformOptions o;
    o.offscreen = true;
    o.audio = false;
    o.width = columns * cell;
    o.height = rows * (cell + label);
    std::string err;
    if (!platform.Open(o, &err)) {
        std::fprintf(stderr, "plumtide-gallery: %s\n", err.c_str());
        return 1;
    }
    SDL_Renderer* r = platform.renderer();
    SDL_SetRenderDrawColor(r, 38, 34, 60, 255);
    SDL_RenderClear(r);
    for (size_t i = 0; i < arts.size(); ++i) {
        int cx = int(i % columns) * cell, cy = int(i / columns) * (cell + label);
        // A checker behind each picture shows its transparency.
        for (int y = 0; y < cell; y += 16)
            for (int x = 0; x < cell; x += 16) {
                bool dark = ((x + y) / 16) % 2;
                SDL_SetRenderDrawColor(r, dark ? 52 : 64, dark ? 48 : 60, dark ? 80 : 94, 255);
                // Cuts the last square at the cell's edge so it can't spill into the neighbour or
                // the label. A cell of 112 holds exactly seven squares; one of 100 ends with a
                // strip 4 pixels wide.
                SDL_Rect q{cx + x, cy + y, std::min(16, cell - x), std::min(16, cell - y)};
                SDL_RenderFillRect(r, &q);
            }
        const ArtInfo& a = *arts[i];
        // Leaves 8 percent free on every side and fits the longer side of the picture to the rest.
        // In a cell of 112 that is about 94 pixels, so art with an aspect of 2 is drawn at about
        // 94 x 47.
        float pad = cell * 0.08f;
        float w = cell - 2 * pad, h = w;
        if (a.aspect > 1) h = w / a.aspect;
        if (a.aspect < 1) w = h * a.aspect;
        TextureRegion reg = platform.art().Get(a, w, h);
        if (reg) {
            // SDL keeps blend mode, colour and alpha on the texture and not on the renderer, so
            // they are set before each copy instead of relying on what an earlier use left there.
            SDL_SetTextureBlendMode(reg.texture, a.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(reg.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(reg.texture, 255);
            SDL_Rect src{reg.x, reg.y, reg.w, reg.h};
            SDL_Rect dst{cx + int((cell - w) / 2), cy + int((cell - h) / 2), int(w), int(h)};
            SDL_RenderCopy(r, reg.texture, &src, &dst);
        }
        TextStyle style;
        style.sizePx = 11;
        style.wrapWidth = cell - 4;
        TextTexture t = platform.text().Get(a.name, style);
        if (t) {
            // The text texture carries a border of t.pad pixels, so shifting by it puts the
            // letters themselves 2 pixels inside the cell. Source and target take the same limited
            // height, which crops a long wrapped name instead of squashing it.
            SDL_Rect dst{cx + 2 - t.pad, cy + cell + 2 - t.pad, t.w, std::min(t.h, label + t.pad)};
            SDL_Rect src{0, 0, t.w, dst.h};
            SDL_RenderCopy(r, t.texture, &src, &dst);
        }
    }
    if (!platform.Screenshot(out, &err)) {
        std::fprintf(stderr, "plumtide-gallery: %s\n", err.c_str());
        return 1;
    }
    std::printf("%zu art names -> %s (%zu rasters)\n", arts.size() - 1, out.c_str(), platform.art().rasterCount());
    return 0;
}

// Builds a demo board, lays sample overlays on it, runs the world for a moment and saves what the
// game's renderer draws. With `window` set it goes through an on-screen window instead of the
// off-screen renderer, and the printed renderer name tells which one drew the picture.
int Scene(const std::string& out, bool window) {
    Engine::Screen::width = 720;
    Engine::Screen::height = 1280;
    SdlPlatform platform;
    PlatformOptions o;
    o.offscreen = !window;
    o.fitToDisplay = false;
    o.audio = false;
    std::string err;
    if (!platform.Open(o, &err)) {
        std::fprintf(stderr, "plumtide-gallery: %s\n", err.c_str());
        return 1;
    }
    Engine::World world;
    // Nine rows of nine entries. An entry's second character takes the place of a blank, which
    // keeps the columns lined up.
    Demo::Board board = Demo::BuildBoard(world, {
        "R  O  Y  G  B  P  R  O  Y",
        "O  Y- G| B+ P* R@ OL YB U",
        "Y  G  B  P  R  O  Y  G  B",
        "G  B  S  S2 s  P  R  O  Y",
        "#  P  R  O  Y  G  B  P  #",
        "P  R  O  Y  G  B  P  R  O",
        "R  O  Y  G  B  P  R  O  Y",
        "O  Y  G  B  P  R  O  Y  G",
        "Y  G  B  P  R  O  Y  G  B",
    });
    // Lays one more sprite over cell (x, y). It is a child of the board's root, so its position is
    // in the board's own coordinates, and its size is a fraction of the cell so it follows the
    // board's scale. `order` sorts it within its layer.
    auto decorate = [&](int x, int y, const char* sprite, const char* layer, float scale, int order = 0) {
        Engine::GameObject* go = world.CreateGameObject(sprite, board.root->transform);
        go->transform->localPosition = board.CellPosition(x, y);
        auto* s = go->AddComponent<Engine::SpriteRenderer>();
        s->sprite = sprite;
        s->sortingLayerName = layer;
        s->sortingOrder = order;
        s->size = {board.cell * scale, board.cell * scale};
        return go;
    };
    decorate(0, 0, "Biscuit#2", "Slots", 1.0f, 2);
    decorate(1, 0, "Glass", "Slots", 1.0f, 2);
    decorate(2, 0, "Jam A", "Slots", 0.9f, 1);
    decorate(3, 0, "Jam B", "Slots", 0.9f, 1);
    decorate(4, 1, "GameCursor", "Foreground", 1.0f);
    decorate(6, 0, "SugarDrop", "Slots", 1.0f, 3);
    decorate(8, 8, "Warp", "Slots", 1.0f, 3);
    decorate(7, 2, "Bag", "SlotFront", 0.9f);
    decorate(8, 2, "Chocolate", "SlotFront", 0.92f);
    decorate(0, 6, "Block#3", "SlotFront", 0.92f);
    decorate(5, 0, "Weed", "SlotFront", 0.9f);
    Engine::GameObject* textObj = world.CreateGameObject("Score", board.root->transform);
    textObj->transform->localPosition = board.CellPosition(4, 6);
    auto* tm = textObj->AddComponent<Engine::TextMesh>();
    tm->text = "+360";
    tm->color = {1, 0.9f, 0.4f, 1};
    tm->sortingLayerName = "Effects";
    platform.Attach(world);
    // Twelve ticks of 1/60 s move the world on by 0.2 s before the picture is taken.
    for (int f = 0; f < 12; ++f) world.Tick(1.f / 60.f);
    if (!platform.Screenshot(out, &err)) {
        std::fprintf(stderr, "plumtide-gallery: %s\n", err.c_str());
        return 1;
    }
    std::printf("scene -> %s (%s renderer, %d draws)\n", out.c_str(), platform.rendererName().c_str(), platform.scene().stats().draws);
    return 0;
}

// Shows a clip as a row of eight still poses, from its start at the left to its end at the right.
int Poses(const std::string& out) {
    const char* clips[] = {"drop", "hint", "death", "collect", "wing_jump", "hit", "basic2"};
    const char* pieces[] = {"SimpleChipRed", "SimpleChipBlue", "SimpleChipYellow", "SimpleChipGreen", "LadybirdPurple", "Stone", "BunnyChipOrange"};
    // Row r plays clips[r] on pieces[r], so `rows` must match the length of both arrays; adding a
    // clip also needs a piece and a higher count.
    const int steps = 8, rows = 7;
    Engine::Screen::width = 80 * steps;
    Engine::Screen::height = 80 * rows;
    SdlPlatform platform;
    PlatformOptions o;
    o.offscreen = true;
    o.audio = false;
    o.width = Engine::Screen::width;
    o.height = Engine::Screen::height;
    std::string err;
    if (!platform.Open(o, &err)) {
        std::fprintf(stderr, "plumtide-gallery: %s\n", err.c_str());
        return 1;
    }
    Engine::World world;
    Demo::RegisterPieceSkeletons(0.7f);
    Engine::GameObject* cam = world.CreateGameObject("Camera");
    // Centres the camera on a sheet of 8 x 7 world units and makes the view 7 units tall. At 80
    // pixels a unit, every pose gets a square of 80 x 80.
    cam->transform->localPosition = {float(steps) / 2, float(rows) / 2, -10};
    auto* c = cam->AddComponent<Engine::Camera>();
    c->orthographicSize = float(rows) / 2;
    std::vector<std::pair<Engine::SkeletonAnimation*, float>> poses;
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < steps; ++s) {
            Engine::GameObject* go = world.CreateGameObject(pieces[r]);
            // World y points up, so the row is subtracted: row 0 sits at y = 6.5, at the top of
            // the sheet.
            go->transform->localPosition = {s + 0.5f, rows - r - 0.5f, 0};
            go->AddComponent<Engine::MeshRenderer>();
            auto* sk = go->AddComponent<Engine::SkeletonAnimation>();
            sk->skeletonName = pieces[r];
            sk->timeScale = 0;  // held at the sampled time
            auto e = sk->SetAnimation(0, clips[r], false);
            // Spreads the samples evenly over the clip: column 0 is at time 0 and column 7 at
            // 0.999 of the duration, just short of the end. Column 3 of a one-second clip shows
            // about 0.43 s.
            if (e) e->time = e->duration * float(s) / float(steps - 1) * 0.999f;
        }
    platform.Attach(world);
    // One tick is enough to pose the skeletons, as their time stands still.
    world.Tick(1.f / 60.f);
    if (!platform.Screenshot(out, &err)) {
        std::fprintf(stderr, "plumtide-gallery: %s\n", err.c_str());
        return 1;
    }
    std::printf("poses -> %s\n", out.c_str());
    return 0;
}
}  // namespace

// Exit codes: 0 for success, 1 when a picture could not be made, 2 for a wrong command line.
int main(int argc, char** argv) {
    std::string out = "gallery.png", scene, poses, only;
    int cell = 112;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on to the value, so the loop doesn't read it again as an option. Without a
        // value the program ends here, before anything is drawn.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "plumtide-gallery: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out") out = next();
        else if (a == "--cell") cell = std::max(32, std::atoi(next().c_str()));
        else if (a == "--only") only = next();
        else if (a == "--scene") scene = next();
        else if (a == "--poses") poses = next();
        else if (a == "--window") window = true;
        else if (a == "--map") return Gallery::MapSheets(next());
        else if (a == "--map-json") {
            // This option and --map act as soon as they are met, so options after them are not
            // read.
            std::fputs(MapArt::MapJson().c_str(), stdout);
            return 0;
        }
        else {
            std::fprintf(stderr, "usage: plumtide-gallery [--out FILE] [--cell PX] [--only TEXT] [--scene FILE [--window]] [--poses FILE] [--map DIR] [--map-json]\n");
            return 2;
        }
    }
    // With several modes given, the scene wins over the poses and the poses over the grid.
    // --window matters to the scene alone, and --cell and --only to the grid.
    if (!scene.empty()) return Scene(scene, window);
    if (!poses.empty()) return Poses(poses);
    return Grid(out, cell, only);
}
