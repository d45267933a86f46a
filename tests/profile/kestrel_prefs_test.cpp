/*
 * Checks that the preferences keep each value as text and that each getter reads this text by its
 * own rules, using a new store that is installed for the test and taken out at its end.
 */
#include <gtest/gtest.h>

#include "engine/key_value_store.h"
#include "game/profile/kestrel_prefs.h"

using namespace Kestrel;

TEST(KestrelPrefsTest, EveryValueIsTextAndReadsBackByTheFacadesRules) {
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    KestrelPrefs::SetInt("i", -42);
    KestrelPrefs::SetBool("b", false);
    // Null is stored as empty text. The key then exists, so the default given below is not used.
    KestrelPrefs::SetString("s", nullptr);
    EXPECT_EQ(KestrelPrefs::GetString("i"), "-42");
    EXPECT_EQ(KestrelPrefs::GetString("b"), "False");
    EXPECT_TRUE(KestrelPrefs::HasKey("s"));
    EXPECT_EQ(KestrelPrefs::GetString("s", "dflt"), "");
    EXPECT_EQ(KestrelPrefs::GetString("missing", "dflt"), "dflt");

    EXPECT_EQ(KestrelPrefs::GetInt("missing", 7), 7);
    EXPECT_FALSE(KestrelPrefs::GetBool("b"));
    EXPECT_TRUE(KestrelPrefs::GetBool("missing"));
    struct Case {
        const char* text;
        int64_t asInt;
        double asFloat;
        bool asBool;
    } cases[] = {
        {"12", 12, 12, false},       {" +3 ", 3, 3, false},  {"1.5", 0, 1.5, false},     {"-0.25", 0, -0.25, false},
        {"0x10", 0, 0, false},       {"inf", 0, 0, false},   {"nan", 0, 0, false},       {"", 0, 0, false},
        {"TRUE", 0, 0, true},        {" true", 0, 0, true},  {"yes", 0, 0, false},       {"1e3", 0, 1000, false},
        {"99999999999999999999", 0, 1e20, false},
    };
    for (const Case& c : cases) {
        KestrelPrefs::SetString("v", c.text);
        // The defaults of 5 and true never come back: once a key exists, text that does not parse
        // gives 0 or false. The last case is too large for an int64 and reads as 0, yet as 1e20 in
        // floating point.
        EXPECT_EQ(KestrelPrefs::GetInt("v", 5), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(KestrelPrefs::GetFloat("v", 5), c.asFloat) << c.text;
        EXPECT_EQ(KestrelPrefs::GetBool("v", true), c.asBool) << c.text;
    }
    EXPECT_TRUE(KestrelPrefs::Save());
    KestrelPrefs::DeleteAll();
    EXPECT_FALSE(KestrelPrefs::HasKey("i"));
    Engine::KeyValueStore::SetMain(nullptr);
}
