#pragma once
// PNG pictures of a frame, written with the same encoder as the game's screenshots (cairo's).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Platform {

// A frame as the renderer reads it back: ARGB8888 in native byte order (alpha in the top
// byte), straight alpha, top row first, `width` pixels a row with no padding.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// False (with the reason) for an empty or inconsistent image or an encoder failure.
bool EncodePng(const FrameImage& frame, std::string& png, std::string* error = nullptr);
// True when `bytes` start with the PNG signature.
bool LooksLikePng(std::string_view bytes);

}  // namespace Kestrel::Platform
