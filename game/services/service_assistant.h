#pragma once
// The services around play. Here: the popups shown when the player comes back to the level map
// (the weekly reward, the daily quest, and the lives pages when none is left), each offered at
// most once a run.
#include <cstdint>

#include "engine/component.h"
#include "engine/routine.h"

namespace Kestrel {

class ServiceAssistant : public Engine::Component {
public:
    static inline ServiceAssistant* main = nullptr;

    // Why the level map is being opened.
    enum class EventPopup : int32_t { NONE = 0, EVENT_WIN = 1, EVENT_STARTUP = 2 };

    bool rate_it_showed = false;
    bool visit_fanpage_showed = false;
    bool daily_reward_showed = false;
    bool week_reward_showed = false;

    // Opens the map, then whatever it has to show on top, the last pushed first.
    Engine::RoutineHandle LevelMapPopup(EventPopup evt);
    Engine::Routine OnLevelMapPopup(EventPopup evt);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Kestrel
