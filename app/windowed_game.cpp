#include "app/windowed_game.h"

#include "app/level_runner.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"

namespace Kestrel::App {
namespace {
constexpr const char* kShippedList = "levels/play/levels.json";

bool Settled() { return CPanel::uiAnimation == 0; }

// Escape (the phone's back button) pauses the level and closes the pause again.
class KeyShortcuts : public Engine::Component {
public:
    void Update() override {
        if (!Engine::Input::GetKeyDown(Engine::KeyCode::Escape) && !Engine::Input::GetKeyDown(Engine::KeyCode::P)) return;
        UIAssistant* ui = UIAssistant::main;
        SessionAssistant* session = SessionAssistant::main;
        if (!ui || !session || !session->isPlaying || !Settled()) return;
        if (ui->CurrentPage == "Field")
            session->ShowPausePopup();
        else if (ui->CurrentPage == "Pause" || ui->CurrentPage == "SettingsInGame")
            ui->ShowPage("Field");
    }
};
}  // namespace

bool LoadPlayList(const Options& options, PlayList& out, std::string* error) {
    out = {};
    std::string reason;
    if (options.level) {
        std::shared_ptr<LevelProfile> level = ReadLevelFile(*options.level, options.levelNumber, &reason);
        if (!level) {
            if (error) *error = reason;
            return false;
        }
        out.levels.push_back(std::move(level));
        return true;
    }
    std::string text;
    Engine::Json doc;
    if (!Engine::Application::ReadResource(kShippedList, text) || !Engine::ParseJson(text, doc, &reason) || !doc.is_object() ||
        !doc.contains("levels") || !doc["levels"].is_array()) {
        if (error) *error = std::string("the shipped levels cannot be read (") + kShippedList + (reason.empty() ? "" : ": " + reason) + ")";
        return false;
    }
    for (const auto& entry : doc["levels"]) {
        if (!entry.is_string()) continue;
        const std::string path = "levels/play/" + entry.get<std::string>();
        std::string levelText;
        Engine::Json level;
        std::string why;
        std::shared_ptr<LevelProfile> profile;
        if (Engine::Application::ReadResource(path, levelText) && Engine::ParseJson(levelText, level, &why))
            profile = FieldAssistant::JsonToLevelProfile(level, &why);
        if (!profile) {
            // One bad file leaves the others playable.
            Engine::Log::Warning(path + " cannot be played: " + (why.empty() ? "missing" : why));
            continue;
        }
        out.levels.push_back(std::move(profile));
    }
    if (out.levels.empty()) {
        if (error) *error = std::string("none of the shipped levels in ") + kShippedList + " can be played";
        return false;
    }
    return true;
}

WindowedGame::WindowedGame(PlayList list) : list_(std::move(list)) {}

WindowedGame::~WindowedGame() {
    // The action outlives this game; it must not reach into it.
    UIElements::RegisterAction("PlayNextLevel", [](const std::string&) {});
}

bool WindowedGame::Start(Engine::World& world, std::string* error) {
    scene_ = BuildMainScene(world);
    if (!scene_.errors.empty()) {
        if (error) *error = "the game's content is damaged:\n" + scene_.errors;
        return false;
    }
    world.CreateGameObject("KeyShortcuts")->AddComponent<KeyShortcuts>();
    UIElements::RegisterAction("PlayNextLevel", [this](const std::string&) { PlayNextLevel(); });
    if (list_.levels.empty()) {
        if (error) *error = "no level to play";
        return false;
    }
    std::string why;
    if (!FieldAssistant::CanBuild(*list_.levels[list_.current], &why)) {
        if (error) *error = "level " + std::to_string(list_.levels[list_.current]->level) + " cannot be built: " + why;
        return false;
    }
    // The life clock and the first-start grant; no cloud sync runs before it yet.
    if (scene_.profile) scene_.profile->StartCoroutine(scene_.profile->OnProfileStart());
    LevelProfile::main = list_.levels[list_.current];
    if (ProfileAssistant::HasLifeToPlay()) {
        scene_.field->StartLevel();
    } else if (UIAssistant* ui = UIAssistant::main) {
        ui->ShowPage("NotEnoughLifes");
    }
    return true;
}

void WindowedGame::PlayNextLevel() {
    if (!Settled() || list_.levels.empty()) return;
    list_.current = (list_.current + 1) % list_.levels.size();
    if (SessionAssistant* session = SessionAssistant::main) {
        session->StopAllCoroutines();
        session->isPlaying = false;
    }
    if (FieldAssistant* field = FieldAssistant::main) field->RemoveField();
    LevelProfile::main = list_.levels[list_.current];
    // As the level map opens a level: a timed one starts at once, a moves one on its level page.
    if (!ProfileAssistant::HasLifeToPlay()) {
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage("NotEnoughLifes");
    } else if (LevelProfile::main->limitation == Limitation::Time) {
        if (FieldAssistant* field = FieldAssistant::main) field->StartLevel();
    } else if (UIAssistant* ui = UIAssistant::main) {
        ui->ShowPage("LevelSelectedPopup");
    }
}

}  // namespace Kestrel::App
