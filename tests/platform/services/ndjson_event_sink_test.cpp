/*
 * Checks a sink that appends each event as one JSON object on its own line. The tests write
 * through Log and read the files back, comparing either the exact text or the parsed objects. They
 * follow a line through escaping, a restart after a cut-off write and rotation into numbered
 * files, then cover the ways the sink stays silent: switched off by option, by call or by
 * environment, or unable to open its file.
 */
#include "platform/services/ndjson_event_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/json_full.h"
#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

using Engine::AnalyticsEvent;
using Engine::DateTime;
using Engine::Json;
using platform_test::Lines;
using platform_test::ReadFile;
using platform_test::TempFolder;
namespace fs = std::filesystem;

// The fixed UTC time lets whole lines be compared as text: it is always written as
// 2024-01-05T09:30:11.000Z.
AnalyticsEvent Event(std::string name, std::vector<std::pair<std::string, std::string>> params = {}) {
    return {std::move(name), DateTime::FromParts(2024, 1, 5, 9, 30, 11, Engine::DateTimeKind::Utc), std::move(params)};
}

// The data subfolder does not exist yet, so the sink has to create it before its first write.
EventSinkOptions In(const TempFolder& folder) {
    EventSinkOptions o;
    o.folder = folder / "data";
    return o;
}

Json Parse(const std::string& line) {
    Json j;
    EXPECT_TRUE(Engine::ParseJson(line, j)) << line;
    return j;
}

TEST(NdjsonEventSink, WritesOneObjectALine) {
    TempFolder folder;
    NdjsonEventSink sink(In(folder));
    sink.Log(Event("c_button", {{"install_date", "638400000000000000"}, {"log_date", "240105"}, {"option1", "levellist"}}));
    sink.Log(Event("user"));

    auto lines = Lines(ReadFile(folder / "data/events.ndjson"));
    ASSERT_EQ(lines.size(), 2u);
    // An exact match also pins the order of the keys: params stay in the order given, and their
    // values stay strings even when they look like numbers.
    EXPECT_EQ(lines[0],
              R"({"name":"c_button","time":"2024-01-05T09:30:11.000Z","params":{"install_date":"638400000000000000","log_date":"240105","option1":"levellist"}})");
    EXPECT_EQ(lines[1], R"({"name":"user","time":"2024-01-05T09:30:11.000Z","params":{}})");
}

TEST(NdjsonEventSink, AwkwardTextStaysOnItsLine) {
    TempFolder folder;
    NdjsonEventSink sink(In(folder));
    // A raw line break would split one event over two lines, so it must be escaped. The bytes e2
    // 80 a8 are U+2028, which some readers also treat as a line end.
    const std::string values[] = {"two\nlines", "quote\" and \\ slash", "bad \xff byte", "\xe2\x80\xa8 separator", "tab\tnul\x01"};
    for (const std::string& v : values) sink.Log(Event("c_item_get", {{"option1", v}}));
    auto lines = Lines(ReadFile(sink.path()));
    ASSERT_EQ(lines.size(), std::size(values));
    for (size_t i = 0; i < lines.size(); ++i) {
        Json j = Parse(lines[i]);
        // Value 2 holds the byte ff, which is not valid UTF-8 and cannot come back unchanged from
        // JSON. Its line only has to parse.
        if (i != 2) {
            EXPECT_EQ(j["params"]["option1"], values[i]);
        }
    }
}

TEST(NdjsonEventSink, AppendsAcrossRunsAndEndsALineCutShort) {
    TempFolder folder;
    { NdjsonEventSink(In(folder)).Log(Event("first")); }
    // A crash halfway through a write leaves part of a line.
    std::string path = folder / "data/events.ndjson";
    // The fragment has no line break after it. The next run must add one before writing, or
    // "second" would be glued to the fragment and both would be unreadable. The fragment itself
    // stays as it is, giving three lines.
    platform_test::WriteFile(path, ReadFile(path) + R"({"name":"cut","ti)");
    { NdjsonEventSink(In(folder)).Log(Event("second")); }

    auto lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Parse(lines[0])["name"], "first");
    EXPECT_EQ(lines[1], R"({"name":"cut","ti)");
    EXPECT_EQ(Parse(lines[2])["name"], "second");
}

TEST(NdjsonEventSink, RotatesAtTheCapKeepingTheNewestFiles) {
    TempFolder folder;
    EventSinkOptions options = In(folder);
    // A line with a two-digit number takes 80 bytes with its line break, so at most five fit in
    // 400. Forty events need at least eight files, well beyond the current one and the two kept,
    // so the oldest must be dropped.
    options.maxBytes = 400;
    options.keepFiles = 2;
    NdjsonEventSink sink(options);
    const int events = 40;
    for (int i = 1; i <= events; ++i) sink.Log(Event("c_button", {{"option1", std::to_string(i)}}));

    EXPECT_TRUE(fs::exists(sink.RotatedPath(1)));
    EXPECT_TRUE(fs::exists(sink.RotatedPath(2)));
    EXPECT_FALSE(fs::exists(sink.RotatedPath(3)));
    EXPECT_EQ(sink.RotatedPath(1), folder / "data/events.1.ndjson");
    // Oldest file first, the numbers run on without a gap up to the last event.
    std::vector<int> seen;
    // A higher number means an older file, so this order reads the events as they were logged. The
    // first number seen is left open, because the earliest events are gone.
    for (const std::string& p : {sink.RotatedPath(2), sink.RotatedPath(1), sink.path()}) {
        EXPECT_LE(fs::file_size(p), options.maxBytes) << p;
        for (const std::string& line : Lines(ReadFile(p))) seen.push_back(std::stoi(Parse(line)["params"]["option1"].get<std::string>()));
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), events);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] + 1);
}

TEST(NdjsonEventSink, OffMeansNothingIsWritten) {
    TempFolder folder;
    EventSinkOptions options = In(folder);
    options.enabled = false;
    NdjsonEventSink off(options);
    off.Log(Event("c_button"));
    EXPECT_FALSE(fs::exists(off.path()));

    NdjsonEventSink on(In(folder));
    on.Log(Event("one"));
    on.SetEnabled(false);
    // An event logged while the sink is off is dropped, not held back, so "two" does not appear
    // after the sink is turned on again.
    on.Log(Event("two"));
    on.SetEnabled(true);
    on.Log(Event("three"));
    auto lines = Lines(ReadFile(on.path()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Parse(lines[1])["name"], "three");
}

TEST(NdjsonEventSink, TheSettingTurnsItOff) {
    struct Case {
        const char* value;
        bool enabled;
    };
    // The null value stands for an unset variable, which leaves analytics on. The match ignores
    // case, as OFF shows. The variable belongs to the whole process, so it is cleared at the end
    // for the tests that follow.
    for (const Case& c : {Case{nullptr, true}, Case{"on", true}, Case{"1", true}, Case{"off", false}, Case{"OFF", false},
                          Case{"0", false}, Case{"false", false}, Case{"no", false}}) {
        if (c.value)
            ::setenv("PLUMTIDE_ANALYTICS", c.value, 1);
        else
            ::unsetenv("PLUMTIDE_ANALYTICS");
        EXPECT_EQ(AnalyticsEnabledByEnvironment(), c.enabled) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv("PLUMTIDE_ANALYTICS");
}

// Five events fail but one message is logged, and the file standing in the folder's place keeps
// its content.
TEST(NdjsonEventSink, AFolderItCannotWriteIsSaidOnceAndEventsAreDropped) {
    platform_test::LogCapture log;
    TempFolder folder;
    platform_test::WriteFile(folder / "data", "a file where the folder should be");
    NdjsonEventSink sink(In(folder));
    for (int i = 0; i < 5; ++i) sink.Log(Event("c_button"));
    EXPECT_EQ(log.Count("analytics: cannot open"), 1);
    EXPECT_EQ(ReadFile(folder / "data"), "a file where the folder should be");
}

}  // namespace
}  // namespace Kestrel::Platform
