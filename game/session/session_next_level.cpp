// After a result: on to the next level, through the level registry, loading the player's stage
// first when the registry does not hold that level.
#include "engine/routine.h"
#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/tracking.h"
#include "game/profile/user_profile.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/page_names.h"

namespace Kestrel {
namespace {
void ShowPage(std::string_view page) {
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page);
}
}  // namespace

// Does nothing while a panel is still moving or no level is set. The next number need not be in
// the registry; NextLevelRoutine deals with that.
void SessionAssistant::PlayNextLevel() {
    const std::shared_ptr<LevelProfile> level = LevelProfile::main;
    if (!CPanel::Settled() || !level) return;
    PlayLevelRoutine(level->level + 1);
}

// The steps run in this order and the first to return true ends the search, so the later ones are
// not called. Unset ones are skipped, and only rewardBox is given the level.
bool SessionAssistant::CheckNextEvents(int32_t level) {
    const NextEvents& e = nextEvents;
    for (const std::function<bool()>* step : {&e.rateIt, &e.beatChampion, &e.beatScore, &e.beatLevel})
        if (*step && (*step)()) return true;
    return e.rewardBox && e.rewardBox(level);
}

void SessionAssistant::PlayLevelRoutine(int32_t level) {
    // A page that comes first (a treasure on the level, a friend beaten ...) is seen before the level.
    if (CheckNextEvents(level)) return;
    // Stopping has to come before starting, or the new routine would be stopped as well.
    StopAllCoroutines();
    StartCoroutine(NextLevelRoutine(level));
}

Engine::RoutineHandle SessionAssistant::StartTournament() {
    return tournamentEntry ? tournamentEntry() : Engine::RoutineHandle{};
}

// The field, the running routines and isPlaying are cleared before the tournament is entered, so
// nothing of the old session runs on into it.
void SessionAssistant::RestartTournement() {
    if (!CPanel::Settled()) return;
    if (FieldAssistant* field = FieldAssistant::main) field->RemoveField();
    StopAllCoroutines();
    isPlaying = false;
    StartTournament();
}

Engine::Routine SessionAssistant::NextLevelRoutine(int32_t level) {
    if (!Level::all.contains(level)) {
        ShowPage(Pages::Loading);
        // Waits for the page to settle, since a page change asked for during a panel's clip is
        // dropped.
        co_await Engine::WaitUntil(CPanel::Settled);
        FieldAssistant* field = FieldAssistant::main;
        // Looked up after the wait, because a cloud download may replace the profile object
        // meanwhile.
        const UserProfile* profile = ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
        if (field && profile) {
            Engine::RoutineHandle loading = field->LoadEpisode(profile->CurrentStage());
            co_await loading;
        }
        // Reached even when the field or profile is missing and nothing was loaded; the attempt
        // below then decides.
        ShowPage(Pages::LevelList);
        co_await Engine::WaitUntil(CPanel::Settled);
    }
    if (applyMapBackground) applyMapBackground(level);
    Tracking::LogAtLevel("c_scene_win", {"next"});
    // A level that cannot be loaded leaves the player on the level list.
    if (!Level::LoadLevel(level, true)) ShowPage(Pages::LevelList);
}

}  // namespace Kestrel
