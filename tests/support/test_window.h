#pragma once
// Opens the hidden software-rendered window of a drawing test: on an X server when there is one,
// else (or when it cannot be reached) on SDL's offscreen driver, then its dummy one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/math.h"
#include "platform/sdl/sdl_platform.h"

namespace Kestrel::Testing {

inline Platform::PlatformOptions TestWindowOptions(int width, int height) {
    Platform::PlatformOptions o;
    o.width = width;
    o.height = height;
    o.software = true;
    o.fitToDisplay = false;
    o.vsync = false;
    o.audio = false;
    o.hidden = true;  // no pointer of a real desktop wanders into the test's window
    return o;
}

// False with what every driver said when none works (the caller skips its test).
inline bool OpenTestWindow(Platform::SdlPlatform& platform, int width, int height, std::string* why) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    const Platform::PlatformOptions o = TestWindowOptions(width, height);
    std::string error, tried;
    bool open = platform.Open(o, &error);
    for (const char* driver : {"offscreen", "dummy"}) {
        if (open) break;
        tried += error + "; ";
        setenv("SDL_VIDEODRIVER", driver, 1);
        open = platform.Open(o, &error);
    }
    if (!open && why) *why = "neither an X server nor SDL's offscreen or dummy video driver works: " + tried + error;
    return open;
}

// A pixel as read back from the window, and how far it is from a colour (largest channel gap).
struct Rgb8 {
    int r, g, b;
};
inline Rgb8 Unpack(uint32_t p) { return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}; }
inline int Distance(Rgb8 a, Engine::Color c) {
    return std::max({std::abs(a.r - int(c.r * 255)), std::abs(a.g - int(c.g * 255)), std::abs(a.b - int(c.b * 255))});
}

// The board the window tests play: no three in a row anywhere; swapping (2,0) with (3,0) makes
// three reds at the bottom left.
inline constexpr const char* kWindowBoard = R"(
    B P R O Y G B P R
    Y G B P R O Y G B
    R O Y G B P R O Y
    B P R O Y G B P R
    Y G B P R O Y G B
    R O Y G B P R O Y
    B P R O Y G B P R
    Y G B P R O Y G B
    R R G R B P R O Y)";

}  // namespace Kestrel::Testing
