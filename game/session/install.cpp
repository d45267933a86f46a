/*
 * Wires a match session into a scene: it adds the two controllers, has the session parse three
 * JSON tables, registers the cursor object, the page actions and a page behaviour, and sets the
 * callbacks through which profile code reaches the level. The session is created first because the
 * table loaders and the sync callbacks capture it. The page actions look up the singletons on each
 * call instead, so they do nothing while there is no session.
 */
#include "game/session/install.h"

#include "engine/camera.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/scene_context.h"
#include "engine/world.h"
#include "game/board/game_camera.h"
#include "game/board/level_profile.h"
#include "game/profile/project_parameters.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "game/session/boss_ai.h"
#include "game/session/control_assistant.h"
#include "game/session/game_cursor.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {
namespace {
void RegisterCursor(Engine::ContentAssistant& content) {
    content.Register("GameCursor", [](Engine::World& world) {
        Engine::GameObject* go = world.CreateGameObject("GameCursor");
        go->SetActive(false);
        auto* sprite = go->AddComponent<Engine::SpriteRenderer>();
        sprite->sprite = "GameCursor";
        sprite->sortingLayerName = "Foreground";
        const float offset = ProjectParameters::main ? ProjectParameters::main->slot_offset : 0.7f;
        sprite->size = {offset, offset};
        // Added after the renderer, since GameCursor::Awake looks that component up on the same
        // object.
        go->AddComponent<GameCursor>();
        go->SetActive(true);
        return go;
    });
}

void RegisterActions() {
    using UIElements::RegisterAction;
    // Back to the board from a popup over it, only while the level is on.
    RegisterAction("Resume", [](const std::string&) {
        if (UIAssistant* ui = UIAssistant::main; ui && SessionAssistant::main && SessionAssistant::main->isPlaying)
            ui->ShowPage(Pages::Field);
    });
    // The in-level pause and settings controls, which open only while the player may act.
    RegisterAction("ShowPausePopup", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main) s->ShowPausePopup();
    });
    RegisterAction("ShowSettingPopup", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main) s->ShowSettingPopup();
    });
    RegisterAction("Continue", [](const std::string&) {
        // A press is dropped, not queued, while the panels have not settled.
        if (SessionAssistant* s = SessionAssistant::main; s && CPanel::Settled()) s->Continue();
    });
    RegisterAction("AddExtraTime", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main; s && CPanel::Settled()) s->AddExtraTime();
    });
    RegisterAction("RestartLevel", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main) s->RestartLevel();
    });
}
}  // namespace

SessionAssistant& InstallSession(Engine::SceneContext& scene, GameCamera& camera) {
    SessionAssistant* session = scene.AddController<SessionAssistant>("SessionAssistant");
    // The table callbacks hold the raw session pointer, so the session must outlive every call of
    // them.
    scene.LoadTable("config/chip_infos.json", true,
                    [session](const std::string& text, std::string* error) { return session->LoadChipInfos(text, error); });
    scene.LoadTable("config/combinations.json", true,
                    [session](const std::string& text, std::string* error) { return session->LoadCombinations(text, error); });
    scene.LoadTable("config/mixes.json", true,
                    [session](const std::string& text, std::string* error) { return session->LoadMixes(text, error); });
    ControlAssistant* control = scene.AddController<ControlAssistant>("ControlAssistant");
    control->controlCamera = camera.gameObject->GetComponent<Engine::Camera>();
    RegisterCursor(scene.content);
    RegisterActions();
    PageTable::RegisterBehaviour("BossAI", BossAI::Build);
    // Evaluated at each call, so the answer follows level changes; nullopt means that no level is
    // loaded.
    UserProfile::loadedLevel = []() -> std::optional<int> {
        if (!LevelProfile::main) return std::nullopt;
        return LevelProfile::main->level;
    };
    if (SyncAssistant* sync = SyncAssistant::main) {
        // The callbacks hold a Ref and test it: with an empty Ref testMode answers false and
        // setMoveCountAdj does nothing.
        Engine::Ref<SessionAssistant> s(session);
        sync->testMode = [s] { return s && s->TestMode; };
        sync->setMoveCountAdj = [s](int moves) {
            if (!s) return;
            // Both fields are written because Reset overwrites moveCountAdj from the configured
            // value when a later level is set up. movesCount is left alone, so the moves of the
            // running level do not change.
            s->configuredMoveCountAdj = moves;
            s->moveCountAdj = moves;
        };
    }
    return *session;
}

}  // namespace Kestrel
