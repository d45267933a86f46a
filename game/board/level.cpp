/*
 * Fills the level registry from resource files or from the profiles of a stage, and opens a
 * registered level by making it LevelProfile::main and choosing the page to show. LoadLevel only
 * looks levels up, so RegisterAuthoredLevels or ReplaceStage has to fill the registry first.
 * OpenLevel works from LevelProfile::main alone and does not read the registry.
 */
#include "game/board/level.h"

#include <string>

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/page_names.h"

namespace Kestrel {

bool Level::LoadLevel(int32_t key, bool showPage, bool stackShow) {
    if (!CPanel::Settled()) return false;
    const auto it = all.find(key);
    if (it == all.end()) return false;
    LevelProfile::main = it->second;
    // The profile is already selected here, so this false leaves LevelProfile::main changed, while
    // the two earlier ones leave it as it was.
    if (!showPage) return false;
    return OpenLevel(stackShow);
}

bool Level::OpenLevel(bool stackShow) {
    const std::shared_ptr<LevelProfile> level = LevelProfile::main;
    if (!level) return false;
    UIAssistant* ui = UIAssistant::main;
    auto show = [ui, stackShow](const char* page) {
        if (!ui) return;
        if (stackShow)
            ui->StackPage(page, true);
        else
            ui->ShowPage(page);
    };
    if (!ProfileAssistant::HasLifeToPlay()) {
        show(Pages::NotEnoughLifes);
    } else if (level->limitation == Limitation::Time) {
        if (FieldAssistant* field = FieldAssistant::main) field->StartLevel();
    } else {
        show(Pages::LevelSelectedPopup);
        // The popup tutorial needs the tutorial part to say which one to show.
        const SessionAssistant* session = SessionAssistant::main;
        if (!stackShow && level->tutorial_outer != TutorialPageOuterType::NONE && ui && session &&
            session->hooks.storeOuterTutorial) {
            session->hooks.storeOuterTutorial(level->tutorial_outer);
            ui->SetPanelVisible(Pages::Tutorial_Outer, true);
        }
    }
    return true;
}

void Level::ReplaceStage(const std::vector<std::shared_ptr<LevelProfile>>& levels) {
    // try_emplace keeps what is there, so the old stage has to go first or its profiles would win
    // over new ones with the same number.
    std::erase_if(all, [](const auto& entry) { return entry.first != tournamentLevel; });
    for (const std::shared_ptr<LevelProfile>& level : levels)
        if (level) all.try_emplace(level->level, level);
}

void Level::RegisterAuthoredLevels() {
    const std::vector<std::string> files = Engine::Application::ListResources(authoredFolder);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i];
        std::string text, reason;
        Engine::Json json;
        std::shared_ptr<LevelProfile> profile;
        if (Engine::Application::ReadResource(path, text) && Engine::ParseJson(text, json, &reason))
            profile = FieldAssistant::JsonToLevelProfile(json, &reason);
        if (!profile) {
            Engine::Log::Warning(path + " is not a level and is skipped" + (reason.empty() ? "" : ": " + reason));
            continue;
        }
        // The position counts each listed file, so a skipped or timed file leaves a gap: when the
        // second of three files is timed, the others get 1 and 3 and it gets 0.
        const int32_t key = profile->limitation == Limitation::Time ? tournamentLevel : static_cast<int32_t>(i) + 1;
        all.try_emplace(key, std::move(profile));
    }
}

}  // namespace Kestrel
