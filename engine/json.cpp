/*
 * Puts a linear depth scan in front of the JSON parser and turns the parser's exceptions into a
 * bool and an optional message.
 */
#include "engine/json_full.h"

#include "engine/log.h"

namespace Kestrel::Engine {

// Counts brackets without matching their kinds; malformed text is left to the parser. "[[1]]" has
// depth 2, so it passes a limit of 2 and fails a limit of 1.
bool JsonDepthWithin(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                // A stray closing bracket must not wrap the unsigned depth below zero.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

bool ParseJson(std::string_view text, Json& out, std::string* error, size_t maxDepth) {
    if (!JsonDepthWithin(text, maxDepth)) {
        if (error) *error = "nesting deeper than " + std::to_string(maxDepth);
        return false;
    }
    try {
        // Assigned only after a complete parse, so out keeps its old value on failure.
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const Json::exception& e) {
        // The parser quotes what it last read, which is outside text of any length.
        if (error) *error = Printable(e.what(), 200);
        return false;
    }
}

std::string ToCompactJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace Kestrel::Engine
