/*
 * Feeds JSON texts to FieldAssistant::JsonToLevelProfile and checks the profile, the error or the
 * warnings that come out. Most tests go through Read, which parses the text first and then
 * converts it, so a failure can be told apart as bad JSON or a bad level. Three outcomes are kept
 * distinct: a value that cannot be read rejects the whole level, a list entry without a usable
 * position is skipped with a warning, and an unknown goal name raises onNeedsUpdate. That hook and
 * the log sink are shared by the whole process, so tests that set one put it back when done with
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"

using namespace Kestrel;
using Engine::Json;

namespace {
// The text must be valid JSON, or the calling test fails here. A level that parses but cannot be
// converted comes back as a null pointer, with the reason in error if the caller passed one.
std::shared_ptr<LevelProfile> Read(const std::string& text, std::string* error = nullptr) {
    Json j;
    EXPECT_TRUE(Engine::ParseJson(text, j)) << text;
    return FieldAssistant::JsonToLevelProfile(j, error);
}
}  // namespace

TEST(LevelFile, EmptyObjectGivesTheDefaults) {
    auto p = Read("{}");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 9);
    EXPECT_EQ(p->height, 9);
    EXPECT_EQ(p->colorCount, 6);
    EXPECT_EQ(p->limit, 30);
    EXPECT_EQ(p->limitation, Limitation::Moves);
    EXPECT_EQ(p->difficult, Difficults::Normal);
    EXPECT_EQ(p->target, FieldTarget::None);
    EXPECT_EQ(p->firstStarScore, 100);
    EXPECT_EQ(p->secondStarScore, 200);
    EXPECT_EQ(p->thirdStarScore, 300);
    EXPECT_TRUE(p->slots->empty());
    // With no counts in the file the list still has six entries, all zero, so it can be indexed by
    // colour.
    EXPECT_EQ(*p->countOfEachTargetCount, std::vector<int32_t>(6, 0));
    EXPECT_EQ(p->soundtrack, "Field");
    EXPECT_FLOAT_EQ(p->ai_difficult, 0.7f);
}

TEST(LevelFile, KeysConversionsAndCells) {
    bool needsUpdate = false;
    // The hook refers to a local variable, so it is cleared right after the read and before the
    // first ASSERT, which could leave the test early.
    FieldAssistant::onNeedsUpdate = [&] { needsUpdate = true; };
    auto p = Read(R"({
        "number": " 12 ", "width": "7", "height": 8.0, "color_count": 5, "tutorial": "match_cross",
        "tutorial_outer": 2, "difficult": "HARD", "chiplock": "LadyBird", "stones": "0.25", "stoneslevel": 2,
        "bunnyportion": 0.5, "star1": 10, "star2": "+20", "star3": 30, "limitation": "time", "limit": 90,
        "target": "Score, Biscuit", "target_color_count": 12, "target_color_values": "5, 0,3",
        "target_sdrop_count": 1, "target_stone_count": 2, "target_lollipop_count": 3, "target_bunny_count": 4,
        "ai_difficult": "0.9", "unknown": [1, 2],
        "slot": [
            {"x": 0, "y": 0, "generator": false, "gravity": "top", "tags": "SugarDrop, Exit", "chip": "SimpleChip",
             "color_id": "3", "biscuit": 2, "glass_level": 1, "jam": "Jam A", "block": "Bag", "block_level": 1,
             "stone_level": 3, "teleport": "4, 5"},
            {"x": 1, "y": 0, "gravity": "sideways"},
            {"x": 2},
            {"x": -1, "y": 3},
            {"x": 1, "y": 0, "chip": "Stone"}
        ],
        "wallh": [{"x": 1, "y": 2}, {"y": 4}],
        "wallv": [{"x": 3, "y": "1"}]
    })");
    FieldAssistant::onNeedsUpdate = nullptr;
    ASSERT_TRUE(p);
    EXPECT_FALSE(needsUpdate);
    EXPECT_EQ(p->level, 12);
    EXPECT_EQ(p->width, 7);
    EXPECT_EQ(p->height, 8);
    EXPECT_EQ(p->colorCount, 5);
    EXPECT_EQ(p->tutorial, TutorialType::MATCH_CROSS);
    EXPECT_EQ(p->tutorial_outer, TutorialPageOuterType::SUBOOSTER_LADYBIRD);
    EXPECT_EQ(p->difficult, Difficults::Hard);
    EXPECT_EQ(p->chipLock, "LadyBird");
    EXPECT_FLOAT_EQ(p->stonePortion, 0.25f);
    EXPECT_EQ(p->stonePortionLevel, 2);
    EXPECT_FLOAT_EQ(p->bunnyPortion, 0.5f);
    EXPECT_EQ(p->secondStarScore, 20);
    EXPECT_EQ(p->limitation, Limitation::Time);
    EXPECT_EQ(p->limit, 90);
    EXPECT_EQ(p->target, FieldTarget::Score | FieldTarget::Biscuit);
    EXPECT_EQ(p->targetColorCount, 12);
    // Spaces after the commas are dropped in number lists, unlike in the tags below.
    EXPECT_EQ(*p->countOfEachTargetCount, (std::vector<int32_t>{5, 0, 3}));
    EXPECT_EQ(p->targetSugarDropsCount, 1);
    EXPECT_EQ(p->targetStoneCount, 2);
    EXPECT_EQ(p->targetLollipopCount, 3);
    EXPECT_EQ(p->targetBunnyCount, 4);
    EXPECT_FLOAT_EQ(p->ai_difficult, 0.9f);
    EXPECT_EQ(p->levelID, 0);

    // The entry without "y" and the one at x = -1 are skipped; the duplicate position is kept.
    ASSERT_EQ(p->slots->size(), 3u);
    const SlotSettings& a = *(*p->slots)[0];
    EXPECT_EQ(a.position, int2(0, 0));
    EXPECT_TRUE(a.generator);  // presence alone
    EXPECT_EQ(a.gravity, Side::Top);
    // Tags are split at the comma and not trimmed, so the second one keeps its leading space and
    // HasTag("Exit") does not find it.
    EXPECT_EQ(*a.tags, (std::vector<std::string>{"SugarDrop", " Exit"}));
    EXPECT_TRUE(a.HasTag("SugarDrop"));
    EXPECT_FALSE(a.HasTag("Exit"));
    EXPECT_EQ(a.chip, "SimpleChip");
    EXPECT_EQ(a.color_id, 3);
    EXPECT_EQ(a.biscuit_level, 2);
    EXPECT_EQ(a.glass_level, 1);
    EXPECT_EQ(a.jam, "Jam A");
    EXPECT_EQ(a.block_type, "Bag");
    EXPECT_EQ(a.block_level, 1);
    EXPECT_EQ(a.stone_level, 3);
    EXPECT_EQ(a.teleport, int2(4, 5));
    const SlotSettings& b = *(*p->slots)[1];
    EXPECT_EQ(b.gravity, Side::Bottom);  // no such side
    EXPECT_EQ(b.teleport, int2::Null);
    EXPECT_EQ(b.chip, "");
    // The fifth entry of the text lands at index 2, because the two before it were skipped. It
    // shares its position with index 1, and both stay in file order.
    EXPECT_EQ((*p->slots)[2]->position, int2(1, 0));
    EXPECT_EQ((*p->slots)[2]->chip, "Stone");
    // The second wallh entry has no "x" and is dropped, just as an incomplete slot is.
    EXPECT_EQ(*p->wall_horizontal, (std::vector<int2>{{1, 2}}));
    EXPECT_EQ(*p->wall_vertical, (std::vector<int2>{{3, 1}}));
}

// A goal can be a list of names, a number or a number written as text. One unknown name voids the
// whole list: "Score,Dragons" gives None and not Score, and the hook is raised once.
TEST(LevelFile, GoalNamesAndTheNeedsUpdateFlag) {
    struct Case {
        const char* value;
        FieldTarget target;
        bool needsUpdate;
    } cases[] = {
        {R"("Score,Biscuit")", FieldTarget::Score | FieldTarget::Biscuit, false},
        {R"("2")", FieldTarget::Biscuit, false},
        {"2", FieldTarget::Biscuit, false},
        {R"("glass")", FieldTarget::Glass, false},
        {R"("Dragons")", FieldTarget::None, true},
        {R"("Score,Dragons")", FieldTarget::None, true},
    };
    for (const Case& c : cases) {
        // A counter and not a flag, so a hook raised twice for one level would fail the test too.
        int raised = 0;
        FieldAssistant::onNeedsUpdate = [&] { ++raised; };
        auto p = Read(std::string(R"({"target": )") + c.value + "}");
        ASSERT_TRUE(p) << c.value;
        EXPECT_EQ(p->target, c.target) << c.value;
        EXPECT_EQ(raised, c.needsUpdate ? 1 : 0) << c.value;
    }
    FieldAssistant::onNeedsUpdate = nullptr;
}

// A missing coordinate only skips its entry, but one that is present and unreadable, such as "x":
// "one", refuses the whole level. The message leads to the spot by key, list index and inner key.
// 3000000000 is refused because it is above 2147483647, the largest 32-bit signed integer.
TEST(LevelFile, UnreadableObjectsNameTheKeyAndGiveNoProfile) {
    struct Case {
        const char* text;
        const char* mentions;
    } cases[] = {
        {R"({"width": "wide"})", R"("width": "wide" is not an integer)"},
        {R"({"limit": 3000000000})", R"("limit")"},
        {R"({"stones": "a lot"})", R"("stones": "a lot" is not a decimal number)"},
        {R"({"ai_difficult": "nan"})", R"("ai_difficult")"},
        {R"({"target_color_values": "1,,2"})", R"("target_color_values")"},
        {R"({"slot": {"x": 1}})", R"("slot": expected a list)"},
        {R"({"slot": [7]})", R"("slot"[0]: expected an object)"},
        {R"({"slot": [{"x": 1, "y": 1}, {"x": "one", "y": 1}]})", R"("slot"[1] "x")"},
        {R"({"slot": [{"x": 1, "y": 1, "biscuit": "thick"}]})", R"("slot"[0] "biscuit")"},
        {R"({"slot": [{"x": 1, "y": 1, "teleport": "3"}]})", R"("slot"[0] "teleport": needs two numbers)"},
        {R"({"wallv": [{"x": 1, "y": []}]})", R"("wallv"[0] "y")"},
        {R"({"wallh": "none"})", R"("wallh": expected a list)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Read(c.text, &error)) << c.text;
        // The expected text is searched for inside the message, so a case may name just the key
        // and leave the rest of the wording open.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " -> " << error;
    }
}

// A cloned level has its own plain fields but shares the slot, wall and count lists with its
// source, so a cell added through the clone shows up in both. levelID is the exception among the
// plain fields: it is not copied but set to -1.
TEST(LevelFile, ClonesAreShallow) {
    auto p = Read(R"({"number": 4, "slot": [{"x": 0, "y": 0, "tags": "A"}], "wallh": [{"x": 0, "y": 1}]})");
    ASSERT_TRUE(p);
    p->levelID = 77;
    auto clone = p->GetClone();
    EXPECT_EQ(clone->levelID, -1);
    EXPECT_EQ(clone->level, 4);
    EXPECT_EQ(clone->slots, p->slots);
    EXPECT_EQ(clone->wall_horizontal, p->wall_horizontal);
    EXPECT_EQ(clone->wall_vertical, p->wall_vertical);
    EXPECT_EQ(clone->countOfEachTargetCount, p->countOfEachTargetCount);
    clone->slots->push_back(std::make_shared<SlotSettings>(int2(1, 1)));
    EXPECT_EQ(p->slots->size(), 2u);

    // A cloned cell follows the same pattern: color_id is its own, so the source keeps 0, while
    // the tag list is shared and the added "B" appears in both.
    auto cell = (*p->slots)[0]->GetClone();
    cell->color_id = 5;
    cell->tags->push_back("B");
    EXPECT_EQ((*p->slots)[0]->color_id, 0);
    EXPECT_EQ(*(*p->slots)[0]->tags, (std::vector<std::string>{"A", "B"}));
}

TEST(LevelFile, ShippedSampleLevelsRead) {
    for (const char* path : {"levels/walls_and_layers.json", "levels/refill.json", "levels/teleports.json"}) {
        std::string text, error;
        ASSERT_TRUE(Engine::Application::ReadResource(path, text)) << path;
        auto p = Read(text, &error);
        ASSERT_TRUE(p) << path << ": " << error;
        // Reading a file is not enough for a shipped level: the board it describes must also pass
        // the check made before building.
        EXPECT_TRUE(FieldAssistant::CanBuild(*p, &error)) << path << ": " << error;
        EXPECT_FALSE(p->slots->empty()) << path;
    }
}

TEST(LevelFile, EntriesAndKeysLeftOutAreReportedOneLineEach) {
    std::vector<std::string> warnings;
    // The sink writes into a local vector, so the previous one is restored before the ASSERTs,
    // which could return early and leave it pointing at a dead object. Lines of other levels are
    // dropped.
    auto previous = Engine::Log::SetSink([&](Engine::LogLevel level, std::string_view line) {
        if (level == Engine::LogLevel::Warning) warnings.emplace_back(line);
    });
    // "number" stands last in the text, yet the warnings carry level 4, so the prefix does not
    // depend on key order. Warnings come out with list entries first and missing keys after them.
    // The second level has all the reported keys and must add no line, although it too leaves out
    // others such as color_count.
    auto p = Read(R"({"slot": [{"x": 0, "y": 0}, {"x": 1}, {"x": -1, "y": 2}], "wallv": [{"y": 1}], "number": 4})");
    auto complete = Read(R"({"number": 5, "width": 3, "height": 1, "limit": 9, "slot": [{"x": 0, "y": 0}]})");
    Engine::Log::SetSink(previous);
    ASSERT_TRUE(p);
    ASSERT_TRUE(complete);
    EXPECT_EQ(p->slots->size(), 1u);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            R"(level 4: "slot"[1]: no "y"; skipped)",
                            R"(level 4: "slot"[2]: "x" is -1; skipped)",
                            R"(level 4: "wallv"[0]: no "x"; skipped)",
                            R"(level 4: no "width"; 9 is used)",
                            R"(level 4: no "height"; 9 is used)",
                            R"(level 4: no "limit"; 30 is used)",
                        }));
}

TEST(LevelFile, ErrorsQuoteOutsideTextBoundedAndEscaped) {
    struct Case {
        const char* what;
        std::string text;
        const char* mentions;
    };
    // 10 << 20 is 10485760 digits. As a bare number it is refused by the parser, while as text it
    // parses and is refused by the conversion. Both messages must stay short.
    const std::string huge(10 << 20, '9');
    const Case cases[] = {
        {"a ten-megabyte number", R"({"limit": )" + huge + "}", "number overflow"},
        {"a ten-megabyte text", R"({"limit": ")" + huge + R"("})", R"("limit": "9999)"},
        {"a terminal escape", R"({"width": "\u001b[31mwide\u001b[0m"})", R"("width": "\x1b[31mwide\x1b[0m" is not an integer)"},
        {"a raw escape", "{\"width\": \"\x1b[2J\"}", "control character"},
    };
    for (const Case& c : cases) {
        std::string error;
        Json j;
        // Either step may refuse the text, and both write to the same error string, so the checks
        // below hold for whichever one did.
        if (Engine::ParseJson(c.text, j, &error)) {
            EXPECT_FALSE(FieldAssistant::JsonToLevelProfile(j, &error)) << c.what;
        }
        // The output is cut to 300 characters so that a failing case cannot print megabytes.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error.substr(0, 300);
        EXPECT_LT(error.size(), 300u) << c.what;
        // Looks for the single escape byte. The four visible characters \x1b that stand for it in
        // the message are allowed.
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << c.what << ": no raw control character";
    }
}
