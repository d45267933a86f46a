// A damaged store file: reading never crashes, and what it keeps survives a write and a read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/key_value_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string, std::less<>> entries;
    Kestrel::Engine::KeyValueStore::Decode(text, entries);
    std::map<std::string, std::string, std::less<>> again;
    if (!Kestrel::Engine::KeyValueStore::Decode(Kestrel::Engine::KeyValueStore::Encode(entries), again) || again != entries)
        __builtin_trap();
    return 0;
}
