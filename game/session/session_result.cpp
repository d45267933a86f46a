// The end of a level: the remaining moves burnt into bombs and set off, the win written to the
// profile, the loss, and starting the level again from its result page.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/random.h"
#include "engine/routine.h"
#include "game/board/field_assistant.h"
#include "game/board/game_camera.h"
#include "game/board/jam.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/ibomb.h"
#include "game/profile/achievement_events.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/server_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/tracking.h"
#include "game/profile/user_profile.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/page_names.h"

namespace Kestrel {
namespace {
void ShowPage(std::string_view page) {
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page);
}

// Looked up at each use: a cloud download replaces the profile object.
UserProfile* LiveProfile() { return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr; }

bool UnlimitedLives(const UserProfile& profile) { return profile.Count("limitlife") != 0; }

// "i_scene_win_0000": results are counted per thousand levels.
std::string ResultEventName(const char* prefix, int32_t level) {
    char block[16];
    std::snprintf(block, sizeof block, "%04d", level / 1000);
    return prefix + std::string(block);
}

// Sets a bomb off as the player's last moves do: in a new event, spreading its cell's jam.
void SetOff(Chip* bomb) {
    bomb->jamType = Jam::GetType(bomb->slot.get());
    bomb->DestroyChip();
}
}  // namespace

std::vector<Chip*> SessionAssistant::FindPowerups() const {
    std::vector<IBomb*> bombs;
    if (Engine::GameObject* root = Slot::folder.get()) root->GetComponentsInChildren(bombs);
    std::vector<Chip*> chips;
    for (IBomb* bomb : bombs)
        if (Chip* chip = bomb->GetComponent<Chip>()) chips.push_back(chip);
    return chips;
}

Engine::Routine SessionAssistant::CollapseAllPowerups() {
    auto still = [this] { return CanIWait(); };
    co_await Utils::Utils::WaitFor(still, GetDelayTime(0.1f));
    while (true) {
        std::vector<Engine::Ref<Chip>> ready;
        bool any = false;
        for (Chip* bomb : FindPowerups()) {
            any = true;
            if (!bomb->destroying) ready.emplace_back(bomb);
        }
        if (!any) {
            co_await Utils::Utils::WaitFor(still, GetDelayTime(0.15f));
            co_return;
        }
        if (!ready.empty()) {
            eventCount += 1;
            for (const Engine::Ref<Chip>& ref : ready) {
                Chip* bomb = ref.get();
                if (!bomb) continue;
                SetOff(bomb);
                // A protected bomb (under a blocker) gives the others a moment before the next.
                if (!bomb->destroying) co_await Engine::WaitForSeconds(GetDelayTime(1));
            }
        }
        co_await Utils::Utils::WaitFor(still, GetDelayTime(0.16f));
    }
}

Engine::Routine SessionAssistant::BurnLastMovesToPowerups() {
    remainMoves = movesCount;
    int32_t toMake = 0;
    if (limitationType_ == Limitation::Time) {
        toMake = static_cast<int32_t>(std::ceil(timeLeft / 3));
    } else {
        toMake = movesCount;
        isBurstTime = true;
    }
    co_await CollapseAllPowerups();

    std::vector<Engine::Ref<Chip>> made;
    while (toMake > 0) {
        toMake -= 1;
        timeLeft = std::max(timeLeft - 3, 0.f);
        movesCount -= 1;
        const char* kind = Engine::Random::Range(0, 2) == 0 ? "HLineBomb" : "VLineBomb";
        if (FieldAssistant* field = FieldAssistant::main)
            if (Chip* bomb = field->AddPowerup(kind)) {
                bomb->SetScore(5);
                made.emplace_back(bomb);
            }
        co_await Engine::WaitForSeconds(GetDelayTime(0.1f));
    }

    for (const Engine::Ref<Chip>& ref : made) {
        Chip* bomb = ref.get();
        if (!bomb || bomb->destroying) continue;
        eventCount += 1;
        SetOff(bomb);
        co_await Engine::WaitForSeconds(GetDelayTime(0.3f));
    }

    auto still = [this] { return CanIWait(); };
    co_await Utils::Utils::WaitFor(still, GetDelayTime(0.3f));
    co_await CollapseAllPowerups();
    isBurstTime = false;
}

Engine::Routine SessionAssistant::YouWinMoves() {
    AudioAssistant::Shot("YouWin");
    AudioAssistant::Shot("YouWinVoice");
    AudioAssistant::Shot("YouWinFire");
    isPlaying = false;
    const std::shared_ptr<LevelProfile> level = LevelProfile::main;
    const int32_t number = level ? level->level : 0;
    if (UserProfile* profile = LiveProfile()) {
        // The life the first move took comes back.
        if (!UnlimitedLives(*profile)) (*profile)["life"] += 1;
        if (profile->current_level == number) profile->current_level += 1;
        if (profile->GetScore(number) < score) {
            profile->SetScore(number, score);
            if (beatChecks) myrank = beatChecks(number, myrank);
        }
    }
    AchievementEvents::Register("game_win");
    if (GameCamera* camera = GameCamera::main) camera->HideField();
    co_await Engine::WaitUntil(CPanel::Settled);

    ShowPage(Pages::YouWin);
    if (UserProfile* profile = LiveProfile()) profile->AddMovesPoint(remainMoves);
    if (ServerAssistant* server = ServerAssistant::main) server->UpdateGameInfo();
    if (ProfileAssistant* profiles = ProfileAssistant::main) profiles->SaveUserInventory();
    if (SyncAssistant* sync = SyncAssistant::main) sync->SynchronizeAsync(false);
    Tracking::LogAtLevel(ResultEventName("i_scene_win_", number), {"get", "0", std::to_string(level ? level->limit : 0), std::to_string(remainMoves)});
    result = Result::Win;
}

Engine::Routine SessionAssistant::YouWinTime() {
    AudioAssistant::Shot("YouWin");
    AudioAssistant::Shot("YouWinVoice");
    AudioAssistant::Shot("YouWinFire");
    isPlaying = false;
    AchievementEvents::Register("game_win");
    // Timed play is the tournament's: the best of the turn is the tournament entry, which the
    // player's friends-data entry shares (it is the profile's own score map).
    if (UserProfile* profile = LiveProfile()) profile->SetScore(Level::tournamentLevel, score);
    if (GameCamera* camera = GameCamera::main) camera->HideField();
    co_await Engine::WaitUntil(CPanel::Settled);

    ShowPage(Pages::YouWin);
    if (ServerAssistant* server = ServerAssistant::main) server->UpdateTournamentInfo();
    if (ProfileAssistant* profiles = ProfileAssistant::main) profiles->SaveUserInventory();
    if (SyncAssistant* sync = SyncAssistant::main) sync->SynchronizeAsync(false);
    Tracking::LogEvent("i_scene_tournament", {"done"});
    result = Result::Win;
}

void SessionAssistant::ShowLosePopup() {
    AudioAssistant::Shot("YouLose");
    AudioAssistant::Shot("YouLoseVoice");
    isPlaying = false;
    // A level left before its first move costs the player nothing.
    if (isReduceLife) {
        if (UserProfile* profile = LiveProfile()) profile->SubMovesPoint(false);
        AchievementEvents::Register("game_lose");
    }
    ShowPage(Pages::YouLose);
    const std::shared_ptr<LevelProfile> level = LevelProfile::main;
    Tracking::LogAtLevel(ResultEventName("i_scene_lose_", level ? level->level : 0), {"get", "0", std::to_string(level ? level->limit : 0), "0"});
    result = Result::Lose;
}

void SessionAssistant::RestartLevel() {
    if (!CPanel::Settled()) return;
    if (FieldAssistant* field = FieldAssistant::main) field->RemoveField();
    StopAllCoroutines();
    isPlaying = false;
    Tracking::LogAtLevel("c_scene_lose", {"retry"});
    // The level in play once more, from its start page (outside the registry too: a level played
    // from a file).
    if (!Level::OpenLevel(false)) ShowPage(Pages::LevelList);
}

}  // namespace Kestrel
