/*
 * Lists the achievement counters and pairs each with its text, so that code can turn a counter
 * into its stored name, check a name from configuration, or walk through the whole set.
 */
#pragma once
// The achievement counters, stored and compared by member name.
#include <cstdint>
#include <string_view>
#include <utility>

#include "game/utils/enum_common.h"

namespace Kestrel {

// Progress is kept under these names, odd spellings included, so renaming one cuts it off from
// what was saved before.
enum class AchievementType : int32_t {
    use_booster = 0,
    quest_attendance = 1,
    quest_giftbox = 2,
    quest_spin = 3,
    quest_dailyquest = 4,
    game_win = 5,
    game_lose = 6,
    video_getlife = 7,
    collect_bonbon = 8,
    collect_cupcake = 9,
    facebook_login = 10,
    facebook_share = 11,
    facebook_sendlife = 12,
    facebook_recievelife = 13,
    facebook_gamefreinds = 14,
};

}  // namespace Kestrel

template <>
struct Kestrel::Utils::EnumTraits<Kestrel::AchievementType> {
    using A = Kestrel::AchievementType;
    // A new counter needs a row here too: keepers and icons are made by walking this table, and a
    // counter without a row gets neither.
    static constexpr std::pair<std::string_view, A> members[] = {
        {"use_booster", A::use_booster},
        {"quest_attendance", A::quest_attendance},
        {"quest_giftbox", A::quest_giftbox},
        {"quest_spin", A::quest_spin},
        {"quest_dailyquest", A::quest_dailyquest},
        {"game_win", A::game_win},
        {"game_lose", A::game_lose},
        {"video_getlife", A::video_getlife},
        {"collect_bonbon", A::collect_bonbon},
        {"collect_cupcake", A::collect_cupcake},
        {"facebook_login", A::facebook_login},
        {"facebook_share", A::facebook_share},
        {"facebook_sendlife", A::facebook_sendlife},
        {"facebook_recievelife", A::facebook_recievelife},
        {"facebook_gamefreinds", A::facebook_gamefreinds},
    };
};
