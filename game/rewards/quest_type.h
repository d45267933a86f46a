/*
 * Lists the daily quests as an enum and pairs each member with its text in an EnumTraits table,
 * which Quests walks to make its icons and LoadTable consults to refuse unknown names.
 */
#pragma once
// The daily quest names, stored by member name. They share the names of the achievement counters
// they count, except facebook_newfreinds.
#include <cstdint>
#include <string_view>
#include <utility>

#include "game/utils/enum_common.h"

namespace Kestrel {

enum class QuestType : int32_t {
    use_booster = 0,
    game_win = 1,
    game_lose = 2,
    video_getlife = 3,
    collect_bonbon = 4,
    collect_cupcake = 5,
    facebook_login = 6,
    facebook_share = 7,
    facebook_sendlife = 8,
    facebook_recievelife = 9,
    facebook_newfreinds = 10,
};

}  // namespace Kestrel

template <>
struct Kestrel::Utils::EnumTraits<Kestrel::QuestType> {
    using Q = Kestrel::QuestType;
    // A new quest needs a row here as well as a member above. The text also names the icon child
    // and picks its sprite: "game_win" gives the sprite AchIcon_game_win.
    static constexpr std::pair<std::string_view, Q> members[] = {
        {"use_booster", Q::use_booster},
        {"game_win", Q::game_win},
        {"game_lose", Q::game_lose},
        {"video_getlife", Q::video_getlife},
        {"collect_bonbon", Q::collect_bonbon},
        {"collect_cupcake", Q::collect_cupcake},
        {"facebook_login", Q::facebook_login},
        {"facebook_share", Q::facebook_share},
        {"facebook_sendlife", Q::facebook_sendlife},
        {"facebook_recievelife", Q::facebook_recievelife},
        {"facebook_newfreinds", Q::facebook_newfreinds},
    };
};
