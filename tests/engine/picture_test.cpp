// Pictures from outside the game: JPEG and PNG decoded, JPEG written for the cache, what is not a
// whole picture of a sensible size refused with a reason, and pictures kept by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/picture.h"

using namespace Kestrel::Engine;

namespace {

// 2 x 2, RGBA: red, green at half alpha / blue, white fully transparent.
const std::string kPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08"
                       "\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x15\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f"
                       "\x08\x1b\x18\x80\x34\x08\x30\x00\x00\x43\xd3\x08\x79\xc9\x15\x1c\x0f\x00\x00\x00\x00\x49\x45\x4e"
                       "\x44\xae\x42\x60\x82",
                       78);
// A PNG announcing 5000 x 5000 pixels, with a few bytes of data.
const std::string kHugePng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x13\x88\x00\x00\x13\x88"
                           "\x08\x06\x00\x00\x00\x5d\x98\x87\xcb\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x40\x05\x00"
                           "\x00\x10\x00\x01\x39\xbd\x8f\x65\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                           68);

// Left half red, right half blue.
Picture TwoColours(int w, int h) {
    // Pixels are appended row by row, so pixel (x, y) lies at index y * w + x. The halves split at
    // the integer w / 2: with w = 1 that is 0, and the only pixel is blue.
    Picture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.argb.push_back(x < w / 2 ? 0xffe02020u : 0xff2040e0u);
    return p;
}

// Pixels are packed as 0xAARRGGBB, so a shift of 16 gives red, 8 green and 0 blue. For 0xffe02020
// and 16 the shift leaves 0xffe0 and the mask 0xe0, which is 224.
int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xff); }

}  // namespace

TEST(Picture, APngIsDecodedWithItsStraightAlpha) {
    Picture p;
    std::string error;
    ASSERT_TRUE(DecodePicture(kPng, p, &error)) << error;
    ASSERT_EQ(p.width, 2);
    ASSERT_EQ(p.height, 2);
    // The colours are not multiplied by their alpha: the green keeps 0xff at alpha 0x80, where a
    // premultiplied pixel would hold about 0x80, and the transparent white keeps 0xffffff at alpha
    // 0.
    EXPECT_EQ(p.argb, (std::vector<uint32_t>{0xffff0000u, 0x8000ff00u, 0xff0000ffu, 0x00ffffffu}));
}

TEST(Picture, AJpegSurvivesTheRoundTripOfTheCache) {
    const Picture original = TwoColours(32, 16);
    std::string jpeg, error;
    ASSERT_TRUE(EncodeJpeg(original, jpeg, 90, &error)) << error;
    EXPECT_EQ(PictureFormatOf(jpeg), PictureFormat::Jpeg);
    Picture back;
    ASSERT_TRUE(DecodePicture(jpeg, back, &error)) << error;
    ASSERT_EQ(back.width, 32);
    ASSERT_EQ(back.height, 16);
    // Columns 2 and 29 lie well inside the red and blue halves, which meet at column 16. That edge
    // is also a JPEG block edge, so neither sample takes in the other colour. Row 8 puts them at
    // indexes 258 and 285.
    for (int x : {2, 29}) {
        const uint32_t want = original.argb[size_t(8 * 32 + x)], got = back.argb[size_t(8 * 32 + x)];
        // JPEG has no alpha channel, so the decoder has to supply full opacity itself.
        EXPECT_EQ(got >> 24, 0xffu);
        // JPEG is lossy, so a channel may drift by up to 12 of 255.
        for (int shift : {16, 8, 0}) EXPECT_NEAR(Channel(got, shift), Channel(want, shift), 12) << "x " << x;
    }
}

TEST(Picture, TransparencyBecomesBlackInAJpeg) {
    Picture p;
    std::string error;
    ASSERT_TRUE(DecodePicture(kPng, p, &error));
    std::string jpeg;
    ASSERT_TRUE(EncodeJpeg(p, jpeg, 95, &error)) << error;
    Picture back;
    ASSERT_TRUE(DecodePicture(jpeg, back, &error)) << error;
    // The four pixels share one JPEG block and their colours can bleed into each other, so the
    // dark corner is tested as a channel sum below 200 and not as exact zero; white would give
    // 765.
    ASSERT_EQ(back.argb.size(), 4u);
    // The transparent white corner comes out dark, not white.
    EXPECT_LT(Channel(back.argb[3], 16) + Channel(back.argb[3], 8) + Channel(back.argb[3], 0), 200);
}

TEST(Picture, WhatIsNotAWholePictureIsRefusedWithAReason) {
    std::string jpeg;
    ASSERT_TRUE(EncodeJpeg(TwoColours(64, 64), jpeg));
    // The frame header with 5000 x 5000 instead of 64 x 64.
    std::string huge = jpeg;
    // 0xff 0xc0 marks a baseline frame header. The length 2 makes the search compare just these
    // two bytes.
    const size_t sof = huge.find("\xff\xc0", 0, 2);
    ASSERT_NE(sof, std::string::npos);
    // After the two marker bytes come two of length and one of precision, so the height starts at
    // offset 5 and the width at 7, both with the high byte first: 0x1388 is 5000.
    for (size_t at : {sof + 5, sof + 7}) {
        huge[at] = '\x13';
        huge[at + 1] = '\x88';
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"nothing", "", "empty"},
        {"a text", "<html>not found</html>", "not a JPEG or PNG"},
        {"a JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), "JPEG"},
        {"a JPEG of only its first bytes", jpeg.substr(0, 4), ""},
        {"a PNG cut short", kPng.substr(0, 50), ""},
        {"a JPEG too large to hold", huge, "5000x5000"},
        {"a PNG too large to hold", kHugePng, "5000x5000"},
        {"too many bytes", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(kMaxPictureBytes, '\0'), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture p;
        // A width of 7 marks the picture beforehand, so a decoder that wrote into it before
        // failing would be noticed.
        p.width = 7;
        std::string error;
        EXPECT_FALSE(DecodePicture(c.bytes, p, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(p.width, 7) << "the picture given is left as it was";
    }
}

TEST(Picture, NothingIsEncodedFromAnEmptyOrInconsistentPicture) {
    std::string out = "kept";
    Picture bad;
    bad.width = 3;
    bad.height = 3;
    // Nine pixels are announced but four are held, so encoding by width and height would read past
    // the end.
    bad.argb.resize(4);
    EXPECT_FALSE(EncodeJpeg(Picture{}, out));
    EXPECT_FALSE(EncodeJpeg(bad, out));
    EXPECT_EQ(out, "kept");
}

TEST(Pictures, EachPictureGetsANameOfItsOwn) {
    std::set<std::string> names;
    // A set drops duplicates, so its size is 3 only if the three names differ.
    for (int i = 0; i < 3; ++i) names.insert(Pictures::Add(TwoColours(2, 2)));
    EXPECT_EQ(names.size(), 3u);
    const std::string name = *names.begin();
    EXPECT_TRUE(Pictures::IsPictureName(name));
    EXPECT_FALSE(Pictures::IsPictureName("UIPanel"));
    ASSERT_NE(Pictures::Find(name), nullptr);
    EXPECT_EQ(Pictures::Find(name)->width, 2);
    // The shared pointer is taken before Remove, so the picture outlives its entry in the
    // registry.
    std::shared_ptr<const Picture> held = Pictures::Find(name);
    Pictures::Remove(name);
    EXPECT_EQ(Pictures::Find(name), nullptr);
    EXPECT_EQ(held->width, 2) << "who still holds it keeps it";
    // The set still holds the removed name, so handing that one out again would be caught too.
    const std::string again = Pictures::Add(TwoColours(2, 2));
    EXPECT_EQ(names.count(again), 0u) << "a name is never given again";
    // The registry is static and would keep these pictures after the test. The name removed above
    // is removed a second time here.
    for (const std::string& n : names) Pictures::Remove(n);
    Pictures::Remove(again);
}

TEST(Pictures, APhotoKeepsTheFirstPictureOfItsName) {
    auto first = std::make_shared<Picture>(TwoColours(1, 1));
    auto second = std::make_shared<Picture>(TwoColours(2, 2));
    const std::string name = Pictures::NameOf("http://pictures.test/ann.png");
    EXPECT_TRUE(Pictures::IsPictureName(name));
    EXPECT_TRUE(Pictures::IsPhotoName(name));
    EXPECT_FALSE(Pictures::IsPhotoName(Pictures::Add(TwoColours(2, 2))));
    // Registering a taken name changes nothing: the width of 1 below belongs to the first picture,
    // the second would give 2.
    Pictures::Register(name, first);
    Pictures::Register(name, second);
    ASSERT_TRUE(Pictures::Find(name));
    EXPECT_EQ(Pictures::Find(name)->width, 1);
    EXPECT_FALSE(Pictures::Find(Pictures::NameOf("http://pictures.test/elsewhere.png")));
    Pictures::Remove(name);
}
