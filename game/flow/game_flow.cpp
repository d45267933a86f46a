/*
 * Carries the game from one page or level to the next, through the static main pointers of the
 * profile, the board, the session and the pages. Both ways of starting without the title, a set of
 * levels or a named page, run the sync and prepare the profile before anything is shown. Most of
 * these pointers are tested before use, so a step whose controller is absent is skipped.
 */
#include "game/flow/game_flow.h"

#include <algorithm>

#include "engine/input.h"
#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
// Stage 0 stands in while there is no profile.
int PlayerStage() {
    const ProfileAssistant* profile = ProfileAssistant::main;
    return profile && profile->local_profile ? profile->local_profile->CurrentStage() : 0;
}
}  // namespace

void GameFlow::Awake() { main = this; }

// The test keeps a flow that is destroyed late from clearing the pointer of one that has since
// replaced it.
void GameFlow::OnDestroy() {
    if (main == this) main = nullptr;
}

void GameFlow::ShowTitle() {
    if (SyncAssistant* sync = SyncAssistant::main)
        sync->StartTitle();
    else if (UIAssistant* ui = UIAssistant::main)
        ui->ShowPage(Pages::TitleUI);
}

void GameFlow::SyncAtStart() {
    if (SyncAssistant* sync = SyncAssistant::main) sync->SynchronizeAsync(false);
}

void GameFlow::PrepareProfile() {
    if (ProfileAssistant* profile = ProfileAssistant::main) profile->PrepareProfile();
}

bool GameFlow::PlayLevels(const std::vector<std::shared_ptr<LevelProfile>>& levels, std::optional<int> first,
                          std::string* error) {
    std::vector<std::shared_ptr<LevelProfile>> sorted = levels;
    // Null entries go first, because the sort and the search below read through each pointer.
    std::erase(sorted, nullptr);
    if (sorted.empty()) {
        if (error) *error = "no level to play";
        return false;
    }
    // Stable, so of two levels with the same number the one given earlier is found first. Without
    // a requested number the lowest one starts: levels 7, 3, 5 begin at 3.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->level < b->level; });
    const int number = first.value_or(sorted.front()->level);
    auto it = std::find_if(sorted.begin(), sorted.end(), [number](const auto& l) { return l->level == number; });
    if (it == sorted.end()) {
        if (error) *error = "the file has no level " + std::to_string(number);
        return false;
    }
    std::string why;
    // The last check that can fail, made before the registry, the profile or the current level is
    // touched; a refused set of levels leaves the game as it was.
    if (!FieldAssistant::CanBuild(**it, &why)) {
        if (error) *error = "level " + std::to_string(number) + " cannot be built: " + why;
        return false;
    }
    Level::ReplaceStage(sorted);
    SyncAtStart();
    PrepareProfile();
    // Set even when no life is left, so the chosen level is already current when the lives page
    // shows.
    LevelProfile::main = *it;
    // A level file is played at once (the next ones open as the map opens a level).
    if (!ProfileAssistant::HasLifeToPlay()) {
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::NotEnoughLifes);
    } else if (FieldAssistant* field = FieldAssistant::main) {
        field->StartLevel();
    }
    return true;
}

Engine::RoutineHandle GameFlow::OpenPage(std::string page) { return StartCoroutine(OnOpenPage(std::move(page))); }

// The page name is taken by value because the coroutine outlives the call that started it. The
// stage is loaded and the users processed before the page opens, each awaited in turn, so the page
// finds both done.
Engine::Routine GameFlow::OnOpenPage(std::string page) {
    SyncAtStart();
    if (FieldAssistant* field = FieldAssistant::main) {
        Engine::RoutineHandle stage = field->LoadEpisode(PlayerStage());
        co_await stage;
    }
    if (ProfileAssistant::preProcessUsers) {
        Engine::RoutineHandle users = ProfileAssistant::preProcessUsers();
        co_await users;
    }
    PrepareProfile();
    co_await Utils::Utils::WaitFor(CPanel::Settled, 0);
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page, true, true);
}

void GameFlow::StartLevel() {
    FieldAssistant* field = FieldAssistant::main;
    // A press while the panels are still moving is dropped, not queued.
    if (!field || !LevelProfile::main || !CPanel::Settled()) return;
    if (!ProfileAssistant::HasLifeToPlay()) {
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::NotEnoughLifes);
        return;
    }
    field->StartLevel();
}

void GameFlow::Update() {
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::Escape) && !Engine::Input::GetKeyDown(Engine::KeyCode::P)) return;
    UIAssistant* ui = UIAssistant::main;
    SessionAssistant* session = SessionAssistant::main;
    // Outside a running level, or during a page change, the key does nothing here. From the field
    // it pauses; from the pause or the in-game settings it goes straight back to the field.
    if (!ui || !session || !session->isPlaying || !CPanel::Settled()) return;
    if (ui->CurrentPage == Pages::Field)
        session->ShowPausePopup();
    else if (ui->CurrentPage == Pages::Pause || ui->CurrentPage == Pages::SettingsInGame)
        ui->ShowPage(Pages::Field);
}

}  // namespace Kestrel
