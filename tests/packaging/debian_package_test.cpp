// The two Debian packages as `make package` builds them: what they are called, what they
// declare, what they hold, and that dpkg installs and removes the game without leaving a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "engine/application.h"
#include "install_kit.h"

using namespace install_kit;
namespace fs = std::filesystem;

namespace {
// Drops empty lines, so callers may read line[0] without a check.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Strips newlines and spaces from the end alone. Command output ends in a newline, which would
// otherwise end up inside the package paths built from it.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The packages are built once for the whole suite and shared through the static members. The tests
// read them and write into temporary folders of their own.
class DebianPackages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        out_ = new TempDir("plumtide-packages");
        // Runs cpack on the build tree's own configuration, with -B sending the packages to the
        // temporary folder, which therefore has to exist first.
        built_ = new RunResult(
            RunProgram({PLUMTIDE_CPACK_COMMAND, "--config", std::string(PLUMTIDE_BUILD_DIR) + "/CPackConfig.cmake", "-B", out_->path()}));
        arch_ = Trimmed(RunProgram({"dpkg", "--print-architecture"}).out);
        const std::string v = Kestrel::Engine::Application::version;
        // Debian's file name is name_version_architecture.deb, so on amd64 the game's ends in
        // "_amd64.deb". A package named otherwise is not found by the tests.
        game_ = out_->path() + "/plumtide_" + v + "_" + arch_ + ".deb";
        server_ = out_->path() + "/plumtide-server_" + v + "_" + arch_ + ".deb";
    }
    static void TearDownTestSuite() {
        // Deleting the TempDir also removes the packages in it.
        delete out_;
        delete built_;
        out_ = nullptr;
        built_ = nullptr;
    }
    // In each case: a failure in the suite's set-up alone would leave the cases merely skipped.
    void SetUp() override { ASSERT_EQ(built_->status, 0) << built_->out << built_->err; }

    static std::string Field(const std::string& deb, const std::string& name) {
        // With a single field named, dpkg-deb prints the bare value without its name. A field that
        // is absent gives "".
        return Trimmed(RunProgram({"dpkg-deb", "--field", deb, name}).out);
    }
    // The regular files and links a package installs ("/usr/bin/plumtide" ...).
    static std::vector<std::string> Files(const std::string& deb) {
        std::vector<std::string> files;
        for (const std::string& line : Lines(RunProgram({"dpkg-deb", "--contents", deb}).out)) {
            // The listing looks like that of tar, with the type as the first letter of the mode:
            // 'd' is a folder.
            if (line.empty() || line[0] == 'd') continue;
            // Keeps the slash and drops the dot: "./usr/bin/plumtide" becomes "/usr/bin/plumtide".
            std::string path = line.substr(line.find("./") + 1);
            // A link is listed as "path -> target", and its own path is what the package installs.
            if (const size_t arrow = path.find(" -> "); arrow != std::string::npos) path.resize(arrow);
            files.push_back(path);
        }
        // Sorted, so that the result can be compared with a list written out in order.
        std::sort(files.begin(), files.end());
        return files;
    }

    static inline TempDir* out_ = nullptr;
    static inline RunResult* built_ = nullptr;
    static inline std::string arch_, game_, server_;
};
}  // namespace

TEST_F(DebianPackages, AreNamedAndVersionedForAptAndDeclareWhatTheyNeed) {
    ASSERT_TRUE(fs::is_regular_file(game_)) << game_;
    ASSERT_TRUE(fs::is_regular_file(server_)) << server_;
    size_t debs = 0;
    // Counts what cpack left in the folder: a third package would go unnoticed by the checks on
    // the two names.
    for (const auto& entry : fs::directory_iterator(out_->path())) debs += entry.path().extension() == ".deb";
    EXPECT_EQ(debs, 2u);
    const std::string v = Kestrel::Engine::Application::version;
    EXPECT_EQ(Field(game_, "Package"), "plumtide");
    EXPECT_EQ(Field(server_, "Package"), "plumtide-server");
    for (const std::string& deb : {game_, server_}) {
        EXPECT_EQ(Field(deb, "Version"), v);
        EXPECT_EQ(Field(deb, "Architecture"), arch_);
        EXPECT_FALSE(Field(deb, "Maintainer").empty());
        EXPECT_FALSE(Field(deb, "Description").empty());
    }
    // The game draws with SDL, cairo and pango, writes with DejaVu Sans, and carries the backend it
    // starts (SQLite, libpq); it needs no other package of ours.
    const std::string game = Field(game_, "Depends");
    // Searched as substrings, so version limits such as "(>= ...)" beside a name do not matter.
    for (const char* need : {"libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libcairo2", "libpangocairo-1.0-0", "libcurl4",
                             "fonts-dejavu-core", "libsqlite3-0", "libpq5"})
        EXPECT_NE(game.find(need), std::string::npos) << need << " in " << game;
    EXPECT_EQ(game.find("plumtide"), std::string::npos) << game;
    // A server machine gets no desktop stack.
    const std::string server = Field(server_, "Depends");
    for (const char* need : {"adduser", "libsqlite3-0", "libpq5", "libssl3"})
        EXPECT_NE(server.find(need), std::string::npos) << need << " in " << server;
    // Beginnings of names, so "libsdl2" rules out the mixer library as well.
    for (const char* never : {"libsdl2", "libcairo", "libpango", "plumtide"})
        EXPECT_EQ(server.find(never), std::string::npos) << never << " in " << server;
}

TEST_F(DebianPackages, HoldExactlyTheInstalledFiles) {
    const std::vector<std::string> server = Files(server_);
    // Written out in full and in byte order, where "README.md" comes before "changelog.gz". A file
    // added to the server package has to be added here too.
    EXPECT_EQ(server, (std::vector<std::string>{"/usr/lib/systemd/system/plumtide-server.service", "/usr/sbin/plumtide-server",
                                                "/usr/share/doc/plumtide-server/README.md",
                                                "/usr/share/doc/plumtide-server/changelog.gz",
                                                "/usr/share/doc/plumtide-server/copyright"}));

    // The expected set grows from three sources: these fixed paths, one icon per configured size,
    // and the content folder of the source tree. New content or a new icon size needs no change
    // here.
    std::set<std::string> expected = {"/usr/bin/plumtide", "/usr/bin/plumtide-levels", "/usr/bin/plumtide-server",
                                      "/usr/share/applications/org.plumtide.PlumTide.desktop",
                                      "/usr/share/metainfo/org.plumtide.PlumTide.metainfo.xml",
                                      "/usr/share/doc/plumtide/copyright", "/usr/share/doc/plumtide/changelog.gz"};
    std::istringstream sizes(PLUMTIDE_ICON_SIZES);
    // The sizes are separated by commas; "16" gives
    // "/usr/share/icons/hicolor/16x16/apps/plumtide.png".
    for (std::string s; std::getline(sizes, s, ',');) expected.insert("/usr/share/icons/hicolor/" + s + "x" + s + "/apps/plumtide.png");
    // The content as it is in the source tree, less the designers' notes.
    for (const std::string& f : FilesUnder(std::string(PLUMTIDE_SOURCE_DIR) + "/content"))
        if (!f.ends_with(".md")) expected.insert("/usr/share/plumtide/content/" + f);
    const std::vector<std::string> game = Files(game_);
    EXPECT_EQ(std::set<std::string>(game.begin(), game.end()), expected);
    // dpkg refuses to unpack a file that another installed package owns, so a shared path would
    // keep the two from being installed together. The server program is in both, but under
    // /usr/bin in one and /usr/sbin in the other.
    for (const std::string& f : game) EXPECT_EQ(std::find(server.begin(), server.end(), f), server.end()) << "in both: " << f;

    // Programs stripped and executable; data read-only for everyone but root.
    for (const std::string& line : Lines(RunProgram({"dpkg-deb", "--contents", game_}).out)) {
        // Regular files alone: folders and links have modes of their own.
        if (line[0] != '-') continue;
        if (line.find("./usr/bin/") != std::string::npos || line.find("./usr/sbin/") != std::string::npos) {
            EXPECT_TRUE(line.starts_with("-rwxr-xr-x root/root")) << line;
        } else {
            EXPECT_TRUE(line.starts_with("-rw-r--r-- root/root")) << line;
        }
    }
    // Extracting runs no package scripts and needs no root, unlike installing.
    TempDir unpacked("plumtide-unpacked");
    ASSERT_EQ(RunProgram({"dpkg-deb", "--extract", game_, unpacked.path()}).status, 0);
    const std::string file = RunProgram({"file", "-b", unpacked.path() + "/usr/bin/plumtide"}).out;
    // Empty when the `file` tool could not be run, and then this check is left out.
    if (!file.empty()) {
        // The comma matters: "not stripped" also contains the word, but not ", stripped".
        EXPECT_NE(file.find(", stripped"), std::string::npos) << file;
    }
    // No build path is left in what players install.
    const std::string program = ReadFile(unpacked.path() + "/usr/bin/plumtide");
    EXPECT_EQ(program.find(PLUMTIDE_BUILD_DIR), std::string::npos);
    EXPECT_EQ(program.find(std::string(PLUMTIDE_SOURCE_DIR) + "/content"), std::string::npos);
}

TEST_F(DebianPackages, ServerScriptsMakeItsUserButStartNothing) {
    TempDir control("plumtide-control");
    ASSERT_EQ(RunProgram({"dpkg-deb", "--control", server_, control.path()}).status, 0);
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        const std::string path = control.path() + "/" + script;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << script;
        // The mask drops the file type bits that stat returns along with the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0755u) << script;
        // With -n the shell parses the script without running any of it.
        EXPECT_EQ(RunProgram({"sh", "-n", path}).status, 0) << script;
    }
    const std::string postinst = ReadFile(control.path() + "/postinst");
    EXPECT_NE(postinst.find("adduser --system --group --home /var/lib/plumtide-server"), std::string::npos);
    EXPECT_NE(postinst.find("chown plumtide-server:plumtide-server"), std::string::npos);
    for (const char* never : {"systemctl enable", "systemctl start", "invoke start", "deb-systemd-helper enable"})
        EXPECT_EQ(postinst.find(never), std::string::npos) << never;
    // The game package changes nothing on the system beyond its files.
    TempDir gameControl("plumtide-control-game");
    ASSERT_EQ(RunProgram({"dpkg-deb", "--control", game_, gameControl.path()}).status, 0);
    // Names the two files allowed, so a maintainer script of any kind added to the game package
    // fails here.
    for (const std::string& f : FilesUnder(gameControl.path())) EXPECT_TRUE(f == "control" || f == "md5sums") << f;
}

TEST_F(DebianPackages, DpkgInstallsTheGameAndPurgesItWithoutLeavingAFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "dpkg installs as root only";
    TempDir root("plumtide-root");
    const fs::path r(root.path());
    // The folders and the two empty files below are a dpkg database in which no package is
    // installed.
    for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers", "var/log"}) fs::create_directories(r / dir);
    WriteFile((r / "var/lib/dpkg/status").string(), "");
    WriteFile((r / "var/lib/dpkg/available").string(), "");
    // --root keeps both the database and the unpacked files inside the temporary folder, so the
    // machine's own packages are not touched.
    const std::vector<std::string> dpkg = {"dpkg", "--root=" + root.path(), "--log=/dev/null", "--no-triggers"};
    auto with = [&](std::vector<std::string> tail) {
        // The shared options are copied first and the action with its arguments follows, so each
        // call works on the same root.
        std::vector<std::string> argv = dpkg;
        argv.insert(argv.end(), tail.begin(), tail.end());
        return argv;
    };
    // The libraries it depends on are the system's: this root has none of them.
    RunResult install = RunProgram(with({"--force-depends", "--install", game_}));
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    EXPECT_TRUE(fs::is_regular_file(r / "usr/bin/plumtide"));
    EXPECT_TRUE(fs::is_regular_file(r / "usr/bin/plumtide-server"));  // beside the game, where it looks for its backend
    EXPECT_TRUE(fs::is_regular_file(r / "usr/share/plumtide/content/config/project.json"));
    RunResult status = RunProgram(with({"--status", "plumtide"}));
    // The last word is the state: "installed" means configured too, not merely unpacked.
    EXPECT_NE(status.out.find("Status: install ok installed"), std::string::npos) << status.out;

    // Taken before the purge, after which dpkg no longer knows the package's files.
    const std::vector<std::string> listed = Lines(RunProgram(with({"--listfiles", "plumtide"})).out);
    RunResult purge = RunProgram(with({"--force-depends", "--purge", "plumtide"}));
    ASSERT_EQ(purge.status, 0) << purge.out << purge.err;
    for (const std::string& f : FilesUnder(root.path()))
        EXPECT_TRUE(f.starts_with("var/lib/dpkg/")) << "left behind: /" << f;
    // Shows that a full package had been installed, so that the empty root means something.
    EXPECT_GT(listed.size(), 50u);
    // Not even an empty folder: the root holds dpkg's own records alone.
    std::vector<std::string> top;
    // FilesUnder lists files, so a leftover empty folder would escape the loop above. Here the top
    // level is read directly, and "var" is the one the test made itself.
    for (const auto& entry : fs::directory_iterator(r)) top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"var"});
    EXPECT_FALSE(fs::exists(r / "usr/share/plumtide"));
    EXPECT_FALSE(fs::exists(r / "usr/bin"));
}

TEST_F(DebianPackages, LintianFindsNoError) {
    const std::string lintian = FindProgram("lintian");
    if (lintian.empty()) GTEST_SKIP() << "lintian is not installed";
    // A limit of 0 means no limit, so repeated tags are all printed and none is cut off.
    RunResult r = RunProgram({lintian, "--tag-display-limit", "0", game_, server_});
    // Lintian starts errors with "E:". Warnings start with "W:" and do not fail the test.
    for (const std::string& line : Lines(r.out)) EXPECT_FALSE(line.starts_with("E:")) << line;
}
