/*
 * Brings the player back to the level map and stacks the popups due there, as a coroutine started
 * by LevelMapPopup. It waits for panels and profile sync, shows the map, removes any field, waits
 * again, then pushes pages according to the event and the local profile. The checks only stack
 * pages; one final ShowPreviousPage brings up the top one.
 */
#include "game/services/service_assistant.h"

#include "engine/date_time.h"
#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/utils/utils.h"

namespace Kestrel {

void ServiceAssistant::Awake() { main = this; }

void ServiceAssistant::OnDestroy() {
    if (main == this) main = nullptr;
}

Engine::RoutineHandle ServiceAssistant::LevelMapPopup(EventPopup evt) { return StartCoroutine(OnLevelMapPopup(evt)); }

Engine::Routine ServiceAssistant::OnLevelMapPopup(EventPopup evt) {
    auto settled = [] { return CPanel::Settled(); };
    auto ready = [] { return CPanel::Settled() && SyncAssistant::IsSyncDone(); };
    co_await Utils::Utils::WaitFor(ready, 0);
    UIAssistant* ui = UIAssistant::main;
    if (!ui) co_return;
    ui->ShowPage(Pages::LevelList);
    if (FieldAssistant* field = FieldAssistant::main) field->RemoveField();
    co_await Utils::Utils::WaitFor(settled, 0);

    const ProfileAssistant* assistant = ProfileAssistant::main;
    UserProfile* profile = assistant ? assistant->local_profile.get() : nullptr;
    if (!profile) co_return;
    bool pushed = false;
    if (evt == EventPopup::EVENT_STARTUP) {
        Level::LoadLevel(profile->current_level, true, true);
        // The negated comparison makes a week_reward equal to the current time count as due.
        if (!week_reward_showed && !(profile->week_reward > Engine::DateTime::Now())) {
            week_reward_showed = true;
            ui->StackPage(Pages::WeekReward);
            pushed = true;
        }
        if (profile->current_level > 9 && !profile->done_quest) {
            ui->StackPage(Pages::DailyQuest);
            pushed = true;
        }
    }
    if (profile->Count("life") <= 0) {
        // MoreGames is pushed second, so it appears before NotEnoughLifes. At startup with no
        // lives, level 12 and an unfinished quest, the stack grows DailyQuest, NotEnoughLifes,
        // MoreGames, and MoreGames opens first.
        ui->StackPage(Pages::NotEnoughLifes);
        ui->StackPage(Pages::MoreGames);
        pushed = true;
    }
    if (pushed) {
        // The level-start popup may still be opening; a page change during it would be dropped.
        co_await Utils::Utils::WaitFor(settled, 0);
        ui->ShowPreviousPage();
    }
}

}  // namespace Kestrel
