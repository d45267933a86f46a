// The episode store: a stage from the cache, the package and the content server into the level
// registry, with the versions the remote configuration announces.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

#include "engine/codec.h"
#include "engine/game_object.h"
#include "game/board/gate_way_stage.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"
#include "engine/key_value_store.h"
#include "tests/board/episode_fixture.h"

using namespace Kestrel;
using namespace Kestrel::Testing;

namespace {
// The content server: answers GET /games/plumtide/episode/<file> from a table and records the
// paths asked for.
class ContentServer {
public:
    // Any free port is taken, so test runs side by side do not collide. The port is bound before
    // the thread starts, which makes it known to BaseUrl at once, and the constructor returns only
    // when the server is running.
    ContentServer() {
        server_.Get(R"(/games/plumtide/episode/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Recorded before the lookup, so requests answered with 404 show up in Asked as well.
            asked_.push_back(req.path);
            const auto it = files_.find(req.matches[1].str());
            if (it == files_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // listen_after_bind returns only once the server is stopped, so joining first would wait for
    // ever.
    ~ContentServer() {
        server_.stop();
        thread_.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void Serve(const std::string& file, const std::string& text) {
        std::lock_guard lock(mutex_);
        files_[file] = text;
    }
    // Returns a copy made under the lock, since the handler appends to the list from the server's
    // side.
    std::vector<std::string> Asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> asked_;
};

// Works on a bare world with a FieldAssistant instead of the whole game scene. Tests put episode
// texts into the package or cache folder, load a stage and then read the static registry; the mark
// in a level's chipLock tells which copy it came from.
class EpisodeStore : public ::testing::Test {
protected:
    EpisodeFolders folders{true};
    Engine::World world;
    FieldAssistant* field = world.CreateGameObject("FieldAssistant")->AddComponent<FieldAssistant>();

    // True means that the routine came to its end, not that any episode was found: a load with
    // nothing stored returns true as well.
    bool Load(int stage) { return RunUntilDone(world, field->LoadEpisode(stage)); }
    // Loads `stage` afresh, as after a visit to another stage.
    bool Reload(int stage) {
        // Matches no stage, so LoadEpisode does not return early for the stage that is already
        // registered.
        field->currentStage = -1;
        return Load(stage);
    }
    // A level that is absent gives "(none)", which keeps it apart from one that is present without
    // a mark, "".
    static std::string Mark(int level) {
        const auto it = Level::all.find(level);
        return it == Level::all.end() ? "(none)" : it->second->chipLock;
    }
};

TEST_F(EpisodeStore, AStageIsItsThreeEpisodesInLevelOrderAndKeyZeroStays) {
    auto tournament = std::make_shared<LevelProfile>();
    tournament->limitation = Limitation::Time;
    Level::all[Level::tournamentLevel] = tournament;
    // Levels in any order; an episode's own level 0 does not replace the tournament level.
    folders.Package(1, R"({"version":1,"levels":[{"number":2},{"number":0},{"number":1},)" +
                           EpisodeJson(1, 1, "p").substr(std::string(R"({"version":1,"levels":[)").size()));
    folders.Package(2, EpisodeJson(2, 1, "p"));
    folders.Package(3, EpisodeJson(3, 1, "p"));
    ASSERT_TRUE(Load(0));
    EXPECT_EQ(RegistryKeys(), Range(0, 45));
    EXPECT_EQ(Level::all[0], tournament);
    EXPECT_EQ(field->currentStage, 0);
    EXPECT_EQ(field->countLoadedEpisodes, 3);
    EXPECT_FALSE(field->lastStage);
    EXPECT_EQ(Mark(2), "") << "the first of duplicates wins: the unmarked level 2 came first";

    // The next stage replaces every level but the tournament's.
    folders.Package(4, EpisodeJson(4, 1, "p"));
    // Only episode 4 of this stage is stored, so the registry holds levels 46 to 60 and the
    // tournament's key 0, 16 in all.
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(RegistryKeys().front(), 0);
    EXPECT_EQ(Level::all.size(), 16u);
    EXPECT_EQ(Level::all[0], tournament);
    EXPECT_EQ(field->currentStage, 1);
}

// Level 5 comes three times: "a" beats "b" within the episode and "c" from the next one. Losing
// one duplicate costs episode 2 nothing else, so its level 4 still registers.
TEST_F(EpisodeStore, TheFirstOfDuplicateLevelsWinsAcrossEpisodes) {
    folders.Package(1, R"({"version":1,"levels":[{"number":5,"chiplock":"a"},{"number":5,"chiplock":"b"}]})");
    folders.Package(2, R"({"version":1,"levels":[{"number":5,"chiplock":"c"},{"number":4,"chiplock":"d"}]})");
    ASSERT_TRUE(Load(0));
    EXPECT_EQ(RegistryKeys(), (std::vector<int>{4, 5}));
    EXPECT_EQ(Mark(5), "a");
}

// A stage without any stored episode gives way to the last one that has some. Asked for stage 5
// with episodes 1 to 9 stored, the load ends at stage 2, episodes 7 to 9, and flags it as the
// last.
TEST_F(EpisodeStore, AMissingEpisodeEndsTheStagesThatExist) {
    struct Case {
        const char* name;
        std::vector<int> packaged;
        int asked;
        int stage;
        std::vector<int> levels;
        int loaded;
    };
    const Case cases[] = {
        {"a third episode stored nowhere", {1, 2}, 0, 0, Range(1, 30), 2},
        {"stage 5 asked, stages 0-2 exist", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 5, 2, Range(91, 135), 3},
        {"the next stage not there yet", {1, 2, 3}, 1, 0, Range(1, 45), 3},
        {"nothing at all", {}, 3, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets folders of its own, so episodes packaged for an earlier case cannot fill
        // a stage that is meant to end.
        EpisodeFolders own(true);
        for (int ep : c.packaged) own.Package(ep, EpisodeJson(ep, 1, "p"));
        field->currentStage = -1;
        ASSERT_TRUE(Load(c.asked));
        EXPECT_EQ(field->currentStage, c.stage);
        EXPECT_TRUE(field->lastStage);
        EXPECT_EQ(field->countLoadedEpisodes, c.loaded);
        EXPECT_EQ(RegistryKeys(), c.levels);
    }
}

TEST_F(EpisodeStore, LoadingTheStageInTheRegistryDoesNothing) {
    for (int ep : {1, 2, 3}) folders.Package(ep, EpisodeJson(ep, 1, "first"));
    ASSERT_TRUE(Load(0));
    // The stored texts change between the two loads, so a second read would show as "second". The
    // world is not ticked after the call either, so the routine must finish without a frame.
    for (int ep : {1, 2, 3}) folders.Package(ep, EpisodeJson(ep, 1, "second"));
    const Engine::RoutineHandle again = field->LoadEpisode(0);
    EXPECT_TRUE(again.done()) << "finished within the call";
    EXPECT_EQ(Mark(1), "first");
}

TEST_F(EpisodeStore, TheCachedCopyComesBeforeThePackagePlainOrCompressed) {
    folders.Package(1, EpisodeJson(1, 1, "package"));
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const std::string text = EpisodeJson(1, 1, "cache");
        folders.Cache(1, compressed ? CompressEpisodeText(text) : text);
        // Both cached forms come back as the same plain JSON, so the caller need not know how the
        // copy was stored.
        EXPECT_EQ(FieldAssistant::LoadEpisodeFromLocal(1), text);
        // Stage 0 is still registered from the first round, so a plain Load would do nothing here.
        ASSERT_TRUE(Reload(0));
        EXPECT_EQ(Mark(1), "cache");
    }
    // The packaged text is used as it is, and no copy at all gives nothing.
    std::filesystem::remove(folders.CachePath(1));
    EXPECT_EQ(FieldAssistant::LoadEpisodeFromLocal(1), EpisodeJson(1, 1, "package"));
    EXPECT_EQ(FieldAssistant::LoadEpisodeFromLocal(2), "");
    // The path is built from the number, padded to four digits, whether or not the file exists.
    EXPECT_EQ(FieldAssistant::GetEpisodePDPath(2), (folders.root() / "data" / "ep_0002.txt").string());
}

// The damage is caught at different depths: the encoding, the stored length, the bzip2 stream, the
// JSON and its shape, and the levels themselves. At each depth the load falls back to the package
// and logs once.
TEST_F(EpisodeStore, ADamagedCachedCopyFallsBackToThePackage) {
    const std::string good = EpisodeJson(1, 1, "cache");
    std::string bytes;
    ASSERT_TRUE(Engine::Base64Decode(CompressEpisodeText(good), bytes));
    std::string longer = bytes;
    // The decoded bytes start with the length of the text, low byte first, so this announces a
    // length that the stream does not deliver.
    longer[0] = static_cast<char>(longer[0] + 1);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not Base64", "%%% not an episode %%%"},
        {"a length that does not match", Engine::Base64Encode(longer)},
        {"a truncated bzip2 stream", Engine::Base64Encode(bytes.substr(0, bytes.size() / 2))},
        {"not JSON", CompressEpisodeText("hello")},
        {"not an object", "[1, 2, 3]"},
        {"a level that cannot be read", R"({"version":1,"levels":[{"number":"one"}]})"},
        {"no levels", R"({"version":1})"},
        {"empty", ""},
    };
    folders.Package(1, EpisodeJson(1, 1, "package"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folders.Cache(1, c.text);
        // A new capture for every case, so that the count of one line is not added to the lines of
        // earlier cases.
        LogCapture log;
        ASSERT_TRUE(Reload(0));
        EXPECT_EQ(Mark(1), "package");
        EXPECT_EQ(log.Count(folders.CachePath(1).string()), 1) << "one line naming the file";
        EXPECT_EQ(ReadText(folders.CachePath(1)), c.text) << "the cached copy is left for the next download";
    }
}

// One level that cannot be read drops its whole episode, levels 16 to 30 here. The episode is
// stored all the same, so it counts among the three and does not end the stages.
TEST_F(EpisodeStore, AnEpisodeThatCannotBeUsedIsSkippedAndTheStageGoesOn) {
    folders.Package(1, EpisodeJson(1, 1, "p"));
    folders.Package(2, R"({"version":1,"levels":[{"number":16,"slot":"not a list"}]})");
    folders.Package(3, EpisodeJson(3, 1, "p"));
    LogCapture log;
    ASSERT_TRUE(Load(0));
    std::vector<int> expected = Range(1, 15);
    for (int i : Range(31, 45)) expected.push_back(i);
    EXPECT_EQ(RegistryKeys(), expected);
    EXPECT_EQ(field->countLoadedEpisodes, 3);
    EXPECT_FALSE(field->lastStage);
    ASSERT_EQ(log.Count("ep/ep_0002"), 1);
    EXPECT_EQ(log.Count("level 16"), 1) << "the line says which level cannot be read";
}

TEST_F(EpisodeStore, AnnouncedVersionsComeFromAJsonObject) {
    // A number written as a string is taken, while a word is dropped without spoiling the other
    // entries.
    field->UpdateEpisodeVer(R"({"ep_0001": 3, "ep_0002": "4", "ep_0003": "four"})");
    EXPECT_EQ(field->episodever, (std::map<std::string, int32_t, std::less<>>{{"ep_0001", 3}, {"ep_0002", 4}}));
    // Text that is not a JSON object leaves the earlier table alone, so both entries survive. An
    // empty object is valid and clears it.
    for (const char* notAnObject : {"[1]", "", "{", "7"}) {
        field->UpdateEpisodeVer(notAnObject);
        EXPECT_EQ(field->episodever.size(), 2u) << notAnObject;
    }
    field->UpdateEpisodeVer("{}");
    EXPECT_TRUE(field->episodever.empty());
}

// Adds the server to the store's fixture. It is listening once constructed, so SetUp can already
// hand its address to the field; TearDown runs before the members are destroyed, so the client
// lets go of its connection before the server stops and joins its thread.
class EpisodeDownloads : public EpisodeStore {
protected:
    void SetUp() override { field->episodeServer.baseUrl = server.BaseUrl(); }
    // The client's kept-alive connection would hold the server's stop up.
    void TearDown() override { Engine::HttpClient::Shutdown(); }
    ContentServer server;
};

// The version inside the cached text, 3, is compared with the announced 4. Offline the old copy is
// used and nothing is asked for; online the file named after the new version is fetched and
// overwrites the cached one.
TEST_F(EpisodeDownloads, ANewerAnnouncedVersionReplacesTheCachedCopyOnlineAndNotOffline) {
    folders.Package(1, EpisodeJson(1, 1, "p"));
    folders.Package(3, EpisodeJson(3, 1, "p"));
    folders.Cache(2, CompressEpisodeText(EpisodeJson(2, 3, "v3")));
    const std::string v4 = CompressEpisodeText(EpisodeJson(2, 4, "v4"));
    server.Serve("ep_0002_v04.ep", v4);
    field->UpdateEpisodeVer(R"({"ep_0002": 4})");

    Engine::Application::ForceOffline(true);
    ASSERT_TRUE(Load(0));
    EXPECT_EQ(Mark(16), "v3");
    EXPECT_TRUE(server.Asked().empty());

    Engine::Application::ForceOffline(false);
    ASSERT_TRUE(Reload(0));
    EXPECT_EQ(server.Asked(), std::vector<std::string>{"/games/plumtide/episode/ep_0002_v04.ep"});
    EXPECT_EQ(ReadText(folders.CachePath(2)), v4) << "cached as downloaded, over the old copy";
    EXPECT_EQ(Mark(16), "v4");
    EXPECT_EQ(RegistryKeys(), Range(1, 45));
    EXPECT_EQ(field->episodever.at("ep_0002"), 0) << "not downloaded again in this pass";

    // Up to date now: the next load asks for nothing.
    field->UpdateEpisodeVer(R"({"ep_0002": 4})");
    // The announcement had to be repeated because the download set its entry to 0. The cached copy
    // now says version 4 itself, so the count of requests stays at one.
    ASSERT_TRUE(Reload(0));
    EXPECT_EQ(server.Asked().size(), 1u);
}

// Being announced is enough for an episode to be tried, even with no copy stored. Episode 2
// arrives and is cached; episode 3 gets a 404, leaves no file behind and still counts as dealt
// with.
TEST_F(EpisodeDownloads, AnAnnouncedEpisodeStoredNowhereIsDownloadedOrGivenUp) {
    folders.Package(1, EpisodeJson(1, 1, "p"));
    server.Serve("ep_0002_v01.ep", EpisodeJson(2, 1, "server"));  // plain JSON is served as well
    field->UpdateEpisodeVer(R"({"ep_0002": 1, "ep_0003": 2})");   // episode 3 is missing on the server
    ASSERT_TRUE(Load(0));
    EXPECT_EQ(Mark(16), "server");
    EXPECT_EQ(RegistryKeys(), Range(1, 30));
    EXPECT_EQ(field->countLoadedEpisodes, 3) << "episode 3 given up";
    EXPECT_FALSE(field->lastStage) << "announced, so not the last stage";
    EXPECT_TRUE(std::filesystem::exists(folders.CachePath(2)));
    EXPECT_FALSE(std::filesystem::exists(folders.CachePath(3)));
}

// Each unreadable download is asked for twice in the same pass before the load moves on to the
// next episode, which makes four requests in this order. After that episode 1 falls back to its
// old cached copy, while episode 2 has none and is dropped.
TEST_F(EpisodeDownloads, ADownloadThatCannotBeReadIsNotKeptAndAskedForOnceMore) {
    folders.Cache(1, EpisodeJson(1, 1, "old"));
    server.Serve("ep_0001_v02.ep", "<html>maintenance</html>");
    // This one decompresses without trouble but has no levels, so decoding alone does not make a
    // download acceptable.
    server.Serve("ep_0002_v01.ep", CompressEpisodeText("{\"version\":1}"));
    field->UpdateEpisodeVer(R"({"ep_0001": 2, "ep_0002": 1})");
    LogCapture log;
    ASSERT_TRUE(Load(0));
    EXPECT_EQ(server.Asked(), (std::vector<std::string>{
                                  "/games/plumtide/episode/ep_0001_v02.ep", "/games/plumtide/episode/ep_0001_v02.ep",
                                  "/games/plumtide/episode/ep_0002_v01.ep", "/games/plumtide/episode/ep_0002_v01.ep"}));
    EXPECT_EQ(Mark(1), "old");
    EXPECT_EQ(ReadText(folders.CachePath(1)), EpisodeJson(1, 1, "old")) << "the older copy is kept";
    EXPECT_FALSE(std::filesystem::exists(folders.CachePath(2)));
    EXPECT_EQ(log.Count("ep_0001_v02.ep"), 2);
    EXPECT_EQ(RegistryKeys(), Range(1, 15));
    EXPECT_EQ(field->countLoadedEpisodes, 2) << "episode 2 given up; episode 3 stored nowhere, nor announced";
    EXPECT_TRUE(field->lastStage);
}

// The key is the file's place in name order, not its number field. The unreadable b and the timed
// c use up places 2 and 3, so d_moves is fourth and meets key 4, which is taken. The timed level
// goes under 0, leaving keys 0, 1 and 4.
TEST_F(EpisodeStore, AuthoredLevelsRegisterByPositionOrUnderZeroWhenTimed) {
    const std::filesystem::path authored = std::filesystem::path(Engine::Application::contentPath()) / "levels" / "authored";
    WriteText(authored / "a_moves.json", R"({"number": 70, "chiplock": "a"})");
    WriteText(authored / "b_broken.json", R"({"number": "seventy"})");
    WriteText(authored / "c_timed.json", R"({"number": 71, "limitation": "Time", "chiplock": "c"})");
    WriteText(authored / "d_moves.json", R"({"number": 72, "chiplock": "d"})");
    auto kept = std::make_shared<LevelProfile>();
    Level::all[4] = kept;
    LogCapture log;
    Level::RegisterAuthoredLevels();
    EXPECT_EQ(RegistryKeys(), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(Mark(0), "c");
    EXPECT_EQ(Mark(1), "a");
    EXPECT_EQ(Level::all[4], kept) << "a key already present is not replaced";
    EXPECT_EQ(log.Count("b_broken.json"), 1);

    // With no folder there is nothing to register.
    Level::all.clear();
    std::filesystem::remove_all(authored);
    Level::RegisterAuthoredLevels();
    EXPECT_TRUE(Level::all.empty());
}

TEST_F(EpisodeStore, AGatewayLoadsTheNeighbouringStageOnceThePlayerHasArrived) {
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    ProfileAssistant* profiles = world.CreateGameObject("ProfileAssistant")->AddComponent<ProfileAssistant>();
    for (int ep = 1; ep <= 6; ++ep) folders.Package(ep, EpisodeJson(ep, 1, "p"));
    ASSERT_TRUE(Load(0));
    GateWayStage* next = world.CreateGameObject("GateWayNext")->AddComponent<GateWayStage>();
    next->gateway = GateWayStage::GateWayType::WARP_NEXT;
    next->locationLevelNumber = 45;

    // The press is refused while the player's level is not above the gateway's own: 45 against 45
    // fails, 46 passes.
    profiles->local_profile->current_level = 45;  // not yet beyond the stage
    EXPECT_FALSE(next->OnPress());
    profiles->local_profile->current_level = 46;
    ASSERT_TRUE(next->OnPress());
    // The load runs over frames, so the world is ticked until the stage changes; the limit of ten
    // ends the loop if it never does.
    for (int i = 0; i < 10 && field->currentStage != 1; ++i) world.Tick(1.f / 60);
    EXPECT_EQ(field->currentStage, 1);
    EXPECT_EQ(RegistryKeys(), Range(46, 90));

    GateWayStage* previous = world.CreateGameObject("GateWayPrev")->AddComponent<GateWayStage>();
    previous->gateway = GateWayStage::GateWayType::WARP_PREV;
    // The way back sits at the same level 45, and the player's 46 lets it through too.
    previous->locationLevelNumber = 45;
    ASSERT_TRUE(previous->OnPress());
    for (int i = 0; i < 10 && field->currentStage != 0; ++i) world.Tick(1.f / 60);
    EXPECT_EQ(field->currentStage, 0);
}

}  // namespace
