/*
 * Finds the folder for the player's pictures and saves files there under names that are still
 * free. PicturesFolder goes from the environment's value to the entry in user-dirs.dirs and then
 * to a default, and it works from a UserFolders value, so the lookup can run on values other than
 * the real environment. The entry is parsed here, not by a shell, and a value that needs more than
 * a leading home folder is refused. SaveNewFile is independent of the lookup and takes whatever
 * folder it is given.
 */
#include "platform/services/pictures_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/services/file_writes.h"

namespace Kestrel::Platform {
namespace {

// Unset and empty variables both come back as "", so the callers treat them alike.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The quoted value as the shell would read it: backslash escapes, $HOME or ${HOME} at the start.
std::string ShellValue(std::string_view quoted, const std::string& home) {
    // The length test comes first because a lone quote is both front and back, and size() - 2
    // would then wrap around.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return "";
    std::string_view inner = quoted.substr(1, quoted.size() - 2);
    std::string value;
    bool atStart = true;
    for (size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (c == '\\' && i + 1 < inner.size()) {
            value.push_back(inner[++i]);
        } else if (c == '$' && atStart) {
            std::string_view rest = inner.substr(i);
            size_t length = rest.starts_with("${HOME}") ? 7 : rest.starts_with("$HOME") ? 5 : 0;
            if (length == 5 && rest.size() > 5 && rest[5] != '/') length = 0;  // $HOMEX is another name
            if (length == 0 || home.empty()) return "";  // any other expansion is not ours to do
            value += home;
            // The loop's own ++i takes the last step. For "$HOME/Pics" with home /home/me, length
            // is 5, i becomes 4 and the next character read is the slash, giving /home/me/Pics.
            i += length - 1;
        } else if (c == '$' || c == '`' || c == '"') {
            // Unescaped, these would start an expansion, run a command or end the string in a
            // shell, so the whole value is refused.
            return "";
        } else {
            value.push_back(c);
        }
        atStart = false;
    }
    return value;
}

}  // namespace

UserFolders UserFolders::FromEnvironment() { return {Env("HOME"), Env("XDG_CONFIG_HOME"), Env("XDG_PICTURES_DIR")}; }

std::string PicturesDirFromUserDirs(std::string_view text, const std::string& home) {
    std::string found;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.starts_with("XDG_PICTURES_DIR=")) continue;
        // 17 is the length of "XDG_PICTURES_DIR=". An unusable later entry does not erase a usable
        // earlier one.
        std::string value = ShellValue(Trim(line.substr(17)), home);
        if (!value.empty() && value.front() == '/') found = value;  // the last entry wins, as in the shell
    }
    return found;
}

std::string PicturesFolder(const UserFolders& folders) {
    if (!folders.picturesDir.empty() && folders.picturesDir.front() == '/') return folders.picturesDir;
    // A relative configHome is treated as unset. With no home either, config is empty and the file
    // is not looked for.
    std::string config = !folders.configHome.empty() && folders.configHome.front() == '/' ? folders.configHome
                         : folders.home.empty()                                          ? ""
                                                                                          : folders.home + "/.config";
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
        if (in) {
            std::string text(64 * 1024, '\0');  // the file is a few lines; more is not read
            in.read(text.data(), std::streamsize(text.size()));
            text.resize(size_t(in.gcount()));
            std::string dir = PicturesDirFromUserDirs(text, folders.home);
            if (!dir.empty()) return dir;
        }
    }
    return (folders.home.empty() ? std::string("/tmp") : folders.home) + "/Pictures";
}

std::string SaveNewFile(const std::string& folder, const std::string& stem, const std::string& ext, std::string_view bytes,
                        std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The result of creating the folder is not what counts; it is enough that a folder is there
    // afterwards.
    if (!std::filesystem::is_directory(folder, ec)) return fail("cannot make the folder " + folder);
    for (int n = 1; n <= 1000; ++n) {
        std::string path = folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + "." + ext;
        // O_EXCL makes the test for a free name and the creation one step, so another program
        // cannot take the name in between. A symbolic link of that name counts as taken too.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        // Just a taken name moves on to the next number; other errors, such as a missing
        // permission, end the search with their reason.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fail("cannot create " + path + ": " + std::strerror(errno));
        // fsync brings out disk errors before the path is reported as saved.
        bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
        // Kept at once, because close and unlink may change errno before the message is built. A
        // close error replaces it just when the writing had succeeded.
        int saved = errno;
        if (::close(fd) != 0 && written) {
            written = false;
            saved = errno;
        }
        if (!written) {
            ::unlink(path.c_str());  // our own half-written file, never someone else's
            return fail("cannot write " + path + ": " + std::strerror(saved));
        }
        return path;
    }
    return fail("no free name for " + stem + " in " + folder);
}

}  // namespace Kestrel::Platform
