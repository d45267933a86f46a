#pragma once
// Draws what the scene holds: world renderers (sprites, skeleton stand-ins with their sampled
// pose, lines, world text) through the main camera in sorting order, then the interface
// (canvases by sorting order, elements depth first). World renderers on the "UI" layer — pieces
// flying to the goal icons — are drawn over the interface; canvases with a negative sorting
// order (the picture behind the board) under the world. The draws become the commands of a
// TileCompositor, which puts the frame on the screen.
#include <optional>
#include <vector>

#include "engine/math.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/tile_compositor.h"

struct SDL_Renderer;
struct SDL_Vertex;

namespace Kestrel::Engine {
class Renderer;
class SpriteRenderer;
class MeshRenderer;
class SkeletonAnimation;
class LineRenderer;
class TextMesh;
class Transform;
class Image;
class Text;
class Canvas;
}  // namespace Kestrel::Engine

namespace Kestrel::Platform {

class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, ArtLibrary& art, TextRenderer& text);
    ~SceneRenderer();

    // Clears to the camera's background and draws the frame (not presented).
    void Draw();
    // The next frame is drawn whole: what the screen holds is no longer the last frame (the
    // window was resized or uncovered, something else drew on it).
    void Invalidate() { compositor_.Invalidate(); }
    // Off: every frame is drawn whole (for comparisons); on by default with the software
    // renderer, the only one whose frame is kept between frames.
    void SetPartialRedraw(bool on) { compositor_.SetPartialRedraw(on); }
    // The part of the output the game is drawn into; the bars around it are drawn here too.
    // Until it is set the game fills the output.
    void SetPlacement(const Letterbox& box);

    using Stats = TileCompositor::Stats;
    const Stats& stats() const { return compositor_.stats(); }
    const std::vector<int>& redrawnRects() const { return compositor_.redrawnRects(); }

private:
    struct Item {
        Engine::Renderer* renderer;
        int layer, order, seq;
    };
    struct View {
        float cx = 0, cy = 0, ppu = 1, w = 1, h = 1;
        bool valid = false;
    };

    void DrawWorld(bool overInterface);
    void DrawSprite(Engine::SpriteRenderer* s);
    void DrawSkeleton(Engine::MeshRenderer* m, Engine::SkeletonAnimation* skeleton);
    void DrawLine(Engine::LineRenderer* l);
    void DrawTextMesh(Engine::TextMesh* t);
    enum class Pass { Front, FindBehind, Behind };
    void CollectCanvases();
    void DrawInterface(bool behindWorld);
    void VisitInterface(Engine::Transform* t, float alpha, Pass pass);
    void DrawImage(Engine::Image* image, float alpha);
    void DrawText(Engine::Text* text, float alpha);

    Engine::Vector2 ToScreen(Engine::Vector3 world) const;
    // Copies the art so that its local x axis spans `ax` and its local y axis spans `ay`
    // (screen pixel vectors from the centre's edge to edge).
    void Blit(const ArtInfo& art, Engine::Vector2 centre, Engine::Vector2 ax, Engine::Vector2 ay, Engine::Color tint,
              bool additive, bool steady = true);
    void CopyRect(const TextureRegion& r, int sx, int sy, int sw, int sh, float dx, float dy, float dw, float dh,
                  Engine::Color tint, bool additive);
    void CopyRectMode(const TextureRegion& r, int sx, int sy, int sw, int sh, float dx, float dy, float dw, float dh,
                      Engine::Color tint, int blend);

    void ClearIfPending(bool coveredByOpaqueCopy);
    bool SnapToPixels(float dx, float dy, float dw, float dh, Engine::Color tint, int blend, int out[4]);
    // A solid picture: with the software renderer, a blended fill gives the same pixels as a
    // tinted copy of opaque white, several times faster.
    void FillSolid(const TextureRegion& r, float dx, float dy, float dw, float dh, Engine::Color tint, int blend);

    TileCompositor compositor_;
    SDL_Renderer* renderer_;
    std::optional<Letterbox> placement_;
    Engine::Color background_;
    bool clearPending_ = false;
    ArtLibrary& art_;
    TextRenderer& text_;
    View view_;
    // World pieces on this sorting layer and above are drawn over the interface: the cells a
    // tutorial lifts above its backdrop, and pieces flying to the interface.
    int overInterfaceLayer_;
    std::vector<Item> items_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    std::vector<Engine::Canvas*> canvases_;
    std::vector<Engine::Vector2> points_;
};

}  // namespace Kestrel::Platform
