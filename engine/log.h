#pragma once
// The engine's log: the program's only diagnostic output.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Kestrel::Engine {

enum class LogLevel { Info, Warning, Error };

// Outside text made fit for a message: control characters (and the C1 controls of UTF-8, which
// some terminals obey too) written as \xNN escapes, and at most `maxBytes` of the text kept,
// with "..." after a cut.
std::string Printable(std::string_view text, size_t maxBytes = 80);

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

using Sink = std::function<void(LogLevel, std::string_view)>;
// Replaces where log lines go (stderr by default); returns the previous sink.
// An empty sink restores the default.
Sink SetSink(Sink sink);
// Lines below this level are dropped (default: Info, or Warning when PLUMTIDE_QUIET is set).
void SetMinimumLevel(LogLevel level);
}  // namespace Log

}  // namespace Kestrel::Engine
