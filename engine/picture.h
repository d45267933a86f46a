#pragma once
// Pictures that come from outside the game (friends' photos): decoded from PNG or JPEG bytes and
// kept by sprite name, so that an image or a sprite naming "Picture:<url>" draws them like any
// other art. The registry lives for the whole run; the platform's renderer reads it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Engine {

struct Picture {
    int width = 0, height = 0;
    // Straight (not premultiplied) alpha, one 0xAARRGGBB word per pixel, rows top first.
    std::vector<uint32_t> pixels;
};

// Bounds on what a download may make us decode.
inline constexpr size_t kMaxPictureBytes = 4u << 20;
inline constexpr int kMaxPictureSide = 2048;

// Decodes a PNG or JPEG (told apart by their signatures). False, with the reason, for anything
// else, a damaged or truncated picture, or one larger than the bounds above.
bool DecodePicture(std::string_view bytes, Picture& out, std::string* error = nullptr);

class PictureRegistry {
public:
    // The sprite name a downloaded picture is drawn by.
    static std::string SpriteName(std::string_view url) { return "Picture:" + std::string(url); }
    static bool IsPictureName(std::string_view sprite) { return sprite.substr(0, 8) == "Picture:"; }

    // Keeps `picture` under `spriteName`; a picture already there stays (pixels never change
    // under a name, so the renderer may cache what it painted).
    static void Register(const std::string& spriteName, std::shared_ptr<const Picture> picture);
    static std::shared_ptr<const Picture> Find(std::string_view spriteName);
    static size_t size();
    // Tests start from an empty registry.
    static void Clear();
};

}  // namespace Kestrel::Engine
