#pragma once
// Base64 and bzip2 for texts that come from outside (downloaded episodes). Both are bounded:
// input length is capped before decoding, and decompression writes through a fixed buffer and
// stops at a size cap, since a few hundred bytes of bzip2 can expand to hundreds of megabytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace Kestrel::Engine {

constexpr size_t kMaxBase64Input = 64u << 20;

// Standard alphabet with '=' padding; blanks and line breaks are skipped. False (and `out`
// empty) on any other character, bad padding, or input over `maxInput` bytes.
bool Base64Decode(std::string_view in, std::string& out, size_t maxInput = kMaxBase64Input);
std::string Base64Encode(std::string_view in);

enum class Bzip2Result { Ok, NotBzip2, Corrupt, Truncated, TooLarge, TrailingData };
const char* Bzip2ResultText(Bzip2Result r);

// Decompresses one complete bzip2 stream. Output over `maxOutput` bytes is refused (TooLarge);
// a stream that ends early is Truncated; bytes after the end of the stream are TrailingData.
Bzip2Result Bzip2Decompress(std::string_view in, std::string& out, size_t maxOutput);
bool Bzip2Compress(std::string_view in, std::string& out, int blockSize100k = 9);

}  // namespace Kestrel::Engine
