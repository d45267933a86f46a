/*
 * Checks the engine's JSON text helpers, its date and time values, its random generator and the
 * escaping of text for display. The date tests share a fixture that pins the process time zone,
 * since conversions between local time and UTC depend on it. The random test relies on one static
 * generator state that InitState resets.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "engine/date_time.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/random.h"

using namespace Kestrel::Engine;

TEST(JsonText, OrderedCompactAndBounded) {
    Json j;
    ASSERT_TRUE(ParseJson(R"({"b": 1, "a": [true, null, "x"], "c": {"d": 2.5}})", j));
    // Keys keep their input order, b before a, and only the whitespace goes.
    EXPECT_EQ(ToCompactJson(j), R"({"b":1,"a":[true,null,"x"],"c":{"d":2.5}})");
    std::string error;
    EXPECT_FALSE(ParseJson("{\"a\":", j, &error));
    EXPECT_NE(error, "");
    // A parser that recursed once for each bracket could run out of stack here, so the text must
    // be refused for its depth, with an error that says so.
    std::string deep(100000, '[');
    EXPECT_FALSE(ParseJson(deep, j, &error));
    EXPECT_NE(error.find("nesting"), std::string::npos);
    // Brackets inside strings do not count as nesting.
    EXPECT_TRUE(ParseJson("[\"[[[[[[[[[[[[\\\"[[[[[[\"]", j, nullptr, 2));
    // The limit is inclusive: three open brackets exceed 2, while two just fit.
    EXPECT_FALSE(JsonDepthWithin("[[[]]]", 2));
    EXPECT_TRUE(JsonDepthWithin("[[]]", 2));
}

class LocalZone : public ::testing::Test {
protected:
    // Stays empty when TZ was not set, and TearDown then removes the variable instead of restoring
    // it.
    std::string saved;
    void SetUp() override {
        if (const char* tz = getenv("TZ")) saved = tz;
        setenv("TZ", "Asia/Seoul", 1);  // +9, no daylight saving
        // The C library keeps its own copy of the zone, so each change of TZ needs a tzset before
        // it counts.
        tzset();
    }
    void TearDown() override {
        if (saved.empty())
            unsetenv("TZ");
        else
            setenv("TZ", saved.c_str(), 1);
        tzset();
    }
};

TEST_F(LocalZone, TimeCodesRoundTripForTheThreeKinds) {
    DateTime local = DateTime::FromParts(2026, 12, 22, 23, 30, 15, DateTimeKind::Local);
    int64_t code = local.ToBinary();
    EXPECT_LT(code, 0);  // the kind bits of a local time make it negative
    // The low 62 bits hold the ticks and the top two the kind. Here 23:30:15 local is stored as
    // 14:30:15 UTC.
    uint64_t ticks = static_cast<uint64_t>(code) & 0x3FFFFFFFFFFFFFFFull;
    EXPECT_EQ(static_cast<int64_t>(ticks), local.Ticks() - 9 * TimeSpan::TicksPerHour);  // stored as UTC
    DateTime back = DateTime::FromBinary(code);
    EXPECT_EQ(back.Kind(), DateTimeKind::Local);
    EXPECT_EQ(back.Ticks(), local.Ticks());

    DateTime utc = DateTime::FromParts(2026, 1, 2, 3, 4, 5, DateTimeKind::Utc);
    EXPECT_EQ(DateTime::FromBinary(utc.ToBinary()).Ticks(), utc.Ticks());
    EXPECT_EQ(DateTime::FromBinary(utc.ToBinary()).Kind(), DateTimeKind::Utc);
    DateTime plain = DateTime::FromParts(2026, 1, 2, 3, 4, 5);
    // A time without a kind has no kind bits set, so its code is just its ticks.
    EXPECT_EQ(plain.ToBinary(), plain.Ticks());
    EXPECT_EQ(DateTime::MinValue().ToBinary(), 0);
    EXPECT_EQ(DateTime::FromBinary(0).Ticks(), 0);

    // A local time within the first hours of year 1 has negative UTC ticks: wrapped by 2^62.
    DateTime early(3 * TimeSpan::TicksPerHour, DateTimeKind::Local);
    // 03:00 local is 9 hours ahead of UTC, so the stored value stands for minus 6 hours. Reading
    // it must undo the wrap before adding the 9 hours back.
    DateTime early2 = DateTime::FromBinary(early.ToBinary());
    EXPECT_EQ(early2.Ticks(), early.Ticks());
}

TEST_F(LocalZone, CalendarFieldsAndConversions) {
    DateTime d = DateTime::FromParts(2024, 2, 29, 13, 45, 0, DateTimeKind::Local);
    EXPECT_EQ(d.Year(), 2024);
    EXPECT_EQ(d.Month(), 2);
    EXPECT_EQ(d.Day(), 29);
    EXPECT_EQ(d.Hour(), 13);
    EXPECT_EQ(d.DayOfWeek(), 4);  // a Thursday
    // 31 days of January plus 29 of February.
    EXPECT_EQ(d.DayOfYear(), 60);
    EXPECT_EQ(d.ToUniversalTime().Hour(), 4);
    EXPECT_EQ(d.ToUniversalTime().ToLocalTime().Ticks(), d.Ticks());
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // The day after 29 February 2024 is 1 March.
    EXPECT_EQ(d.Date().AddDays(1).Day(), 1);
    EXPECT_EQ(d.ToIsoUtc(), "2024-02-29T04:45:00.000Z");
}

TEST(RandomGen, SeedReplaysAndRangesStayInBounds) {
    Random::InitState(99);
    std::vector<int> a;
    for (int i = 0; i < 20; ++i) a.push_back(Random::Range(0, 6));
    Random::InitState(99);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 6), a[size_t(i)]);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    int counts[3] = {};
    for (int i = 0; i < 30000; ++i) {
        // The integer range leaves out its upper end, so the values are -1, 0 and 1, moved up by
        // one to index counts. The float range may reach its upper end.
        int v = Random::Range(-1, 2);
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 2);
        ++counts[v + 1];
        float f = Random::Range(0.5f, 1.f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 1.f);
    }
    // 30000 draws over three values give about 10000 each. The standard deviation is near 82, so a
    // margin of 500 leaves room for chance but still catches a skewed range.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(Printable, ControlCharactersAreEscapedAndLongTextIsCut) {
    // Valid UTF-8 passes through, while control characters, including the two-byte one c2 9b, and
    // stray bytes are written as hex. The limit counts bytes of the escaped text, without the
    // dots, and nothing is split: with 3, the two-byte letter after "ab" does not fit, and with 4,
    // "a" plus a four-character escape would make 5, so only "a" is kept.
    struct Case {
        std::string text;
        size_t max;
        std::string shown;
    } cases[] = {
        {"plain text", 80, "plain text"},
        {"red \x1b[31m!", 80, "red \\x1b[31m!"},
        {"two\nlines\t\x7f", 80, "two\\x0alines\\x09\\x7f"},
        {"caf\xc3\xa9 \xed\x95\x9c", 80, "caf\xc3\xa9 \xed\x95\x9c"},
        {"csi \xc2\x9b" "2J", 80, "csi \\xc2\\x9b2J"},
        {"stray \xff\xc3", 80, "stray \\xff\\xc3"},
        {"abcdefghij", 4, "abcd..."},
        {"ab\xc3\xa9", 3, "ab..."},
        {"a\x1b", 4, "a..."},
    };
    for (const Case& c : cases) EXPECT_EQ(Kestrel::Engine::Printable(c.text, c.max), c.shown) << c.text;
}
