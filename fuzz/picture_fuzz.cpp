// Outside pictures (a promotion's download, a cache file): decoding never crashes, and whatever
// decodes is a consistent picture that can be written back as JPEG and read again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Kestrel::Engine::Picture picture;
    if (!Kestrel::Engine::DecodePicture(bytes, picture)) return 0;
    if (picture.width <= 0 || picture.height <= 0 || picture.width > Kestrel::Engine::kMaxPictureSide ||
        picture.height > Kestrel::Engine::kMaxPictureSide ||
        picture.argb.size() != size_t(picture.width) * size_t(picture.height))
        __builtin_trap();
    std::string jpeg;
    if (!Kestrel::Engine::EncodeJpeg(picture, jpeg)) __builtin_trap();
    Kestrel::Engine::Picture again;
    if (!Kestrel::Engine::DecodePicture(jpeg, again) || again.width != picture.width || again.height != picture.height)
        __builtin_trap();
    return 0;
}
