// Outside JSON text: parsing never crashes, and whatever parses can be written back and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/json_full.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Kestrel::Engine::Json j;
    if (Kestrel::Engine::ParseJson(text, j)) {
        std::string out = Kestrel::Engine::ToCompactJson(j);
        Kestrel::Engine::Json again;
        if (!Kestrel::Engine::ParseJson(out, again)) __builtin_trap();
    }
    return 0;
}
