#include "game/flow/game_flow.h"

#include "engine/input.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_assistant.h"
#include "game/rewards/bonus_tab.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {

void GameFlow::Awake() { main = this; }

void GameFlow::OnDestroy() {
    if (main == this) main = nullptr;
}

bool GameFlow::Begin(PlayList list, std::string* error) {
    list_ = std::move(list);
    if (list_.levels.empty() || list_.current >= list_.levels.size()) {
        if (error) *error = "no level to play";
        return false;
    }
    const std::shared_ptr<LevelProfile>& level = list_.levels[list_.current];
    std::string why;
    if (!FieldAssistant::CanBuild(*level, &why)) {
        if (error) *error = "level " + std::to_string(level->level) + " cannot be built: " + why;
        return false;
    }
    // The life clock and the first-start grant; no cloud sync runs before it yet.
    if (ProfileAssistant* profile = ProfileAssistant::main) profile->StartCoroutine(profile->OnProfileStart());
    LevelProfile::main = level;
    if (ProfileAssistant::HasLifeToPlay()) {
        if (FieldAssistant* field = FieldAssistant::main) field->StartLevel();
    } else if (UIAssistant* ui = UIAssistant::main) {
        ui->ShowPage(Pages::NotEnoughLifes);
    }
    return true;
}

void GameFlow::PlayNextLevel() {
    if (!CPanel::Settled() || list_.levels.empty()) return;
    const size_t next = (list_.current + 1) % list_.levels.size();
    // A treasure waiting on the next level is offered first; claiming it opens that level.
    if (BonusTab::OfferMapTreasure(list_.levels[next]->level)) return;
    OpenLevel(next);
}

bool GameFlow::PlayLevel(int number) {
    for (size_t i = 0; i < list_.levels.size(); ++i)
        if (list_.levels[i]->level == number) {
            OpenLevel(i);
            return true;
        }
    return false;
}

void GameFlow::OpenLevel(size_t index) {
    list_.current = index;
    if (SessionAssistant* session = SessionAssistant::main) {
        session->StopAllCoroutines();
        session->isPlaying = false;
    }
    if (FieldAssistant* field = FieldAssistant::main) field->RemoveField();
    LevelProfile::main = list_.levels[list_.current];
    if (!ProfileAssistant::HasLifeToPlay()) {
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::NotEnoughLifes);
    } else if (LevelProfile::main->limitation == Limitation::Time) {
        if (FieldAssistant* field = FieldAssistant::main) field->StartLevel();
    } else if (UIAssistant* ui = UIAssistant::main) {
        ui->ShowPage(Pages::LevelSelectedPopup);
    }
}

void GameFlow::StartLevel() {
    FieldAssistant* field = FieldAssistant::main;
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
    const SessionAssistant* session = SessionAssistant::main;
    if (!ui || !session || !session->isPlaying || !CPanel::Settled()) return;
    if (ui->CurrentPage == Pages::Field)
        ui->ShowPage(Pages::Pause);
    else if (ui->CurrentPage == Pages::Pause || ui->CurrentPage == Pages::SettingsInGame)
        ui->ShowPage(Pages::Field);
}

}  // namespace Kestrel
