// The cross promotion: the list read from the remote configuration's text, the rotation, the
// pictures taken from the cache folder or downloaded and kept there as JPEG under a safe name,
// the "MoreGames" panel, and the link of the entry shown.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/http_client.h"
#include "engine/key_value_store.h"
#include "engine/picture.h"
#include "engine/ui/graphic.h"
#include "game/profile/cross_promotion.h"
#include "game/services/cross_ads_assistant.h"
#include "game/services/cross_ads_panel.h"
#include "tests/services/services_fixture.h"

namespace ServicesTests {
namespace {

using Kestrel::CrossAdsAssistant;
namespace fs = std::filesystem;

// Runs the promotion from the list's text to the shown picture, against a real HTTP server on the
// loopback and a cache folder of its own per test. List feeds entries in as the remote
// configuration would, Load drives one rotation step frame by frame until its routine is done, and
// Shown looks up the picture that the image now names. PictureServer counts requests, which is how
// the tests tell a cached picture from a downloaded one. Pictures are solid colour and differ in
// width, so a width is enough to identify one.
Kestrel::Engine::Picture Plain(int w, int h, uint32_t argb) {
    Kestrel::Engine::Picture p;
    p.width = w;
    p.height = h;
    p.argb.assign(size_t(w) * size_t(h), argb);
    return p;
}

// Tests call this again to get the expected bytes, so the same size must encode to the same bytes
// each time.
std::string Jpeg(int w, int h) {
    std::string bytes;
    EXPECT_TRUE(Kestrel::Engine::EncodeJpeg(Plain(w, h, 0xff30a050u), bytes));
    return bytes;
}

// 2 x 2 RGBA.
const std::string kPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08"
                       "\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x15\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f"
                       "\x08\x1b\x18\x80\x34\x08\x30\x00\x00\x43\xd3\x08\x79\xc9\x15\x1c\x0f\x00\x00\x00\x00\x49\x45\x4e"
                       "\x44\xae\x42\x60\x82",
                       78);

// Handlers run on the server's threads while the test adds files and reads the count, so files_
// and asked_ are touched only under the mutex.
class PictureServer {
public:
    PictureServer() {
        server_.Get(R"(/img/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Noted before the lookup, so a request that ends in 404 is counted too.
            asked_.push_back(req.matches[1].str());
            const auto it = files_.find(req.matches[1].str());
            if (it == files_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "image/jpeg");
        });
        // Binding comes before the thread starts, so port_ is known and Url can be used as soon as
        // the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server is stopped, hence a thread of its own. The
        // constructor then waits for it to run, so that the first request cannot come too early.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PictureServer() {
        // The game's client keeps its connections open; the server would wait for them.
        Kestrel::Engine::HttpClient::Shutdown();
        // Stopping makes the listening call return, which lets the join finish. Without the join,
        // destroying a thread that is still joinable would end the process.
        server_.stop();
        thread_.join();
    }
    // The name goes into the address unescaped, so use plain file names.
    std::string Url(const std::string& file) const { return "http://127.0.0.1:" + std::to_string(port_) + "/img/" + file; }
    void Serve(const std::string& file, const std::string& bytes) {
        std::lock_guard lock(mutex_);
        files_[file] = bytes;
    }
    size_t Asked() {
        std::lock_guard lock(mutex_);
        return asked_.size();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> asked_;
};

class CrossAds : public ServicesTest {
protected:
    // The base set-up runs first because the fixture's world is needed to create the image. That
    // image is handed to the assistant as the place to put pictures.
    void SetUp() override {
        ServicesTest::SetUp();
        savedCache_ = Application::temporaryCachePath();
        // The process id and the test's name keep test runs that go on at the same time out of
        // each other's folders.
        cache_ = fs::temp_directory_path() / ("plumtide-crossads-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(cache_);
        // Not there yet: the first picture kept makes it.
        Application::SetTemporaryCachePath((cache_ / "cache").string());
        ads = CrossAdsAssistant::main;
        image = fx->world.CreateUIObject("Picture")->AddComponent<Kestrel::Engine::Image>();
        ads->crossAdsImage = image;
    }
    // The old cache path comes back before the base tear-down. Removal uses the error_code form,
    // so a folder that cannot be deleted does not throw.
    void TearDown() override {
        Application::SetTemporaryCachePath(savedCache_);
        std::error_code ec;
        fs::remove_all(cache_, ec);
        ServicesTest::TearDown();
    }
    // Loads the next entry, waiting for a download in real time when one is needed.
    bool Load(bool random = false) {
        Kestrel::Engine::RoutineHandle h = ads->LoadCrossAds(random);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The limit of 20 seconds turns a stuck download into a failed test. The loop sleeps only
        // while a request is pending, so loads without a download run at full speed.
        while (!h.done() && std::chrono::steady_clock::now() < deadline) {
            fx->RunFrames(1);
            if (Kestrel::Engine::HttpClient::main().Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // True means that the routine finished, not that a picture was found; a failed download
        // also ends in true.
        return h.done();
    }
    std::shared_ptr<const Kestrel::Engine::Picture> Shown() const { return Kestrel::Engine::Pictures::Find(image->sprite); }
    void List(const std::vector<std::pair<std::string, std::string>>& titleAndUrl) {
        std::string text = R"({"OneLink": [)";
        for (size_t i = 0; i < titleAndUrl.size(); ++i)
            text += (i ? "," : "") + std::string(R"({"title": ")") + titleAndUrl[i].first + R"(", "img": ")" +
                    titleAndUrl[i].second + R"(", "id": "https://games.example/)" + std::to_string(i) + R"("})";
        Kestrel::CrossPromotion::Receive(text + "]}");
    }

    CrossAdsAssistant* ads = nullptr;
    Kestrel::Engine::Image* image = nullptr;
    // The parent of the folder set as cache path, so removing it takes the pictures along.
    fs::path cache_;

private:
    std::string savedCache_;
};

TEST_F(CrossAds, TheListIsReadFromTheOneLinkEntries) {
    const std::string tooDeep(200, '[');  // outlives the cases that point into it
    struct Case {
        const char* what;
        const char* text;
        // An empty list means that nothing was added, while {""} means one entry with an empty
        // title. An object with members of the wrong type still counts as an entry; a number, a
        // string or null does not.
        std::vector<std::string> titles;
    } cases[] = {
        {"two entries", R"({"OneLink": [{"title": "Berry Farm", "img": "https://i.example/b.jpg", "id": "https://l.example/b"},
                                        {"title": "Jam Town", "img": "https://i.example/j.jpg", "id": "https://l.example/j"}]})",
         {"Berry Farm", "Jam Town"}},
        {"entries that are not objects are skipped", R"({"OneLink": [3, "x", {"title": "Only"}, null]})", {"Only"}},
        {"members of the wrong type read as empty", R"({"OneLink": [{"title": 5, "img": [], "id": "https://l.example/x"}]})", {""}},
        {"no OneLink", R"({"Other": []})", {}},
        {"OneLink not a list", R"({"OneLink": {"title": "x"}})", {}},
        {"an empty object", "{}", {}},
        {"a list", "[]", {}},
        {"not JSON", "OneLink", {}},
        {"too deep", tooDeep.c_str(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Generating appends, so without this the titles of earlier cases would pile up.
        ads->crossAds.clear();
        ads->GenerateCrossAds(c.text);
        std::vector<std::string> titles;
        for (const auto& e : ads->crossAds) titles.push_back(e.title);
        EXPECT_EQ(titles, c.titles);
    }
    ads->crossAds.clear();
    ads->GenerateCrossAds(cases[0].text);
    // The entry's "img" becomes imgUrl and its "id" becomes the link to open.
    EXPECT_EQ(ads->crossAds[1].imgUrl, "https://i.example/j.jpg");
    EXPECT_EQ(ads->crossAds[1].link, "https://l.example/j");
    ads->GenerateCrossAds(cases[0].text);
    EXPECT_EQ(ads->crossAds.size(), 4u) << "a second text adds to the list";
}

TEST_F(CrossAds, CacheFileNamesAreAlwaysPlainNamesInTheCacheFolder) {
    struct Case {
        std::string title;
        // True where the title is used unchanged; the other titles must give a different but still
        // plain name.
        bool keepsTitle;
    } cases[] = {
        {"BerryFarm", true},
        {"Berry_Farm-2", true},
        {"Berry Farm", false},
        {"../../.ssh/authorized_keys", false},
        {"/etc/passwd", false},
        {"", false},
        {std::string(100, 'a'), false},
        {"caf\xc3\xa9", false},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string name = CrossAdsAssistant::CacheFileName(c.title);
        names.insert(name);
        // Guards the substr calls below, where size() - 4 would wrap round for a shorter name. It
        // also means that even the empty title gets something before ".jpg".
        ASSERT_GT(name.size(), 4u);
        EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
        // The cast matters for the accented title: its bytes can be negative as char, and isalnum
        // is undefined for such values.
        for (char ch : name.substr(0, name.size() - 4))
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-') << name;
        // The bound is 85 characters. The title of 100 letters would need 104 with its ending, so
        // it has to be shortened.
        EXPECT_LE(name.size(), 64u + 17u + 4u);
        if (c.keepsTitle) {
            EXPECT_EQ(name, c.title + ".jpg");
        }
        // The parent must be exactly the cache folder, so the slashes and dots of a title like
        // "../../.ssh/authorized_keys" may not lead elsewhere.
        EXPECT_EQ(fs::path(CrossAdsAssistant::CachePath(c.title)).parent_path(), fs::path(Application::temporaryCachePath()));
    }
    EXPECT_EQ(names.size(), std::size(cases)) << "no two titles share a file";
    // Merely swapping the space for an underscore would give both titles the name "a_b", and one
    // game would show the other's picture.
    EXPECT_NE(CrossAdsAssistant::CacheFileName("a b"), CrossAdsAssistant::CacheFileName("a_b"));
}

TEST_F(CrossAds, EntriesComeInTurnFromTheFirst) {
    // Empty picture addresses keep the network out of it; the rotation moves on all the same.
    List({{"One", ""}, {"Two", ""}, {"Three", ""}});
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Load());
        seen.push_back(ads->Current()->title);
    }
    // The fourth load wraps round to the first of the three entries.
    EXPECT_EQ(seen, (std::vector<std::string>{"One", "Two", "Three", "One"}));
    ASSERT_TRUE(Load(true));
    ASSERT_NE(ads->Current(), nullptr);
    // A random pick has no fixed result, so only its range is checked: an index from 0 to 2.
    EXPECT_GE(ads->cross_rotation, 0);
    EXPECT_LT(ads->cross_rotation, 3);
}

TEST_F(CrossAds, WithNoEntriesNothingHappens) {
    ASSERT_TRUE(Load());
    // -1 stands for no entry chosen, and Current gives null for it. Pressing the link then opens
    // and tracks nothing.
    EXPECT_EQ(ads->cross_rotation, -1);
    EXPECT_EQ(ads->Current(), nullptr);
    ads->ConnectInnerAd();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Tracked("c_cross_ad").empty());
}

TEST_F(CrossAds, APictureInTheCacheIsShownWithoutADownload) {
    PictureServer server;
    List({{"BerryFarm", server.Url("berry.jpg")}});
    // The set-up leaves the cache folder unmade, so a test that plants a file has to create it
    // first.
    fs::create_directories(Application::temporaryCachePath());
    ASSERT_TRUE(Kestrel::Engine::WriteFileAtomically(CrossAdsAssistant::CachePath("BerryFarm"), Jpeg(40, 20)));
    ASSERT_TRUE(Load());
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->width, 40);
    // The server has no berry.jpg, so a request would show up here even though it could only fail.
    EXPECT_EQ(server.Asked(), 0u);
}

TEST_F(CrossAds, ADownloadedPictureIsShownAndKeptAsJpeg) {
    PictureServer server;
    server.Serve("berry.jpg", Jpeg(30, 10));
    server.Serve("jam.png", kPng);
    List({{"Berry Farm", server.Url("berry.jpg")}, {"Jam Town", server.Url("jam.png")}});
    ASSERT_TRUE(Load());
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->width, 30);
    std::string kept;
    ASSERT_TRUE(Kestrel::Engine::ReadWholeFile(CrossAdsAssistant::CachePath("Berry Farm"), kept, 1 << 20));
    EXPECT_EQ(kept, Jpeg(30, 10)) << "a JPEG is kept as it came";

    ASSERT_TRUE(Load());
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->width, 2);
    ASSERT_TRUE(Kestrel::Engine::ReadWholeFile(CrossAdsAssistant::CachePath("Jam Town"), kept, 1 << 20));
    EXPECT_EQ(Kestrel::Engine::PictureFormatOf(kept), Kestrel::Engine::PictureFormat::Jpeg) << "a PNG is kept as JPEG";
    EXPECT_EQ(server.Asked(), 2u);

    // Round again: this run has both already.
    ASSERT_TRUE(Load());
    // The third load is back at Berry Farm, as the width of 30 shows, and the request count stays
    // at 2.
    EXPECT_EQ(Shown()->width, 30);
    EXPECT_EQ(server.Asked(), 2u);
}

TEST_F(CrossAds, APictureThatCannotBeHadLeavesThePreviousOne) {
    PictureServer server;
    server.Serve("good.jpg", Jpeg(12, 12));
    server.Serve("broken.jpg", "<html>oops</html>");
    // After the good entry come four ways to fail: a 404, a page of HTML sent as image/jpeg, a
    // port where no server is expected, and an address that is not http.
    List({{"Good", server.Url("good.jpg")}, {"Missing", server.Url("missing.jpg")}, {"Broken", server.Url("broken.jpg")},
          {"Nowhere", "http://127.0.0.1:1/img/x.jpg"}, {"Local", "file:///etc/passwd"}});
    ASSERT_TRUE(Load());
    const std::string good = image->sprite;
    ASSERT_NE(Shown(), nullptr);
    for (const char* title : {"Missing", "Broken", "Nowhere", "Local"}) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(Load());
        // The rotation moves on to the failing entry even though the image keeps the earlier
        // picture.
        EXPECT_EQ(ads->Current()->title, title);
        EXPECT_EQ(image->sprite, good);
        EXPECT_FALSE(fs::exists(CrossAdsAssistant::CachePath(title))) << "nothing kept";
    }
}

TEST_F(CrossAds, ADamagedCacheFileIsFetchedAgainAndReplaced) {
    PictureServer server;
    server.Serve("berry.jpg", Jpeg(16, 16));
    List({{"BerryFarm", server.Url("berry.jpg")}});
    fs::create_directories(Application::temporaryCachePath());
    // Starts like a JPEG but stops after 100 bytes, so the fault shows only when the picture is
    // decoded.
    const std::string cut = Jpeg(16, 16).substr(0, 100);
    ASSERT_TRUE(Kestrel::Engine::WriteFileAtomically(CrossAdsAssistant::CachePath("BerryFarm"), cut));
    ASSERT_TRUE(Load());
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(server.Asked(), 1u);
    std::string kept;
    ASSERT_TRUE(Kestrel::Engine::ReadWholeFile(CrossAdsAssistant::CachePath("BerryFarm"), kept, 1 << 20));
    // The complete bytes must have replaced the cut file, or the next run would have to download
    // again.
    EXPECT_EQ(kept, Jpeg(16, 16));
}

TEST_F(CrossAds, TheEntryShownOpensItsLinkAndIsTracked) {
    List({{"Berry Farm", ""}, {"Jam Town", ""}});
    ASSERT_TRUE(Load());
    // The second load makes Jam Town current, which is why the link ends in 1 and the tracked
    // title is Jam Town.
    ASSERT_TRUE(Load());
    Settle();
    Press("ConnectInnerAd");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://games.example/1"}));
    ASSERT_EQ(Tracked("c_cross_ad").size(), 1u);
    EXPECT_EQ(Options(Tracked("c_cross_ad")[0]), (std::vector<std::string>{"Jam Town"}));
}

TEST_F(CrossAds, TheMoreGamesPanelShowsTheNextGameWithALoadingMarkMeanwhile) {
    PictureServer server;
    server.Serve("berry.jpg", Jpeg(60, 30));
    List({{"Berry Farm", server.Url("berry.jpg")}});
    Show("LevelList");
    ui().StackPage("MoreGames", true);
    // A single frame and not a full settle, so that the panel is looked at while the picture is
    // still loading.
    fx->RunFrames(1);
    Kestrel::CPanel* panel = ui().FindPanel("MoreGames");
    ASSERT_NE(panel, nullptr);
    auto* view = panel->gameObject->GetComponentInChildren<Kestrel::CrossAdsPanel>(true);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->loading.get()->activeSelf()) << "the picture is on its way";
    EXPECT_FALSE(view->empty.get()->activeSelf());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The download takes real time on top of frames, so the loop sleeps a little between them and
    // gives up after 20 seconds.
    while (ads->IsLoading() && std::chrono::steady_clock::now() < deadline) {
        fx->RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more frame lets the panel take up the finished load before its parts are checked.
    fx->RunFrames(1);
    EXPECT_FALSE(view->loading.get()->activeSelf());
    EXPECT_TRUE(view->image.get()->gameObject->activeSelf());
    EXPECT_EQ(Kestrel::Engine::Pictures::Find(view->image.get()->sprite)->width, 60);
    EXPECT_EQ(view->title.get()->text, "Berry Farm");
    EXPECT_TRUE(view->play.get()->activeSelf());
}

TEST_F(CrossAds, WithNothingToPromoteThePanelSaysSo) {
    // No list was given, so there is nothing to load and settling is enough. Only the "empty" part
    // may then be visible.
    Show("LevelList");
    ui().StackPage("MoreGames", true);
    Settle();
    auto* view = ui().FindPanel("MoreGames")->gameObject->GetComponentInChildren<Kestrel::CrossAdsPanel>(true);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->empty.get()->activeSelf());
    EXPECT_FALSE(view->play.get()->activeSelf());
    EXPECT_FALSE(view->loading.get()->activeSelf());
    EXPECT_FALSE(view->image.get()->gameObject->activeSelf());
}

}  // namespace
}  // namespace ServicesTests
