#pragma once
// Records a frame as a list of draw commands, each hashed with the screen pixels it may touch,
// and then draws it. With the software renderer the screen still holds the last frame, so only
// the 16-pixel tiles under commands that appeared, vanished or changed since then are drawn
// again; a frame that changed too much, or whose size changed, is drawn whole. Scaled copies are
// drawn from pictures stretched once to their drawn size, and when the first commands of a frame
// stay the same while the rest changes (a page fading in over a board at rest), the picture they
// make is kept and copied instead of drawn again. A frame the same as the last one is not drawn at
// all, with any renderer: the screen shows it already and needs no present.
//
// The frame may fill only part of the screen (the portrait frame in a window of another shape):
// it is then drawn through a viewport at its place, and the rest of the screen, the surround, is
// drawn with every frame that is drawn whole (never by the partial redraws, which stay inside
// the frame).
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace Kestrel::Platform {

class TileCompositor {
public:
    explicit TileCompositor(SDL_Renderer* renderer);
    ~TileCompositor();
    TileCompositor(const TileCompositor&) = delete;
    TileCompositor& operator=(const TileCompositor&) = delete;

    // The software renderer: the screen keeps the last frame, so drawing over what changed works.
    bool retained() const { return retained_; }
    // The next frame is drawn whole.
    void Invalidate() { wholeFrame_ = true; }
    // Off: every frame is drawn whole, unchanged ones too; partial redraws are never on unless
    // the screen keeps the last frame.
    void SetPartialRedraw(bool on) {
        redrawAll_ = !on;
        partial_ = on && retained_;
    }

    // The frame's place on a screen of outW x outH pixels, its top-left corner at (x, y); until
    // this is called the frame is the whole screen. The surround is triangles in screen pixels
    // with vertex colours (blended), drawn outside the frame.
    void SetPlacement(int x, int y, int outW, int outH);
    void SetSurround(std::vector<SDL_Vertex> verts, std::vector<int> indices);

    struct Stats {
        int draws = 0;         // texture copies and geometry batches of the last frame
        int64_t redrawn = 0;   // pixels of the screen drawn again in the last frame
        bool whole = false;    // the last frame was drawn whole (the surround with it)
        bool changed = false;  // the last frame drew anything: the screen needs presenting
    };
    const Stats& stats() const { return stats_; }
    // The parts of the frame drawn again by the last frame when it was not drawn whole:
    // rectangles x, y, w, h in frame pixels (add the placement for screen pixels).
    const std::vector<int>& redrawnRects() const { return rects_; }

    // Colour modulation of a copy, or the colour of a fill.
    struct Rgba {
        uint8_t r = 255, g = 255, b = 255, a = 255;
    };

    // Starts recording a frame of w x h pixels; nothing is drawn until EndFrame.
    void BeginFrame(int w, int h);
    // The frame's background over the whole screen, replacing what was there.
    void Clear(uint8_t r, uint8_t g, uint8_t b);
    // Rectangles are x, y, w, h in whole pixels (source rectangles in the texture); `blend` is an
    // SDL_BlendMode. `id` names the texture's content for the comparison with the last frame.
    void Fill(const int dst[4], Rgba colour, int blend);
    void Copy(SDL_Texture* texture, uint64_t id, const int src[4], const int dst[4], Rgba tint, int blend);
    // A copy turned by `angle` degrees about the centre of `dst`.
    void CopyEx(SDL_Texture* texture, uint64_t id, const int src[4], const float dst[4], double angle, Rgba tint, int blend);
    // Triangles in screen pixels; no texture: vertex colours only.
    void Geometry(SDL_Texture* texture, uint64_t id, const std::vector<SDL_Vertex>& verts, const std::vector<int>& indices,
                  Rgba tint, int blend);
    // Draws the recorded frame (not presented).
    void EndFrame();

private:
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

    static void SetColour(Command& c, Rgba colour);
    void Finish(Command& c);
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
    void ReleaseIdle();
    bool SameAsLast(int w, int h) const;
    void UseViewport();
    void ReleaseViewport();
    void DrawSurround();

    SDL_Renderer* renderer_;
    bool retained_ = false;
    bool partial_ = false;
    bool redrawAll_ = false;
    bool wholeFrame_ = true;
    bool placed_ = false;  // SetPlacement was called: the frame is drawn through a viewport
    int placeX_ = 0, placeY_ = 0, outW_ = 0, outH_ = 0;
    std::vector<SDL_Vertex> surround_;
    std::vector<int> surroundIndices_;
    Stats stats_;
    uint64_t frame_ = 0;
    int w_ = 1, h_ = 1;  // the frame being recorded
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
};

}  // namespace Kestrel::Platform
