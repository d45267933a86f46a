#pragma once
// JSON values (objects keep their member order) and bounded parsing of outside text.
// Only the forward declaration is included here; code that reads values includes
// "engine/json_full.h" in its .cpp.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace Kestrel::Engine {

using Json = nlohmann::ordered_json;

constexpr size_t kDefaultJsonDepth = 64;

// Parses `text` into `out`. Nesting deeper than `maxDepth` is refused before anything is built
// (deep nesting would otherwise exhaust the stack when values are copied or destroyed).
bool ParseJson(std::string_view text, Json& out, std::string* error = nullptr, size_t maxDepth = kDefaultJsonDepth);
// True when no array or object nests deeper than `maxDepth` (strings are skipped correctly).
bool JsonDepthWithin(std::string_view text, size_t maxDepth);
// Compact text (no blanks); invalid UTF-8 in strings is replaced rather than thrown on.
std::string ToCompactJson(const Json& value);

}  // namespace Kestrel::Engine
