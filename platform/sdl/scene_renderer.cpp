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

Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
// Light adds to what lies below; an opaque tile needs no blending (a plain copy is much cheaper).
int BlendOf(const ArtInfo& art, bool additive, Color tint) {
    return additive ? SDL_BLENDMODE_ADD : (art.tile && tint.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}
}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, ArtLibrary& art, TextRenderer& text)
    : renderer_(renderer), art_(art), text_(text), uiLayer_(SortingLayer::GetLayerValueFromName("UI")) {
    items_.reserve(512);
    verts_.reserve(1024);
    indices_.reserve(2048);
    commands_.reserve(512);
    last_.reserve(512);
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0)
        retained_ = (info.flags & SDL_RENDERER_SOFTWARE) && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    partial_ = retained_;
}

SceneRenderer::~SceneRenderer() { ReleaseStretches(); }

Vector2 SceneRenderer::ToScreen(Vector3 p) const {
    return {view_.w * 0.5f + (p.x - view_.cx) * view_.ppu, view_.h * 0.5f - (p.y - view_.cy) * view_.ppu};
}

void SceneRenderer::Draw() {
    stats_ = {};
    commands_.clear();
    geometry_.clear();
    geometryIndices_.clear();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    view_.w = float(std::max(w, 1));
    view_.h = float(std::max(h, 1));
    Camera* cam = Camera::main();
    background_ = cam ? cam->backgroundColor : Color{0.1f, 0.1f, 0.15f, 1};
    clearPending_ = true;
    view_.valid = cam && cam->orthographicSize > 0;
    if (view_.valid) {
        Vector3 p = cam->transform->position();
        view_.cx = p.x;
        view_.cy = p.y;
        view_.ppu = view_.h / (2 * cam->orthographicSize);
    }

    items_.clear();
    const auto& all = Renderer::All();
    for (size_t i = 0; i < all.size(); ++i) {
        Renderer* r = all[i];
        if (!r->visible) continue;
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
    ClearIfPending(false);
    Flush();
    text_.EndFrame();
    art_.EndFrame();
}

void SceneRenderer::DrawWorld(bool overInterface) {
    if (!view_.valid) return;
    for (const Item& it : items_) {
        if ((it.layer >= uiLayer_) != overInterface) continue;
        Renderer* r = it.renderer;
        if (auto* s = dynamic_cast<SpriteRenderer*>(r)) {
            DrawSprite(s);
        } else if (auto* m = dynamic_cast<MeshRenderer*>(r)) {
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
    clearPending_ = false;
    if (coveredByOpaqueCopy) return;
    Command c{Command::Fill};
    c.clear = true;
    c.r = Byte(background_.r);
    c.g = Byte(background_.g);
    c.b = Byte(background_.b);
    c.a = 255;
    c.blend = SDL_BLENDMODE_NONE;
    c.dst[2] = int(view_.w);
    c.dst[3] = int(view_.h);
    Finish(c);
}

void SceneRenderer::CopyRect(const TextureRegion& r, int sx, int sy, int sw, int sh, float dx, float dy, float dw,
                             float dh, Color tint, bool additive) {
    CopyRectMode(r, sx, sy, sw, sh, dx, dy, dw, dh, tint, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

// Whole-pixel edges: neighbouring tiles meet exactly, with no seams or overlaps. False when
// nothing of the rectangle is left; otherwise the frame is cleared first if that is still due.
bool SceneRenderer::SnapToPixels(float dx, float dy, float dw, float dh, Color tint, int blend, int out[4]) {
    int x0 = int(std::lround(dx)), y0 = int(std::lround(dy));
    int x1 = int(std::lround(dx + dw)), y1 = int(std::lround(dy + dh));
    if (x1 <= x0 || y1 <= y0) return false;
    ClearIfPending(blend == SDL_BLENDMODE_NONE && tint.a >= 1 && x0 <= 0 && y0 <= 0 && x1 >= int(view_.w) && y1 >= int(view_.h));
    out[0] = x0, out[1] = y0, out[2] = x1 - x0, out[3] = y1 - y0;
    return true;
}

void SceneRenderer::CopyRectMode(const TextureRegion& r, int sx, int sy, int sw, int sh, float dx, float dy, float dw,
                                 float dh, Color tint, int blend) {
    if (!r || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || tint.a <= 0) return;
    int d[4];
    if (!SnapToPixels(dx, dy, dw, dh, tint, blend, d)) return;
    PushCopy(r.texture, r.id, sx, sy, sw, sh, d[0], d[1], d[2], d[3], tint, blend);
}

void SceneRenderer::FillSolid(const TextureRegion& r, float dx, float dy, float dw, float dh, Color tint, int blend) {
    if (!r || dw <= 0 || dh <= 0 || tint.a <= 0) return;
    Command c{Command::Fill};
    if (!SnapToPixels(dx, dy, dw, dh, tint, blend, c.dst)) return;
    c.r = Byte(tint.r), c.g = Byte(tint.g), c.b = Byte(tint.b), c.a = Byte(tint.a);
    // Fully opaque: the copy would write the tint as it is.
    c.blend = c.a == 255 ? SDL_BLENDMODE_NONE : blend;
    ++stats_.draws;
    Finish(c);
}

void SceneRenderer::Blit(const ArtInfo& art, Vector2 c, Vector2 ax, Vector2 ay, Color tint, bool additive, bool steady) {
    float w = ax.magnitude(), h = ay.magnitude();
    if (w < 0.5f || h < 0.5f || tint.a <= 0.002f) return;
    float reach = w + h;
    if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > view_.w || c.y - reach > view_.h) return;
    float angle = std::atan2(ax.y, ax.x) * 180.f / kPi;
    if (angle < 0) angle += 360;
    // Unmirrored transforms have a negative cross product in screen space (y points down).
    bool mirrored = Cross(ax, ay) > 0;
    int quarter = int(std::lround(angle / 90)) & 3;
    float off = std::fabs(angle - 90.f * float(std::lround(angle / 90)));
    if (off < 0.05f) {
        // Axis-aligned (walls and markers turned by quarter turns included): the raster is
        // painted already turned, so the copy needs no rotation.
        TextureRegion r = art_.Get(art, w, h, quarter, mirrored, steady);
        if (!r) return;
        float sw = quarter % 2 ? h : w, sh = quarter % 2 ? w : h;
        CopyRectMode(r, r.x, r.y, r.w, r.h, c.x - sw / 2, c.y - sh / 2, sw, sh, tint, BlendOf(art, additive, tint));
        return;
    }
    TextureRegion r = art_.Get(art, w, h, 0, mirrored, false);
    if (!r) return;
    ClearIfPending(false);
    PushCopyEx(r, c.x - w / 2, c.y - h / 2, w, h, double(angle), tint, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

// ---- world -------------------------------------------------------------------------------------
void SceneRenderer::DrawSprite(SpriteRenderer* s) {
    if (s->sprite.empty() || s->color.a <= 0) return;
    const ArtInfo& art = art_.Resolve(s->sprite);
    Affine2D m = s->transform->WorldMatrix();
    Vector3 centre = m.Apply({0, 0, 0});
    Vector2 ax{m.a * s->size.x, m.c * s->size.x}, ay{m.b * s->size.y, m.d * s->size.y};
    if (s->flipX) ax = -ax;
    if (s->flipY) ay = -ay;
    float k = view_.ppu;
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
    Vector3 lx = m.ApplyVector({cs * sx, sn * sx, 0}), ly = m.ApplyVector({-sn * sy, cs * sy, 0});
    float k = view_.ppu;
    Vector2 c = ToScreen(centre), ax{lx.x * k, -lx.y * k}, ay{ly.x * k, -ly.y * k};
    // While a clip scales the piece its size changes every frame: no exact rasters for those.
    bool steady = pose.scale.x == 1 && pose.scale.y == 1;

    std::shared_ptr<TrackEntry> entry = sk->GetCurrent(0);
    if (entry && entry->effect == ClipEffect::Flap && !entry->complete) {
        // Wings beat behind a flying piece: width follows the flap, faster than the body pose.
        float p = std::clamp(entry->Normalized(), 0.f, 1.f);
        float beat = 0.45f + 0.55f * std::fabs(std::cos(p * kPi * 8));
        Vector3 wx = m.ApplyVector({size * 1.25f * beat, 0, 0}), wy = m.ApplyVector({0, size * 0.9f, 0});
        Vector3 wc = m.Apply({pose.offset.x, pose.offset.y + size * 0.08f, 0});
        Blit(art_.Resolve("__Wings"), ToScreen(wc), {wx.x * k, -wx.y * k}, {wy.x * k, -wy.y * k},
             {1, 1, 1, 0.85f * pose.alpha}, false, false);
    }
    if (pose.glow > 0.01f) {
        Color g = art.glow;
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
    const float v0 = region ? (region.y + 1.f) / float(region.textureH) : 0;
    const float v1 = region ? (region.y + region.h - 1.f) / float(region.textureH) : 0;
    auto pass = [&](float widthScale, float alphaScale, float whiten, bool additive) {
        verts_.clear();
        indices_.clear();
        for (size_t i = 0; i < n; ++i) {
            Vector2 prev = points_[i > 0 ? i - 1 : i], next = points_[i + 1 < n ? i + 1 : i];
            Vector2 t = (next - prev).normalized();
            Vector2 nrm{-t.y, t.x};
            float f = n > 1 ? float(i) / float(n - 1) : 0;
            float width = (l->startWidth + (l->endWidth - l->startWidth) * f) * view_.ppu * widthScale;
            Color c = Color::Lerp(l->startColor, l->endColor, f);
            c = Color::Lerp(c, {1, 1, 1, c.a}, whiten);
            SDL_Color col{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alphaScale)};
            Vector2 a = points_[i] + nrm * (width * 0.5f), b = points_[i] - nrm * (width * 0.5f);
            verts_.push_back({{a.x, a.y}, col, {u, v0}});
            verts_.push_back({{b.x, b.y}, col, {u, v1}});
            if (i + 1 < n) {
                int k = int(2 * i);
                for (int idx : {k, k + 1, k + 2, k + 1, k + 3, k + 2}) indices_.push_back(idx);
            }
        }
        ClearIfPending(false);
        PushGeometry(region.texture, region.id, verts_, indices_, {1, 1, 1, 1}, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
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
    float px = t->characterSize * view_.ppu * std::fabs(scale.y);
    if (px < 4) return;
    TextStyle style;
    style.sizePx = std::round(px);
    style.bold = t->bold;
    style.outline = true;
    TextTexture tex = text_.Get(t->text, style);
    if (!tex) return;
    Vector2 at = ToScreen(t->transform->position());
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
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

// A canvas with a sorting order below 0 (a root one, or one nested in a page) is drawn before the
// board, as the picture behind it; the rest of the interface after the board.
void SceneRenderer::DrawInterface(bool behindWorld) {
    for (Canvas* c : canvases_) VisitInterface(c->transform, 1.f, behindWorld ? Pass::FindBehind : Pass::Front);
}

void SceneRenderer::VisitInterface(Transform* t, float alpha, Pass pass) {
    GameObject* go = t->gameObject;
    if (!go->activeInHierarchy()) return;
    if (auto* group = go->GetComponent<CanvasGroup>()) alpha *= std::clamp(group->alpha, 0.f, 1.f);
    if (alpha <= 0.002f) return;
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
    float x = r.x, y = view_.h - (r.y + r.height), w = r.width, h = r.height;

    if (img->type == Image::Type::Sliced && art.slice > 0) {
        Canvas* canvas = rt->FindCanvas();
        float scale = canvas ? canvas->scaleFactor() : 1.f;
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
        if (art.solid && !art.additive && retained_) FillSolid(reg, x, y, w, h, tint, blend);
        else CopyRectMode(reg, reg.x, reg.y, reg.w, reg.h, x, y, w, h, tint, blend);
        return;
    }
    if (fill <= 0) return;
    switch (img->fillMethod) {
        case Image::FillMethod::Horizontal: {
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
            int steps = std::max(2, int(std::ceil(fill * 180)));
            for (int k = 0; k <= steps; ++k) {
                float a = fill * 2 * kPi * float(k) / float(steps);
                float dx = std::sin(a), dy = -std::cos(a);
                float tx = std::fabs(dx) > 1e-5f ? (w / 2) / std::fabs(dx) : 1e9f;
                float ty = std::fabs(dy) > 1e-5f ? (h / 2) / std::fabs(dy) : 1e9f;
                float t = std::min(tx, ty);
                vertex(cx + dx * t, cy + dy * t);
                if (k > 0)
                    for (int idx : {0, k, k + 1}) indices_.push_back(idx);
            }
            ClearIfPending(false);
            PushGeometry(reg.texture, reg.id, verts_, indices_, tint, art.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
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
    style.family = t->font;
    style.wrapWidth = std::max(1, int(std::lround(r.width)));
    style.align = col;
    TextTexture tex = text_.GetFitted(t->text, style);
    if (!tex) return;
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
    float y = row == 0 ? top : (row == 1 ? top + (r.height - th) / 2 : top + r.height - th);
    TextureRegion reg{tex.texture, 0, 0, tex.w, tex.h, tex.w, tex.h, tex.id};
    CopyRect(reg, 0, 0, tex.w, tex.h, left, y - tex.pad, float(tex.w), float(tex.h), tint, false);
}

// ---- recording ---------------------------------------------------------------------------------
namespace {
constexpr int kTile = 16;                       // granularity of the changed-area map, pixels
constexpr int kMaxEdits = 400;                  // more changes than that: the frame is drawn whole
constexpr double kWholeFrameShare = 0.6;        // a frame that changed that much is drawn whole
constexpr int64_t kStretchBudget = 6 << 20;     // pixels of kept stretched copies (24 MB)
constexpr uint64_t kStretchIdleFrames = 180;    // a kept stretch not drawn for 3 s is released
constexpr int kScratchKept = 16;                // one-off stretch surfaces kept between frames
constexpr int kMinBelow = 8;                    // fewer unchanged first commands are not worth keeping

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

uint64_t HashBytes(uint64_t h, const void* data, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t f = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) f = (f ^ p[i]) * 1099511628211ull;
    return Mix(h, f);
}

bool Intersect(const int a[4], const int b[4], int out[4]) {
    int x0 = std::max(a[0], b[0]), y0 = std::max(a[1], b[1]);
    int x1 = std::min(a[0] + a[2], b[0] + b[2]), y1 = std::min(a[1] + a[3], b[1] + b[3]);
    if (x1 <= x0 || y1 <= y0) return false;
    out[0] = x0, out[1] = y0, out[2] = x1 - x0, out[3] = y1 - y0;
    return true;
}

void SetBounds(int b[4], int x0, int y0, int x1, int y1, int w, int h) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, w), y1 = std::min(y1, h);
    b[0] = x0, b[1] = y0, b[2] = std::max(0, x1 - x0), b[3] = std::max(0, y1 - y0);
}
}  // namespace

size_t SceneRenderer::StretchHash::operator()(const StretchKey& k) const {
    uint64_t h = Mix(k.textureId, uint64_t(k.sx) | uint64_t(k.sy) << 32);
    h = Mix(h, uint64_t(k.sw) | uint64_t(k.sh) << 32);
    return size_t(Mix(h, uint64_t(k.w) | uint64_t(k.h) << 32));
}

void SceneRenderer::PushCopy(SDL_Texture* texture, uint64_t id, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
                             int dh, Color tint, int blend) {
    Command c{Command::Copy};
    c.texture = texture;
    c.textureId = id;
    c.r = Byte(tint.r), c.g = Byte(tint.g), c.b = Byte(tint.b), c.a = Byte(tint.a);
    c.blend = blend;
    c.src[0] = sx, c.src[1] = sy, c.src[2] = sw, c.src[3] = sh;
    c.dst[0] = dx, c.dst[1] = dy, c.dst[2] = dw, c.dst[3] = dh;
    Finish(c);
}

void SceneRenderer::PushCopyEx(const TextureRegion& r, float dx, float dy, float dw, float dh, double angle, Color tint,
                               int blend) {
    Command c{Command::CopyEx};
    c.texture = r.texture;
    c.textureId = r.id;
    c.r = Byte(tint.r), c.g = Byte(tint.g), c.b = Byte(tint.b), c.a = Byte(tint.a);
    c.blend = blend;
    c.src[0] = r.x, c.src[1] = r.y, c.src[2] = r.w, c.src[3] = r.h;
    c.dstF[0] = dx, c.dstF[1] = dy, c.dstF[2] = dw, c.dstF[3] = dh;
    c.angle = angle;
    Finish(c);
}

void SceneRenderer::PushGeometry(SDL_Texture* texture, uint64_t id, const std::vector<SDL_Vertex>& verts,
                                 const std::vector<int>& indices, Color tint, int blend) {
    Command c{Command::Geometry};
    c.texture = texture;
    c.textureId = texture ? id : 0;
    c.r = Byte(tint.r), c.g = Byte(tint.g), c.b = Byte(tint.b), c.a = Byte(tint.a);
    c.blend = blend;
    c.firstVertex = int(geometry_.size());
    c.vertexCount = int(verts.size());
    c.firstIndex = int(geometryIndices_.size());
    c.indexCount = int(indices.size());
    geometry_.insert(geometry_.end(), verts.begin(), verts.end());
    geometryIndices_.insert(geometryIndices_.end(), indices.begin(), indices.end());
    Finish(c);
}

// The command's hash and the screen pixels it may touch.
void SceneRenderer::Finish(Command& c) {
    const int W = int(view_.w), H = int(view_.h);
    uint64_t h = Mix(uint64_t(c.kind) + 1, uint64_t(c.r) | uint64_t(c.g) << 8 | uint64_t(c.b) << 16 | uint64_t(c.a) << 24 |
                                                uint64_t(uint32_t(c.blend)) << 32);
    h = Mix(h, c.textureId);
    switch (c.kind) {
        case Command::Fill:
        case Command::Copy:
            h = HashBytes(h, c.src, sizeof c.src);
            h = HashBytes(h, c.dst, sizeof c.dst);
            SetBounds(c.bounds, c.dst[0], c.dst[1], c.dst[0] + c.dst[2], c.dst[1] + c.dst[3], W, H);
            break;
        case Command::CopyEx: {
            h = HashBytes(h, c.src, sizeof c.src);
            h = HashBytes(h, c.dstF, sizeof c.dstF);
            h = HashBytes(h, &c.angle, sizeof c.angle);
            // The turned rectangle's box, with room for the rotation's own rounding.
            float cx = c.dstF[0] + c.dstF[2] / 2, cy = c.dstF[1] + c.dstF[3] / 2;
            float a = float(c.angle) * kPi / 180.f, cs = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
            float ex = cs * c.dstF[2] / 2 + sn * c.dstF[3] / 2, ey = sn * c.dstF[2] / 2 + cs * c.dstF[3] / 2;
            SetBounds(c.bounds, int(std::floor(cx - ex)) - 4, int(std::floor(cy - ey)) - 4, int(std::ceil(cx + ex)) + 4,
                      int(std::ceil(cy + ey)) + 4, W, H);
            break;
        }
        case Command::Geometry: {
            h = HashBytes(h, geometry_.data() + c.firstVertex, sizeof(SDL_Vertex) * size_t(c.vertexCount));
            h = HashBytes(h, geometryIndices_.data() + c.firstIndex, sizeof(int) * size_t(c.indexCount));
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (int i = 0; i < c.vertexCount; ++i) {
                const SDL_FPoint& p = geometry_[size_t(c.firstVertex + i)].position;
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            if (c.vertexCount == 0 || !(x1 - x0 < 1e6f) || !(y1 - y0 < 1e6f)) {
                SetBounds(c.bounds, 0, 0, W, H, W, H);
            } else {
                SetBounds(c.bounds, int(std::floor(x0)) - 2, int(std::floor(y0)) - 2, int(std::ceil(x1)) + 2,
                          int(std::ceil(y1)) + 2, W, H);
            }
            break;
        }
    }
    c.hash = Mix(h, c.clear);
    if (c.kind != Command::Fill) ++stats_.draws;
    // Nothing of it on the screen: nothing to draw.
    if (c.bounds[2] > 0 && c.bounds[3] > 0) commands_.push_back(c);
}

// ---- drawing the recorded frame ----------------------------------------------------------------
void SceneRenderer::Flush() {
    const int W = int(view_.w), H = int(view_.h);
    stats_.whole = true;
    stats_.redrawn = int64_t(W) * H;
    if (!retained_) {
        for (Command& c : commands_) Execute(c);
    } else {
        commonPrefix_ = 0;
        const bool whole = !partial_ || wholeFrame_ || W != lastW_ || H != lastH_ || !FindDirty(W, H);
        // The commands the kept picture of the bottom of the frame stands for, if it still does.
        int from = int(below_.size());
        for (int i = 0; i < from; ++i)
            if (i >= int(commands_.size()) || !SameAs(commands_[size_t(i)], below_[size_t(i)])) from = 0;
        if (!belowTexture_ || belowW_ != W || belowH_ != H) from = 0;
        if (from == 0) below_.clear();
        PrepareStretches(whole, from);
        if (whole && from == 0 && commonPrefix_ >= kMinBelow && KeepBelow(W, H, commonPrefix_)) from = commonPrefix_;
        if (whole) {
            if (from > 0) CopyBelow(nullptr);
            for (size_t k = size_t(from); k < commands_.size(); ++k) ExecuteWhole(commands_[k]);
        } else {
            stats_.whole = false;
            stats_.redrawn = 0;
            for (size_t i = 0; i < rects_.size(); i += 4) {
                stats_.redrawn += int64_t(rects_[i + 2]) * rects_[i + 3];
                if (from > 0) CopyBelow(&rects_[i]);
            }
            int part[4];
            for (size_t k = size_t(from); k < commands_.size(); ++k) {
                Command& c = commands_[k];
                // Turned copies and geometry lie wholly inside the redrawn area (see FindDirty):
                // they are drawn once, unclipped by it.
                for (size_t i = 0; i < rects_.size(); i += 4) {
                    if (!Intersect(c.bounds, &rects_[i], part)) continue;
                    const bool turned = Turned(c);
                    const int* area = turned ? c.bounds : part;
                    SDL_Rect clip{area[0], area[1], area[2], area[3]};
                    SDL_RenderSetClipRect(renderer_, &clip);
                    Execute(c);
                    if (turned) break;
                }
            }
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        Remember(last_, commands_.size());
        lastW_ = W;
        lastH_ = H;
        wholeFrame_ = false;
    }
    ++frame_;
    if (frame_ % 60 == 0) {
        for (auto it = stretched_.begin(); it != stretched_.end();) {
            const uint64_t idle = frame_ - it->second.lastUsed;
            if (idle > (it->second.texture ? kStretchIdleFrames : 2)) {
                if (it->second.texture) {
                    stretchedPixels_ -= int64_t(it->first.w) * it->first.h;
                    SDL_DestroyTexture(it->second.texture);
                }
                it = stretched_.erase(it);
            } else {
                ++it;
            }
        }
    }
    while (scratch_.size() > size_t(kScratchKept)) {
        SDL_DestroyTexture(scratch_.back().texture);
        scratch_.pop_back();
    }
    for (Scratch& s : scratch_) s.inUse = false;
}

// Compares this frame's commands with the last frame's (an edit script over their hashes, which
// keeps their order) and marks the screen tiles under every command that appeared, vanished or
// changed. False when so much changed that drawing the frame whole is cheaper.
bool SceneRenderer::FindDirty(int W, int H) {
    const int N = int(last_.size()), M = int(commands_.size());
    auto same = [&](int i, int j) { return SameAs(commands_[size_t(j)], last_[size_t(i)]); };
    matchedOld_.assign(size_t(N), 0);
    matchedNew_.assign(size_t(M), 0);
    int pre = 0;
    while (pre < N && pre < M && same(pre, pre)) matchedOld_[size_t(pre)] = matchedNew_[size_t(pre)] = 1, ++pre;
    commonPrefix_ = pre;
    int suf = 0;
    while (suf < N - pre && suf < M - pre && same(N - 1 - suf, M - 1 - suf))
        matchedOld_[size_t(N - 1 - suf)] = matchedNew_[size_t(M - 1 - suf)] = 1, ++suf;
    // Myers' greedy edit script over the middle part.
    const int n = N - pre - suf, m = M - pre - suf;
    if (n > 0 && m > 0) {
        const int max = n + m, off = max + 1;
        front_.assign(size_t(2 * max + 3), 0);
        trace_.clear();
        int found = -1;
        for (int d = 0; d <= std::min(max, kMaxEdits) && found < 0; ++d) {
            for (int k = -d; k <= d; ++k) trace_.push_back(front_[size_t(off + k)]);
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && front_[size_t(off + k - 1)] < front_[size_t(off + k + 1)]))
                            ? front_[size_t(off + k + 1)]
                            : front_[size_t(off + k - 1)] + 1;
                int y = x - k;
                while (x < n && y < m && same(pre + x, pre + y)) ++x, ++y;
                front_[size_t(off + k)] = x;
                if (x >= n && y >= m) {
                    found = d;
                    break;
                }
            }
        }
        if (found < 0) return false;
        int x = n, y = m;
        for (int d = found; d >= 0; --d) {
            const int* v = trace_.data() + size_t(d) * size_t(d);  // the front before step d, k in [-d, d]
            auto at = [&](int k) { return v[k + d]; };
            const int k = x - y;
            int prevK;
            if (d == 0) prevK = 1;  // only the first diagonal remains
            else prevK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
            const int prevX = d == 0 ? 0 : at(prevK), prevY = prevX - prevK;
            while (x > prevX && y > prevY && x > 0 && y > 0) {
                matchedOld_[size_t(pre + x - 1)] = matchedNew_[size_t(pre + y - 1)] = 1;
                --x, --y;
            }
            if (d == 0) break;
            x = prevX, y = prevY;
        }
    }

    const int tx = (W + kTile - 1) / kTile, ty = (H + kTile - 1) / kTile;
    tiles_.assign(size_t(tx) * size_t(ty), 0);
    auto mark = [&](const int b[4]) {
        if (b[2] <= 0 || b[3] <= 0) return;
        for (int y = b[1] / kTile; y <= (b[1] + b[3] - 1) / kTile; ++y)
            std::fill_n(tiles_.begin() + ptrdiff_t(y) * tx + b[0] / kTile, (b[0] + b[2] - 1) / kTile - b[0] / kTile + 1, 1);
    };
    for (int i = 0; i < N; ++i)
        if (!matchedOld_[size_t(i)]) mark(last_[size_t(i)].bounds);
    for (int j = 0; j < M; ++j)
        if (!matchedNew_[size_t(j)]) mark(commands_[size_t(j)].bounds);
    // A turned copy or geometry that reaches into the changed area is drawn again whole, so the
    // area grows to cover it (and what it covers then may reach further ones).
    for (bool grew = true; grew;) {
        grew = false;
        for (const Command& c : commands_) {
            if (!Turned(c)) continue;
            const int* b = c.bounds;
            bool any = false, all = true;
            for (int y = b[1] / kTile; y <= (b[1] + b[3] - 1) / kTile; ++y)
                for (int x = b[0] / kTile; x <= (b[0] + b[2] - 1) / kTile; ++x) {
                    const bool t = tiles_[size_t(y) * size_t(tx) + size_t(x)];
                    any |= t;
                    all &= t;
                }
            if (any && !all) {
                mark(b);
                grew = true;
            }
        }
    }
    int64_t dirty = 0;
    for (uint8_t t : tiles_) dirty += t;
    if (double(dirty) * kTile * kTile > kWholeFrameShare * double(W) * double(H)) return false;

    // Rectangles: runs of changed tiles in each row, joined with the same run of the row above.
    rects_.clear();
    std::vector<int>& open = openRuns_;  // rectangle of each run of the row above
    std::vector<int>& next = nextRuns_;
    open.clear();
    for (int y = 0; y < ty; ++y) {
        next.clear();
        for (int x = 0; x < tx;) {
            if (!tiles_[size_t(y) * size_t(tx) + size_t(x)]) {
                ++x;
                continue;
            }
            int x1 = x;
            while (x1 < tx && tiles_[size_t(y) * size_t(tx) + size_t(x1)]) ++x1;
            int px = x * kTile, pw = std::min(x1 * kTile, W) - px;
            int idx = -1;
            for (int r : open)
                if (rects_[size_t(r)] == px && rects_[size_t(r) + 2] == pw) idx = r;
            if (idx >= 0) {
                rects_[size_t(idx) + 3] = std::min((y + 1) * kTile, H) - rects_[size_t(idx) + 1];
            } else {
                idx = int(rects_.size());
                rects_.insert(rects_.end(), {px, y * kTile, pw, std::min((y + 1) * kTile, H) - y * kTile});
            }
            next.push_back(idx);
            x = x1;
        }
        std::swap(open, next);
    }
    return true;
}

bool SceneRenderer::SameAs(const Command& c, const Drawn& d) {
    return c.hash == d.hash && std::equal(d.bounds, d.bounds + 4, c.bounds);
}

// A frame drawn whole whose first commands are the same as the last frame's (a page fading in
// over a board at rest): those are drawn into a picture kept for the frames that follow, which
// start from a copy of it for as long as their first commands stay the same.
bool SceneRenderer::KeepBelow(int W, int H, int count) {
    if (!belowTexture_ || belowW_ != W || belowH_ != H) {
        if (belowTexture_) SDL_DestroyTexture(belowTexture_);
        belowTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W, H);
        belowW_ = W, belowH_ = H;
        if (!belowTexture_) return false;
    }
    if (SDL_SetRenderTarget(renderer_, belowTexture_) != 0) return false;
    for (int k = 0; k < count; ++k) ExecuteWhole(commands_[size_t(k)]);
    SDL_SetRenderTarget(renderer_, nullptr);
    Remember(below_, size_t(count));
    return true;
}

void SceneRenderer::Remember(std::vector<Drawn>& out, size_t count) const {
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        out[i].hash = commands_[i].hash;
        std::copy_n(commands_[i].bounds, 4, out[i].bounds);
    }
}

void SceneRenderer::CopyBelow(const int* rect) {
    SDL_SetTextureBlendMode(belowTexture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(belowTexture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(belowTexture_, 255);
    if (!rect) {
        SDL_RenderCopy(renderer_, belowTexture_, nullptr, nullptr);
        return;
    }
    SDL_Rect r{rect[0], rect[1], rect[2], rect[3]};
    SDL_RenderCopy(renderer_, belowTexture_, &r, &r);
}

// Gives every scaled copy that is about to be drawn its picture at the drawn size.
void SceneRenderer::PrepareStretches(bool whole, int from) {
    bool targetSet = false;
    int part[4];
    for (size_t k = 0; k < commands_.size(); ++k) {
        Command& c = commands_[k];
        c.drawTexture = nullptr;
        if (int(k) < from) continue;
        if (c.kind != Command::Copy || (c.src[2] == c.dst[2] && c.src[3] == c.dst[3])) continue;
        bool drawn = whole;
        for (size_t i = 0; !drawn && i < rects_.size(); i += 4) drawn = Intersect(c.bounds, &rects_[i], part);
        if (!drawn) continue;
        StretchCopy(c);
        targetSet = true;
    }
    if (targetSet) SDL_SetRenderTarget(renderer_, nullptr);
}

// SDL scales a copy by stretching the source into a picture of the drawn size and copying that
// 1:1; this does the same, once for a size drawn frame after frame.
void SceneRenderer::StretchCopy(Command& c) {
    const int w = c.dst[2], h = c.dst[3];
    StretchKey key{c.textureId, c.src[0], c.src[1], c.src[2], c.src[3], w, h};
    auto [it, fresh] = stretched_.try_emplace(key);
    Stretched& e = it->second;
    const bool steady = !fresh && e.lastUsed + 1 >= frame_;
    e.lastUsed = frame_;
    c.drawSrc[0] = 0, c.drawSrc[1] = 0, c.drawSrc[2] = w, c.drawSrc[3] = h;
    if (e.texture) {
        c.drawTexture = e.texture;
        return;
    }
    SDL_Texture* target = nullptr;
    if (steady && stretchedPixels_ + int64_t(w) * h <= kStretchBudget) {
        target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (target) {
            e.texture = target;
            stretchedPixels_ += int64_t(w) * h;
        }
    }
    if (!target) {
        // A size seen once (an animation passing through): a scratch surface for this frame.
        Scratch* pick = nullptr;
        for (Scratch& s : scratch_)
            if (!s.inUse && s.w >= w && s.h >= h && (!pick || int64_t(s.w) * s.h < int64_t(pick->w) * pick->h)) pick = &s;
        if (!pick) {
            int sw = (w + 31) & ~31, sh = (h + 31) & ~31;
            SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
            if (!t) return;  // drawn scaled by SDL itself
            scratch_.push_back({t, sw, sh, false});
            pick = &scratch_.back();
        }
        pick->inUse = true;  // until the frame is drawn
        target = pick->texture;
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.texture, 255);
    SDL_Rect src{c.src[0], c.src[1], c.src[2], c.src[3]}, dst{0, 0, w, h};
    SDL_RenderCopy(renderer_, c.texture, &src, &dst);
    c.drawTexture = target;
}

// A turned copy or geometry is clipped to its bounds, so it never touches a pixel the changed-area
// map of the next frame does not know it touched.
void SceneRenderer::ExecuteWhole(Command& c) {
    if (!Turned(c)) {
        Execute(c);
        return;
    }
    SDL_Rect clip{c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]};
    SDL_RenderSetClipRect(renderer_, &clip);
    Execute(c);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::Execute(Command& c) {
    switch (c.kind) {
        case Command::Fill: {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BlendMode(c.blend));
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_Rect dst{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
            if (c.clear && !retained_) SDL_RenderClear(renderer_);
            else SDL_RenderFillRect(renderer_, &dst);  // (a clear would ignore the clip)
            break;
        }
        case Command::Copy: {
            SDL_Texture* t = c.drawTexture ? c.drawTexture : c.texture;
            const int* s = c.drawTexture ? c.drawSrc : c.src;
            SDL_SetTextureBlendMode(t, SDL_BlendMode(c.blend));
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
            SDL_Rect src{s[0], s[1], s[2], s[3]}, dst{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
            SDL_RenderCopy(renderer_, t, &src, &dst);
            break;
        }
        case Command::CopyEx: {
            SDL_SetTextureBlendMode(c.texture, SDL_BlendMode(c.blend));
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            SDL_Rect src{c.src[0], c.src[1], c.src[2], c.src[3]};
            SDL_FRect dst{c.dstF[0], c.dstF[1], c.dstF[2], c.dstF[3]};
            SDL_RenderCopyExF(renderer_, c.texture, &src, &dst, c.angle, nullptr, SDL_FLIP_NONE);
            break;
        }
        case Command::Geometry:
            if (c.texture) {
                SDL_SetTextureBlendMode(c.texture, SDL_BlendMode(c.blend));
                SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(c.texture, c.a);
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BlendMode(c.blend));
            }
            SDL_RenderGeometry(renderer_, c.texture, geometry_.data() + c.firstVertex, c.vertexCount,
                               geometryIndices_.data() + c.firstIndex, c.indexCount);
            break;
    }
}

void SceneRenderer::ReleaseStretches() {
    for (auto& [k, e] : stretched_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    stretched_.clear();
    stretchedPixels_ = 0;
    for (Scratch& s : scratch_) SDL_DestroyTexture(s.texture);
    scratch_.clear();
    if (belowTexture_) SDL_DestroyTexture(belowTexture_);
    belowTexture_ = nullptr;
    below_.clear();
}

}  // namespace Kestrel::Platform
