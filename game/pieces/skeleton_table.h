#pragma once
// The clip tables of the piece skeletons, registered from content/config/skeletons.json: named
// clip sets, and for each piece (per colour for coloured ones) the set it plays, its skins and,
// for art the board draws scaled down, how much larger it is made ("enlarge").
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton_animation.h"

namespace Kestrel {

// Registers every skeleton of the table with art `size` world units across. Returns the
// registered data, or nothing (and the reason in `error`) when the table cannot be read; a table
// that cannot be read registers nothing.
std::vector<const Engine::SkeletonData*> RegisterSkeletonTable(std::string_view jsonText, float size,
                                                               std::string* error = nullptr);

}  // namespace Kestrel
