/*
 * Packs episode JSON into its compressed text form and back, and checks that the reader passes
 * plain JSON through unchanged. Damaged packed text must come back as an empty string.
 */
#include <gtest/gtest.h>

#include "engine/codec.h"
#include "game/board/episode_text.h"

using namespace Kestrel;

TEST(EpisodeText, CompressedAndPlainForms) {
    std::string json = R"({"version":"3","levels":[{"level":31}]})";
    std::string packed = CompressEpisodeText(json);
    EXPECT_EQ(DecompressEpisodeText(packed), json);
    EXPECT_EQ(ReadEpisodeText(packed), json);
    EXPECT_EQ(ReadEpisodeText(json), json);  // plain JSON is used as is
    std::string why;
    // Only ReadEpisodeText accepts both forms; the decompressor turns plain JSON down and says
    // why.
    EXPECT_EQ(DecompressEpisodeText(json, &why), "");
    EXPECT_EQ(why, "not Base64");
}

TEST(EpisodeText, DamagedCompressedTextsGiveNothing) {
    std::string json = R"({"version":"1","levels":[]})";
    std::string bytes;
    ASSERT_TRUE(Engine::Base64Decode(CompressEpisodeText(json), bytes));
    auto repack = [](std::string b) { return Engine::Base64Encode(b); };
    std::string wrongLength = bytes;
    wrongLength[0] = static_cast<char>(wrongLength[0] + 1);  // says one byte more than the stream holds
    std::string negative = bytes;
    // Byte 3 is the top byte of the length, so its high bit makes the length negative.
    negative[3] = static_cast<char>(0x80);
    std::string why;
    EXPECT_EQ(DecompressEpisodeText(repack(wrongLength), &why), "");
    EXPECT_EQ(DecompressEpisodeText(repack(negative), &why), "");
    EXPECT_EQ(DecompressEpisodeText(repack(bytes.substr(0, bytes.size() - 3)), &why), "");
    // Two bytes are too few even for the length.
    EXPECT_EQ(DecompressEpisodeText(repack("ab"), &why), "");
}
