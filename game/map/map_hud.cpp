/*
 * Keeps two text labels in step with the local profile by polling it each frame. Both components
 * fetch their Text in Awake, and their updates do nothing while the label or the profile is
 * missing. The life label rebuilds its string every frame, whereas the level label formats a new
 * one only after the level number has changed.
 */
#include "game/map/map_hud.h"

#include <cstdio>

#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/shell/localization_assistant.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"

namespace Kestrel {
namespace {
const UserProfile* Profile() {
    const ProfileAssistant* p = ProfileAssistant::main;
    return p ? p->local_profile.get() : nullptr;
}

// Negative time counts as zero, so a moment already past reads "0:00". 299 gives "4:59" and 3661
// gives "1:01:01".
std::string Clock(int seconds) {
    if (seconds < 0) seconds = 0;
    char buf[32];
    if (seconds >= 3600)
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}
}  // namespace

std::string LifeTimeLabel::Describe(int secondsToNext, bool full, bool unlimited) {
    if (unlimited) return "\xE2\x88\x9E " + Clock(secondsToNext);
    return full ? LocalizationAssistant::Text("lives_full") : Clock(secondsToNext);
}

void LifeTimeLabel::Awake() { text = gameObject->GetComponent<Engine::Text>(); }

void LifeTimeLabel::Update() {
    Engine::Text* label = text.get();
    const UserProfile* p = Profile();
    const ProjectParameters* params = ProjectParameters::main;
    if (!label || !p) return;
    const Engine::DateTime now = Engine::DateTime::Now();
    std::string shown;
    // Unlimited lives need both a nonzero count and an end time still ahead; once the end passes,
    // the ordinary countdown returns by itself.
    if (p->Count("limitlife") != 0 && p->end_limit_life_time > now) {
        shown = Describe(static_cast<int>((p->end_limit_life_time - now).TotalSeconds()), false, true);
    } else {
        // Without project parameters, five lives count as full.
        const bool full = p->Count("life") >= (params ? params->lifes_limit : 5);
        shown = Describe(static_cast<int>((p->next_life_time - now).TotalSeconds()), full, false);
    }
    // Assigned only when the string differs, which for a countdown in whole seconds is about once
    // a second.
    if (label->text != shown) label->text = shown;
}

void CurrentLevelLabel::Awake() { text = gameObject->GetComponent<Engine::Text>(); }

void CurrentLevelLabel::Update() {
    const UserProfile* p = Profile();
    Engine::Text* label = text.get();
    if (!p || !label || p->current_level == shown_) return;
    shown_ = p->current_level;
    label->text = LocalizationAssistant::Format("level_number", shown_);
}

}  // namespace Kestrel
