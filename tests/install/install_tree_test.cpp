// The build installed into a temporary prefix, as `make install PREFIX=...` does, and used from
// there: programs, content, desktop entry, metainfo, icons and the service unit.
#include <cairo.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "engine/application.h"
#include "install_kit.h"

using namespace install_kit;
namespace fs = std::filesystem;

namespace {
constexpr const char* kDesktopId = "org.plumtide.PlumTide";

std::vector<int> IconSizes() {
    std::vector<int> sizes;
    std::istringstream list(PLUMTIDE_ICON_SIZES);
    for (std::string s; std::getline(list, s, ',');) sizes.push_back(std::stoi(s));
    return sizes;
}

bool Executable(const fs::path& p) { return fs::is_regular_file(p) && ::access(p.c_str(), X_OK) == 0; }

// The environment of a player's shell: no content folder named, no build folder anywhere in it,
// and a data folder of its own.
RunOptions PlayerRun(const std::string& cwd, const std::string& data) {
    RunOptions o;
    o.cwd = cwd;
    o.env["PLUMTIDE_CONTENT_DIR"] = std::nullopt;
    o.env["PLUMTIDE_DATA_DIR"] = data;
    o.env["PLUMTIDE_CACHE_DIR"] = data + "/cache";
    o.env["SDL_VIDEODRIVER"] = "offscreen";
    o.env["SDL_AUDIODRIVER"] = "dummy";
    return o;
}

// The value of `key` in an INI-like file's lines ("Key=value"), every occurrence.
std::vector<std::string> Values(const std::string& text, const std::string& key) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + "=")) out.push_back(line.substr(key.size() + 1));
    return out;
}

class InstallTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir("plumtide-prefix");
        prefix_ = dir_->path() + "/usr";
        installed_ = new RunResult(InstallInto(prefix_));
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete installed_;
        dir_ = nullptr;
        installed_ = nullptr;
    }
    // In each case, so that an install that failed fails the case (a failure in the suite's
    // set-up alone would leave the cases merely skipped).
    void SetUp() override { ASSERT_EQ(installed_->status, 0) << installed_->out << installed_->err; }
    static std::string At(const std::string& relative) { return prefix_ + "/" + relative; }

    static inline TempDir* dir_ = nullptr;
    static inline RunResult* installed_ = nullptr;
    static inline std::string prefix_;
};
}  // namespace

TEST_F(InstallTree, HoldsTheProgramsTheContentAndTheDesktopFiles) {
    // The game starts plumtide-server beside itself as its embedded backend.
    for (const char* program : {"bin/plumtide", "bin/plumtide-levels", "bin/plumtide-server", "sbin/plumtide-server"})
        EXPECT_TRUE(Executable(At(program))) << program;
    for (const char* file : {"share/plumtide/content/config/project.json", "share/plumtide/content/config/backend.json",
                             "share/plumtide/content/episodes/ep_0001.json", "share/plumtide/content/levels/play/01_score.json"})
        EXPECT_TRUE(fs::is_regular_file(At(file))) << file;
    EXPECT_TRUE(fs::is_directory(At("share/plumtide/content/ui/pages")));
    EXPECT_TRUE(fs::is_regular_file(At(std::string("share/applications/") + kDesktopId + ".desktop")));
    EXPECT_TRUE(fs::is_regular_file(At(std::string("share/metainfo/") + kDesktopId + ".metainfo.xml")));
    EXPECT_TRUE(fs::is_regular_file(At("lib/systemd/system/plumtide-server.service")));
    EXPECT_TRUE(fs::is_regular_file(At("share/doc/plumtide/copyright")));
    EXPECT_TRUE(fs::is_regular_file(At("share/doc/plumtide-server/README.md")));
    // Only what a player or an operator uses: no test programs, benchmarks or build tools.
    for (const std::string& f : FilesUnder(prefix_)) {
        EXPECT_TRUE(f.starts_with("bin/plumtide") || f == "sbin/plumtide-server" || f.starts_with("share/") ||
                    f.starts_with("lib/systemd/system/"))
            << f;
        EXPECT_EQ(f.find("test"), std::string::npos) << f;
        EXPECT_FALSE(f.ends_with(".md") && !f.starts_with("share/doc/")) << f;
    }
    // Nothing the game reads names the build: the content is the source's, copied.
    const std::string backend = ReadFile(At("share/plumtide/content/config/backend.json"));
    EXPECT_EQ(backend.find(PLUMTIDE_BUILD_DIR), std::string::npos);
}

TEST_F(InstallTree, TheGamePlaysFromItsOwnTreeWhereverItLies) {
    // The tree moved elsewhere after installing, and run from an unrelated folder: the game finds
    // its content beside its own program.
    TempDir moved("plumtide-moved");
    const std::string root = moved.path() + "/opt/plumtide";
    fs::create_directories(fs::path(root).parent_path());
    fs::copy(prefix_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    TempDir elsewhere("plumtide-cwd");
    std::error_code ec;
    const std::string level = root + "/share/plumtide/content/levels/play/01_score.json";
    RunResult replay = RunProgram({root + "/bin/plumtide", "--headless", "--level", level, "--seed", "5", "--autoplay", "3", "--dump"},
                           PlayerRun(elsewhere.path(), elsewhere.path() + "/data"));
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(replay.out.find("\"level\":1"), std::string::npos) << replay.out;
    EXPECT_NE(replay.out.find("\"cells\":[{"), std::string::npos) << replay.out;

    // The game of the window (drawn off-screen) starts on its title from the same tree and keeps
    // the player's data in the data folder, never beside the program.
    RunResult shot = RunProgram({root + "/bin/plumtide", "--screenshot", elsewhere.path() + "/shot.png", "--seconds", "1"},
                                      PlayerRun(elsewhere.path(), elsewhere.path() + "/data"));
    EXPECT_EQ(shot.status, 0) << shot.err;
    EXPECT_EQ(shot.err.find("is missing"), std::string::npos) << shot.err;
    EXPECT_GT(fs::file_size(elsewhere.path() + "/shot.png", ec), 1000u);
    EXPECT_TRUE(fs::exists(elsewhere.path() + "/data/player.store"));
    for (const std::string& f : FilesUnder(root)) EXPECT_EQ(f.find("player.store"), std::string::npos) << f;

    // Without its content the same tree says what is missing: it never read anyone else's.
    fs::remove_all(root + "/share/plumtide/content/config");
    RunResult bare = RunProgram({root + "/bin/plumtide", "--headless", "--level", level, "--autoplay", "1", "--dump"},
                         PlayerRun(elsewhere.path(), elsewhere.path() + "/data2"));
    EXPECT_NE(bare.err.find("config/inventory.json is missing"), std::string::npos) << bare.err;
}

TEST_F(InstallTree, TheGameStartsTheServerBesideItAsItsBackend) {
    TempDir home("plumtide-home");
    RunOptions o = PlayerRun(home.path(), home.path() + "/data");
    o.env["PLUMTIDE_QUIET"] = std::nullopt;  // the game says where its backend answers
    RunResult shot =
        RunProgram({At("bin/plumtide"), "--screenshot", home.path() + "/title.png", "--seconds", "1", "--with-backend"}, o);
    EXPECT_EQ(shot.status, 0) << shot.err;
    EXPECT_NE(shot.err.find("embedded backend answering at http://127.0.0.1:"), std::string::npos) << shot.err;
    // Its database lives in the player's data folder, not in the install tree.
    EXPECT_TRUE(fs::is_directory(home.path() + "/data/backend")) << shot.err;
    for (const std::string& f : FilesUnder(prefix_)) EXPECT_EQ(f.find(".db"), std::string::npos) << f;
}

TEST_F(InstallTree, EveryProgramReportsTheOneVersionTheUpdateCheckCompares) {
    const std::string version = Kestrel::Engine::Application::version;
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+(\.\d+)*)"))) << version;
    for (const char* path : {"bin/plumtide", "bin/plumtide-server", "bin/plumtide-levels", "sbin/plumtide-server"}) {
        const std::string name = fs::path(path).filename().string();
        RunResult r = RunProgram({At(path), "--version"});
        EXPECT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(r.out, name + " " + version + "\n");
    }
    const std::string metainfo = ReadFile(At(std::string("share/metainfo/") + kDesktopId + ".metainfo.xml"));
    EXPECT_NE(metainfo.find("<release version=\"" + version + "\""), std::string::npos) << metainfo;
}

TEST_F(InstallTree, DesktopEntryStartsTheGameFromTheMenu) {
    const std::string path = At(std::string("share/applications/") + kDesktopId + ".desktop");
    const std::string entry = ReadFile(path);
    EXPECT_EQ(Values(entry, "Exec"), std::vector<std::string>{"plumtide"});
    EXPECT_EQ(Values(entry, "Icon"), std::vector<std::string>{"plumtide"});
    EXPECT_EQ(Values(entry, "Categories"), std::vector<std::string>{"Game;LogicGame;"});
    EXPECT_EQ(Values(entry, "Type"), std::vector<std::string>{"Application"});
    EXPECT_EQ(Values(entry, "Name"), std::vector<std::string>{"Plum Tide"});
    ASSERT_EQ(Values(entry, "Comment").size(), 1u);
    // The menu runs `plumtide` from PATH: the program the entry names is the one installed.
    EXPECT_TRUE(Executable(At("bin/plumtide")));

    const std::string validate = FindProgram("desktop-file-validate");
    if (validate.empty()) GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    RunResult r = RunProgram({validate, path});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");
}

TEST_F(InstallTree, MetainfoValidatesAndNamesTheDesktopEntry) {
    const std::string path = At(std::string("share/metainfo/") + kDesktopId + ".metainfo.xml");
    const std::string xml = ReadFile(path);
    EXPECT_NE(xml.find(std::string("<launchable type=\"desktop-id\">") + kDesktopId + ".desktop</launchable>"), std::string::npos);
    EXPECT_NE(xml.find("<icon type=\"stock\">plumtide</icon>"), std::string::npos);
    const std::string appstream = FindProgram("appstreamcli");
    if (appstream.empty()) GTEST_SKIP() << "appstreamcli is not installed (package appstream)";
    RunResult r = RunProgram({appstream, "validate", "--no-net", path});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(InstallTree, IconsAreTheGamesOwnArtAtEveryThemeSize) {
    const std::vector<int> sizes = IconSizes();
    ASSERT_FALSE(sizes.empty());
    for (int size : {16, 24, 32, 48, 64, 128, 256}) EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;
    for (int size : sizes) {
        const std::string file = At("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/plumtide.png");
        cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << file;
        EXPECT_EQ(cairo_image_surface_get_width(s), size);
        EXPECT_EQ(cairo_image_surface_get_height(s), size);
        // A tile that covers the middle opaquely, in more than a couple of colours, with its
        // corners rounded off at the larger sizes.
        const unsigned char* px = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        auto pixel = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(px + y * stride + x * 4); };
        EXPECT_EQ(pixel(size / 2, size / 2) >> 24, 0xffu) << size;
        if (size >= 48) {
            EXPECT_LT(pixel(0, 0) >> 24, 0x40u) << size;
        }
        std::set<uint32_t> colours;
        for (int y = 0; y < size; y += std::max(1, size / 16))
            for (int x = 0; x < size; x += std::max(1, size / 16)) colours.insert(pixel(x, y));
        EXPECT_GT(colours.size(), 8u) << size;
        cairo_surface_destroy(s);
    }
}

TEST_F(InstallTree, ServiceUnitRunsTheInstalledServerHardenedWithItsKeyAsACredential) {
    const std::string unit = ReadFile(At("lib/systemd/system/plumtide-server.service"));
    auto one = [&](const std::string& key) {
        auto v = Values(unit, key);
        return v.size() == 1 ? v[0] : std::string("<" + std::to_string(v.size()) + " values>");
    };
    EXPECT_EQ(one("User"), "plumtide-server");
    EXPECT_EQ(one("StateDirectory"), "plumtide-server");
    EXPECT_EQ(one("Restart"), "on-failure");
    EXPECT_EQ(one("NoNewPrivileges"), "yes");
    EXPECT_EQ(one("ProtectSystem"), "strict");
    EXPECT_EQ(one("PrivateTmp"), "yes");
    EXPECT_EQ(one("LoadCredential"), "api-key:/etc/plumtide-server/api-key");
    EXPECT_EQ(one("ConditionPathExists"), "/etc/plumtide-server/api-key");
    EXPECT_EQ(Values(unit, "SystemCallFilter"), (std::vector<std::string>{"@system-service", "~@privileged"}));
    const std::string exec = one("ExecStart");
    EXPECT_TRUE(exec.starts_with(At("sbin/plumtide-server") + " ")) << exec;
    EXPECT_NE(exec.find("--api-key-file %d/api-key"), std::string::npos) << exec;
    EXPECT_NE(exec.find("--data /var/lib/plumtide-server/data"), std::string::npos) << exec;
    EXPECT_NE(exec.find("--access-log"), std::string::npos) << exec;
    EXPECT_EQ(exec.find("--api-key "), std::string::npos) << exec;  // a key never on a command line

    const std::string analyze = FindProgram("systemd-analyze");
    if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not on this machine";
    // Verified inside a root that holds the unit, the program it names and the system's units.
    TempDir root("plumtide-unitroot");
    const fs::path r(root.path());
    fs::create_directories(r / "etc/systemd/system");
    fs::create_directories(r / fs::path(At("sbin")).relative_path());
    fs::copy_file(At("sbin/plumtide-server"), r / fs::path(At("sbin/plumtide-server")).relative_path());
    fs::create_directories(r / "usr/lib/systemd");
    std::error_code ec;
    // A copy, not a link: the system's own links point to absolute paths, which resolve inside the root.
    for (const char* system : {"/usr/lib/systemd/system", "/lib/systemd/system"})
        if (fs::is_directory(system, ec)) {
            fs::copy(system, r / "usr/lib/systemd/system", fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
            break;
        }
    const fs::path copy = r / "etc/systemd/system/plumtide-server.service";
    WriteFile(copy.string(), unit);
    RunResult v = RunProgram({analyze, "verify", "--root=" + root.path(), copy.string()});
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_EQ(v.out + v.err, "");
    // systemd's own measure of what the service could reach if it were taken over (0 to 10; the
    // unit scores 1.7 today, "OK"): a change that opens it up fails here.
    RunResult exposure = RunProgram({analyze, "security", "--offline=yes", "--threshold=25", "--root=" + root.path(), copy.string()});
    EXPECT_EQ(exposure.status, 0) << exposure.out << exposure.err;
}

TEST_F(InstallTree, InstalledServerAnswersItsHealthCheck) {
    TempDir state("plumtide-state");
    TempDir keys("plumtide-keys");
    const std::string keyFile = keys.path() + "/api-key", portFile = state.path() + "/port";
    WriteFile(keyFile, "an-api-key-of-some-length-0123456789\n");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::unsetenv("PLUMTIDE_API_KEY");
        ::setenv("PLUMTIDE_QUIET", "1", 1);
        const std::string data = state.path() + "/data", content = state.path() + "/content";
        const std::string program = At("sbin/plumtide-server");
        ::execl(program.c_str(), program.c_str(), "--data", data.c_str(), "--content", content.c_str(), "--api-key-file",
                keyFile.c_str(), "--port", "0", "--port-file", portFile.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int port = 0;
    for (int i = 0; i < 3000 && port == 0; ++i) {
        std::ifstream(portFile) >> port;
        if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(port, 0);
    if (port > 0) {
        httplib::Client c("127.0.0.1", port);
        auto health = c.Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        auto refused = c.Post("/prod/dynamodb/", httplib::Headers{{"x-api-key", "wrong"}}, "{}", "application/json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
