/*
 * Keeps the level map's tournament button in step with the network, the end date, the sign-in and
 * the profile's stored turn. InUse decides whether the button shows; Refresh applies that answer
 * and passes on to ShowState, which picks the highlight or the countdown. Update repeats the check
 * about once a second, and LoadTournament runs the session's entry and refreshes afterwards.
 */
#include "game/social/tournament.h"

#include <cstdio>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/social_state.h"
#include "game/profile/user_profile.h"
#include "game/session/session_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/localization_assistant.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
int ProfileTurn() {
    const ProfileAssistant* profiles = ProfileAssistant::main;
    return profiles && profiles->local_profile ? profiles->local_profile->tournament_turn : 0;
}

// Missing settings count as ended, and so does the exact moment of the end date.
bool Ended() {
    const ProjectParameters* settings = ProjectParameters::main;
    return !settings || !(Engine::DateTime::Now() < settings->tournament_endDate);
}
}  // namespace

// Past the end date a stored turn of 5, say, keeps the button in use while the network is up; a
// stored 0 hides it.
bool Tournament::InUse() { return Utils::Utils::IsNetwrokAvailable() && (!Ended() || ProfileTurn() != 0); }

void Tournament::OnEnable() {
    main = this;
    Refresh();
}

void Tournament::OnDisable() {
    // Another button may have taken `main` since, and must keep it.
    if (main == this) main = nullptr;
}

void Tournament::Refresh() {
    active = InUse();
    if (Engine::GameObject* b = button.get(); b && b->activeSelf() != active) b->SetActive(active);
    if (active) ShowState();
}

void Tournament::ShowState() {
    lastTime = Engine::Time::unscaledTime;
    const bool waiting = !SocialState::IsLoggedIn() || (Ended() && ProfileTurn() != 0);
    if (Engine::GameObject* glow = paticleObj.get(); glow && glow->activeSelf() != waiting) glow->SetActive(waiting);
    if (Engine::Text* ends = endDate.get()) {
        // The label's state must be the opposite of `waiting`, so equal values mean it has to be
        // switched.
        if (ends->gameObject->activeSelf() == waiting) ends->gameObject->SetActive(!waiting);
        const ProjectParameters* settings = ProjectParameters::main;
        if (!waiting && settings) ends->text = TimeLeftText(settings->tournament_endDate, Engine::DateTime::Now());
    }
}

void Tournament::Update() {
    if (Engine::Time::unscaledTime - lastTime < 1) return;
    // The network, the sign-in and the turn change while the map is open: the button follows
    // them once a second.
    if (active != InUse()) Refresh();
    else if (active) ShowState();
    lastTime = Engine::Time::unscaledTime;
}

Engine::Routine Tournament::LoadTournament() {
    if (!CPanel::Settled()) co_return;
    active = false;
    if (SessionAssistant* session = SessionAssistant::main) {
        Engine::RoutineHandle entry = session->StartTournament();
        if (entry) co_await entry;
    }
    // Reached even when there was no session or no entry to wait for.
    Refresh();
}

std::string Tournament::TimeLeftText(Engine::DateTime end, Engine::DateTime now) {
    if (!(now < end)) return {};
    // The cast drops fractions of a second. With 187506 seconds left, 2 days leave 14706: 4 hours,
    // then 306 seconds, which are 5 minutes and 6 seconds, so the clock reads "04:05:06". Under
    // one day the day part is left out.
    const int64_t total = static_cast<int64_t>((end - now).TotalSeconds());
    const int64_t days = total / 86400;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", static_cast<int>(total % 86400 / 3600), static_cast<int>(total % 3600 / 60),
                  static_cast<int>(total % 60));
    const std::string left = (days > 0 ? LocalizationAssistant::Format("tournament_days", days) : std::string()) + clock;
    return LocalizationAssistant::Format("tournament_ends_in", left);
}

bool Tournament::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject *face = nullptr, *glow = nullptr;
    Engine::Text* ends = nullptr;
    if (!p.Child("button", face) || !p.Child("particle", glow) || !p.ChildComponent("endDate", ends)) return false;
    // Only the button is required: the highlight and the label may be null, and ShowState tests
    // both before use.
    if (!face) return p.Fail("needs the \"button\" it shows while in use");
    auto* t = element.AddComponent<Tournament>();
    t->button = face;
    t->paticleObj = glow;
    t->endDate = ends;
    // A refresh during AddComponent would have found these references still empty.
    t->Refresh();
    return true;
}

}  // namespace Kestrel
