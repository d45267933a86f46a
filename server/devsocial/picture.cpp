/*
 * Draws a head and shoulders pixel by pixel and wraps the rows as a PNG by hand, with zlib for the
 * compression and the checksums. The raw rows come first, then the packed data, then the signature
 * and the three chunks in the order PNG asks for.
 */
#include "server/devsocial/picture.h"

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Kestrel::Server {
namespace {
void Put32(std::string& s, uint32_t v) {
    s += static_cast<char>(v >> 24);
    s += static_cast<char>(v >> 16);
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v);
}

// The length counts the data alone, but the CRC covers the type letters too, hence the joined
// body.
void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    Put32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
}  // namespace

std::string DefaultPicturePng(std::string_view userId, int width, int height) {
    // Clamping to 1..512 bounds the memory used and keeps the divisions by width and height below
    // valid: 0 becomes 1, 9000 becomes 512.
    width = width < 1 ? 1 : (width > 512 ? 512 : width);
    height = height < 1 ? 1 : (height > 512 ? 512 : height);
    size_t h = std::hash<std::string_view>{}(userId);
    uint8_t r = static_cast<uint8_t>(64 + (h & 0x7f)), g = static_cast<uint8_t>(64 + ((h >> 8) & 0x7f)),
            b = static_cast<uint8_t>(64 + ((h >> 16) & 0x7f));
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < width; ++x) {
            // Head (circle) and shoulders (lower half-disc), in relative coordinates.
            double fx = (x + 0.5) / width - 0.5, fy = (y + 0.5) / height;
            bool head = fx * fx + (fy - 0.38) * (fy - 0.38) < 0.04;
            bool body = fy > 0.7 && fx * fx + (fy - 1.05) * (fy - 1.05) < 0.12;
            bool light = head || body;
            // Light pixels go two thirds of the way to white: r = 105 gives 255 - 150 / 3 = 205.
            raw += static_cast<char>(light ? 255 - (255 - r) / 3 : r);
            raw += static_cast<char>(light ? 255 - (255 - g) / 3 : g);
            raw += static_cast<char>(light ? 255 - (255 - b) / 3 : b);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<Bytef> packed(size);
    // On return size has shrunk from the buffer's capacity to the packed length, so IDAT must take
    // size bytes, not the whole vector.
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Put32(ihdr, static_cast<uint32_t>(width));
    Put32(ihdr, static_cast<uint32_t>(height));
    ihdr += '\x08';  // 8 bits per channel
    ihdr += '\x02';  // RGB
    ihdr += std::string(3, '\0');
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace Kestrel::Server
