/*
 * Checks the Base64 and bzip2 codecs on round trips, malformed input and size limits. Failed
 * Base64 decodes and an oversized decompression must also leave the output empty, so no stale or
 * partial data remains.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/codec.h"

using namespace Kestrel::Engine;

TEST(Base64, RoundTripAndStrictness) {
    // The last sample starts with a zero byte, so its length of 3 is given explicitly.
    for (const std::string& s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x10", 3)}) {
        std::string back;
        ASSERT_TRUE(Base64Decode(Base64Encode(s), back)) << s;
        EXPECT_EQ(back, s);
    }
    EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
    std::string out;
    // Line breaks inside the text are skipped, unlike the stray characters below.
    EXPECT_TRUE(Base64Decode("Zm9v\nYmFy\r\n", out));
    EXPECT_EQ(out, "foobar");
    for (const char* bad : {"Zm9", "Zm9v!", "Zm=v", "====", "Z===", "{\"version\":1}"}) {
        EXPECT_FALSE(Base64Decode(bad, out)) << bad;
        EXPECT_TRUE(out.empty());
    }
    EXPECT_FALSE(Base64Decode("Zm9vYmFy", out, 4));  // over the input cap
}

TEST(Bzip2, BoundedDecompression) {
    std::string text(200000, 'a');
    std::string z, out;
    ASSERT_TRUE(Bzip2Compress(text, z));
    EXPECT_LT(z.size(), 200u);  // a tiny input can expand enormously
    // The limit is inclusive: output of exactly that size passes.
    EXPECT_EQ(Bzip2Decompress(z, out, text.size()), Bzip2Result::Ok);
    EXPECT_EQ(out, text);
    EXPECT_EQ(Bzip2Decompress(z, out, 1000), Bzip2Result::TooLarge);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Bzip2Decompress(z.substr(0, z.size() - 5), out, text.size()), Bzip2Result::Truncated);
    EXPECT_EQ(Bzip2Decompress(z + "xx", out, text.size()), Bzip2Result::TrailingData);
    EXPECT_EQ(Bzip2Decompress("plain text", out, 100), Bzip2Result::NotBzip2);
    std::string broken = z;
    broken[z.size() / 2] ^= 0x55;
    // Which error is reported depends on where the damage lands, so only success is ruled out.
    EXPECT_NE(Bzip2Decompress(broken, out, text.size()), Bzip2Result::Ok);
}
