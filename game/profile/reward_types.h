#pragma once
// Prize records shared by the project settings, bonuses and the map.
#include <string>
#include <utility>
#include <vector>

#include "game/utils/enum_common.h"

namespace Kestrel {

enum class RewardType : int32_t { Daily = 0, Free = 1, Level = 2, Tournament = 3 };

// One item key and a count ("coins" 100, "spoon" 1 ...).
struct PieceReward {
    std::string id;
    int count = 0;
};

struct BundleReward {
    std::vector<PieceReward> bundle;
};

struct MapReward {
    int level = 0;
    std::string itemid;
    int count = 0;
    RewardType type = RewardType::Level;
};

}  // namespace Kestrel

template <>
struct Kestrel::Utils::EnumTraits<Kestrel::RewardType> {
    static constexpr std::pair<std::string_view, Kestrel::RewardType> members[] = {
        {"Daily", Kestrel::RewardType::Daily},
        {"Free", Kestrel::RewardType::Free},
        {"Level", Kestrel::RewardType::Level},
        {"Tournament", Kestrel::RewardType::Tournament},
    };
};
