/*
 * Feeds argument lists to ParseOptions and checks its result: an error text, empty when the line
 * is accepted, and the options read from it. Accepted lines assert the empty error first and then
 * read the optional values. The rejected lists cover missing or malformed values, numbers out of
 * range, and options that do not go together.
 */
#include <gtest/gtest.h>

#include "app/options.h"

using namespace Kestrel::App;

TEST(Options, HeadlessSecondsSeed) {
    auto r = ParseOptions({"--headless", "--seconds", "2.5", "--seed", "42"});
    // Must be fatal: the lines below dereference optionals, which may be empty after a failed
    // parse.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
    EXPECT_EQ(*r.options.seed, 42u);
}

TEST(Options, BadCommandLines) {
    // "1x" shows that a number has to use up its whole text; a leading 1 is not enough.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--fly"}, {"--seconds"}, {"--seconds", "abc"}, {"--seconds", "-1"}, {"--seed", "-3"}, {"--seed", "1x"}}) {
        EXPECT_NE(ParseOptions(args).error, "") << args[0];
    }
}

TEST(Options, LevelReplay) {
    // --swap may be repeated and keeps its order. Its form is x1,y1:x2,y2, and a value that begins
    // with a minus sign is still taken as the value.
    auto r = ParseOptions({"--headless", "--level", "l.json", "--level-number", "7", "--swap", "1,2:1,3", "--swap",
                           "-1,0:0,0", "--autoplay", "12", "--dump"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(*r.options.level, "l.json");
    EXPECT_EQ(*r.options.levelNumber, 7);
    ASSERT_EQ(r.options.swaps.size(), 2u);
    EXPECT_EQ(r.options.swaps[0].x1, 1);
    EXPECT_EQ(r.options.swaps[0].y1, 2);
    EXPECT_EQ(r.options.swaps[0].x2, 1);
    EXPECT_EQ(r.options.swaps[0].y2, 3);
    EXPECT_EQ(r.options.swaps[1].x1, -1) << "read as given; the replay says what is wrong with it";
    EXPECT_EQ(*r.options.autoplay, 12);
    EXPECT_TRUE(r.options.dump);
    // First come missing or malformed values, then combinations: --dump and --swap need both
    // --headless and --level, while --play needs --level and is refused with --headless.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--headless", "--level"},
             {"--headless", "--level", "l", "--swap", "1,2-3,4"},
             {"--headless", "--level", "l", "--swap", "1,2:3"},
             {"--headless", "--level", "l", "--swap", "1,2:3,4,5"},
             {"--headless", "--level", "l", "--swap", "a,b:c,d"},
             {"--headless", "--level", "l", "--autoplay", "-1"},
             {"--headless", "--level", "l", "--autoplay", "many"},
             {"--headless", "--level", "l", "--level-number", "x"},
             {"--level", "l", "--dump"},
             {"--level", "l", "--swap", "0,0:0,1"},
             {"--headless", "--dump"},
             {"--headless", "--swap", "0,0:0,1"},
             {"--play"},
             {"--headless", "--level", "l", "--play"},
         }) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        EXPECT_NE(ParseOptions(args).error, "") << line;
    }
    // In a window, or drawn for a screenshot, --level only picks the level to play.
    EXPECT_EQ(ParseOptions({"--level", "l"}).error, "");
    EXPECT_EQ(ParseOptions({"--level", "l", "--screenshot", "s.png", "--seconds", "3"}).error, "");
    // ... and --play starts it at once rather than on its preview.
    r = ParseOptions({"--level", "l", "--play", "--screenshot", "s.png"});
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.play);
    EXPECT_FALSE(ParseOptions({"--level", "l"}).options.play);
}

TEST(Options, WindowSizeAndRenderer) {
    auto r = ParseOptions({"--size", "1280x720", "--renderer", "software"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(*r.options.width, 1280);
    EXPECT_EQ(*r.options.height, 720);
    EXPECT_EQ(*r.options.renderer, "software");
    EXPECT_EQ(ParseOptions({"--renderer", "gpu", "--level", "l"}).error, "");
    EXPECT_EQ(ParseOptions({"--screenshot", "s.png", "--size", "400x1200"}).error, "");
    // Beyond bad syntax, a well-formed width can be too small (12) or too large (99999). The last
    // three rows are conflicts: --headless takes neither a size nor a renderer, and a screenshot
    // refuses the gpu renderer.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--size"},
             {"--size", "1280"},
             {"--size", "1280x"},
             {"--size", "x720"},
             {"--size", "12x720"},
             {"--size", "1280x720x3"},
             {"--size", "-5x720"},
             {"--size", "99999x720"},
             {"--renderer"},
             {"--renderer", "opengl"},
             {"--headless", "--size", "400x400"},
             {"--headless", "--renderer", "software"},
             {"--screenshot", "s.png", "--renderer", "gpu"},
         }) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        EXPECT_NE(ParseOptions(args).error, "") << line;
    }
}
