/*
 * Converts bytes to and from Base64 text, and packs or unpacks whole bzip2 streams held in memory.
 * Both decoders clear their output on failure, so a caller sees either the full result or an empty
 * string. Base64 works from one alphabet and a reverse table derived from it at compile time. The
 * bzip2 functions each set up, drain and release their own library stream through a fixed 64 KB
 * buffer, and no state survives between calls.
 */
#include "engine/codec.h"

#include <bzlib.h>

#include <array>
#include <cstring>

namespace Kestrel::Engine {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet so that decoding takes one lookup per character: 'A' gives 0, '/' gives 63,
// and -1 marks a byte outside the alphabet.
constexpr std::array<int8_t, 256> MakeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kTable = MakeTable();
}  // namespace

bool Base64Decode(std::string_view in, std::string& out, size_t maxInput) {
    out.clear();
    if (in.size() > maxInput) return false;
    out.reserve(in.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0, symbols = 0, padding = 0;
    for (char c : in) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        int8_t v = kTable[static_cast<unsigned char>(c)];
        if (v < 0 || padding > 0) {  // a data symbol after padding is malformed too
            out.clear();
            return false;
        }
        // Each symbol adds six bits, and a byte leaves as soon as eight are waiting. For "QQ=="
        // both Q are 16, so acc becomes 1040 with 12 bits, and 1040 >> 4 gives 65, 'A'. At most 12
        // bits are pending, so older ones may shift off the top.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // Padding counts as symbols, so the total must be a multiple of four: "QQ" is refused, "QQ=="
    // accepted. Empty input passes and gives empty output.
    if (symbols % 4 != 0 || padding > 2 || (padding > 0 && symbols == padding)) {
        out.clear();
        return false;
    }
    return true;
}

std::string Base64Encode(std::string_view in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    // The test adds to i because in.size() - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        uint32_t n = (uint32_t(uint8_t(in[i])) << 16) | (uint32_t(uint8_t(in[i + 1])) << 8) | uint8_t(in[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (i + 1 == in.size()) {
        uint32_t n = uint32_t(uint8_t(in[i])) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        uint32_t n = (uint32_t(uint8_t(in[i])) << 16) | (uint32_t(uint8_t(in[i + 1])) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

const char* Bzip2ResultText(Bzip2Result r) {
    switch (r) {
        case Bzip2Result::Ok: return "ok";
        case Bzip2Result::NotBzip2: return "not a bzip2 stream";
        case Bzip2Result::Corrupt: return "corrupt bzip2 data";
        case Bzip2Result::Truncated: return "bzip2 stream cut off";
        case Bzip2Result::TooLarge: return "decompressed text too large";
        case Bzip2Result::TrailingData: return "bytes after the bzip2 stream";
    }
    return "?";
}

Bzip2Result Bzip2Decompress(std::string_view in, std::string& out, size_t maxOutput) {
    out.clear();
    if (in.size() < 4 || in.substr(0, 3) != "BZh") return Bzip2Result::NotBzip2;
    bz_stream s;
    // Zeroed allocator pointers make the library use malloc and free.
    std::memset(&s, 0, sizeof s);
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) return Bzip2Result::Corrupt;
    std::array<char, 64 * 1024> buffer;
    s.next_in = const_cast<char*>(in.data());
    s.avail_in = static_cast<unsigned>(in.size());
    // Stands unless the loop finds another outcome; only the exit for used-up input keeps it.
    Bzip2Result result = Bzip2Result::Truncated;
    while (true) {
        s.next_out = buffer.data();
        s.avail_out = static_cast<unsigned>(buffer.size());
        int rc = BZ2_bzDecompress(&s);
        size_t produced = buffer.size() - s.avail_out;
        // Tested before appending, so out never grows past maxOutput. Leaving by break still
        // reaches the stream's release below.
        if (out.size() + produced > maxOutput) {
            result = Bzip2Result::TooLarge;
            break;
        }
        out.append(buffer.data(), produced);
        if (rc == BZ_STREAM_END) {
            result = s.avail_in == 0 ? Bzip2Result::Ok : Bzip2Result::TrailingData;
            break;
        }
        if (rc != BZ_OK) {
            result = rc == BZ_DATA_ERROR_MAGIC ? Bzip2Result::NotBzip2 : Bzip2Result::Corrupt;
            break;
        }
        if (s.avail_in == 0 && produced == 0) break;  // input used up before the end marker
    }
    BZ2_bzDecompressEnd(&s);
    if (result != Bzip2Result::Ok) out.clear();
    return result;
}

// Hands over all input at once and repeats BZ_FINISH, since BZ_FINISH_OK means the buffer was
// drained but more output is waiting. A block size outside 1 to 9 is refused by the library and
// gives false.
bool Bzip2Compress(std::string_view in, std::string& out, int blockSize100k) {
    out.clear();
    bz_stream s;
    std::memset(&s, 0, sizeof s);
    if (BZ2_bzCompressInit(&s, blockSize100k, 0, 0) != BZ_OK) return false;
    std::array<char, 64 * 1024> buffer;
    s.next_in = const_cast<char*>(in.data());
    s.avail_in = static_cast<unsigned>(in.size());
    int rc;
    do {
        s.next_out = buffer.data();
        s.avail_out = static_cast<unsigned>(buffer.size());
        rc = BZ2_bzCompress(&s, BZ_FINISH);
        out.append(buffer.data(), buffer.size() - s.avail_out);
    } while (rc == BZ_FINISH_OK);
    BZ2_bzCompressEnd(&s);
    return rc == BZ_STREAM_END;
}

}  // namespace Kestrel::Engine
