/*
 * Finds cell tags by exact text, treating a null list as empty, and marks profile copies with
 * levelID -1.
 */
#include "game/board/level_profile.h"

#include <algorithm>

namespace Kestrel {

bool SlotSettings::HasTag(std::string_view tag) const {
    return tags && std::find(tags->begin(), tags->end(), tag) != tags->end();
}

std::shared_ptr<LevelProfile> LevelProfile::GetClone() const {
    auto clone = std::make_shared<LevelProfile>(*this);
    clone->levelID = -1;
    return clone;
}

}  // namespace Kestrel
