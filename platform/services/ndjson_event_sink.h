#pragma once
// Tracked events as newline-delimited JSON in the data folder: one object a line, {"name",
// "time", "params"}, appended with one write each, so a crash loses at most the event being
// written. The file is rotated at a size cap, keeping a few older ones (events.1.ndjson is the
// newest of those).
#include <cstddef>
#include <string>

#include "engine/services/analytics_sink.h"
#include "engine/services/log_once.h"

namespace Kestrel::Platform {

struct EventSinkOptions {
    std::string folder;  // "" for the persistent data folder
    std::string fileName = "events.ndjson";
    size_t maxBytes = 1u << 20;  // a file is rotated before a line would take it past this
    int keepFiles = 3;           // rotated files kept besides the current one
    bool enabled = true;
};

// The setting that turns the event log off: PLUMTIDE_ANALYTICS set to "off", "0", "false" or "no".
bool AnalyticsEnabledByEnvironment();

class NdjsonEventSink final : public Engine::AnalyticsSink {
public:
    explicit NdjsonEventSink(EventSinkOptions options = {});
    ~NdjsonEventSink() override;
    NdjsonEventSink(const NdjsonEventSink&) = delete;
    NdjsonEventSink& operator=(const NdjsonEventSink&) = delete;

    bool enabled() const override { return options_.enabled; }
    void SetEnabled(bool on) override;
    void Log(const Engine::AnalyticsEvent& event) override;

    const std::string& path() const { return path_; }
    // The path of the n-th rotated file (1 = newest).
    std::string RotatedPath(int n) const;
    // One event as its line (with the newline).
    static std::string Line(const Engine::AnalyticsEvent& event);

private:
    bool Open();
    void Close();
    void Rotate();

    EventSinkOptions options_;
    std::string path_;
    int fd_ = -1;
    size_t size_ = 0;
    Engine::LogOnce failed_{Engine::LogLevel::Warning};
};

}  // namespace Kestrel::Platform
