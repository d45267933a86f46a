#pragma once
// The fonts the text renderer tries after the game's own, in order, for characters the game's
// font lacks (the language in use picks them). Changing the list bumps `revision`, so a renderer
// that caches drawn texts knows to draw them again.
#include <cstdint>
#include <string>
#include <vector>

namespace Kestrel::Engine::Fonts {

void ClearFallbackFonts();
void AddFallbackFont(std::string family);
const std::vector<std::string>& fallbackFonts();
uint64_t revision();

}  // namespace Kestrel::Engine::Fonts
