// The compositor on SDL's software renderer drawing into a memory surface: which tiles a frame
// draws again, and that the pixels are the ones SDL draws for the same calls made directly.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/tile_compositor.h"

using Kestrel::Platform::TileCompositor;

namespace {
constexpr int kSize = 128;  // 8 x 8 tiles of 16 pixels
constexpr int kTilePixels = 16 * 16;

struct Screen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Screen() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> px(size_t(kSize) * kSize);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kSize * 4);
        return px;
    }
};

// An 8 x 8 picture with a different colour at every pixel, so that any scaling error shows.
SDL_Texture* Pattern(SDL_Renderer* renderer) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 8, 8);
    std::vector<uint32_t> px(64);
    for (int i = 0; i < 64; ++i)
        px[size_t(i)] = 0xff000000u | uint32_t(i * 4) << 16 | uint32_t(255 - i * 3) << 8 | uint32_t(i * 37 % 256);
    SDL_UpdateTexture(t, nullptr, px.data(), 8 * 4);
    return t;
}

size_t Differing(const Screen& a, const Screen& b) {
    const std::vector<uint32_t> pa = a.Pixels(), pb = b.Pixels();
    size_t n = 0;
    for (size_t i = 0; i < pa.size(); ++i) n += pa[i] != pb[i];
    return n;
}

struct Frame {
    int fillX;        // a small square that moves
    bool turned;      // a turned copy over the top-left tiles
    bool whole;       // expected: drawn whole
    int64_t redrawn;  // expected: pixels drawn again
};
}  // namespace

TEST(TileCompositor, RedrawsTheTilesOfWhatChangedWithTheSamePixelsAsSdlDrawingTheCallsItself) {
    Screen screen, direct;
    if (!screen.renderer || !direct.renderer) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    SDL_Texture* pattern = Pattern(screen.renderer);
    SDL_Texture* directPattern = Pattern(direct.renderer);
    ASSERT_TRUE(pattern && directPattern);
    TileCompositor compositor(screen.renderer);
    ASSERT_TRUE(compositor.retained());

    const int src[4] = {0, 0, 8, 8}, scaledDst[4] = {0, 0, 16, 16};
    const float turnedDst[4] = {18, 18, 12, 12};  // 30 degrees: bounds 11..36, tiles 0-2 both ways
    const TileCompositor::Rgba tint{255, 200, 160, 230}, blue{30, 60, 220, 255};
    const std::vector<Frame> frames = {
        {40, false, true, kSize * kSize},  // the first frame
        {40, false, false, 0},             // nothing changed
        {41, false, false, 2 * kTilePixels},  // the square reaches into the next tile
        {41, true, false, 9 * kTilePixels},   // the turned copy appears: its own tiles only
        // The square's move touches one tile of the turned copy: the copy is drawn again whole.
        {42, true, false, 10 * kTilePixels},
    };
    auto draw = [&](const Frame& f) {
        compositor.BeginFrame(kSize, kSize);
        compositor.Clear(20, 40, 60);
        compositor.Copy(pattern, 1, src, scaledDst, tint, SDL_BLENDMODE_BLEND);
        const int square[4] = {f.fillX, 40, 8, 8};
        compositor.Fill(square, blue, SDL_BLENDMODE_NONE);
        if (f.turned) compositor.CopyEx(pattern, 1, src, turnedDst, 30, tint, SDL_BLENDMODE_BLEND);
        compositor.EndFrame();

        SDL_SetRenderDrawBlendMode(direct.renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(direct.renderer, 20, 40, 60, 255);
        SDL_RenderClear(direct.renderer);
        SDL_SetTextureBlendMode(directPattern, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(directPattern, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(directPattern, tint.a);
        const SDL_Rect s{0, 0, 8, 8}, d{0, 0, 16, 16};
        SDL_RenderCopy(direct.renderer, directPattern, &s, &d);
        SDL_SetRenderDrawColor(direct.renderer, blue.r, blue.g, blue.b, blue.a);
        const SDL_Rect sq{f.fillX, 40, 8, 8};
        SDL_RenderFillRect(direct.renderer, &sq);
        if (f.turned) {
            const SDL_FRect t{turnedDst[0], turnedDst[1], turnedDst[2], turnedDst[3]};
            SDL_RenderCopyExF(direct.renderer, directPattern, &s, &t, 30, nullptr, SDL_FLIP_NONE);
        }
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        draw(frames[i]);
        EXPECT_EQ(compositor.stats().whole, frames[i].whole) << "frame " << i;
        EXPECT_EQ(compositor.stats().redrawn, frames[i].redrawn) << "frame " << i;
        EXPECT_EQ(compositor.stats().draws, frames[i].turned ? 3 : 2) << "frame " << i << " (the clear is no draw)";
        EXPECT_EQ(Differing(screen, direct), 0u) << "frame " << i;
    }

    // What the screen holds is no longer known, or every frame is to be drawn whole.
    compositor.Invalidate();
    draw(frames.back());
    EXPECT_TRUE(compositor.stats().whole);
    compositor.SetPartialRedraw(false);
    draw(frames.back());
    EXPECT_TRUE(compositor.stats().whole);
    EXPECT_EQ(Differing(screen, direct), 0u);
    SDL_DestroyTexture(pattern);
    SDL_DestroyTexture(directPattern);
}
