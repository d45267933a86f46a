#pragma once
// The login calendar page: seven days of bundles, one claimed per day from 09:00, the eighth
// claim starting again at day one.
#include <string>

#include "engine/json.h"
#include "engine/object.h"
#include "game/rewards/timed_refresh.h"

namespace Kestrel::Engine {
class GameObject;
}

namespace Kestrel {

class WeekBonusTab : public TimedRefresh {
public:
    static constexpr int days = 7;
    static inline WeekBonusTab* shown = nullptr;  // the page on screen, for its claim button

    Engine::Ref<Engine::GameObject> bntClaim;
    Engine::Ref<Engine::GameObject> bntNextDaily;  // "come back tomorrow"

    // Today's bundle may be claimed.
    static bool Available();
    // Pays today's bundle and moves the calendar to the next day.
    void Claim();

    void OnEnable() override;
    void OnDisable() override;
    void Refresh() override;

    // {"type": "WeekBonusTab", "bntClaim": "Claim", "bntNextDaily": "ComeBack"}; the day entries
    // are the WeekBonus elements under it.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
