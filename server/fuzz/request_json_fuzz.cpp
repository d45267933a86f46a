// libFuzzer target: the request path's JSON reader and writer against the library's own. Any
// text the direct reader takes must give the value (with the same number types) the library
// gives; the reader with its fallback must agree with the library on every text, errors
// included; the writer must give the library's compact text for every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/json_full.h"
#include "server/common/request_json.h"

using Kestrel::Engine::Json;

namespace {
bool SameTypes(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !SameTypes(*i, *j)) return false;
    }
    if (a.is_array())
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameTypes(a[i], b[i])) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t depth = size > 0 && (data[0] & 1) ? 3 : 64;
    Json direct, library, both;
    std::string libraryError, bothError;
    bool taken = Kestrel::Server::ReadJsonDirect(text, direct, depth);
    bool parsed = Kestrel::Engine::ParseJson(text, library, &libraryError, depth);
    if (taken && (!parsed || !SameTypes(direct, library) || direct != library)) std::abort();
    bool read = Kestrel::Server::ReadJson(text, both, &bothError, depth);
    if (read != parsed || (parsed && !SameTypes(both, library)) || (!parsed && bothError != libraryError)) std::abort();
    if (parsed && Kestrel::Server::WriteJson(library) != Kestrel::Engine::ToCompactJson(library)) std::abort();
    // Strings of any bytes (invalid UTF-8 included) as keys and values.
    Json raw = Json::object();
    raw[text] = text;
    if (Kestrel::Server::WriteJson(raw) != Kestrel::Engine::ToCompactJson(raw)) std::abort();
    return 0;
}
