/*
 * Exercises the key-value store: text that survives a trip to disk, damaged text read line by
 * line, damaged files copied aside, and a writer killed while saving. A store reads its path when
 * constructed, keeps changes in memory and writes them on Save, so the tests open the path with a
 * new object to see what reached the disk. Encode and Decode work on text alone, which lets damage
 * be made by hand. Tests that touch the disk work in a directory of their own and remove it at
 * their end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "engine/key_value_store.h"

using namespace Kestrel::Engine;
namespace fs = std::filesystem;

namespace {
fs::path TempDir(const std::string& name) {
    // The process id keeps parallel runs apart; leftovers of an earlier process with the same id
    // are cleared first.
    fs::path p = fs::temp_directory_path() / ("plumtide-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}
}  // namespace

TEST(Store, RoundTripsAwkwardTextAndOnlyWritesWhenChanged) {
    fs::path dir = TempDir("store");
    std::string path = (dir / "player.store").string();
    {
        KeyValueStore s(path);
        s.SetString("pf_inventory", "{\"coins\":100}");
        // A tab parts key from value and a line feed ends the entry, so both must be escaped to
        // come back intact.
        s.SetString("tabs\tand\nlines", "back\\slash\r\n");
        s.SetString("", "empty key");
        EXPECT_TRUE(s.dirty());
        ASSERT_TRUE(s.Save());
        EXPECT_FALSE(s.dirty());
        // Setting the value already held does not make the store dirty.
        s.SetString("pf_inventory", "{\"coins\":100}");
        EXPECT_FALSE(s.dirty());
    }
    KeyValueStore r(path);
    EXPECT_EQ(r.GetString("pf_inventory"), "{\"coins\":100}");
    EXPECT_EQ(r.GetString("tabs\tand\nlines"), "back\\slash\r\n");
    EXPECT_EQ(r.GetString(""), "empty key");
    EXPECT_EQ(r.GetString("missing", "dflt"), "dflt");
    EXPECT_FALSE(r.HasKey("missing"));
    r.DeleteKey("pf_inventory");
    r.DeleteAll();
    EXPECT_TRUE(r.entries().empty());
    fs::remove_all(dir);
}

TEST(Store, DamagedFilesKeepEveryReadableLine) {
    std::map<std::string, std::string, std::less<>> in{{"a", "1"}, {"b", "2"}, {"c", "3"}};
    std::string text = KeyValueStore::Encode(in);
    // This map is reused on purpose: Decode starts from empty, so the c read from the garbled text
    // is gone again in the noise case.
    std::map<std::string, std::string, std::less<>> out;
    std::string problem;
    // Cut in the middle of the last entry: a and b survive.
    EXPECT_FALSE(KeyValueStore::Decode(text.substr(0, text.find("c\t") + 2), out, &problem));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_NE(problem, "");
    // A garbled line in the middle is skipped, the rest kept.
    std::string garbled = text;
    // The replacement has no tab and thus no value, which costs this line alone.
    garbled.replace(garbled.find("b\t2"), 3, "b\\q");
    EXPECT_FALSE(KeyValueStore::Decode(garbled, out));
    EXPECT_EQ(out.count("a") + out.count("c"), 2u);
    // Lines the store cannot have written are dropped: a second raw tab, a raw return, and
    // anything after the end.
    std::string noise = text;
    noise.replace(noise.find("b\t2"), 3, "b\t2\tx");
    noise.replace(noise.find("c\t3"), 3, "c\t3\r");
    noise += "d\t4\n#end\n";
    std::string why;
    EXPECT_FALSE(KeyValueStore::Decode(noise, out, &why));
    EXPECT_EQ(out, (std::map<std::string, std::string, std::less<>>{{"a", "1"}})) << why;
    EXPECT_FALSE(KeyValueStore::Decode("{\"not\":\"a store\"}\n", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(KeyValueStore::Decode("", out));
    EXPECT_TRUE(KeyValueStore::Decode(text, out));
    EXPECT_EQ(out, in);
}

// Each damaged file is copied aside before the next save replaces it: the newest three, each at
// most a megabyte.
TEST(Store, DamagedFilesAreCopiedAsideNumberedAndBounded) {
    fs::path dir = TempDir("damaged");
    const std::string path = (dir / "player.store").string();
    auto damage = [&](const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the store below reads
        // the complete damaged text. SetString then gives Save something to write.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        KeyValueStore s(path);
        s.SetString("saved", "after");
        EXPECT_TRUE(s.Save());
    };
    auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const char* text : {"first damage", "second damage", "third damage", "fourth damage"}) damage(text);
    KeyValueStore s(path);
    EXPECT_EQ(s.GetString("saved"), "after");
    // Copy 1 is the newest and older ones move up by one. After four damages the first has dropped
    // out.
    EXPECT_EQ(read(s.DamagedCopyPath(1)), "fourth damage");
    EXPECT_EQ(read(s.DamagedCopyPath(2)), "third damage");
    EXPECT_EQ(read(s.DamagedCopyPath(3)), "second damage");
    EXPECT_FALSE(fs::exists(s.DamagedCopyPath(4)));

    const std::string huge = "plumtide-store 1\n" + std::string(3 << 20, 'x') + "\n";
    damage(huge);
    // The file is a little over 3 MiB, of which the first 1,048,576 bytes are kept.
    EXPECT_EQ(fs::file_size(s.DamagedCopyPath(1)), 1u << 20);
    EXPECT_EQ(read(s.DamagedCopyPath(1)), huge.substr(0, 1 << 20));
    EXPECT_EQ(read(s.DamagedCopyPath(2)), "fourth damage");
    fs::remove_all(dir);
}

// A writer killed at random moments never leaves anything but the previous or the next complete
// state on disk.
TEST(Store, KilledWriterLeavesOldOrNewCompleteState) {
    fs::path dir = TempDir("kill");
    std::string path = (dir / "player.store").string();
    // A fixed seed repeats the same delays in each run, though where a kill lands still depends on
    // the machine.
    std::mt19937 rng(12345);
    std::set<std::string> generationsSeen;
    for (int round = 0; round < 25; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block: it saves until it is killed, or ends through _exit,
        // which skips the cleanup of the test process it was forked from.
        if (child == 0) {
            ::close(ready[0]);
            KeyValueStore s(path);
            // Forty values of this length make about 160 KB per save, which gives the kill time to
            // land in the middle of one.
            std::string payload(4000, 'x');
            for (int gen = 0;; ++gen) {
                for (int k = 0; k < 40; ++k)
                    s.SetString("k" + std::to_string(k), std::to_string(round) + ":" + std::to_string(gen) + ":" + payload);
                s.Save();
                if (gen == 0) {
                    char c = 1;
                    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
                }
            }
        }
        ::close(ready[1]);
        char c;
        // The parent has closed its own write end, so a child that dies early yields 0 here
        // instead of blocking for ever.
        ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the writer has saved once in this round
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 15000));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure that it is gone before the file is read.
        int status = 0;
        ::waitpid(child, &status, 0);
        std::ifstream f(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::map<std::string, std::string, std::less<>> entries;
        ASSERT_TRUE(KeyValueStore::Decode(text, entries)) << "round " << round;
        ASSERT_EQ(entries.size(), 40u);
        // A value reads round:generation:payload and the payload has no colon, so cutting at the
        // last one turns 3:7:xxx into 3:7. Entries with different stamps would mean two saves
        // mixed.
        std::string stamp = entries.begin()->second.substr(0, entries.begin()->second.rfind(':'));
        for (auto& [k, v] : entries) ASSERT_EQ(v.substr(0, v.rfind(':')), stamp) << k;
        generationsSeen.insert(stamp);
    }
    // A round that left the state of the one before would repeat its stamp and lower this count.
    EXPECT_EQ(generationsSeen.size(), 25u);  // every round left its own complete state
    fs::remove_all(dir);
}
