#pragma once
// Episode texts come plain (the episode JSON) or compressed: Base64 of a 32-bit little-endian
// length followed by a bzip2 stream of that many bytes of ASCII.
#include <cstddef>
#include <string>
#include <string_view>

namespace Kestrel {

// Largest episode text accepted after decompression.
constexpr size_t kMaxEpisodeTextBytes = 8u << 20;

// The decompressed text of a compressed episode, or "" when `text` is not one (not Base64, a
// length out of range, a damaged or cut-off stream, a length that does not match, non-ASCII).
std::string DecompressEpisodeText(std::string_view text, std::string* problem = nullptr);
// The compressed form of an episode JSON text (for packing levels).
std::string CompressEpisodeText(std::string_view json);
// What a stored episode holds: the decompressed text when it decompresses, else the text as is.
std::string ReadEpisodeText(std::string_view stored);

}  // namespace Kestrel
