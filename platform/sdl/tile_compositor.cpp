#include "platform/sdl/tile_compositor.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Kestrel::Platform {

namespace {
constexpr float kPi = 3.14159265f;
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

size_t TileCompositor::StretchHash::operator()(const StretchKey& k) const {
    uint64_t h = Mix(k.textureId, uint64_t(k.sx) | uint64_t(k.sy) << 32);
    h = Mix(h, uint64_t(k.sw) | uint64_t(k.sh) << 32);
    return size_t(Mix(h, uint64_t(k.w) | uint64_t(k.h) << 32));
}

TileCompositor::TileCompositor(SDL_Renderer* renderer) : renderer_(renderer) {
    commands_.reserve(512);
    last_.reserve(512);
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0)
        retained_ = (info.flags & SDL_RENDERER_SOFTWARE) && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    partial_ = retained_;
}

TileCompositor::~TileCompositor() { ReleaseStretches(); }

// ---- recording ---------------------------------------------------------------------------------
void TileCompositor::BeginFrame(int w, int h) {
    stats_ = {};
    commands_.clear();
    geometry_.clear();
    geometryIndices_.clear();
    w_ = w;
    h_ = h;
}

void TileCompositor::SetColour(Command& c, Rgba colour) {
    c.r = colour.r, c.g = colour.g, c.b = colour.b, c.a = colour.a;
}

void TileCompositor::Clear(uint8_t r, uint8_t g, uint8_t b) {
    Command c{Command::Fill};
    c.clear = true;
    SetColour(c, {r, g, b, 255});
    c.blend = SDL_BLENDMODE_NONE;
    c.dst[2] = w_;
    c.dst[3] = h_;
    Finish(c);
}

void TileCompositor::Fill(const int dst[4], Rgba colour, int blend) {
    Command c{Command::Fill};
    std::copy_n(dst, 4, c.dst);
    SetColour(c, colour);
    c.blend = blend;
    Finish(c);
}

void TileCompositor::Copy(SDL_Texture* texture, uint64_t id, const int src[4], const int dst[4], Rgba tint, int blend) {
    Command c{Command::Copy};
    c.texture = texture;
    c.textureId = id;
    SetColour(c, tint);
    c.blend = blend;
    std::copy_n(src, 4, c.src);
    std::copy_n(dst, 4, c.dst);
    Finish(c);
}

void TileCompositor::CopyEx(SDL_Texture* texture, uint64_t id, const int src[4], const float dst[4], double angle, Rgba tint,
                            int blend) {
    Command c{Command::CopyEx};
    c.texture = texture;
    c.textureId = id;
    SetColour(c, tint);
    c.blend = blend;
    std::copy_n(src, 4, c.src);
    std::copy_n(dst, 4, c.dstF);
    c.angle = angle;
    Finish(c);
}

void TileCompositor::Geometry(SDL_Texture* texture, uint64_t id, const std::vector<SDL_Vertex>& verts,
                              const std::vector<int>& indices, Rgba tint, int blend) {
    Command c{Command::Geometry};
    c.texture = texture;
    c.textureId = texture ? id : 0;
    SetColour(c, tint);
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
void TileCompositor::Finish(Command& c) {
    const int W = w_, H = h_;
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
    // The clear is not one of the scene's draws.
    if (!c.clear) ++stats_.draws;
    // Nothing of it on the screen: nothing to draw.
    if (c.bounds[2] > 0 && c.bounds[3] > 0) commands_.push_back(c);
}

// ---- drawing the recorded frame ----------------------------------------------------------------
void TileCompositor::SetPlacement(int x, int y, int outW, int outH) {
    if (placed_ && x == placeX_ && y == placeY_ && outW == outW_ && outH == outH_) return;
    placed_ = true;
    placeX_ = x, placeY_ = y, outW_ = outW, outH_ = outH;
    // The frame moved on the screen, or the screen is new: nothing there can be kept.
    wholeFrame_ = true;
}

void TileCompositor::SetSurround(std::vector<SDL_Vertex> verts, std::vector<int> indices) {
    surround_ = std::move(verts);
    surroundIndices_ = std::move(indices);
    wholeFrame_ = true;
}

// The viewport holds only while a frame is drawn. SDL maps touch positions into the viewport
// (clamping those outside it to its edges) as events arrive, between frames: with the whole
// window as the viewport then, they arrive as the window system gave them, and a touch on the
// bars stays one.
void TileCompositor::UseViewport() {
    if (!placed_) return;
    SDL_Rect area{placeX_, placeY_, w_, h_};
    SDL_RenderSetViewport(renderer_, &area);
}

void TileCompositor::ReleaseViewport() {
    if (placed_) SDL_RenderSetViewport(renderer_, nullptr);
}

void TileCompositor::DrawSurround() {
    if (!placed_ || surroundIndices_.empty()) return;
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, surround_.data(), int(surround_.size()), surroundIndices_.data(),
                       int(surroundIndices_.size()));
}

bool TileCompositor::SameAsLast(int W, int H) const {
    if (redrawAll_ || wholeFrame_ || W != lastW_ || H != lastH_ || commands_.size() != last_.size()) return false;
    for (size_t i = 0; i < commands_.size(); ++i)
        if (!SameAs(commands_[i], last_[i])) return false;
    return true;
}

void TileCompositor::EndFrame() {
    const int W = w_, H = h_;
    stats_.whole = true;
    stats_.changed = true;
    stats_.redrawn = int64_t(W) * H;
    UseViewport();
    if (!retained_) {
        // What the screen shows is not kept between frames here (a GPU's buffers are swapped),
        // so a frame is drawn whole or, when it is the last one again, not at all.
        if (SameAsLast(W, H)) {
            stats_.whole = stats_.changed = false;
            stats_.redrawn = 0;
        } else {
            for (Command& c : commands_) Execute(c);
            DrawSurround();
        }
        Remember(last_, commands_.size());
        lastW_ = W;
        lastH_ = H;
        wholeFrame_ = false;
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
            DrawSurround();
        } else {
            stats_.whole = false;
            stats_.changed = !rects_.empty();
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
    ReleaseViewport();
    ++frame_;
    ReleaseIdle();
}

// Stretches not drawn for a while go, and so do the scratch surfaces beyond the few kept.
void TileCompositor::ReleaseIdle() {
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
bool TileCompositor::FindDirty(int W, int H) {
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

bool TileCompositor::SameAs(const Command& c, const Drawn& d) {
    return c.hash == d.hash && std::equal(d.bounds, d.bounds + 4, c.bounds);
}

// A frame drawn whole whose first commands are the same as the last frame's (a page fading in
// over a board at rest): those are drawn into a picture kept for the frames that follow, which
// start from a copy of it for as long as their first commands stay the same.
bool TileCompositor::KeepBelow(int W, int H, int count) {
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

void TileCompositor::Remember(std::vector<Drawn>& out, size_t count) const {
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        out[i].hash = commands_[i].hash;
        std::copy_n(commands_[i].bounds, 4, out[i].bounds);
    }
}

void TileCompositor::CopyBelow(const int* rect) {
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
void TileCompositor::PrepareStretches(bool whole, int from) {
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
void TileCompositor::StretchCopy(Command& c) {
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
void TileCompositor::ExecuteWhole(Command& c) {
    if (!Turned(c)) {
        Execute(c);
        return;
    }
    SDL_Rect clip{c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]};
    SDL_RenderSetClipRect(renderer_, &clip);
    Execute(c);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void TileCompositor::Execute(Command& c) {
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

void TileCompositor::ReleaseStretches() {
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
