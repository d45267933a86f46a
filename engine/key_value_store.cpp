/*
 * Keeps string pairs in a sorted map and stores them as text: a header line, one escaped key and
 * value per line, and an end line. The constructor loads the file, keeps the entries it can read,
 * and sets a copy aside if the text is damaged. Changes only mark the map as dirty; Save then
 * writes the whole file anew through a temporary one.
 */
#include "engine/key_value_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/application.h"
#include "engine/log.h"

namespace Kestrel::Engine {
namespace {
// Decode compares the entire first line with this, so changing it makes existing files unreadable.
constexpr std::string_view kHeader = "plumtide-store 1";
// Cannot be confused with an entry, even one whose key is "#end", because an entry line contains a
// tab.
constexpr std::string_view kEnd = "#end";
// Copies of damaged files kept beside the store, newest first: the store holds a few kilobytes,
// so the start of a file larger than the copy's cap holds all of it that was ever the store.
constexpr int kDamagedCopies = 3;
constexpr size_t kDamagedCopyBytes = 1 << 20;

// Frees raw tabs and newlines to act as separators. The backslash is escaped too, so Unescape can
// reverse the text exactly: a key of a, tab, b is written as the four characters a\tb.
void Escape(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

bool Unescape(std::string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash with nothing after it marks a damaged line, as does an unknown escape below.
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may accept only part of the data, so the loop continues with the rest, and it
        // retries when a signal interrupts.
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::unique_ptr<KeyValueStore>& MainStore() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}
}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path + ": " + std::strerror(errno));
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot read " + path + ": " + ec.message());
    // The size is tested before memory is reserved for the content.
    if (size > maxBytes) return fail(path + " is too large (" + std::to_string(size) + " bytes)");
    // From here on out has been overwritten, even if the read then fails.
    out.assign(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(out.data(), static_cast<std::streamsize>(size))) return fail("cannot read " + path);
    return true;
}

// Writes a temporary file, flushes it and renames it over the target, so a reader finds either the
// old content or the new, never a mixture. The temporary file sits beside the target because
// rename cannot cross file systems.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    fs::path target(path);
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    // The error is not examined: if the directory is missing, the open below fails and reports it.
    fs::create_directories(dir, ec);
    // The process id keeps two processes from writing to the same temporary file.
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create " + tmp);
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        // close and unlink may change errno, which fail puts in the message.
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot write " + tmp);
    }
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return fail("cannot close " + tmp);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace " + path);
    }
    // Flushing the directory makes the rename itself durable. A failure here is ignored, since the
    // file has already been replaced.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) { Load(); }

std::string KeyValueStore::Encode(const std::map<std::string, std::string, std::less<>>& entries) {
    std::string out;
    out += kHeader;
    out += '\n';
    for (const auto& [k, v] : entries) {
        Escape(out, k);
        out += '\t';
        Escape(out, v);
        out += '\n';
    }
    out += kEnd;
    out += '\n';
    return out;
}

// A false result does not mean an empty map: entries read before and after a bad line stay in out.
// Only a wrong header or a text without one complete line leaves it empty.
bool KeyValueStore::Decode(std::string_view text, std::map<std::string, std::string, std::less<>>& out,
                           std::string* problem) {
    out.clear();
    bool ok = true;
    bool sawEnd = false;
    auto note = [&](const std::string& p) {
        // Only the first problem is kept, so the caller must pass in an empty string to receive
        // it.
        if (problem && problem->empty()) *problem = p;
        ok = false;
    };
    size_t lineNo = 0;
    size_t pos = 0;
    std::string key, value;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            // An unterminated line is dropped, because its value may be shortened without any sign
            // of it.
            note("the last line is cut off");
            break;
        }
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (lineNo == 1) {
            if (line != kHeader) {
                note("not a store file");
                return false;
            }
            continue;
        }
        if (line == kEnd) {
            sawEnd = true;
            // Nothing the store wrote follows its end.
            if (pos < text.size()) note("text after the end");
            break;
        }
        // A written line is one key and one value with their tabs and returns escaped: one raw
        // tab, no raw return.
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos ||
            line.find('\r') != std::string_view::npos || !Unescape(line.substr(0, tab), key) ||
            !Unescape(line.substr(tab + 1), value)) {
            note("line " + std::to_string(lineNo) + " cannot be read");
            continue;
        }
        // If a key occurs twice, the later line wins.
        out[key] = value;
    }
    if (lineNo == 0) {
        note("the file is empty");
        return false;
    }
    if (!sawEnd) note("the file is cut off");
    return ok;
}

bool KeyValueStore::Load() {
    // A damaged load also leaves this false, so the file stays as it is until an entry changes.
    dirty_ = false;
    entries_.clear();
    // An empty path means a store in memory only; Save then succeeds without writing.
    if (path_.empty()) return true;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return false;  // no store yet
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string problem;
    const std::string text = ss.str();
    if (!Decode(text, entries_, &problem)) {
        Log::Warning("store " + path_ + ": " + problem + "; kept " + std::to_string(entries_.size()) + " entries");
        KeepDamagedCopy(text);
        return false;
    }
    return true;
}

void KeyValueStore::KeepDamagedCopy(std::string_view text) const {
    // Kept aside so that nothing readable by other means is lost on the next save, and a second
    // damage does not replace the copy of the first.
    for (int i = kDamagedCopies; i > 1; --i) {
        // Works from the oldest down: copy 2 replaces copy 3, then copy 1 becomes copy 2, which
        // frees the first place. The other order would overwrite copies before they had moved.
        const std::string from = DamagedCopyPath(i - 1);
        if (::access(from.c_str(), F_OK) == 0) ::rename(from.c_str(), DamagedCopyPath(i).c_str());
    }
    std::string error;
    if (!WriteFileAtomically(DamagedCopyPath(1), text.substr(0, kDamagedCopyBytes), &error))
        Log::Warning("store " + path_ + ": no copy of the damaged file: " + error);
}

std::string KeyValueStore::DamagedCopyPath(int n) const { return path_ + ".damaged." + std::to_string(n); }

bool KeyValueStore::Save() {
    if (!dirty_) return true;
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    std::string error;
    if (!WriteFileAtomically(path_, Encode(entries_), &error)) {
        Log::Error("store not saved: " + error);
        // dirty_ stays set, so the next Save tries again.
        return false;
    }
    dirty_ = false;
    return true;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? std::string(fallback) : it->second;
}

bool KeyValueStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // Setting an equal value does not mark the store as changed, which spares a write.
        if (it->second == value) return;
        it->second = std::string(value);
    } else {
        entries_.emplace(std::string(key), std::string(value));
    }
    dirty_ = true;
}

void KeyValueStore::DeleteKey(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    entries_.erase(it);
    dirty_ = true;
}

void KeyValueStore::DeleteAll() {
    if (entries_.empty()) return;
    entries_.clear();
    dirty_ = true;
}

KeyValueStore& KeyValueStore::main() {
    auto& s = MainStore();
    // The path is asked for on first use, so a store meant to replace this one should be given to
    // SetMain earlier.
    if (!s) s = std::make_unique<KeyValueStore>(Application::persistentDataPath() + "/player.store");
    return *s;
}

// Destroys the previous store, so references obtained from main() become invalid. After a null
// pointer, the next main() builds the default store.
void KeyValueStore::SetMain(std::unique_ptr<KeyValueStore> store) { MainStore() = std::move(store); }

}  // namespace Kestrel::Engine
