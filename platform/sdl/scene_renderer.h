#pragma once
// Draws what the scene holds: world renderers (sprites, skeleton stand-ins with their sampled
// pose, lines, world text) through the main camera in sorting order, then the interface
// (canvases by sorting order, elements depth first). World renderers on the "UI" layer — pieces
// flying to the goal icons — are drawn over the interface; canvases with a negative sorting
// order (the picture behind the board) under the world.
#include <vector>

#include "engine/math.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/text_renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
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
    void Invalidate() { wholeFrame_ = true; }
    // Off: every frame is drawn whole (for comparisons); on by default with the software
    // renderer, the only one whose frame is kept between frames.
    void SetPartialRedraw(bool on) { partial_ = on && retained_; }

    struct Stats {
        int draws = 0;         // texture copies and geometry batches of the last frame
        int64_t redrawn = 0;   // pixels of the screen drawn again in the last frame
        bool whole = false;    // the last frame was drawn whole
    };
    const Stats& stats() const { return stats_; }

private:
    struct Item {
        Engine::Renderer* renderer;
        int layer, order, seq;
    };
    // One draw of the frame, as recorded before anything is drawn.
    struct Command {
        enum Kind : uint8_t { Fill, Copy, CopyEx, Geometry } kind;
        bool clear = false;  // the fill that clears the frame
        uint8_t r = 255, g = 255, b = 255, a = 255;  // colour modulation, or the fill colour
        int blend = 0;
        SDL_Texture* texture = nullptr;
        uint64_t textureId = 0;
        int src[4] = {0, 0, 0, 0};  // x, y, w, h in the texture
        int dst[4] = {0, 0, 0, 0};  // whole-pixel destination of a copy or fill
        float dstF[4] = {0, 0, 0, 0};  // destination of a rotated copy
        double angle = 0;
        int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        int bounds[4] = {0, 0, 0, 0};  // every screen pixel it may touch, clipped to the screen
        uint64_t hash = 0;
        // Filled in when drawn: the 1:1 picture a scaled copy draws from.
        SDL_Texture* drawTexture = nullptr;
        int drawSrc[4] = {0, 0, 0, 0};
    };
    struct Drawn {
        uint64_t hash;
        int bounds[4];
    };
    struct StretchKey {
        uint64_t textureId;
        int sx, sy, sw, sh, w, h;
        bool operator==(const StretchKey&) const = default;
    };
    struct StretchHash {
        size_t operator()(const StretchKey& k) const;
    };
    struct Stretched {
        SDL_Texture* texture = nullptr;  // null: seen, not kept yet
        uint64_t lastUsed = 0;
    };
    struct Scratch {
        SDL_Texture* texture;
        int w, h;
        bool inUse;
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

    // Recording.
    void PushCopy(SDL_Texture* texture, uint64_t id, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                  Engine::Color tint, int blend);
    void PushCopyEx(const TextureRegion& r, float dx, float dy, float dw, float dh, double angle, Engine::Color tint,
                    int blend);
    void PushGeometry(SDL_Texture* texture, uint64_t id, const std::vector<SDL_Vertex>& verts,
                      const std::vector<int>& indices, Engine::Color tint, int blend);
    void Finish(Command& c);
    // Drawing the recorded frame.
    void Flush();
    bool FindDirty(int w, int h);
    void PrepareStretches(bool whole, int from);
    static bool SameAs(const Command& c, const Drawn& d);
    // Drawn clipped to their bounds, never clipped to a part of the frame.
    static bool Turned(const Command& c) { return c.kind == Command::CopyEx || c.kind == Command::Geometry; }
    void Remember(std::vector<Drawn>& out, size_t count) const;
    bool KeepBelow(int w, int h, int count);
    void CopyBelow(const int* rect);
    void StretchCopy(Command& c);
    void Execute(Command& c);
    void ExecuteWhole(Command& c);
    void ReleaseStretches();

    bool retained_ = false;  // the software renderer: the screen keeps the last frame
    bool partial_ = false;
    bool wholeFrame_ = true;
    uint64_t frame_ = 0;
    int lastW_ = 0, lastH_ = 0;
    std::vector<Command> commands_;
    std::vector<SDL_Vertex> geometry_;
    std::vector<int> geometryIndices_;
    std::vector<Drawn> last_;
    std::vector<uint8_t> matchedOld_, matchedNew_;
    std::vector<int> trace_, front_;
    std::vector<uint8_t> tiles_;
    std::vector<int> rects_;  // the area drawn again: rectangles, x y w h
    std::vector<int> openRuns_, nextRuns_;
    std::unordered_map<StretchKey, Stretched, StretchHash> stretched_;
    int64_t stretchedPixels_ = 0;
    std::vector<Scratch> scratch_;  // this frame's one-off stretches
    int commonPrefix_ = 0;           // first commands the same as the last frame's
    SDL_Texture* belowTexture_ = nullptr;  // the screen after the commands in below_
    int belowW_ = 0, belowH_ = 0;
    std::vector<Drawn> below_;

    SDL_Renderer* renderer_;
    Engine::Color background_;
    bool clearPending_ = false;
    ArtLibrary& art_;
    TextRenderer& text_;
    View view_;
    Stats stats_;
    int uiLayer_;
    std::vector<Item> items_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    std::vector<Engine::Canvas*> canvases_;
    std::vector<Engine::Vector2> points_;
};

}  // namespace Kestrel::Platform
