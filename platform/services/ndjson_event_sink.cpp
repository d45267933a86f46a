/*
 * Appends events as JSON lines to a file that is opened when the first event arrives, not at
 * construction. Log builds the line, opens the file, rotates it when the line would not fit, and
 * then writes. size_ follows the length of the open file, so the cap is checked without asking the
 * system for each event; Open sets it and each successful write adds to it. Failures drop the
 * event and do not reach the caller.
 */
#include "platform/services/ndjson_event_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/application.h"
#include "engine/json_full.h"
#include "platform/services/file_writes.h"

namespace Kestrel::Platform {

// The log stays on when the variable is unset or holds some other word. Case does not matter:
// "OFF" works like "off".
bool AnalyticsEnabledByEnvironment() {
    const char* v = std::getenv("PLUMTIDE_ANALYTICS");
    if (!v) return true;
    std::string s(v);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return !(s == "off" || s == "0" || s == "false" || s == "no");
}

NdjsonEventSink::NdjsonEventSink(EventSinkOptions options) : options_(std::move(options)) {
    options_.keepFiles = std::clamp(options_.keepFiles, 0, 50);
    std::string folder = options_.folder.empty() ? Engine::Application::persistentDataPath() : options_.folder;
    path_ = folder + "/" + options_.fileName;
}

NdjsonEventSink::~NdjsonEventSink() { Close(); }

std::string NdjsonEventSink::RotatedPath(int n) const {
    // The number goes before the last dot: events.ndjson with n = 2 gives events.2.ndjson, and a
    // name without a dot gets it at the end.
    size_t dot = options_.fileName.rfind('.');
    std::string stem = dot == std::string::npos ? options_.fileName : options_.fileName.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : options_.fileName.substr(dot);
    return path_.substr(0, path_.size() - options_.fileName.size()) + stem + "." + std::to_string(n) + ext;
}

std::string NdjsonEventSink::Line(const Engine::AnalyticsEvent& event) {
    Engine::Json params = Engine::Json::object();
    for (const auto& [key, value] : event.params) params[key] = value;
    Engine::Json line = {{"name", event.name}, {"time", event.time.ToIsoUtc()}, {"params", std::move(params)}};
    // Compact output escapes newlines inside strings, so the event stays on one line.
    return Engine::ToCompactJson(line) + "\n";
}

void NdjsonEventSink::SetEnabled(bool on) {
    options_.enabled = on;
    if (!on) Close();
}

bool NdjsonEventSink::Open() {
    if (fd_ >= 0) return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    // O_APPEND puts each write at the file's current end, and 0600 lets just the owner read a
    // newly created file.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        failed_("analytics: cannot open " + path_ + ": " + std::strerror(errno) + "; events are dropped");
        return false;
    }
    struct stat st{};
    size_ = ::fstat(fd_, &st) == 0 ? size_t(st.st_size) : 0;
    // A line cut short by a crash or a full disk ends here, so the next one starts on its own.
    if (size_ > 0) {
        // fd_ is write-only, so the last byte is read through a second descriptor. If that fails,
        // `last` stays a newline and nothing is added.
        int rd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        char last = '\n';
        if (rd >= 0) {
            if (::pread(rd, &last, 1, off_t(size_ - 1)) != 1) last = '\n';
            ::close(rd);
        }
        if (last != '\n' && WriteAll(fd_, "\n")) ++size_;
    }
    return true;
}

void NdjsonEventSink::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void NdjsonEventSink::Rotate() {
    Close();
    if (options_.keepFiles == 0) {
        ::unlink(path_.c_str());
    } else {
        // Oldest first, so that a crash halfway leaves every file under some name.
        ::unlink(RotatedPath(options_.keepFiles).c_str());
        // With keepFiles 3, .3 is deleted, .2 becomes .3, .1 becomes .2 and the current file
        // becomes .1. Going upwards instead would overwrite .2 before it had moved.
        for (int n = options_.keepFiles - 1; n >= 1; --n) ::rename(RotatedPath(n).c_str(), RotatedPath(n + 1).c_str());
        ::rename(path_.c_str(), RotatedPath(1).c_str());
    }
}

void NdjsonEventSink::Log(const Engine::AnalyticsEvent& event) {
    if (!options_.enabled || event.name.empty()) return;
    std::string line = Line(event);
    if (!Open()) return;
    // An empty file is not rotated, so a line longer than maxBytes is still written, alone. With a
    // cap of 1,048,576 and 1,048,500 bytes used, a 76-byte line fits and a 77-byte one rotates.
    if (size_ > 0 && size_ + line.size() > options_.maxBytes) {
        Rotate();
        if (!Open()) return;
    }
    if (!WriteAll(fd_, line)) {
        failed_("analytics: cannot write " + path_ + ": " + std::strerror(errno) + "; events are dropped");
        Close();  // opened again for the next event, which also ends the cut line
        return;
    }
    size_ += line.size();
    failed_.Reset();
}

}  // namespace Kestrel::Platform
