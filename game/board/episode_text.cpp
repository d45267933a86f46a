/*
 * Packs and unpacks episode texts. Reading takes the layers off from the outside in (Base64, then
 * the length, then bzip2) and stops at the first check that fails; writing puts them on in the
 * opposite order. A failed read gives an empty string, which is how the reader of stored texts
 * knows to return its input unchanged.
 */
#include "game/board/episode_text.h"

#include <cstdint>

#include "engine/codec.h"

namespace Kestrel {

std::string DecompressEpisodeText(std::string_view text, std::string* problem) {
    auto fail = [&](const std::string& why) {
        if (problem) *problem = why;
        return std::string();
    };
    std::string bytes;
    if (!Engine::Base64Decode(text, bytes)) return fail("not Base64");
    if (bytes.size() < 4) return fail("too short for a length");
    // Each byte passes through uint8_t first, since a plain char may be signed and would spread
    // its sign into the higher bits. Bytes 00 01 00 00 give 256.
    uint32_t u = uint32_t(uint8_t(bytes[0])) | (uint32_t(uint8_t(bytes[1])) << 8) | (uint32_t(uint8_t(bytes[2])) << 16) |
                 (uint32_t(uint8_t(bytes[3])) << 24);
    auto n = static_cast<int32_t>(u);
    if (n < 0 || static_cast<size_t>(n) > kMaxEpisodeTextBytes) return fail("length " + std::to_string(n) + " out of range");
    std::string out;
    Engine::Bzip2Result r = Engine::Bzip2Decompress(std::string_view(bytes).substr(4), out, static_cast<size_t>(n));
    if (r != Engine::Bzip2Result::Ok) return fail(Engine::Bzip2ResultText(r));
    if (out.size() != static_cast<size_t>(n)) return fail("length does not match the stream");
    for (char c : out)
        if (static_cast<unsigned char>(c) > 127) return fail("not ASCII");
    return out;
}

std::string CompressEpisodeText(std::string_view json) {
    std::string z;
    if (!Engine::Bzip2Compress(json, z)) return {};
    auto n = static_cast<uint32_t>(json.size());
    std::string bytes;
    bytes.reserve(4 + z.size());
    // Low byte first, as the reader expects: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    bytes += z;
    return Engine::Base64Encode(bytes);
}

std::string ReadEpisodeText(std::string_view stored) {
    std::string text = DecompressEpisodeText(stored);
    return text.empty() ? std::string(stored) : text;
}

}  // namespace Kestrel
