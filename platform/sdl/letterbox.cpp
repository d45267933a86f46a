/*
 * Fits the largest centred rectangle of a fixed shape into the output and converts output pixels
 * to coordinates inside it, with y counted up from its bottom edge.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>
#include <cstdint>

namespace Kestrel::Platform {

Letterbox Letterbox::Fit(int outW, int outH) {
    Letterbox b;
    b.outW = std::max(outW, 1);
    b.outH = std::max(outH, 1);
    // Integer arithmetic: the exact shape gives exactly the whole output, with no stray pixel of bar.
    const int64_t W = b.outW, H = b.outH;
    if (W * kShapeH <= H * kShapeW) {
        b.w = b.outW;
        // Adding half the divisor, with both sides doubled, rounds to the nearest pixel.
        b.h = int((W * kShapeH * 2 + kShapeW) / (kShapeW * 2));
    } else {
        b.h = b.outH;
        b.w = int((H * kShapeW * 2 + kShapeH) / (kShapeH * 2));
    }
    b.w = std::clamp(b.w, 1, b.outW);
    b.h = std::clamp(b.h, 1, b.outH);
    b.x = (b.outW - b.w) / 2;
    b.y = (b.outH - b.h) / 2;
    return b;
}

Engine::Vector2 Letterbox::ToScreen(float px, float py) const {
    return {px - float(x), float(h) - (py - float(y))};
}

bool Letterbox::Contains(Engine::Vector2 s) const {
    // The y bounds mirror the x bounds because ToScreen flips y: the top pixel row maps to h, and
    // the first row below to 0.
    return s.x >= 0 && s.y > 0 && s.x < float(w) && s.y <= float(h);
}

std::optional<Engine::Vector2> Letterbox::ScreenIfInside(float px, float py) const {
    const Engine::Vector2 s = ToScreen(px, py);
    if (!Contains(s)) return std::nullopt;
    return s;
}

}  // namespace Kestrel::Platform
