#pragma once
// Local notifications as the parts below the services reach them: the session when it takes a
// life, the bonuses when they are next ready. The services install the notification controller,
// which keeps the player's switch; until then nothing is scheduled.
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "game/utils/enum_common.h"

namespace Kestrel {

// The kinds of notification; the name is also the key of the notification's text.
enum class NotiType : int32_t { noti_lifefull = 0, noti_daily = 1, noti_hourly = 2 };

class LocalNotifications {
public:
    using Sender = std::function<void(NotiType kind, double delaySeconds)>;

    static void Install(Sender sender) { sender_ = std::move(sender); }
    // Schedules the kind `delaySeconds` from now, replacing a pending one of the same kind.
    static void Send(NotiType kind, double delaySeconds) {
        if (sender_) sender_(kind, delaySeconds);
    }

private:
    static inline Sender sender_;
};

}  // namespace Kestrel

template <>
struct Kestrel::Utils::EnumTraits<Kestrel::NotiType> {
    using N = Kestrel::NotiType;
    static constexpr std::pair<std::string_view, N> members[] = {
        {"noti_lifefull", N::noti_lifefull},
        {"noti_daily", N::noti_daily},
        {"noti_hourly", N::noti_hourly},
    };
};
