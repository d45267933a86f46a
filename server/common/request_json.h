#pragma once
// JSON on the request path: parsing and compact text with exactly the values and the text of
// Engine::ParseJson and Engine::ToCompactJson, faster.
//
// The reader takes the plain cases directly (objects are built with their final size, keys moved
// instead of copied, numbers read without the locale) and hands everything unusual (escapes
// beyond the simple ones, duplicate keys, numbers out of range, malformed text, a byte-order
// mark) to Engine::ParseJson, which then decides and words the error. The writer copies runs of
// plain characters at once and leaves numbers with a fraction, and strings that are not valid
// UTF-8, to the library's own writer.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/json.h"

namespace Kestrel::Server {

// Same contract as Engine::ParseJson.
bool ReadJson(std::string_view text, Engine::Json& out, std::string* error = nullptr,
              size_t maxDepth = Engine::kDefaultJsonDepth);

// The direct reader alone: true when it took the text (then `out` is what Engine::ParseJson gives),
// false when it leaves the text to Engine::ParseJson (then `out` may hold anything). For tests and
// the differential fuzz target.
bool ReadJsonDirect(std::string_view text, Engine::Json& out, size_t maxDepth = Engine::kDefaultJsonDepth);

// The text Engine::ToCompactJson gives.
std::string WriteJson(const Engine::Json& value);

// An empty object with room for `members` members. An ordered object that grows copies the members
// it holds (keys and values, deeply: its pairs have constant keys, so they cannot be moved), so an
// answer that puts a large array first and a count after it is built in one of these.
Engine::Json SizedObject(size_t members);

}  // namespace Kestrel::Server
