#pragma once
// `generate`: a designer's first draft of a level from a small recipe. The draft is playable and
// passes `validate`; the shipped levels are finished by hand.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace Kestrel::Levels {

struct LevelRecipe {
    int number = 1;
    int width = 9, height = 9;
    // "none", "mirror" (left and right halves alike) or "rotate" (the same after a half turn).
    std::string symmetry = "mirror";
    int colors = 5;
    // "score", "jelly", "glass", "blocks", "colours", "stones", "bunnies", "sugar", "jam", "duel".
    std::string goal = "score";
    // Any of "holes", "walls", "blockers".
    std::vector<std::string> features;
    int limit = 30;
    uint64_t seed = 1;

    // Applies the members of a JSON object (the same names); false, with the reason, when the
    // text is not one or a member has the wrong type.
    bool Apply(std::string_view jsonText, std::string* error);
    // False, with the reason, when a value is out of range or names nothing known.
    bool Check(std::string* error) const;
};

// The level object the recipe describes; the same recipe always gives the same level.
Engine::Json GenerateLevel(const LevelRecipe& recipe);

}  // namespace Kestrel::Levels
