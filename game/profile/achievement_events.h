#pragma once
// What play reports toward the achievements and the daily quests: a level won, a booster used, a
// piece collected, a bonus claimed ... The match core and the profile sit below the rewards,
// which install the receiver; until then reports go nowhere.
#include <functional>
#include <string_view>
#include <utility>

namespace Kestrel {

class AchievementEvents {
public:
    // `type` is a counter name ("game_win"); a forced report sets the counter to `count` instead
    // of adding it (totals such as the number of friends who play).
    using Receiver = std::function<void(std::string_view type, int count, bool bForce)>;

    static void Install(Receiver receiver) { receiver_ = std::move(receiver); }
    static void Register(std::string_view type, int count = 1, bool bForce = false) {
        if (receiver_) receiver_(type, count, bForce);
    }

private:
    static inline Receiver receiver_;
};

}  // namespace Kestrel
