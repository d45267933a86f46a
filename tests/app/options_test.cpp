#include <gtest/gtest.h>

#include "app/options.h"

using namespace Kestrel::App;

TEST(Options, HeadlessSecondsSeed) {
    auto r = ParseOptions({"--headless", "--seconds", "2.5", "--seed", "42"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
    EXPECT_EQ(*r.options.seed, 42u);
}

TEST(Options, BadCommandLines) {
    for (auto args : std::vector<std::vector<std::string>>{
             {"--fly"}, {"--seconds"}, {"--seconds", "abc"}, {"--seconds", "-1"}, {"--seed", "-3"}, {"--seed", "1x"}}) {
        EXPECT_NE(ParseOptions(args).error, "") << args[0];
    }
}
