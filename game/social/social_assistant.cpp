#include "game/social/social_assistant.h"

#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/profile_keys.h"
#include "game/profile/social_state.h"
#include "game/profile/user_profile.h"

namespace Kestrel {
namespace {
std::map<int, int>* ProfileScores() {
    ProfileAssistant* profile = ProfileAssistant::main;
    return profile && profile->local_profile ? &profile->local_profile->score : nullptr;
}
}  // namespace

std::map<int, int>& Users::Scores() {
    if (IsMe())
        if (std::map<int, int>* own = ProfileScores()) return *own;
    return scores_;
}

const std::map<int, int>& Users::Scores() const {
    if (IsMe())
        if (const std::map<int, int>* own = ProfileScores()) return *own;
    return scores_;
}

int32_t Users::Level() const {
    if (IsMe())
        if (ProfileAssistant* profile = ProfileAssistant::main; profile && profile->local_profile)
            return profile->local_profile->current_level;
    return CurrentLevel;
}

void SocialAssistant::Awake() { main = this; }

void SocialAssistant::OnDestroy() {
    if (main == this) main = nullptr;
}

std::string SocialAssistant::GetFbId() { return SocialState::GetFbId(); }

bool SocialAssistant::FBLoginCheckLocal() {
    const std::string id = KestrelPrefs::GetString(ProfileKeys::keyFacebookID);
    return !id.empty() && id != GuestString;
}

void SocialAssistant::FBLoginComplete() { KestrelPrefs::SetString(ProfileKeys::keyFacebookID, GetFbId()); }

Engine::Routine SocialAssistant::PreProcessUsers() {
    fbusers.clear();
    gameusers.clear();
    co_await FBRequestMyData();
}

Engine::Routine SocialAssistant::FBRequestMyData() {
    FBUserInfo me;
    me.id = GetFbId();
    me.name = "YOU";
    me.is_silhouette = true;
    me.friendtype = FriendType::ME;
    fbusers[me.id] = me;
    Users entry;
    entry.fbUser = me;
    if (ProfileAssistant* profile = ProfileAssistant::main; profile && profile->local_profile)
        entry.CurrentLevel = profile->local_profile->current_level;
    gameusers[me.id] = std::move(entry);
    co_return;
}

}  // namespace Kestrel
