/*
 * Turns the scene's renderers and canvases into copy, fill and triangle commands for the
 * compositor, once per call to Draw. Draw fixes the view first, gathers the visible world items
 * and the root canvases in drawing order, then runs the interface and world passes in turn.
 * Positions become pixels with y pointing down, and rasters are requested at or near the size they
 * are drawn. The clear is held back, so every path that emits a command must first go through
 * ClearIfPending, directly or by SnapToPixels. The vertex, index and point buffers are shared
 * scratch space that each user empties before filling.
 */
#include "platform/sdl/scene_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Kestrel::Platform {
using namespace Engine;

namespace {
constexpr float kPi = 3.14159265f;

// Clamping comes before the conversion, so a channel above 1 or below 0 saturates instead of
// wrapping round in eight bits. A value of 0.5 gives 127.5, which rounds to 128.
Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
TileCompositor::Rgba Bytes(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
// Light adds to what lies below; an opaque tile needs no blending (a plain copy is much cheaper).
int BlendOf(const ArtInfo& art, bool additive, Color tint) {
    // Additive is tested first, so an additive tile still adds. A tile faded by its tint has to
    // blend, because a plain copy would overwrite what lies below it.
    return additive ? SDL_BLENDMODE_ADD : (art.tile && tint.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}
}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, ArtLibrary& art, TextRenderer& text)
    : compositor_(renderer),
      renderer_(renderer),
      art_(art),
      text_(text),
      uiLayer_(SortingLayer::GetLayerValueFromName("UI")) {
    items_.reserve(512);
    verts_.reserve(1024);
    indices_.reserve(2048);
}

// Defined here because destroying the vertex vector needs the full SDL_Vertex type, which this
// class's header only forward-declares.
SceneRenderer::~SceneRenderer() = default;

// The camera's position lands in the middle of the game area, and z is ignored. With a 720 x 1280
// view and 80 pixels per unit, a point one unit above the camera goes to (360, 560).
Vector2 SceneRenderer::ToScreen(Vector3 p) const {
    return {view_.w * 0.5f + (p.x - view_.cx) * view_.ppu, view_.h * 0.5f - (p.y - view_.cy) * view_.ppu};
}

namespace {
// The bars: a deep plum, darker towards the bottom as the pages' own backdrops are, and a soft
// shadow where they meet the frame, so the frame reads as a card lying on them.
constexpr SDL_Color kBarTop{40, 22, 54, 255}, kBarBottom{15, 8, 23, 255};
constexpr Uint8 kShadowAlpha = 120;

// The floor of 1 on the height prevents a division by zero. Halfway down, red is 40 + (15 - 40) *
// 0.5 = 27.5, which rounds to 28.
SDL_Color BarColourAt(float y, float outH) {
    const float t = std::clamp(y / std::max(outH, 1.f), 0.f, 1.f);
    auto mix = [t](Uint8 a, Uint8 b) { return Uint8(std::lround(float(a) + (float(b) - float(a)) * t)); };
    return {mix(kBarTop.r, kBarBottom.r), mix(kBarTop.g, kBarBottom.g), mix(kBarTop.b, kBarBottom.b), 255};
}

// Triangles of the rectangle x0..x1, y0..y1 with a colour at each corner (top left, top right,
// bottom right, bottom left).
void AddQuad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, float x0, float y0, float x1, float y1, SDL_Color tl,
             SDL_Color tr, SDL_Color br, SDL_Color bl) {
    // Empty rectangles add nothing, so SetPlacement can ask for all four bars without checking
    // which of them exist.
    if (x1 <= x0 || y1 <= y0) return;
    // Indices count from this quad's first vertex, which lets many quads share one pair of arrays.
    // The two triangles meet along the diagonal from top left to bottom right.
    const int k = int(v.size());
    v.push_back({{x0, y0}, tl, {0, 0}});
    v.push_back({{x1, y0}, tr, {0, 0}});
    v.push_back({{x1, y1}, br, {0, 0}});
    v.push_back({{x0, y1}, bl, {0, 0}});
    for (int i : {k, k + 1, k + 2, k, k + 2, k + 3}) idx.push_back(i);
}
}  // namespace

void SceneRenderer::SetPlacement(const Letterbox& box) {
    // An unchanged placement costs only this comparison. It covers the output size as well as the
    // area, so a resize that leaves the area where it was still rebuilds the bars.
    if (placement_ && *placement_ == box) return;
    placement_ = box;
    compositor_.SetPlacement(box.x, box.y, box.outW, box.outH);
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    const float x0 = float(box.x), y0 = float(box.y), x1 = float(box.x + box.w), y1 = float(box.y + box.h);
    const float W = float(box.outW), H = float(box.outH);
    const SDL_Color top = BarColourAt(0, H), bottom = BarColourAt(H, H);
    // Sampled from the gradient over the full output height, so the strips above and below the
    // frame show just their own stretch of it and match the side strips at the same height.
    const SDL_Color atY0 = BarColourAt(y0, H), atY1 = BarColourAt(y1, H);
    AddQuad(v, idx, 0, 0, x0, H, top, top, bottom, bottom);   // left
    AddQuad(v, idx, x1, 0, W, H, top, top, bottom, bottom);   // right
    AddQuad(v, idx, x0, 0, x1, y0, top, top, atY0, atY0);     // above
    AddQuad(v, idx, x0, y1, x1, H, atY1, atY1, bottom, bottom);  // below
    // The shadow is a fortieth of the frame's shorter side, but at least 4 pixels: 18 for a frame
    // 720 wide, 4 for one 120 wide.
    const float s = std::max(4.f, float(std::min(box.w, box.h)) / 40.f);
    const SDL_Color dark{0, 0, 0, kShadowAlpha}, clear{0, 0, 0, 0};
    // The dark corners are those that touch the frame, and the outer edge is clipped to the output
    // where a bar is narrower than the shadow. These quads follow the bars in the list because
    // they are meant to lie over them.
    if (box.x > 0) {
        AddQuad(v, idx, std::max(0.f, x0 - s), y0, x0, y1, clear, dark, dark, clear);
        AddQuad(v, idx, x1, y0, std::min(W, x1 + s), y1, dark, clear, clear, dark);
    }
    if (box.y > 0) {
        AddQuad(v, idx, x0, std::max(0.f, y0 - s), x1, y0, clear, clear, dark, dark);
        AddQuad(v, idx, x0, y1, x1, std::min(H, y1 + s), dark, dark, clear, clear);
    }
    compositor_.SetSurround(std::move(v), std::move(idx));
}

void SceneRenderer::Draw() {
    int w = 0, h = 0;
    if (placement_) {
        w = placement_->w;
        h = placement_->h;
    } else {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    // A minimised window can report a size of zero. The floor of 1 keeps the view usable for the
    // divisions and the frame size that follow.
    view_.w = float(std::max(w, 1));
    view_.h = float(std::max(h, 1));
    compositor_.BeginFrame(int(view_.w), int(view_.h));
    Camera* cam = Camera::main();
    background_ = cam ? cam->backgroundColor : Color{0.1f, 0.1f, 0.15f, 1};
    clearPending_ = true;
    // The size is a divisor below, so zero or less counts as no camera. The view then keeps its
    // old centre and scale, which do no harm because DrawWorld returns at once; the interface is
    // still drawn.
    view_.valid = cam && cam->orthographicSize > 0;
    if (view_.valid) {
        Vector3 p = cam->transform->position();
        view_.cx = p.x;
        view_.cy = p.y;
        // orthographicSize is half the visible height in world units, so a size of 8 in a view
        // 1280 pixels high gives 1280 / 16 = 80 pixels per unit.
        view_.ppu = view_.h / (2 * cam->orthographicSize);
    }

    items_.clear();
    const auto& all = Renderer::All();
    for (size_t i = 0; i < all.size(); ++i) {
        Renderer* r = all[i];
        if (!r->visible) continue;
        // The place in the renderer list serves as the last sort key. std::sort does not keep
        // equal elements in order, so without it overlapping pieces of the same layer and order
        // could swap from frame to frame.
        items_.push_back({r, r->sortingLayerValue(), r->sortingOrder, int(i)});
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    CollectCanvases();
    DrawInterface(true);
    DrawWorld(false);
    DrawInterface(false);
    DrawWorld(true);
    // If no pass drew anything the clear is still due, and the frame must show the background
    // nonetheless.
    ClearIfPending(false);
    // The compositor finishes first, since its commands hold textures that came from the text and
    // art caches ended after it.
    compositor_.EndFrame();
    text_.EndFrame();
    art_.EndFrame();
}

void SceneRenderer::DrawWorld(bool overInterface) {
    if (!view_.valid) return;
    for (const Item& it : items_) {
        // Both calls walk the same sorted list, and this test gives each item to exactly one of
        // them.
        if ((it.layer >= uiLayer_) != overInterface) continue;
        Renderer* r = it.renderer;
        if (auto* s = dynamic_cast<SpriteRenderer*>(r)) {
            DrawSprite(s);
        } else if (auto* m = dynamic_cast<MeshRenderer*>(r)) {
            // A mesh without a SkeletonAnimation draws nothing, as does a renderer of a type not
            // listed here.
            if (auto* sk = m->GetComponent<SkeletonAnimation>()) DrawSkeleton(m, sk);
        } else if (auto* l = dynamic_cast<LineRenderer*>(r)) {
            DrawLine(l);
        } else if (auto* t = dynamic_cast<TextMesh*>(r)) {
            DrawTextMesh(t);
        }
    }
}

// ---- copies ------------------------------------------------------------------------------------
// The frame is cleared just before the first thing is drawn, unless that thing is an opaque
// picture over the whole frame (the backdrop behind the board): clearing it first would only
// cost a second pass over every pixel.
void SceneRenderer::ClearIfPending(bool coveredByOpaqueCopy) {
    if (!clearPending_) return;
    // The flag drops even when the clear is skipped, because the covering copy takes its place.
    // Left set, it would make the next draw wipe that picture out.
    clearPending_ = false;
    if (coveredByOpaqueCopy) return;
    compositor_.Clear(Byte(background_.r), Byte(background_.g), Byte(background_.b));
}

void SceneRenderer::CopyRect(const TextureRegion& r, int sx, int sy, int sw, int sh, float dx, float dy, float dw,
                             float dh, Color tint, bool additive) {
    CopyRectMode(r, sx, sy, sw, sh, dx, dy, dw, dh, tint, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

// Whole-pixel edges: neighbouring tiles meet exactly, with no seams or overlaps. False when
// nothing of the rectangle is left; otherwise the frame is cleared first if that is still due.
bool SceneRenderer::SnapToPixels(float dx, float dy, float dw, float dh, Color tint, int blend, int out[4]) {
    // Both edges are rounded, not the origin and the size. A tile at 10.4 that is 20.3 wide spans
    // pixels 10 to 31, and its neighbour at 30.7 starts at 31; rounding the width alone to 20
    // would leave column 30 empty.
    int x0 = int(std::lround(dx)), y0 = int(std::lround(dy));
    int x1 = int(std::lround(dx + dw)), y1 = int(std::lround(dy + dh));
    if (x1 <= x0 || y1 <= y0) return false;
    // This comes after the empty test so that a rectangle which rounds away leaves the clear
    // pending. Only a plain, opaque copy that reaches all four edges may replace the clear.
    ClearIfPending(blend == SDL_BLENDMODE_NONE && tint.a >= 1 && x0 <= 0 && y0 <= 0 && x1 >= int(view_.w) && y1 >= int(view_.h));
    out[0] = x0, out[1] = y0, out[2] = x1 - x0, out[3] = y1 - y0;
    return true;
}

void SceneRenderer::CopyRectMode(const TextureRegion& r, int sx, int sy, int sw, int sh, float dx, float dy, float dw,
                                 float dh, Color tint, int blend) {
    // Anything that will not be drawn must be turned away before SnapToPixels, which may use up
    // the pending clear on the promise that a copy follows.
    if (!r || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || tint.a <= 0) return;
    int d[4];
    if (!SnapToPixels(dx, dy, dw, dh, tint, blend, d)) return;
    const int src[4] = {sx, sy, sw, sh};
    compositor_.Copy(r.texture, r.id, src, d, Bytes(tint), blend);
}

void SceneRenderer::FillSolid(const TextureRegion& r, float dx, float dy, float dw, float dh, Color tint, int blend) {
    if (!r || dw <= 0 || dh <= 0 || tint.a <= 0) return;
    int d[4];
    if (!SnapToPixels(dx, dy, dw, dh, tint, blend, d)) return;
    const TileCompositor::Rgba colour = Bytes(tint);
    // Fully opaque: the copy would write the tint as it is.
    compositor_.Fill(d, colour, colour.a == 255 ? SDL_BLENDMODE_NONE : blend);
}

void SceneRenderer::Blit(const ArtInfo& art, Vector2 c, Vector2 ax, Vector2 ay, Color tint, bool additive, bool steady) {
    float w = ax.magnitude(), h = ay.magnitude();
    if (w < 0.5f || h < 0.5f || tint.a <= 0.002f) return;
    // No corner lies further from the centre than half of w + h, so a picture culled at this
    // distance cannot have a visible part, whatever its angle.
    float reach = w + h;
    if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > view_.w || c.y - reach > view_.h) return;
    // With y pointing down, a positive angle is clockwise on screen, the direction in which SDL
    // turns a copy.
    float angle = std::atan2(ax.y, ax.x) * 180.f / kPi;
    if (angle < 0) angle += 360;
    // Unmirrored transforms have a negative cross product in screen space (y points down).
    bool mirrored = Cross(ax, ay) > 0;
    // The mask folds a full turn back to none: 359.98 degrees rounds to 4 quarters, which becomes
    // 0, and lies 0.02 degrees off the axis.
    int quarter = int(std::lround(angle / 90)) & 3;
    float off = std::fabs(angle - 90.f * float(std::lround(angle / 90)));
    if (off < 0.05f) {
        // Axis-aligned (walls and markers turned by quarter turns included): the raster is
        // painted already turned, so the copy needs no rotation.
        TextureRegion r = art_.Get(art, w, h, quarter, mirrored, steady);
        if (!r) return;
        // After an odd number of quarter turns the sides swap on screen: a 100 x 50 picture fills
        // a box of 50 x 100 about the same centre.
        float sw = quarter % 2 ? h : w, sh = quarter % 2 ? w : h;
        CopyRectMode(r, r.x, r.y, r.w, r.h, c.x - sw / 2, c.y - sh / 2, sw, sh, tint, BlendOf(art, additive, tint));
        return;
    }
    TextureRegion r = art_.Get(art, w, h, 0, mirrored, false);
    if (!r) return;
    // A turned copy is not relied on to cover the frame, so the clear is made whatever its size.
    ClearIfPending(false);
    const int src[4] = {r.x, r.y, r.w, r.h};
    const float dst[4] = {c.x - w / 2, c.y - h / 2, w, h};
    compositor_.CopyEx(r.texture, r.id, src, dst, double(angle), Bytes(tint),
                       additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

// ---- world -------------------------------------------------------------------------------------
void SceneRenderer::DrawSprite(SpriteRenderer* s) {
    if (s->sprite.empty() || s->color.a <= 0) return;
    const ArtInfo& art = art_.Resolve(s->sprite);
    Affine2D m = s->transform->WorldMatrix();
    Vector3 centre = m.Apply({0, 0, 0});
    // The columns of the world matrix, scaled by the sprite's size, are the world vectors along
    // its full width and height, so parent rotation and scale are already in them.
    Vector2 ax{m.a * s->size.x, m.c * s->size.x}, ay{m.b * s->size.y, m.d * s->size.y};
    if (s->flipX) ax = -ax;
    if (s->flipY) ay = -ay;
    float k = view_.ppu;
    // The axes are directions, so they take the scale and the y flip of ToScreen but not its
    // camera offset.
    Blit(art, ToScreen(centre), {ax.x * k, -ax.y * k}, {ay.x * k, -ay.y * k}, s->color, art.additive);
}

void SceneRenderer::DrawSkeleton(MeshRenderer*, SkeletonAnimation* sk) {
    if (sk->skeletonName.empty()) return;
    const ArtInfo& art = art_.Resolve(sk->skeletonName, sk->skin);
    const SkeletonData* data = sk->data();
    float size = data ? data->size : 1.f;
    SkeletonAnimation::Pose pose = sk->SamplePose();
    if (pose.alpha <= 0.002f) return;
    Affine2D m = sk->transform->WorldMatrix();
    float rot = pose.rotation * kPi / 180.f;
    float cs = std::cos(rot), sn = std::sin(rot);
    float sx = pose.scale.x * size, sy = pose.scale.y * size;
    Vector3 centre = m.Apply({pose.offset.x, pose.offset.y, 0});
    // The pose is applied inside the object's own transform: scale first, then rotation, then the
    // world matrix without its translation. A quarter turn at scale and size 1 gives (0, 1) and
    // (-1, 0) before the matrix.
    Vector3 lx = m.ApplyVector({cs * sx, sn * sx, 0}), ly = m.ApplyVector({-sn * sy, cs * sy, 0});
    float k = view_.ppu;
    Vector2 c = ToScreen(centre), ax{lx.x * k, -lx.y * k}, ay{ly.x * k, -ly.y * k};
    // While a clip scales the piece its size changes every frame: no exact rasters for those.
    bool steady = pose.scale.x == 1 && pose.scale.y == 1;

    std::shared_ptr<TrackEntry> entry = sk->GetCurrent(0);
    // Drawing order sets depth here: wings first, then the glow, then the piece on top. The wings
    // use the object's matrix and the pose's offset, but ignore the pose's rotation and scale.
    if (entry && entry->effect == ClipEffect::Flap && !entry->complete) {
        // Wings beat behind a flying piece: width follows the flap, faster than the body pose.
        float p = std::clamp(entry->Normalized(), 0.f, 1.f);
        // The width swings between 1 and 0.45 of its full value, eight beats over the clip. It is
        // 1 at p = 0, 0.45 at p = 1/16 and 1 again at p = 1/8.
        float beat = 0.45f + 0.55f * std::fabs(std::cos(p * kPi * 8));
        Vector3 wx = m.ApplyVector({size * 1.25f * beat, 0, 0}), wy = m.ApplyVector({0, size * 0.9f, 0});
        Vector3 wc = m.Apply({pose.offset.x, pose.offset.y + size * 0.08f, 0});
        Blit(art_.Resolve("__Wings"), ToScreen(wc), {wx.x * k, -wx.y * k}, {wy.x * k, -wy.y * k},
             {1, 1, 1, 0.85f * pose.alpha}, false, false);
    }
    if (pose.glow > 0.01f) {
        Color g = art.glow;
        // The art's own glow alpha is replaced, and the cap handles a strong pose glow: 1.2 at
        // full alpha gives 1.08, drawn as 1.
        g.a = std::min(1.f, pose.glow * pose.alpha * 0.9f);
        Blit(art_.Resolve("__Glow"), c, ax * 1.45f, ay * 1.45f, g, true, steady);
    }
    Blit(art, c, ax, ay, {1, 1, 1, pose.alpha}, art.additive, steady);
}

void SceneRenderer::DrawLine(LineRenderer* l) {
    size_t n = l->positions.size();
    if (n < 2) return;
    points_.clear();
    Affine2D m = l->transform->WorldMatrix();
    for (const Vector3& p : l->positions) points_.push_back(ToScreen(l->useWorldSpace ? p : m.Apply(p)));
    const ArtInfo* art = l->texture.empty() ? nullptr : &art_.Resolve(l->texture);
    const TextureRegion region = art ? art_.Get(*art, 64, 32) : TextureRegion{};
    // The middle column of the texture, along the whole line.
    const float u = region ? (region.x + region.w * 0.5f) / float(region.textureW) : 0;
    // One texel is left out at the top and bottom, so that filtering at the line's edges does not
    // reach past the region into whatever else the texture holds.
    const float v0 = region ? (region.y + 1.f) / float(region.textureH) : 0;
    const float v1 = region ? (region.y + region.h - 1.f) / float(region.textureH) : 0;
    // Each pass rebuilds the ribbon from the same screen points, so a line can be laid down
    // several times with different width, strength and whiteness.
    auto pass = [&](float widthScale, float alphaScale, float whiten, bool additive) {
        verts_.clear();
        indices_.clear();
        for (size_t i = 0; i < n; ++i) {
            // An inner point takes its direction from the chord between its neighbours, which
            // smooths the bend. An end point stands in for its missing neighbour and follows its
            // single segment.
            Vector2 prev = points_[i > 0 ? i - 1 : i], next = points_[i + 1 < n ? i + 1 : i];
            Vector2 t = (next - prev).normalized();
            Vector2 nrm{-t.y, t.x};
            // Width and colour change by point index, not by distance: the middle one of three
            // points is at 0.5 however unequal the two segments are.
            float f = n > 1 ? float(i) / float(n - 1) : 0;
            float width = (l->startWidth + (l->endWidth - l->startWidth) * f) * view_.ppu * widthScale;
            Color c = Color::Lerp(l->startColor, l->endColor, f);
            c = Color::Lerp(c, {1, 1, 1, c.a}, whiten);
            SDL_Color col{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alphaScale)};
            Vector2 a = points_[i] + nrm * (width * 0.5f), b = points_[i] - nrm * (width * 0.5f);
            verts_.push_back({{a.x, a.y}, col, {u, v0}});
            verts_.push_back({{b.x, b.y}, col, {u, v1}});
            if (i + 1 < n) {
                // Each point adds two vertices, so segment i starts at 2i. Segment 1 uses
                // triangles 2, 3, 4 and 3, 5, 4.
                int k = int(2 * i);
                for (int idx : {k, k + 1, k + 2, k + 1, k + 3, k + 2}) indices_.push_back(idx);
            }
        }
        ClearIfPending(false);
        compositor_.Geometry(region.texture, region.id, verts_, indices_, TileCompositor::Rgba{},
                             additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    };
    if (art && art->additive) {
        pass(3.2f, 0.45f, 0, true);  // halo
        pass(1.0f, 1.0f, 0.55f, true);  // hot core
    } else {
        pass(1.0f, 1.0f, 0, false);
    }
}

void SceneRenderer::DrawTextMesh(TextMesh* t) {
    if (t->text.empty() || t->color.a <= 0) return;
    Vector3 scale = t->transform->lossyScale();
    // Only the vertical scale counts, without its sign, so a flipped parent does not give a
    // negative size. A character size of 0.5 at 80 pixels per unit gives 40 pixels; below 4 the
    // text is left out.
    float px = t->characterSize * view_.ppu * std::fabs(scale.y);
    if (px < 4) return;
    TextStyle style;
    style.sizePx = std::round(px);
    style.bold = t->bold;
    style.outline = true;
    TextTexture tex = text_.Get(t->text, style);
    if (!tex) return;
    Vector2 at = ToScreen(t->transform->position());
    // The padding is left out of the anchoring, so the anchor refers to the text's own box. An
    // anchor y of 1 hangs the text below its position, and 0 stands it on top.
    float bw = float(tex.w - 2 * tex.pad), bh = float(tex.h - 2 * tex.pad);
    float x = at.x - t->anchor.x * bw - tex.pad, y = at.y - (1 - t->anchor.y) * bh - tex.pad;
    TextureRegion r{tex.texture, 0, 0, tex.w, tex.h, tex.w, tex.h, tex.id};
    CopyRect(r, 0, 0, tex.w, tex.h, x, y, float(tex.w), float(tex.h), t->color, false);
}

// ---- interface ---------------------------------------------------------------------------------
void SceneRenderer::CollectCanvases() {
    canvases_.clear();
    for (Canvas* c : Canvas::All()) {
        Transform* parent = c->transform->parent();
        if (parent && parent->GetComponentInParent<Canvas>()) continue;  // drawn inside its parent canvas
        canvases_.push_back(c);
    }
    // The stable sort leaves canvases of equal order as Canvas::All lists them.
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

// A canvas with a sorting order below 0 (a root one, or one nested in a page) is drawn before the
// board, as the picture behind it; the rest of the interface after the board.
void SceneRenderer::DrawInterface(bool behindWorld) {
    for (Canvas* c : canvases_) VisitInterface(c->transform, 1.f, behindWorld ? Pass::FindBehind : Pass::Front);
}

// Alpha and pass go by value, so what a node changes holds for its own subtree only. FindBehind
// descends without drawing until it meets a canvas of negative order and then draws all below it
// as Behind; Front turns back at such a canvas, so nothing is drawn twice.
void SceneRenderer::VisitInterface(Transform* t, float alpha, Pass pass) {
    GameObject* go = t->gameObject;
    if (!go->activeInHierarchy()) return;
    if (auto* group = go->GetComponent<CanvasGroup>()) alpha *= std::clamp(group->alpha, 0.f, 1.f);
    if (alpha <= 0.002f) return;
    // A disabled canvas does not change the pass: its content is treated as part of what encloses
    // it.
    if (const Canvas* canvas = go->GetComponent<Canvas>(); canvas && canvas->enabled()) {
        const bool behind = canvas->sortingOrder < 0;
        if (pass == Pass::Front && behind) return;
        if (pass == Pass::FindBehind && behind) pass = Pass::Behind;
    }
    if (pass != Pass::FindBehind)
        for (const auto& comp : go->components()) {
            if (!comp->enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(comp.get()))
                DrawImage(img, alpha);
            else if (auto* txt = dynamic_cast<Text*>(comp.get()))
                DrawText(txt, alpha);
        }
    for (Transform* child : t->children()) VisitInterface(child, alpha, pass);
}

void SceneRenderer::DrawImage(Image* img, float alpha) {
    RectTransform* rt = img->rectTransform();
    if (!rt) return;
    Rect r = rt->ScreenRect();
    if (r.width < 0.5f || r.height < 0.5f) return;
    Color tint = img->color;
    tint.a *= alpha;
    if (tint.a <= 0.002f) return;
    const ArtInfo& art = art_.Resolve(img->sprite.empty() ? std::string_view("White") : std::string_view(img->sprite));
    // ScreenRect counts y from the bottom, while drawing needs the top edge counted from the top:
    // in a view 1280 high, y = 100 and height 50 give 1130.
    float x = r.x, y = view_.h - (r.y + r.height), w = r.width, h = r.height;

    // A turned element (a prize wheel, a ticking pointer) is one turned copy of the whole
    // picture about its pivot.
    float turn = std::fmod(rt->CanvasRotation(), 360.f);
    // fmod keeps the sign, so -30 becomes 330. Angles within 0.01 degrees of upright skip this
    // branch and take the whole-pixel paths below.
    if (turn < 0) turn += 360.f;
    if (turn > 0.01f && turn < 359.99f) {
        if (img->preserveAspect && art.aspect > 0) {
            const float fitW = std::min(w, h * art.aspect), fitH = fitW / art.aspect;
            // The spare room is shared out by the pivot, not evenly, so the pivot stays on the
            // same screen point after the picture is fitted.
            x += (w - fitW) * rt->pivot.x;
            y += (h - fitH) * (1 - rt->pivot.y);
            w = fitW;
            h = fitH;
        }
        TextureRegion reg = art_.Get(art, w, h, 0, false, false);
        if (!reg) return;
        // SDL turns about the centre of the copy: move the centre where turning about the pivot
        // puts it (screen y points down, so the turn reads clockwise there).
        const float px = x + w * rt->pivot.x, py = y + h * (1 - rt->pivot.y);
        const float cx = x + w / 2 - px, cy = y + h / 2 - py;
        const float a = -turn * kPi / 180.f, c = std::cos(a), sn = std::sin(a);
        // The centre's offset from the pivot is rotated and added back. With the pivot at the
        // bottom middle of a picture 40 high, a turn of 90 puts the centre 20 pixels left of the
        // pivot: a counter-clockwise turn.
        const float mx = px + c * cx - sn * cy, my = py + sn * cx + c * cy;
        ClearIfPending(false);
        const int src[4] = {reg.x, reg.y, reg.w, reg.h};
        const float dst[4] = {mx - w / 2, my - h / 2, w, h};
        compositor_.CopyEx(reg.texture, reg.id, src, dst, double(-turn), Bytes(tint),
                           art.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        return;
    }

    if (img->type == Image::Type::Sliced && art.slice > 0) {
        Canvas* canvas = rt->FindCanvas();
        float scale = canvas ? canvas->scaleFactor() : 1.f;
        // The border is capped at half of each side so that opposite corners cannot overlap. The
        // raster is then sized to match it: a slice of 0.25 at scale 1 gives a border of 24 and a
        // shorter side of 96, so corners are not stretched.
        float border = std::min({art.slice * 96.f * scale, w / 2, h / 2});
        float side = border / art.slice;  // the raster's shorter side
        float aw = art.aspect >= 1 ? side * art.aspect : side, ah = art.aspect >= 1 ? side : side / art.aspect;
        TextureRegion reg = art_.Get(art, aw, ah);
        if (!reg) return;
        int sb = int(std::lround(art.slice * std::min(reg.w, reg.h)));
        int sxs[4] = {reg.x, reg.x + sb, reg.x + reg.w - sb, reg.x + reg.w};
        int sys[4] = {reg.y, reg.y + sb, reg.y + reg.h - sb, reg.y + reg.h};
        float dxs[4] = {x, x + border, x + w - border, x + w};
        float dys[4] = {y, y + border, y + h - border, y + h};
        // Corners keep their size, edges stretch one way and the middle both ways. A middle strip
        // with no width or height left is turned away by CopyRectMode.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                CopyRect(reg, sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j], dxs[i], dys[j], dxs[i + 1] - dxs[i],
                         dys[j + 1] - dys[j], tint, art.additive);
        return;
    }
    if (img->preserveAspect && art.aspect > 0) {
        float fitW = std::min(w, h * art.aspect), fitH = fitW / art.aspect;
        x += (w - fitW) / 2;
        y += (h - fitH) / 2;
        w = fitW;
        h = fitH;
    }
    TextureRegion reg = art_.Get(art, w, h);
    if (!reg) return;
    float fill = std::clamp(img->fillAmount, 0.f, 1.f);
    if (img->type != Image::Type::Filled || fill >= 1) {
        // Opaque pictures (a full-screen backdrop) need no blending: a plain copy is much cheaper.
        const int blend = BlendOf(art, art.additive, tint);
        if (art.solid && !art.additive && compositor_.retained()) FillSolid(reg, x, y, w, h, tint, blend);
        else CopyRectMode(reg, reg.x, reg.y, reg.w, reg.h, x, y, w, h, tint, blend);
        return;
    }
    if (fill <= 0) return;
    switch (img->fillMethod) {
        case Image::FillMethod::Horizontal: {
            // The source is cut by the same fraction as the target, so the picture is uncovered
            // rather than squeezed. At least one column is taken, since a tiny fill would round to
            // an empty source.
            int sw = std::max(1, int(std::lround(reg.w * fill)));
            CopyRect(reg, reg.x, reg.y, sw, reg.h, x, y, w * fill, h, tint, art.additive);
            break;
        }
        case Image::FillMethod::Vertical: {  // fills from the bottom up
            int sh = std::max(1, int(std::lround(reg.h * fill)));
            CopyRect(reg, reg.x, reg.y + reg.h - sh, reg.w, sh, x, y + h * (1 - fill), w, h * fill, tint, art.additive);
            break;
        }
        case Image::FillMethod::Radial360: {  // clockwise from the top
            verts_.clear();
            indices_.clear();
            SDL_Color col{255, 255, 255, 255};
            float cx = x + w / 2, cy = y + h / 2;
            auto vertex = [&](float px, float py) {
                float u = (reg.x + (px - x) / w * reg.w) / float(reg.textureW);
                float v = (reg.y + (py - y) / h * reg.h) / float(reg.textureH);
                verts_.push_back({{px, py}, col, {u, v}});
            };
            vertex(cx, cy);
            // One step for every two degrees: a quarter fill takes 45 steps.
            int steps = std::max(2, int(std::ceil(fill * 180)));
            for (int k = 0; k <= steps; ++k) {
                float a = fill * 2 * kPi * float(k) / float(steps);
                float dx = std::sin(a), dy = -std::cos(a);
                // The rim follows the box, not a circle: t is the distance along the ray to the
                // nearer pair of sides. In a 100 x 100 box at 45 degrees it is 50 / 0.707, about
                // 70.7, which is the corner. A ray parallel to a pair gets a huge distance, so the
                // other pair decides.
                float tx = std::fabs(dx) > 1e-5f ? (w / 2) / std::fabs(dx) : 1e9f;
                float ty = std::fabs(dy) > 1e-5f ? (h / 2) / std::fabs(dy) : 1e9f;
                float t = std::min(tx, ty);
                vertex(cx + dx * t, cy + dy * t);
                // Vertex 0 is the centre and rim point k is vertex k + 1, so a triangle needs the
                // rim point before it and the first one adds none.
                if (k > 0)
                    for (int idx : {0, k, k + 1}) indices_.push_back(idx);
            }
            ClearIfPending(false);
            compositor_.Geometry(reg.texture, reg.id, verts_, indices_, Bytes(tint),
                                 art.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            break;
        }
    }
}

void SceneRenderer::DrawText(Text* t, float alpha) {
    if (t->text.empty()) return;
    RectTransform* rt = t->rectTransform();
    if (!rt) return;
    Rect r = rt->ScreenRect();
    Canvas* canvas = rt->FindCanvas();
    float scale = canvas ? canvas->scaleFactor() : 1.f;
    Color tint = t->color;
    tint.a *= alpha;
    if (tint.a <= 0.002f) return;
    using A = Text::Align;
    int col = 1, row = 1;
    switch (t->alignment) {
        case A::UpperLeft: col = 0, row = 0; break;
        case A::UpperCenter: col = 1, row = 0; break;
        case A::UpperRight: col = 2, row = 0; break;
        case A::MiddleLeft: col = 0, row = 1; break;
        case A::MiddleCenter: col = 1, row = 1; break;
        case A::MiddleRight: col = 2, row = 1; break;
        case A::LowerLeft: col = 0, row = 2; break;
        case A::LowerCenter: col = 1, row = 2; break;
        case A::LowerRight: col = 2, row = 2; break;
    }
    TextStyle style;
    style.sizePx = std::max(4.f, std::round(float(t->fontSize) * scale));
    style.bold = t->bold;
    style.outline = t->outline;
    style.family = t->font;
    // The box width is the wrapping limit, kept at 1 or more so that a collapsed box still gives a
    // positive one.
    style.wrapWidth = std::max(1, int(std::lround(r.width)));
    style.align = col;
    TextTexture tex = text_.GetFitted(t->text, style);
    if (!tex) return;
    // A text that does not fit its box (a long number, a longer language) is drawn smaller
    // until it does, down to half its size, rather than spilling over or wrapping out of it.
    auto overflows = [&r](const TextTexture& x) {
        return float(x.h - 2 * x.pad) > r.height + 0.5f || float(x.w - 2 * x.pad) > r.width + 0.5f;
    };
    if (overflows(tex)) {
        const float smallest = style.sizePx * 0.5f;
        TextStyle smaller = style;
        TextTexture fitted = tex;
        while (overflows(fitted) && smaller.sizePx * 0.9f >= smallest) {
            smaller.sizePx = std::round(smaller.sizePx * 0.9f);
            fitted = text_.Get(t->text, smaller);
            if (!fitted) return;
        }
        tex = fitted;
        style = smaller;
    }
    float left = r.x - float(tex.pad);
    if (tex.shift != 0 || tex.boxW != tex.w) {
        // Another box's raster of the line stands in only where it lands on the same pixels
        // as this box's own, copied 1:1 both.
        auto copiedAsIs = [](float x, int w) { return std::lround(x + float(w)) - std::lround(x) == w; };
        const bool same = std::lround(left + float(tex.shift)) == std::lround(left) + tex.shift &&
                          copiedAsIs(left, tex.boxW) && copiedAsIs(left + float(tex.shift), tex.w);
        if (same) left += float(tex.shift);
        else tex = text_.Get(t->text, style);
        if (!tex) return;
    }
    float top = view_.h - (r.y + r.height);
    float th = float(tex.h - 2 * tex.pad);
    // The height here is without padding, so the text itself is aligned in the box. A middle row
    // taller than its box spills out equally above and below.
    float y = row == 0 ? top : (row == 1 ? top + (r.height - th) / 2 : top + r.height - th);
    TextureRegion reg{tex.texture, 0, 0, tex.w, tex.h, tex.w, tex.h, tex.id};
    CopyRect(reg, 0, 0, tex.w, tex.h, left, y - tex.pad, float(tex.w), float(tex.h), tint, false);
}

}  // namespace Kestrel::Platform
