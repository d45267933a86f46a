/*
 * Wires the board into the main scene. InstallBoard creates the assistant and connects it to the
 * cloud sync, adds the camera, registers two sets of templates that share one cell spacing, and
 * registers the page behaviours. SyncAssistant::main and ProjectParameters::main have to exist by
 * then: the sync hooks are set on the first, and the spacing is read from the second.
 */
#include "game/board/install.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/scene_context.h"
#include "engine/world.h"
#include "game/board/board_templates.h"
#include "game/board/element_templates.h"
#include "game/board/field_area.h"
#include "game/board/field_assistant.h"
#include "game/board/field_background.h"
#include "game/board/game_camera.h"
#include "game/profile/project_parameters.h"
#include "game/profile/sync_assistant.h"
#include "game/shell/page_table.h"

namespace Kestrel {
namespace {
GameCamera& AddBoardCamera(Engine::SceneContext& scene) {
    Engine::GameObject* go = scene.world.CreateGameObject("GameCamera");
    go->tag = "MainCamera";
    // Starts at the hidden position, where the camera waits until ShowField slides it in.
    go->transform->SetPosition(GameCamera::hiddenPosition);
    // Added before GameCamera, whose Awake looks the Camera up on the same object.
    go->AddComponent<Engine::Camera>();
    GameCamera* camera = go->AddComponent<GameCamera>();
    scene.controllers.Add(camera);
    return *camera;
}

void RegisterBehaviours() {
    PageTable::RegisterBehaviour("FieldArea", [](Engine::GameObject& go, const Engine::Json&, std::string*) {
        go.AddComponent<FieldArea>();
        return true;
    });
    PageTable::RegisterBehaviour("FieldBackground", [](Engine::GameObject& go, const Engine::Json& params, std::string* error) {
        float range = 0;
        // A missing value leaves the range at 0, which means no random offset; text or a negative
        // number is refused before the component is added.
        if (params.contains("rectRange")) {
            if (!params["rectRange"].is_number() || params["rectRange"].get<double>() < 0) {
                if (error) *error = "\"rectRange\" must be a number, 0 or more";
                return false;
            }
            range = params["rectRange"].get<float>();
        }
        go.AddComponent<FieldBackground>()->rectRange = range;
        return true;
    });
}

// The episode store as the cloud sync reaches it: the episode versions the remote configuration
// announces, the stage loaded at the start of play, and the update a level file may ask for.
void ConnectSync(FieldAssistant& field) {
    // Set even without a sync assistant; the two hooks below need one.
    FieldAssistant::onNeedsUpdate = [] { SyncAssistant::NeedtoUpdate(true); };
    SyncAssistant* sync = SyncAssistant::main;
    if (!sync) return;
    // The hooks hold a Ref, so once the assistant is destroyed they do nothing, and loadEpisode
    // returns an empty handle.
    Engine::Ref<FieldAssistant> f(&field);
    sync->updateEpisodeVer = [f](const std::string& versions) {
        if (f) f->UpdateEpisodeVer(versions);
    };
    sync->loadEpisode = [f](int stage) { return f ? f->LoadEpisode(stage) : Engine::RoutineHandle(); };
}
}  // namespace

GameCamera& InstallBoard(Engine::SceneContext& scene) {
    ConnectSync(*scene.AddController<FieldAssistant>("FieldAssistant"));
    GameCamera& camera = AddBoardCamera(scene);
    const float slotOffset = ProjectParameters::main->slot_offset;
    RegisterBoardTemplates(scene.content, slotOffset);
    RegisterElementTemplates(scene.content, slotOffset);
    RegisterBehaviours();
    return camera;
}

}  // namespace Kestrel
