#pragma once
// Pictures that come from outside the game (a promoted game's banner, a friend's photo): decoded
// from JPEG or PNG, encoded as JPEG for a cache file, and kept under a name that the renderer draws like
// any art name. Decoding refuses what is not a whole picture of a sensible size, so a bad
// download gives an error and no picture.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Engine {

// ARGB8888 in native byte order, straight alpha, top row first, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

enum class PictureFormat { Unknown, Jpeg, Png };

// Larger sides are refused: a small file can announce a picture too big to hold.
constexpr int kMaxPictureSide = 4096;
// Bounds what a download may make us decode.
inline constexpr size_t kMaxPictureBytes = 4u << 20;

PictureFormat PictureFormatOf(std::string_view bytes);
bool DecodePicture(std::string_view bytes, Picture& out, std::string* error = nullptr);
// Alpha is dropped (JPEG has none): what was transparent comes out black.
bool EncodeJpeg(const Picture& picture, std::string& out, int quality = 90, std::string* error = nullptr);

// Decoded pictures by name, for the renderer. Names are never reused, so whatever the renderer
// keeps for a name stays right.
class Pictures {
public:
    static constexpr std::string_view kPrefix = "picture:";
    // Keeps the picture and answers its name ("picture:1", "picture:2" ...).
    static std::string Add(Picture picture);
    static std::shared_ptr<const Picture> Find(std::string_view name);
    // The name a person's photo downloaded from `url` is kept by; photos are drawn round.
    static constexpr std::string_view kPhotoPrefix = "picture:photo:";
    static std::string NameOf(std::string_view url) { return std::string(kPhotoPrefix) + std::string(url); }
    static bool IsPhotoName(std::string_view name) { return name.substr(0, kPhotoPrefix.size()) == kPhotoPrefix; }
    // Keeps `picture` under `name`; a picture already there stays (pixels never change under a
    // name, so the renderer may cache what it painted).
    static void Register(const std::string& name, std::shared_ptr<const Picture> picture);
    static void Remove(std::string_view name);
    // Tests start from an empty registry.
    static void Clear();
    static bool IsPictureName(std::string_view name) { return name.substr(0, kPrefix.size()) == kPrefix; }
    static size_t Count();
};

}  // namespace Kestrel::Engine
