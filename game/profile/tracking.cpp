/*
 * Forwards named events to a single installed receiver, in three forms that differ in what goes in
 * front of the caller's options: nothing, the level, or the screen and the level. With no receiver
 * installed an event is dropped, not queued.
 */
#include "game/profile/tracking.h"

#include "engine/services/social_network.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"

namespace Kestrel {

void Tracking::LogEvent(const std::string& name, const std::vector<std::string>& options) {
    if (receiver_) receiver_(name, options);
}

void Tracking::LogOnScreen(const std::string& name, std::vector<std::string> options) {
    if (!receiver_) return;
    options.insert(options.begin(), {ScreenText(), LevelText()});
    receiver_(name, options);
}

void Tracking::LogAtLevel(const std::string& name, std::vector<std::string> options) {
    if (!receiver_) return;
    options.insert(options.begin(), LevelText());
    receiver_(name, options);
}

// Without a profile the empty text still takes its slot in the options, so later positions do not
// shift.
std::string Tracking::LevelText() {
    const ProfileAssistant* profiles = ProfileAssistant::main;
    const UserProfile* profile = profiles ? profiles->local_profile.get() : nullptr;
    return profile ? profile->GetCurrentLevelString() : std::string();
}

void Tracking::SetLDU() {
    if (Engine::SocialNetwork* network = Engine::SocialNetwork::installed()) network->SetDataProcessingOptions({"LDU"});
}

}  // namespace Kestrel
