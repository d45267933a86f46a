// A downloaded episode text: decoding never crashes and never yields more than the cap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/board/episode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string out = Kestrel::DecompressEpisodeText(text);
    if (out.size() > Kestrel::kMaxEpisodeTextBytes) __builtin_trap();
    return 0;
}
