#pragma once
// Where the game's portrait frame lies in a window of any shape: the largest centred area of the
// pages' 9:16 shape, with bars in the rest of the window. The game sees the area as its whole
// screen; pointer positions are taken into it, and those on the bars belong to no part of it.
#include <optional>

#include "engine/math.h"

namespace Kestrel::Platform {

class Letterbox {
public:
    // The shape of the pages' reference frame, 720 x 1280.
    static constexpr int kShapeW = 9, kShapeH = 16;

    int x = 0, y = 0, w = 1, h = 1;  // the game's area in output pixels, top-left origin
    int outW = 1, outH = 1;          // the whole output

    // The area for an output of outW x outH pixels: the full width or the full height, whichever
    // is the tighter, and the other side in proportion (rounded to the nearest pixel), centred.
    static Letterbox Fit(int outW, int outH);

    // An output position (pixels from the top left, fractions allowed) in the game's screen
    // coordinates (pixels from the area's bottom left). Positions on the bars come out beyond
    // the area's edges; `Contains` tells them apart.
    Engine::Vector2 ToScreen(float px, float py) const;
    bool Contains(Engine::Vector2 screen) const;
    // None for a position on the bars.
    std::optional<Engine::Vector2> ScreenIfInside(float px, float py) const;

    // The area covers the whole output: there are no bars to draw.
    bool full() const { return x == 0 && y == 0 && w == outW && h == outH; }
    bool operator==(const Letterbox&) const = default;
};

}  // namespace Kestrel::Platform
