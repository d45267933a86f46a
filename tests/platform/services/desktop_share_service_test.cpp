/*
 * Checks how a frame becomes a saved picture and a clipboard text, from the lowest step up. PNG
 * encoding is checked by decoding the result with cairo, then come the choice of pictures folder
 * and the naming of new files, and last the share service that joins them. The service tests share
 * a fixture that captures the clipboard through the engine's global hook. Share calls its callback
 * before returning, so results are read straight after the call.
 */
#include "platform/services/desktop_share_service.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/application.h"
#include "platform/services/pictures_folder.h"
#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

using platform_test::LogCapture;
using platform_test::TempFolder;
namespace fs = std::filesystem;

// Six pixels in straight ARGB, row by row. The last one, 0x80402010, is half transparent, so it is
// the one that shows whether colour survives being multiplied by alpha and divided back.
FrameImage TestFrame() {
    FrameImage f;
    f.width = 3;
    f.height = 2;
    f.argb = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xff000000, 0xffffffff, 0x80402010};
    return f;
}

// Cairo's read callback must deliver exactly the length asked for or fail. The closure is a
// string_view that shrinks from the front with each call, so it doubles as the read position.
// Input that ends early becomes a read error, and cairo then returns a surface in an error state.
cairo_status_t ReadFromString(void* closure, unsigned char* data, unsigned int length) {
    auto* rest = static_cast<std::string_view*>(closure);
    if (rest->size() < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, rest->data(), length);
    rest->remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
}

// The picture's pixels as straight ARGB, or an empty frame when it is not a PNG.
FrameImage Decode(const std::string& png) {
    // A view over png, so consuming it leaves the caller's string as it was.
    std::string_view rest = png;
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadFromString, &rest);
    FrameImage f;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        f.width = cairo_image_surface_get_width(s);
        f.height = cairo_image_surface_get_height(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                // Rows are found by stride in bytes, since cairo may pad a row beyond width * 4.
                uint32_t p = reinterpret_cast<uint32_t*>(data + y * stride)[x];
                uint32_t a = p >> 24;
                // Cairo keeps colour multiplied by alpha, so this divides it out again, adding a /
                // 2 to round to nearest. For alpha 128, a colour of 64 is stored as 32, and (32 *
                // 255 + 64) / 128 gives 64 back. Alpha 0 carries no colour and would divide by
                // zero, hence the plain 0.
                auto un = [a](uint32_t c) { return a ? (c * 255 + a / 2) / a : 0; };
                f.argb.push_back(a == 0xff ? p : (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff));
            }
    }
    // Needed on the failure path too: cairo hands back an error surface there, not a null pointer.
    cairo_surface_destroy(s);
    return f;
}

Engine::ShareRequest Request(std::string text, std::string link, bool withScreenshot, std::string name = "screenshot") {
    Engine::ShareRequest r;
    r.text = std::move(text);
    r.link = std::move(link);
    r.withScreenshot = withScreenshot;
    r.screenshotName = std::move(name);
    return r;
}

// Compares the four channels one at a time and allows a difference of 2, because multiplying by
// alpha in 8 bits and dividing back loses precision. 0x40 matches 0x42 but not 0x43. The casts to
// int keep the subtraction from wrapping around when b's channel is the larger.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2) return false;
    return true;
}

// The hook captures the fixture itself, so TearDown has to clear it or the global would point into
// a destroyed object. TearDown also runs after a failed ASSERT, which a line at the end of a test
// body would not.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Application::clipboardSetter = [this](const std::string& s) { clipboard = s; };
    }
    void TearDown() override { Engine::Application::clipboardSetter = nullptr; }
    // Pictures go to `folder`; the screen shows TestFrame.
    static DesktopShareOptions WithFrames(std::string folder) {
        DesktopShareOptions options;
        options.picturesFolder = std::move(folder);
        options.frameSource = [](FrameImage& f, std::string*) {
            f = TestFrame();
            return true;
        };
        return options;
    }
    std::string clipboard;
};

TEST(PngEncoder, TheFrameComesBackFromThePicture) {
    std::string png;
    ASSERT_TRUE(EncodePng(TestFrame(), png));
    EXPECT_TRUE(LooksLikePng(png));
    FrameImage back = Decode(png);
    // Decode adds one pixel per position, so once both dimensions are known to be right the loop
    // below covers all six pixels.
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    for (size_t i = 0; i < back.argb.size(); ++i) EXPECT_TRUE(Near(back.argb[i], TestFrame().argb[i])) << i << " " << std::hex << back.argb[i];
}

TEST(PngEncoder, RefusesFramesThatAreNotWhole) {
    FrameImage empty, mismatched = TestFrame(), negative = TestFrame();
    mismatched.argb.pop_back();
    negative.width = -3;
    // The three frames are 0 by 0 with no pixels, 3 by 2 with five pixels, and one of negative
    // width. A refusal must leave the output string untouched and give a reason.
    for (const FrameImage* f : {&empty, &mismatched, &negative}) {
        std::string png = "kept", why;
        EXPECT_FALSE(EncodePng(*f, png, &why));
        EXPECT_EQ(png, "kept");
        EXPECT_FALSE(why.empty());
    }
}

// The entry must be quoted and absolute after expansion. $HOME and ${HOME} expand, backslash
// escapes are undone, and a later entry beats an earlier one. Whatever else appears gives an empty
// string: $HOMEX is a different variable, not $HOME followed by X, and command substitutions are
// neither run nor kept as literal text.
TEST(PicturesFolder, ReadsTheUserDirsEntryAsTheDesktopDoes) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ann/Bilder"},
        {"XDG_PICTURES_DIR=\"${HOME}/Pics\"", "/home/ann/Pics"},
        {"  XDG_PICTURES_DIR=\"/mnt/photos\"  \r\n", "/mnt/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/My\\ Pictures\\\"x\"", "/home/ann/My Pictures\"x"},
        {"XDG_PICTURES_DIR=\"$HOME\"", "/home/ann"},
        {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"", "/b"},
        {"# XDG_PICTURES_DIR=\"/commented\"", ""},
        {"XDG_PICTURES_DIR=\"relative/dir\"", ""},
        {"XDG_PICTURES_DIR=/unquoted", ""},
        {"XDG_PICTURES_DIR=\"$HOMEX/a\"", ""},
        {"XDG_PICTURES_DIR=\"$(rm -rf ~)/x\"", ""},
        {"XDG_PICTURES_DIR=\"/x/`id`\"", ""},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PicturesDirFromUserDirs(c.text, "/home/ann"), c.expected) << c.text;
}

// The three values are the home folder, the config folder and the pictures folder from the
// environment. An empty config folder means .config under home.
TEST(PicturesFolder, EnvironmentThenUserDirsThenPictures) {
    TempFolder home;
    fs::create_directories(home / ".config");
    EXPECT_EQ(PicturesFolder({home.path(), "", ""}), home / "Pictures");
    platform_test::WriteFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(PicturesFolder({home.path(), "", ""}), home / "Bilder");
    EXPECT_EQ(PicturesFolder({home.path(), "", "/srv/shots"}), "/srv/shots");
    // A relative path from the environment is ignored, and the search goes on to the user-dirs
    // entry.
    EXPECT_EQ(PicturesFolder({home.path(), "", "not/absolute"}), home / "Bilder");
    // Naming another config folder replaces .config instead of adding to it, so the Bilder entry
    // written above is no longer seen.
    EXPECT_EQ(PicturesFolder({home.path(), home / "elsewhere", ""}), home / "Pictures");
}

// The first save takes the plain name and later ones count up from -2. The link at -3 points to
// nothing, so a check that follows links would call that name free, and writing there would create
// the target. The third save therefore has to land on -4.
TEST(SaveNewFile, NeverReplacesAFile) {
    TempFolder folder;
    std::string first = SaveNewFile(folder / "shots", "plumtide", "png", "one");
    std::string second = SaveNewFile(folder / "shots", "plumtide", "png", "two");
    fs::create_symlink(folder / "target", folder / "shots/plumtide-3.png");  // a link in the way is not followed
    std::string third = SaveNewFile(folder / "shots", "plumtide", "png", "three");
    EXPECT_EQ(first, folder / "shots/plumtide.png");
    EXPECT_EQ(second, folder / "shots/plumtide-2.png");
    EXPECT_EQ(third, folder / "shots/plumtide-4.png");
    EXPECT_EQ(platform_test::ReadFile(first), "one");
    EXPECT_EQ(platform_test::ReadFile(second), "two");
    EXPECT_FALSE(fs::exists(folder / "target"));
}

TEST_F(Clipboard, AShareSavesTheFrameAsAPngAndPutsTextAndLinkOnTheClipboard) {
    TempFolder pictures;
    std::vector<std::string> told;
    // This subfolder does not exist yet; the first save has to create it.
    DesktopShareOptions options = WithFrames(pictures / "Pictures");
    options.tellPlayer = [&](const std::string& m) { told.push_back(m); };
    DesktopShareService sharing(options);
    Engine::ShareRequest request = Request("Plum Tide : Sweet Match3 Puzzle - DOWNLOAD NOW!", "https://plumtide.example/get", true);

    std::vector<Engine::ShareResult> results;
    sharing.Share(request, [&](const Engine::ShareResult& r) { results.push_back(r); });
    sharing.Share(request, [&](const Engine::ShareResult& r) { results.push_back(r); });

    ASSERT_EQ(results.size(), 2u);
    for (const auto& r : results) {
        EXPECT_TRUE(r.shared);
        EXPECT_TRUE(r.pictureSaved);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(fs::path(r.picturePath).parent_path(), pictures / "Pictures");
        EXPECT_TRUE(fs::path(r.picturePath).filename().string().starts_with("plumtide-screenshot-")) << r.picturePath;
        FrameImage saved = Decode(platform_test::ReadFile(r.picturePath));
        EXPECT_EQ(saved.width, 3);
        EXPECT_EQ(saved.height, 2);
    }
    // The same request twice in quick succession must still give two files.
    EXPECT_NE(results[0].picturePath, results[1].picturePath);
    // Text and link are joined by a single space. With one of them empty, as in the tests below,
    // the other stands alone with no stray space.
    EXPECT_EQ(clipboard, "Plum Tide : Sweet Match3 Puzzle - DOWNLOAD NOW! https://plumtide.example/get");
    EXPECT_EQ(results[0].clipboardText, clipboard);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "Picture saved to " + results[0].picturePath + ". The text and link are on the clipboard, ready to paste.");
}

// With no frameSource set, the missing picture is reported in the result of both shares, but the
// log mentions it a single time.
TEST_F(Clipboard, WithoutAScreenTheTextIsStillSharedAndThatIsSaidOnce) {
    LogCapture log;
    TempFolder pictures;
    DesktopShareOptions options;
    options.picturesFolder = pictures.path();
    DesktopShareService sharing(options);
    Engine::ShareResult last;
    for (int i = 0; i < 2; ++i) sharing.Share(Request("text", "", true), [&](const Engine::ShareResult& r) { last = r; });
    EXPECT_TRUE(last.shared);
    EXPECT_FALSE(last.pictureSaved);
    EXPECT_EQ(last.error, "no screen to take a picture of");
    EXPECT_EQ(clipboard, "text");
    EXPECT_EQ(log.Count("no screen to read here"), 1);
    EXPECT_TRUE(fs::is_empty(pictures.path()));
}

TEST_F(Clipboard, APictureThatCannotBeSavedIsReportedNotHidden) {
    TempFolder place;
    // A regular file in the folder's place makes creating it fail whatever the user's permissions
    // are, even for root.
    platform_test::WriteFile(place / "Pictures", "a file where the folder should be");
    std::vector<std::string> told;
    DesktopShareOptions options = WithFrames(place / "Pictures");
    options.tellPlayer = [&](const std::string& m) { told.push_back(m); };
    DesktopShareService sharing(options);
    Engine::ShareResult result;
    sharing.Share(Request("", "https://plumtide.example/get", true), [&](const Engine::ShareResult& r) { result = r; });
    // shared and pictureSaved are separate answers: the link reached the clipboard, so the share
    // counts, while error explains the lost picture.
    EXPECT_TRUE(result.shared);
    EXPECT_FALSE(result.pictureSaved);
    EXPECT_NE(result.error.find("cannot make the folder"), std::string::npos) << result.error;
    EXPECT_EQ(clipboard, "https://plumtide.example/get");
    EXPECT_EQ(platform_test::ReadFile(place / "Pictures"), "a file where the folder should be");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The picture could not be saved. The text and link are on the clipboard, ready to paste.");
}

// No frameSource is needed here because the request brings its own PNG, which must reach the disk
// byte for byte instead of being decoded and encoded again.
TEST_F(Clipboard, AGivenPictureIsSavedAsItIsAndOnlyWhenItIsAPng) {
    TempFolder pictures;
    DesktopShareOptions options;
    options.picturesFolder = pictures.path();
    DesktopShareService sharing(options);
    std::string png;
    ASSERT_TRUE(EncodePng(TestFrame(), png));
    Engine::ShareRequest request = Request("t", "l", false, "win_share");
    request.png = png;
    Engine::ShareResult result;
    sharing.Share(request, [&](const Engine::ShareResult& r) { result = r; });
    ASSERT_TRUE(result.pictureSaved);
    EXPECT_EQ(platform_test::ReadFile(result.picturePath), png);
    EXPECT_TRUE(fs::path(result.picturePath).filename().string().starts_with("plumtide-win_share-"));

    // The content is judged by its own bytes. The folder still holds just the file from the first
    // share, so nothing was written for this one.
    request.png = "GIF89a";
    sharing.Share(request, [&](const Engine::ShareResult& r) { result = r; });
    EXPECT_FALSE(result.pictureSaved);
    EXPECT_EQ(result.error, "the picture given is not a PNG");
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures.path()), fs::directory_iterator()), 1);

    // A picture alone is a share too.
    request = Request("", "", false);
    request.png = png;
    sharing.Share(request, [&](const Engine::ShareResult& r) { result = r; });
    EXPECT_TRUE(result.shared);
    EXPECT_TRUE(result.pictureSaved);
    // With false as the second argument the message stops after the path and leaves out the
    // sentence about the clipboard.
    EXPECT_EQ(DesktopShareService::Message(result, false), "Picture saved to " + result.picturePath + ".");
}

// A name with path parts is not trimmed to its last piece: the whole of it gives way to the
// default "screenshot", whereas a plain name such as win_share above is kept.
TEST_F(Clipboard, APictureNameFromTheCallerStaysInThePicturesFolder) {
    TempFolder pictures;
    DesktopShareService sharing(WithFrames(pictures / "in"));
    Engine::ShareResult result;
    sharing.Share(Request("t", "", true, "../../escape"), [&](const Engine::ShareResult& r) { result = r; });
    ASSERT_TRUE(result.pictureSaved);
    EXPECT_EQ(fs::path(result.picturePath).parent_path(), pictures / "in");
    EXPECT_TRUE(fs::path(result.picturePath).filename().string().starts_with("plumtide-screenshot-"));
}

}  // namespace
}  // namespace Kestrel::Platform
