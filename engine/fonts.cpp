/*
 * Holds one process-wide list of fallback font families and a counter that rises with each actual
 * change.
 */
#include "engine/fonts.h"

#include <utility>

namespace Kestrel::Engine::Fonts {
namespace {
std::vector<std::string>& List() {
    static std::vector<std::string> list;
    return list;
}
uint64_t revision_ = 0;
}  // namespace

// Clearing an empty list leaves the revision alone, so cached texts are not redrawn needlessly.
void ClearFallbackFonts() {
    if (List().empty()) return;
    List().clear();
    ++revision_;
}

void AddFallbackFont(std::string family) {
    if (family.empty()) return;
    List().push_back(std::move(family));
    ++revision_;
}

const std::vector<std::string>& fallbackFonts() { return List(); }

uint64_t revision() { return revision_; }

}  // namespace Kestrel::Engine::Fonts
