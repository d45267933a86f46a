#include "engine/log.h"

#include <cstdio>
#include <cstdlib>

namespace Kestrel::Engine::Log {
namespace {
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
LogLevel& MinimumLevel() {
    static LogLevel level = std::getenv("PLUMTIDE_QUIET") ? LogLevel::Warning : LogLevel::Info;
    return level;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Write(LogLevel level, std::string_view message) {
    if (level < MinimumLevel()) return;
    if (auto& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
}

void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

Sink SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void SetMinimumLevel(LogLevel level) { MinimumLevel() = level; }

}  // namespace Kestrel::Engine::Log
