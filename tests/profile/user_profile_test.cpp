/*
 * Checks how a player's record is read from and written to the device store, and which rules it
 * applies to itself in memory. Some tests put raw text into the store and read a profile from it,
 * others write a profile and compare the raw text, so the stored format is fixed as well as its
 * meaning. Time comes from the fixture's clock, which moves only when a test moves it, so dates
 * are compared exactly. Sign-in, game parameters and the loaded level are installed from outside
 * where a rule depends on them.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/world.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_keys.h"
#include "game/profile/profile_text.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"
#include "game/profile/user_profile_utils.h"
#include "profile_fixture.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::TimeSpan;
using profile_test::ProfileTest;
using K = ProfileKeys;

namespace {
void Store(std::string_view key, std::string_view text) { KestrelPrefs::SetString(key, text); }
// The default is a text no test stores, so a key that was never written can be told from one that
// holds an empty text.
std::string Stored(std::string_view key) { return KestrelPrefs::GetString(key, "<absent>"); }
}  // namespace

TEST_F(ProfileTest, EmptyStoreReadsAsANewPlayer) {
    UserProfile p = UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(p.current_level, 1);
    EXPECT_EQ(p.movesPoint, 0);
    EXPECT_TRUE(p.done_quest);  // no quest reward pending on a fresh store
    EXPECT_EQ(p.install_date, "260310");
    EXPECT_TRUE(p.inventory.empty() && p.score.empty() && p.achievements.empty() && p.quests.empty() &&
                p.mapReward.empty() && p.costume.empty() && p.got_rewards.empty() && p.next_ask_time.empty() &&
                p.next_send_time.empty());
    for (DateTime t : {p.lastSave, p.next_life_time, p.end_limit_life_time, p.next_life_time_ads,
                       p.next_pause_time_ads, p.daily_reward, p.week_reward, p.hourly_reward, p.next_quest_time,
                       p.rateit_time})
        EXPECT_EQ(t.Ticks(), 0);
    // Missing keys are the normal state of a first start, so reading them must give the defaults
    // without a single warning.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ProfileTest, StoredLevelScoresAndInventoryAsRead) {
    Store(K::keyCurrentLevel, "0");
    EXPECT_EQ(UserProfileUtils::ReadProfileFromDevice().current_level, 1);

    // A level already won opens the next one; the tournament entries are added.
    Store(K::keyCurrentLevel, "5");
    Store(K::keyScore, R"({"5":100})");
    UserProfile p = UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(p.current_level, 6);
    // The score for level 5 marks it as won, which moves the stored 5 on to 6. The entries for -1
    // and 0 were not in the stored text and are added with 0 while reading.
    EXPECT_EQ(p.score, (std::map<int, int>{{-1, 0}, {0, 0}, {5, 100}}));

    // An entry with an empty name is dropped while reading, so only the coins remain.
    Store(K::keyInventory, R"({"":3,"coins":10})");
    p = UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(p.inventory.size(), 1u);
    EXPECT_EQ(p.Count("coins"), 10);
}

TEST_F(ProfileTest, TwoDaysAwayEasesTheNextLevelsAboveLevelTen) {
    struct Case {
        int level;
        double daysAway;
        int before, after;
    } cases[] = {
        {11, 2.0, 0, -25}, {11, 1.99, 0, 0}, {10, 5.0, 0, 0}, {30, 3.0, -10, -25}, {11, 2.5, 60, 35},
    };
    for (const Case& c : cases) {
        // Clears what the previous case stored, so that only this case's level, points and last
        // save decide the result.
        KestrelPrefs::DeleteAll();
        Store(K::keyCurrentLevel, std::to_string(c.level));
        Store(K::keyMovesPoint, std::to_string(c.before));
        Store(K::keyLastSave, ProfileText::TimeCodeText(Now().AddDays(-c.daysAway)));
        EXPECT_EQ(UserProfileUtils::ReadProfileFromDevice().movesPoint, c.after)
            << "level " << c.level << ", " << c.daysAway << " days";
    }
}

TEST_F(ProfileTest, MovesAdjustmentFollowsThePoints) {
    UserProfile p;
    p.current_level = 11;
    // Every full 25 points change the level by one move, in the opposite direction: points above
    // zero take moves away, points below give one. Parts of 25 are dropped towards zero, so 49
    // still costs one move and -24 gives none.
    for (auto [points, moves] : std::vector<std::pair<int, int>>{{-25, 1}, {-24, 0}, {24, 0}, {25, -1}, {49, -1},
                                                                  {50, -2}, {74, -2}, {75, -3}}) {
        p.movesPoint = points;
        EXPECT_EQ(p.GetControlMoves(), moves) << points;
    }
    p.current_level = 10;
    p.movesPoint = -25;
    EXPECT_EQ(p.GetControlMoves(), 0);

    p.movesPoint = 70;
    p.AddMovesPoint(3);
    EXPECT_EQ(p.movesPoint, 70);  // level 10: no adjustment
    p.SubMovesPoint(true);
    EXPECT_EQ(p.movesPoint, 70);
    p.current_level = 11;
    p.AddMovesPoint(3);
    // Points stay between -25 and 75. Adding 3 to 70 gives 75 rather than 73, so the argument is
    // not simply added as points and the upper limit cuts the result. A large negative amount ends
    // at the lower limit in the same way.
    EXPECT_EQ(p.movesPoint, 75);
    p.AddMovesPoint(-20);
    EXPECT_EQ(p.movesPoint, -25);
    p.movesPoint = 10;
    p.SubMovesPoint();
    // A plain subtraction takes 25: 10 becomes -15, and the next would be -40 but stops at -25.
    // With true the points drop to -25 at once, where a plain one would leave 35 of the 60.
    EXPECT_EQ(p.movesPoint, -15);
    p.SubMovesPoint();
    EXPECT_EQ(p.movesPoint, -25);
    p.movesPoint = 60;
    p.SubMovesPoint(true);
    EXPECT_EQ(p.movesPoint, -25);
}

TEST_F(ProfileTest, RecordOperations) {
    UserProfile p;
    EXPECT_EQ(p["spoon"], 0);
    EXPECT_TRUE(p.inventory.count("spoon"));  // reading through the indexer adds the key
    EXPECT_EQ(p.Count("finger"), 0);
    EXPECT_FALSE(p.inventory.count("finger"));
    p["coins"] += 40;
    EXPECT_EQ(p.Count("coins"), 40);

    EXPECT_EQ(p.GetScore(3), 0);
    // A lower score does not replace a better one, so the 200 is ignored until the third argument
    // forces it.
    p.SetScore(3, 500);
    p.SetScore(3, 200);
    EXPECT_EQ(p.GetScore(3), 500);
    p.SetScore(3, 200, true);
    EXPECT_EQ(p.GetScore(3), 200);

    p.current_level = 7;
    EXPECT_EQ(p.GetCurrentLevelString(), "level0007");
    p.current_level = 12345;
    EXPECT_EQ(p.GetCurrentLevelString(), "level12345");
    // While a level is loaded it names that level, whatever the player's progress (the match
    // core, installed with the main scene, says which level is loaded).
    Testing::BoardFixture scene;
    // A loaded level 0 has to be named as such. Treating 0 as "nothing loaded" would fall back to
    // the player's level 12345; only a missing level profile does that.
    for (int loaded : {3, 0}) {
        LevelProfile::main = std::make_shared<LevelProfile>();
        LevelProfile::main->level = loaded;
        EXPECT_EQ(p.GetCurrentLevelString(), loaded == 3 ? "level0003" : "level0000");
    }
    LevelProfile::main.reset();
    EXPECT_EQ(p.GetCurrentLevelString(), "level12345");
    // A stage spans 45 levels, counted from level 1. Levels 45 and 46 therefore lie on either side
    // of the first border, and 90 and 91 on either side of the second.
    for (auto [level, stage] : std::vector<std::pair<int, int>>{{1, 0}, {45, 0}, {46, 1}, {90, 1}, {91, 2}}) {
        p.current_level = level;
        EXPECT_EQ(p.CurrentStage(), stage) << level;
    }

    // A new profile has accepted version 0, which is why a missing terms version never asks for
    // consent. Accepting 2 covers 2 and below, not 3.
    EXPECT_FALSE(p.IsAgeeTerms(1));
    p.AgreeTerms(2);
    EXPECT_TRUE(p.IsAgeeTerms(2));
    EXPECT_FALSE(p.IsAgeeTerms(3));
    EXPECT_TRUE(UserProfile().IsAgeeTerms(0));

    p.costume["hat"] = Now().AddHours(1);
    p.costume["cape"] = Now().AddSeconds(-1);
    EXPECT_TRUE(p.AvailableCostume("hat"));
    EXPECT_FALSE(p.AvailableCostume("cape"));
    EXPECT_FALSE(p.AvailableCostume("boots"));
}

TEST_F(ProfileTest, LivesNeverGoToTheOwnIdAndWaitForCooldowns) {
    UserProfile p;
    EXPECT_FALSE(p.CanSendLife("Guest"));  // signed out, the own id is "Guest"
    EXPECT_TRUE(p.CanSendLife("1001"));
    profile_test::FakeSignIn me("1001");
    SocialState::Install(&me);
    EXPECT_FALSE(p.CanSendLife("1001"));
    EXPECT_FALSE(p.CanAskLife("1001"));

    // Sending and asking have separate cooldowns for the same friend. One still has three hours to
    // run and blocks sending, the other ended a second ago and lets asking through.
    p.next_send_time["2002"] = Now().AddHours(3).ToBinary();
    p.next_ask_time["2002"] = Now().AddSeconds(-1).ToBinary();
    EXPECT_FALSE(p.CanSendLife("2002"));
    EXPECT_TRUE(p.CanAskLife("2002"));
    AdvanceClock(TimeSpan::FromHours(3) + TimeSpan::FromSeconds(1));
    EXPECT_TRUE(p.CanSendLife("2002"));
}

TEST_F(ProfileTest, UnlimitedLivesExtendFromNowOrFromTheirEnd) {
    Engine::World world;
    auto* params = world.CreateGameObject("ProjectParameters")->AddComponent<ProjectParameters>();
    params->limit_life_time = 2;
    UserProfile p;
    p["life"] = 1;
    p.RefillLimitlifeTime(0);
    EXPECT_EQ(p.end_limit_life_time.Ticks(), 0);
    EXPECT_EQ(p.Count("life"), 1);

    p.RefillLimitlifeTime(2);  // period long over (never set)
    // Two units of two hours each give four hours, counted from now because the old end lies in
    // the past, and the lives are filled from 1 to 5. With an hour still running, the same refill
    // counts from that end and reaches five hours from now.
    EXPECT_EQ(p.end_limit_life_time, Now().AddHours(4));
    EXPECT_EQ(p.Count("life"), 5);

    p.end_limit_life_time = Now().AddHours(1);
    p.RefillLimitlifeTime(2);
    EXPECT_EQ(p.end_limit_life_time, Now().AddHours(5));
}

TEST_F(ProfileTest, RewardTargetsDrawWithoutRepeatingWithinACycle) {
    Engine::World world;
    auto* params = world.CreateGameObject("ProjectParameters")->AddComponent<ProjectParameters>();
    // Two rewards share the name coins, so a cycle has to remember positions in this list and not
    // names.
    params->dailyRewards = {{"coins", 10}, {"spoon", 1}, {"coins", 20}};
    params->hourlyRewards = {{"coins", 5}, {"life", 1}};
    UserProfile p;
    // The draw is random, so one cycle without a repeat could be luck. Twenty in a row, each with
    // three different positions, make an accident very unlikely.
    for (int cycle = 0; cycle < 20; ++cycle) {
        std::set<int> drawn;
        for (int i = 0; i < 3; ++i) {
            int t = p.GetRewardTarget("daily");
            ASSERT_GE(t, 0);
            ASSERT_LT(t, 3);
            drawn.insert(t);
        }
        EXPECT_EQ(drawn.size(), 3u);
    }
    // The fourth draw starts a new cycle with that draw alone in the list.
    p.GetRewardTarget("daily");
    EXPECT_EQ(p.got_rewards["daily"].size(), 1u);
    p.GetRewardTarget("hourly");
    EXPECT_EQ(p.got_rewards["hourly"].size(), 1u);

    // An unknown kind and an emptied reward list both give 0 and leave the remembered draws as
    // they were. A result of 0 therefore does not prove that a reward was drawn.
    auto before = p.got_rewards;
    EXPECT_EQ(p.GetRewardTarget("weekly"), 0);
    EXPECT_EQ(p.got_rewards, before);
    params->dailyRewards.clear();
    EXPECT_EQ(p.GetRewardTarget("daily"), 0);  // nothing to draw from
    EXPECT_EQ(p.got_rewards, before);
}

TEST_F(ProfileTest, WrittenTextsAndTheirOrderOfLastSave) {
    UserProfile p;
    p.current_level = 12;
    p.movesPoint = -3;
    p.done_quest = true;
    p.install_date = "260301";
    p.score = {{0, 0}, {-1, 0}, {11, 48210}};
    p.inventory = {{"coins", 120}, {"spoon", 2}};
    p.achievements["game_win"] = {3, 1};
    p.quests["collect_bonbon"] = 14;
    p.mapReward[5] = 1;
    p.got_rewards["daily"] = {2, 0};
    DateTime expiry = Now().AddDays(2);
    p.costume["hat"] = expiry;
    p.next_send_time["2002"] = expiry.ToBinary();
    p.next_life_time = Now().AddMinutes(30);
    UserProfileUtils::WriteProfileOnDevice(p);

    EXPECT_EQ(Stored(K::keyCurrentLevel), "12");
    EXPECT_EQ(Stored(K::keyMovesPoint), "-3");
    EXPECT_EQ(Stored(K::keyDoneQuest), "True");
    // The id comes from the sign-in and not from a field of the profile: signed out it is "Guest",
    // and after the fake sign-in below the same profile is written with 1001.
    EXPECT_EQ(Stored(K::keyFacebookID), "Guest");
    EXPECT_EQ(Stored(K::keyInstallDate), "260301");
    EXPECT_EQ(Stored(K::keyScore), R"({"-1":0,"0":0,"11":48210})");
    EXPECT_EQ(Stored(K::keyInventory), R"({"coins":120,"spoon":2})");
    EXPECT_EQ(Stored(K::keyAchievement), R"({"game_win":[3,1]})");
    EXPECT_EQ(Stored(K::keyQuest), R"({"collect_bonbon":14})");
    EXPECT_EQ(Stored(K::keyMapRewards), R"({"5":1})");
    EXPECT_EQ(Stored(K::keyGotRewards), R"({"daily":[2,0]})");
    EXPECT_EQ(Stored(K::keyCostume), "{\"hat\":" + std::to_string(expiry.ToBinary()) + "}");
    EXPECT_EQ(Stored(K::keyLifeSendTime), "{\"2002\":" + std::to_string(expiry.ToBinary()) + "}");
    EXPECT_EQ(Stored(K::keyNextLifeTime), std::to_string(Now().AddMinutes(30).ToBinary()));
    EXPECT_EQ(Stored(K::keyLifeAskTime), "<absent>");  // empty maps are not written
    // The first write stores the last save read (never), then remembers now for the next one.
    EXPECT_EQ(Stored(K::keyLastSave), "0");
    EXPECT_EQ(p.lastSave, Now());
    DateTime firstWrite = Now();
    AdvanceClock(TimeSpan::FromMinutes(5));
    UserProfileUtils::WriteProfileOnDevice(p);
    // Each write stores the time of the one before, so after the second write the store holds the
    // first write's time and not the one five minutes later.
    EXPECT_EQ(Stored(K::keyLastSave), std::to_string(firstWrite.ToBinary()));
    EXPECT_FALSE(Engine::KeyValueStore::main().dirty());  // flushed

    profile_test::FakeSignIn me("1001");
    SocialState::Install(&me);
    UserProfileUtils::WriteProfileOnDevice(p);
    EXPECT_EQ(Stored(K::keyFacebookID), "1001");

    UserProfile back = UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(back.current_level, 12);
    EXPECT_EQ(back.score, p.score);
    EXPECT_EQ(back.inventory, p.inventory);
    EXPECT_EQ(back.achievements, p.achievements);
    EXPECT_EQ(back.quests, p.quests);
    EXPECT_EQ(back.mapReward, p.mapReward);
    EXPECT_EQ(back.got_rewards, p.got_rewards);
    EXPECT_EQ(back.next_send_time, p.next_send_time);
    EXPECT_EQ(back.costume.at("hat").Ticks(), expiry.Ticks());
    EXPECT_EQ(back.costume.at("hat").Kind(), DateTimeKind::Local);
    EXPECT_EQ(back.next_life_time, p.next_life_time);
    EXPECT_EQ(back.install_date, "260301");
}

// Because an empty map is skipped when writing, the old text stays and the 30 coins return on the
// next read. Clearing a map in memory is therefore no way to delete it from the device.
TEST_F(ProfileTest, EmptiedMapsKeepTheirStoredEntries) {
    UserProfile p;
    p.inventory["coins"] = 30;
    p.quests["game_win"] = 1;
    UserProfileUtils::WriteProfileOnDevice(p);
    p.inventory.clear();
    p.quests.clear();
    UserProfileUtils::WriteProfileOnDevice(p);
    UserProfile back = UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(back.Count("coins"), 30);
    EXPECT_EQ(back.quests.at("game_win"), 1);
}

// Only the day of the month is compared with that of the last save. Thirteen hours within the 5th
// count nothing, while two minutes across midnight count as a new day.
TEST_F(ProfileTest, AttendanceCountsOnlyAChangeOfDay) {
    int events = 0;
    UserProfile p;
    UserProfileUtils::onAttendance = [&] {
        ++events;
        UserProfileUtils::WriteProfileOnDevice(p);  // a counter that saves at once counts once
    };
    SetLocalNow(DateTime::FromParts(2026, 4, 5, 10, 0, 0, DateTimeKind::Local));
    UserProfileUtils::WriteProfileOnDevice(p);  // last save "never" (the 1st): a new day
    EXPECT_EQ(events, 1);
    SetLocalNow(DateTime::FromParts(2026, 4, 5, 23, 59, 0, DateTimeKind::Local));
    UserProfileUtils::WriteProfileOnDevice(p);
    EXPECT_EQ(events, 1);
    SetLocalNow(DateTime::FromParts(2026, 4, 6, 0, 1, 0, DateTimeKind::Local));
    UserProfileUtils::WriteProfileOnDevice(p);
    EXPECT_EQ(events, 2);  // consecutive days
    SetLocalNow(DateTime::FromParts(2026, 5, 6, 9, 0, 0, DateTimeKind::Local));
    UserProfileUtils::WriteProfileOnDevice(p);
    EXPECT_EQ(events, 2);  // the same day of the next month looks like the same day
}

// Local readings are stored as UTC ticks and come back as the same local reading; UTC and
// unspecified readings are stored as they are.
TEST_F(ProfileTest, TimeCodesRoundTripThroughTheStore) {
    // The zones cover one without summer time, one where the July and January readings have
    // different offsets, UTC itself, and one far ahead of it. A fixed offset for the whole year
    // would fail in New York.
    for (const char* zone : {"Asia/Seoul", "America/New_York", "UTC", "Pacific/Kiritimati"}) {
        SetZone(zone);
        UserProfile p;
        // The added ticks are a fraction of a second, so a store that rounded to seconds would be
        // noticed.
        p.next_life_time = DateTime::FromParts(2026, 7, 1, 8, 30, 0, DateTimeKind::Local).AddTicks(1234567);
        p.daily_reward = DateTime::FromParts(2026, 1, 15, 23, 0, 0, DateTimeKind::Local);  // winter time
        p.week_reward = DateTime::FromParts(2026, 2, 3, 4, 5, 6, DateTimeKind::Utc);
        p.hourly_reward = DateTime::FromParts(2026, 2, 3, 4, 5, 6);
        // In a zone ahead of UTC this moment falls before the earliest time there is once it is
        // converted, and it must still come back unchanged.
        p.costume["hat"] = DateTime(5, DateTimeKind::Local);  // the first moments of year 1
        UserProfileUtils::WriteProfileOnDevice(p);
        EXPECT_EQ(Stored(K::keyNextQuestTime), "0") << zone;  // the minimum time
        EXPECT_LT(std::stoll(Stored(K::keyNextLifeTime)), 0) << zone;
        UserProfile back = UserProfileUtils::ReadProfileFromDevice();
        for (auto [a, b] : {std::pair{p.next_life_time, back.next_life_time}, {p.daily_reward, back.daily_reward},
                            {p.week_reward, back.week_reward}, {p.hourly_reward, back.hourly_reward},
                            {p.costume["hat"], back.costume["hat"]}}) {
            EXPECT_EQ(a.Ticks(), b.Ticks()) << zone << " " << a.ToString();
            EXPECT_EQ(a.Kind(), b.Kind()) << zone << " " << a.ToString();
        }
        EXPECT_EQ(back.next_quest_time.Ticks(), 0);
        // Empties the store so that the next zone cannot read back values written under this one.
        KestrelPrefs::DeleteAll();
    }
}
