#pragma once
// Text values by key, kept in one file in the persistent data folder.
//
// Saving writes a temporary file, syncs it, renames it over the old one and syncs the folder,
// so the file on disk is always either the previous or the new complete state. The format is a
// line per entry, so a file damaged elsewhere still yields every line that can be read.
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Kestrel::Engine {

class KeyValueStore {
public:
    KeyValueStore() = default;  // in memory only
    explicit KeyValueStore(std::string path);

    const std::string& path() const { return path_; }
    // Reloads from the file; false (and a log line) when it is missing or damaged. Damaged files
    // keep every readable entry, and the first megabyte of each is copied aside (DamagedCopyPath:
    // 1 the newest, at most 3 copies).
    bool Load();
    std::string DamagedCopyPath(int n) const;
    bool Save();
    bool dirty() const { return dirty_; }

    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    bool HasKey(std::string_view key) const;
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

    // Serialised form and its reader (exposed for tests and tools).
    static std::string Encode(const std::map<std::string, std::string, std::less<>>& entries);
    // Returns false when anything was unreadable; `out` holds what could be read.
    static bool Decode(std::string_view text, std::map<std::string, std::string, std::less<>>& out,
                       std::string* problem = nullptr);

    // The store the game's settings and profile live in: persistentDataPath()/player.store,
    // opened on first use. Tests swap in an in-memory one.
    static KeyValueStore& main();
    static void SetMain(std::unique_ptr<KeyValueStore> store);

private:
    void KeepDamagedCopy(std::string_view text) const;

    std::string path_;
    std::map<std::string, std::string, std::less<>> entries_;
    bool dirty_ = false;
};

// Writes `data` to `path` atomically (temporary file, fsync, rename, fsync of the folder).
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error = nullptr);
// Reads the whole file at `path`; false, with the reason, when it cannot be opened or read or is
// larger than `maxBytes`.
bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes, std::string* error = nullptr);

}  // namespace Kestrel::Engine
