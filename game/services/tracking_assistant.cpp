/*
 * Serves the Tracking hooks while this component is main: one logs an event, the other reports the
 * current page name, or an empty string when there is no UI. LogEvent adds the local profile's
 * install date and the current time before passing the event to the analytics sink.
 */
#include "game/services/tracking_assistant.h"

#include "engine/date_time.h"
#include "engine/services/analytics_sink.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/tracking.h"
#include "game/profile/user_profile.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {

void TrackingAssistant::Awake() {
    main = this;
    Tracking::Install(
        [](const std::string& name, const std::vector<std::string>& options) {
            if (TrackingAssistant* tracking = TrackingAssistant::main) tracking->LogEvent(name, options);
        },
        [] { return UIAssistant::main ? UIAssistant::main->CurrentPageLower() : std::string(); });
}

void TrackingAssistant::OnDestroy() {
    if (main != this) return;
    main = nullptr;
    Tracking::Install(nullptr, nullptr);
}

void TrackingAssistant::LogEvent(const std::string& name, const std::vector<std::string>& args) {
    // Events raised before this point are dropped, not queued.
    if (!SocialState::IsInitialized()) return;
    const ProfileAssistant* profiles = ProfileAssistant::main;
    const UserProfile* profile = profiles ? profiles->local_profile.get() : nullptr;
    // Without a profile the event still goes out, with an empty install date.
    Engine::AnalyticsSink::main().Log(
        Engine::MakeTrackingEvent(name, profile ? profile->install_date : std::string(), Engine::DateTime::Now(), args));
}

}  // namespace Kestrel
