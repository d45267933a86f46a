/*
 * Creates the objects that carry the interface, the board camera and the board input, and
 * registers makers for things built later. The behaviours are looked up by name when a page
 * element asks for one, and the cursor is built from its template on demand. The functions do not
 * call one another; the caller links them by passing the camera on to AddBoardControl.
 */
#include "game/scene/session_scene.h"

#include "engine/camera.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/rendering.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board/field_area.h"
#include "game/board/field_background.h"
#include "game/board/game_camera.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/session/control_assistant.h"
#include "game/session/duel_target_panel.h"
#include "game/session/game_cursor.h"
#include "game/session/teds_hand.h"
#include "game/session/score_bar.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {

// Call it once: onShowPage belongs to the class and not to this object, so another call would add
// a second listener.
UIAssistant* AddInterface(Engine::World& world) {
    Engine::GameObject* root = world.CreateUIObject("UIAssistant");
    root->AddComponent<Engine::Canvas>();
    UIAssistant* ui = root->AddComponent<UIAssistant>();
    // The profile is saved on every page change.
    UIAssistant::onShowPage.AddListener([](const std::string& page) { ProfileAssistant::OnPageShown(page); });
    return ui;
}

GameCamera* AddBoardCamera(Engine::World& world) {
    Engine::GameObject* go = world.CreateGameObject("GameCamera");
    go->tag = "MainCamera";
    go->transform->SetPosition(GameCamera::hiddenPosition);
    go->AddComponent<Engine::Camera>();
    return go->AddComponent<GameCamera>();
}

ControlAssistant* AddBoardControl(Engine::World& world, GameCamera* camera) {
    ControlAssistant* control = world.CreateGameObject("ControlAssistant")->AddComponent<ControlAssistant>();
    // `camera` only tells whether there is one; the camera that is used comes from the static
    // GameCamera::cam. With null, controlCamera is left alone.
    if (camera) control->controlCamera = GameCamera::cam;
    return control;
}

void RegisterInterfaceBehaviours() {
    PageTable::RegisterBehaviour("ScoreBar", [](Engine::GameObject& go, const Engine::Json&, std::string*) {
        go.AddComponent<ScoreBar>();
        return true;
    });
    PageTable::RegisterBehaviour("FieldArea", [](Engine::GameObject& go, const Engine::Json&, std::string*) {
        go.AddComponent<FieldArea>();
        return true;
    });
    PageTable::RegisterBehaviour("FieldBackground", [](Engine::GameObject& go, const Engine::Json& params, std::string* error) {
        float range = 0;
        if (params.contains("rectRange")) {
            // A missing "rectRange" means 0, while -1 or the text "2" is refused with a reason.
            // The test comes before AddComponent, so a refused element gets no FieldBackground.
            if (!params["rectRange"].is_number() || params["rectRange"].get<double>() < 0) {
                if (error) *error = "\"rectRange\" must be a number, 0 or more";
                return false;
            }
            range = params["rectRange"].get<float>();
        }
        go.AddComponent<FieldBackground>()->rectRange = range;
        return true;
    });
    PageTable::RegisterBehaviour("DuelTargetPanel", DuelTargetPanel::Build);
}

void RegisterSessionTemplates(Engine::ContentAssistant& content) {
    content.Register("GameCursor", [](Engine::World& world) {
        Engine::GameObject* go = world.CreateGameObject("GameCursor");
        // Inactive while it is put together, so the cursor becomes active only once its sprite,
        // size and behaviour are in place.
        go->SetActive(false);
        auto* sprite = go->AddComponent<Engine::SpriteRenderer>();
        sprite->sprite = "GameCursor";
        sprite->sortingLayerName = "Foreground";
        // One cell's spacing is used for both width and height, so the marker is a square; without
        // ProjectParameters it measures 0.7 by 0.7.
        const float offset = ProjectParameters::main ? ProjectParameters::main->slot_offset : 0.7f;
        sprite->size = {offset, offset};
        go->AddComponent<GameCursor>();
        go->SetActive(true);
        return go;
    });
    TedsHand::RegisterTemplate(content);
}

}  // namespace Kestrel
