/*
 * Supplies scratch folders, log capture, file helpers and sample notification requests. TempFolder
 * and LogCapture do their work in constructor and destructor, so a test holds them as locals and
 * the folder is removed or the log sink put back on leaving the scope. Neither can be copied,
 * since two copies would both undo the same thing.
 */
#pragma once
// Small pieces the platform tests share: a temporary folder, a capture of the engine's log and
// whole-file reads.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/services/notification_service.h"

namespace platform_test {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plumtide-platform-XXXXXX").string();
        // mkdtemp replaces the six X's in place, hence the writable string. On failure path_ stays
        // empty.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports file system errors without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// Every log line (informational ones included) while it lives.
class LogCapture {
public:
    LogCapture() {
        Kestrel::Engine::Log::SetMinimumLevel(Kestrel::Engine::LogLevel::Info);
        // The sink holds `this`, so the capture must stay at one address until the destructor puts
        // the previous sink back.
        previous_ = Kestrel::Engine::Log::SetSink(
            [this](Kestrel::Engine::LogLevel level, std::string_view line) { lines.emplace_back(level, std::string(line)); });
    }
    ~LogCapture() {
        Kestrel::Engine::Log::SetSink(std::move(previous_));
        // The level comes from the environment, not from what was in force before: Warning if
        // PLUMTIDE_QUIET exists, even empty, otherwise Info.
        Kestrel::Engine::Log::SetMinimumLevel(std::getenv("PLUMTIDE_QUIET") ? Kestrel::Engine::LogLevel::Warning
                                                                            : Kestrel::Engine::LogLevel::Info);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int Count(std::string_view part) const {
        int n = 0;
        // Counts lines, not occurrences: a line holding `part` twice adds one.
        for (const auto& [level, line] : lines) n += line.find(part) != std::string::npos;
        return n;
    }
    int Count(Kestrel::Engine::LogLevel level) const {
        int n = 0;
        for (const auto& entry : lines) n += entry.first == level;
        return n;
    }

    std::vector<std::pair<Kestrel::Engine::LogLevel, std::string>> lines;

private:
    Kestrel::Engine::Log::Sink previous_;
};

// A file that cannot be opened yields an empty string, the same as an empty file.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline Kestrel::Engine::NotificationRequest Notification(std::string kind, double delay, std::string title = "Plum Tide",
                                                       std::string text = "Lives are full") {
    Kestrel::Engine::NotificationRequest r;
    r.kind = std::move(kind);
    r.title = std::move(title);
    r.text = std::move(text);
    r.smallIcon = "icon_res";
    r.delaySeconds = delay;
    return r;
}

}  // namespace platform_test
