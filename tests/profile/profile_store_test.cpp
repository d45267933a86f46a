// A damaged store must never crash the game nor cost the player the readable rest of the profile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "game/profile/profile_keys.h"
#include "game/profile/profile_text.h"
#include "game/profile/user_profile_utils.h"
#include "profile_fixture.h"

using namespace Kestrel;
using Engine::DateTime;
using Engine::KeyValueStore;
using profile_test::ProfileTest;
using K = ProfileKeys;
namespace fs = std::filesystem;

namespace {
// The process id in the name keeps parallel runs apart, and clearing the path first drops whatever
// an earlier process with the same id left behind. The caller gets an existing, empty directory
// and has to remove it.
fs::path TempDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("plumtide-profile-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// A profile with something in every stored field.
UserProfile FullProfile() {
    // The values differ from the defaults wherever a test compares them, for example 14 moves
    // against 0, so a field that fell back can be told from one that was read.
    UserProfile p;
    p.lastSave = DateTime::Now();
    p.current_level = 23;
    p.movesPoint = 14;
    p.tournament_turn = 3;
    p.agree_terms_version = 2;
    p.week_reward_count = 4;
    p.next_life_time = DateTime::Now().AddMinutes(12);
    p.daily_reward = DateTime::Now().AddHours(20);
    p.done_quest = false;
    p.install_date = "260101";
    p.inventory = {{"coins", 340}, {"spoon", 2}, {"life", 3}};
    // Reading a score map brings in entries -1 and 0 by itself, so they are stored here too;
    // without them a loaded map would never equal this one.
    p.score = {{-1, 0}, {0, 900}, {21, 3000}, {22, 4100}};
    p.achievements["game_win"] = {21, 2};
    p.quests = {{"collect_bonbon", 40}, {"game_win", 1}};
    p.mapReward = {{5, 1}, {12, 0}};
    p.costume["hat"] = DateTime::Now().AddDays(3);
    p.got_rewards["hourly"] = {1};
    p.next_ask_time["77"] = DateTime::Now().AddHours(5).ToBinary();
    return p;
}
}  // namespace

// Each unreadable text leaves its own field at the default, names its key in the log, and the
// rest of the profile loads as stored.
TEST_F(ProfileTest, UnreadableTextsKeepTheirDefaultsAndSpareTheRest) {
    // Each case damages a single key: the text replaces what the save wrote there, and the
    // predicate tells whether the field came back at its default.
    struct Case {
        std::string_view key;
        std::string text;
        std::function<bool(const UserProfile&)> atDefault;
    } cases[] = {
        {K::keyLastSave, "yesterday", [](const UserProfile& p) { return p.lastSave.Ticks() == 0; }},
        {K::keyNextLifeTime, "12abc", [](const UserProfile& p) { return p.next_life_time.Ticks() == 0; }},
        // Ticks past the year 9999: not a moment the game ever stored.
        {K::keyDailyReward, "4611686018427387903", [](const UserProfile& p) { return p.daily_reward.Ticks() == 0; }},
        {K::keyMovesPoint, "lots", [](const UserProfile& p) { return p.movesPoint == 0; }},
        {K::keyTournamentTurn, "99999999999", [](const UserProfile& p) { return p.tournament_turn == 0; }},
        {K::keyDoneQuest, "maybe", [](const UserProfile& p) { return !p.done_quest; }},
        {K::keyCostume, "{\"hat\":", [](const UserProfile& p) { return p.costume.empty(); }},
        {K::keyAchievement, "[1,2]", [](const UserProfile& p) { return p.achievements.empty(); }},
        {K::keyQuest, std::string(200, '[') , [](const UserProfile& p) { return p.quests.empty(); }},
        {K::keyMapRewards, "not json", [](const UserProfile& p) { return p.mapReward.empty(); }},
        // An unreadable score map adds no tournament entries and opens no level.
        {K::keyScore, "{\"22\":", [](const UserProfile& p) { return p.score.empty() && p.current_level == 23; }},
        {K::keyGotRewards, "\"daily\"", [](const UserProfile& p) { return p.got_rewards.empty(); }},
    };
    // Stays untouched as the yardstick for all cases; each round writes a copy of it.
    UserProfile full = FullProfile();
    for (const Case& c : cases) {
        // Both resets are needed in each round: an earlier case's bad text would damage a second
        // field, and an earlier warning could satisfy the log check for the wrong key.
        KestrelPrefs::DeleteAll();
        warnings.clear();
        UserProfile copy = full;
        UserProfileUtils::WriteProfileOnDevice(copy);
        // The damage comes after the full save, so every other key still holds good text when the
        // profile is read back.
        KestrelPrefs::SetString(c.key, c.text);
        UserProfile p = UserProfileUtils::ReadProfileFromDevice();
        EXPECT_TRUE(c.atDefault(p)) << c.key;
        EXPECT_TRUE(Warned(c.key)) << c.key;
        // Everything else as written.
        if (c.key != K::keyScore) {
            // The score case is left out here because its own predicate judges both fields: the
            // map must be empty while the stored level 23 stays.
            EXPECT_EQ(p.current_level, 23) << c.key;
            EXPECT_EQ(p.score, full.score) << c.key;
        }
        EXPECT_EQ(p.inventory, full.inventory) << c.key;
        EXPECT_EQ(p.week_reward_count, 4) << c.key;
        if (c.key != K::keyMovesPoint) {
            EXPECT_EQ(p.movesPoint, 14) << c.key;
        }
        if (c.key != K::keyNextLifeTime) {
            EXPECT_EQ(p.next_life_time, full.next_life_time) << c.key;
        }
        if (c.key != K::keyCostume) {
            EXPECT_EQ(p.costume.size(), 1u) << c.key;
        }
    }
}

TEST_F(ProfileTest, BadEntriesOfAReadableMapAreSkippedOneByOne) {
    // Only whole numbers that fit an int survive. "two" is text, 1.5 has a fraction and 9999999999
    // exceeds 2147483647, so coins and hand remain.
    KestrelPrefs::SetString(K::keyInventory, R"({"coins":250,"spoon":"two","finger":1.5,"hand":3,"big":9999999999})");
    // The key "x" is no number and null is no score, which leaves 3. Entries -1 and 0 in the
    // expected map are not in this text; reading adds them.
    KestrelPrefs::SetString(K::keyScore, R"({"3":100,"x":5,"4":null})");
    // An achievement needs a list of two numbers: [2] is too short and the object is no list.
    KestrelPrefs::SetString(K::keyAchievement, R"({"game_win":[4,1],"game_lose":[2],"use_booster":{"a":1}})");
    // A large negative 64-bit number is a legal stored time, so 77 stays and only the text under
    // 88 is refused.
    KestrelPrefs::SetString(K::keyLifeSendTime, R"({"77":-8584393215036854775,"88":"soon"})");
    // One bad element costs the whole list: "odd" does not load as {1}.
    KestrelPrefs::SetString(K::keyGotRewards, R"({"daily":[1,2],"hourly":[],"odd":[1,"a"]})");
    UserProfile p = UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(p.inventory, (std::map<std::string, int, std::less<>>{{"coins", 250}, {"hand", 3}}));
    EXPECT_EQ(p.score, (std::map<int, int>{{-1, 0}, {0, 0}, {3, 100}}));
    EXPECT_EQ(p.achievements.size(), 1u);
    EXPECT_EQ(p.achievements.at("game_win"), (AchievementKeeper{4, 1}));
    EXPECT_EQ(p.next_send_time.size(), 1u);
    EXPECT_EQ(p.got_rewards.size(), 1u);  // the empty list is dropped as always, the odd one as bad
    // "hourly" is missing from this list because no warning is demanded for an empty list.
    for (const char* entry : {"'spoon'", "'finger'", "'big'", "'x'", "'4'", "'game_lose'", "'use_booster'", "'88'", "'odd'"})
        EXPECT_TRUE(Warned(entry)) << entry;
}

TEST_F(ProfileTest, TruncatedStoreFilesLoadEveryCompleteEntry) {
    fs::path dir = TempDir("cut");
    std::string path = (dir / "player.store").string();
    // The main store is now backed by a file, so the save leaves bytes on disk that can be cut.
    KeyValueStore::SetMain(std::make_unique<KeyValueStore>(path));
    UserProfile full = FullProfile();
    UserProfileUtils::WriteProfileOnDevice(full);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the loop below against passing on a nearly empty file: more than 200 bytes at steps
    // of 7 give at least 29 cuts.
    ASSERT_GT(text.size(), 200u);
    // Starts with an empty file and moves through the text in steps of 7, so cuts fall inside keys
    // and values as well as between entries.
    for (size_t cut = 0; cut < text.size(); cut += 7) {
        {
            // The inner block closes the stream, which flushes the shortened file before the store
            // opens it.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(cut));
        }
        KeyValueStore::SetMain(std::make_unique<KeyValueStore>(path));
        UserProfile p = UserProfileUtils::ReadProfileFromDevice();
        // Whatever key survived whole reads as written; the others keep their defaults.
        if (KestrelPrefs::HasKey(K::keyInventory)) {
            EXPECT_EQ(p.inventory, full.inventory) << cut;
        } else {
            EXPECT_TRUE(p.inventory.empty()) << cut;
        }
        // The store itself is asked which keys survived, so the expected value follows the cut: 14
        // if the key is there, 0 if not.
        EXPECT_EQ(p.movesPoint, KestrelPrefs::HasKey(K::keyMovesPoint) ? 14 : 0) << cut;
        EXPECT_EQ(p.costume.size(), KestrelPrefs::HasKey(K::keyCostume) ? 1u : 0u) << cut;
        EXPECT_GE(p.current_level, 1);
    }
    // Not a store at all.
    {
        // Well-formed JSON, but not in the store's format: the level 40 must not be picked up, and
        // the profile starts at level 1.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "{\"pf_current_level\": 40}";
    }
    KeyValueStore::SetMain(std::make_unique<KeyValueStore>(path));
    UserProfile p = UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(p.current_level, 1);
    EXPECT_TRUE(fs::exists(path + ".damaged.1"));  // kept aside by the store
    // Lets go of the store on this path before its directory is deleted.
    KeyValueStore::SetMain(nullptr);
    fs::remove_all(dir);
}

// A game killed while saving leaves the profile of one complete save: never a mix, never less.
TEST_F(ProfileTest, ProfileSavedByAKilledProcessIsOneCompleteSave) {
    fs::path dir = TempDir("kill");
    std::string path = (dir / "player.store").string();
    // The fixed seed repeats the same delays in each run, though scheduling still decides where in
    // a save the kill lands.
    std::mt19937 rng(4242);
    for (int round = 0; round < 12; ++round) {
        // The child reports its first finished save through this pipe, so the parent never kills
        // it before the round has one.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block: it saves until it is killed, or ends through _exit,
        // which skips the exit handlers inherited from the test process.
        if (child == 0) {
            ::close(ready[0]);
            KeyValueStore::SetMain(std::make_unique<KeyValueStore>(path));
            UserProfile p = UserProfileUtils::ReadProfileFromDevice();
            p.lastSave = DateTime::Now();
            // Drops the scores of the previous round, so that an entry found later was written in
            // this one.
            p.score.clear();
            // Three hundred entries make each save long, which gives the kill more chance to land
            // in the middle of one.
            for (int k = 0; k < 300; ++k) p.achievements["counter" + std::to_string(k)] = {k, 0};
            for (int gen = 0;; ++gen) {
                // Ties all fields of one save together. Round 3, generation 12 gives 300012, from
                // which the parent gets back 300012 / 100000 = 3 and 300012 % 100000 = 12.
                int stamp = round * 100000 + gen;
                p.current_level = 1000 + gen;
                p.inventory["coins"] = stamp;
                p.movesPoint = gen % 50;
                p.score[gen] = stamp;
                for (auto& [name, keeper] : p.achievements) keeper.unlockLevel = stamp;
                UserProfileUtils::WriteProfileOnDevice(p);
                if (gen == 0) {
                    char c = 1;
                    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
                }
            }
        }
        ::close(ready[1]);
        char c;
        // Waits for the first save. With the parent's own write end closed, a child that died
        // early makes read return 0 and fail here instead of blocking for good.
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        // Anything from 0 to 19999 microseconds, so the kills spread over different moments of the
        // saving loop.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure it is gone before the parent opens the same file.
        int status = 0;
        ::waitpid(child, &status, 0);

        warnings.clear();
        KeyValueStore::SetMain(std::make_unique<KeyValueStore>(path));
        UserProfile p = UserProfileUtils::ReadProfileFromDevice();
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        int stamp = p.Count("coins");
        int gen = stamp % 100000;
        // The round number proves that the save is from this child, not one left by an earlier
        // round; the checks below then compare every field with the same generation.
        ASSERT_EQ(stamp / 100000, round);
        EXPECT_EQ(p.current_level, 1000 + gen);
        EXPECT_EQ(p.movesPoint, gen % 50);
        EXPECT_EQ(p.score.at(gen), stamp);
        EXPECT_EQ(p.achievements.size(), 300u);
        for (auto& [name, keeper] : p.achievements) ASSERT_EQ(keeper.unlockLevel, stamp) << name;
    }
    KeyValueStore::SetMain(nullptr);
    fs::remove_all(dir);
}
