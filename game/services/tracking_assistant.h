#pragma once
// The analytics event log: every event carries the player's install date, today's date and its
// options numbered from 1, and goes to the platform's event sink. The rest of the game reaches
// it through Tracking (game/profile/tracking.h), which this controller serves.
#include <string>
#include <vector>

#include "engine/component.h"

namespace Kestrel {

class TrackingAssistant : public Engine::Component {
public:
    static inline TrackingAssistant* main = nullptr;

    // Kept only once the social layer is ready: its start decides whether events may be kept.
    void LogEvent(const std::string& name, const std::vector<std::string>& args);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Kestrel
