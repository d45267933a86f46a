/*
 * Filters log lines by level and hands them to a replaceable sink or, without one, to stderr.
 * Info, Warning and Error all go through Write, which reads the two process-wide settings that
 * SetSink and SetMinimumLevel change. Write passes messages on as they are, so a caller escapes
 * outside text with Printable first.
 */
#include "engine/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Kestrel::Engine {

// The limit counts bytes of output, not of input: a newline becomes \x0a and uses four. The "..."
// comes on top of the limit.
std::string Printable(std::string_view text, size_t maxBytes) {
    std::string out;
    size_t kept = 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = byte(i);
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // The bounds check comes first so that the continuation bytes read below lie inside the
        // text.
        if (length > 1 && i + length <= text.size()) {
            for (size_t k = 1; k < length; ++k)
                if ((byte(i + k) & 0xC0) != 0x80) length = 0;
        } else if (length > 1) {
            length = 0;
        }
        // Control characters, C1 controls (U+0080..U+009F) and stray bytes are escaped.
        const bool control = c < 0x20 || c == 0x7F || length == 0 || (c == 0xC2 && byte(i + 1) < 0xA0);
        const size_t shown = control ? 4 * std::max<size_t>(length, 1) : length;
        // Tested before anything is appended, so a cut never splits a UTF-8 sequence or an escape.
        if (kept + shown > maxBytes) {
            out += "...";
            return out;
        }
        if (control) {
            for (size_t k = 0; k < std::max<size_t>(length, 1); ++k) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte(i + k));
                out += escaped;
            }
            i += std::max<size_t>(length, 1);
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
        kept += shown;
    }
    return out;
}

}  // namespace Kestrel::Engine

namespace Kestrel::Engine::Log {
namespace {
Sink& CurrentSink() {
    // A local static is built on first use, so logging also works from other static initialisers.
    static Sink sink;
    return sink;
}
LogLevel& MinimumLevel() {
    // The environment is read once, on first use; later changes to it have no effect.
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
    // A string_view need not end in a NUL, hence the explicit length.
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
