#include "game/scene/scene_builder.h"

#include "engine/application.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/pieces/animation_assistant.h"
#include "game/pieces/piece_kinds.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/scene/board_templates.h"
#include "game/scene/booster_templates.h"
#include "game/scene/effect_templates.h"
#include "game/scene/element_templates.h"
#include "game/scene/hud_scene.h"
#include "game/scene/session_scene.h"
#include "game/scene/skeleton_table.h"
#include "game/session/session_assistant.h"
#include "game/shell/page_table.h"

namespace Kestrel {
namespace {
template <class T>
T* AddController(Engine::World& world, const char* name) {
    return world.CreateGameObject(name)->AddComponent<T>();
}

// Reads a configuration table from the content folder and hands it to `apply`; a table that is
// missing or refused is logged and noted, and the controller keeps what it had.
template <class Apply>
void LoadTable(MainScene& scene, const char* path, bool required, Apply apply) {
    std::string text;
    if (!Engine::Application::ReadResource(path, text)) {
        if (!required) return;
        std::string message = std::string(path) + " is missing";
        Engine::Log::Error(message);
        scene.errors += message + "\n";
        return;
    }
    std::string error;
    if (!apply(text, &error)) {
        std::string message = std::string(path) + " unreadable: " + error;
        Engine::Log::Error(message);
        scene.errors += message + "\n";
    }
}
}  // namespace

MainScene BuildMainScene(Engine::World& world) {
    MainScene scene;
    scene.parameters = AddController<ProjectParameters>(world, "ProjectParameters");
    scene.parameters->LoadFromContent();
    scene.profile = AddController<ProfileAssistant>(world, "ProfileAssistant");
    ProfileAssistant* profile = scene.profile;
    LoadTable(scene, "config/inventory.json", true, [profile](const std::string& text, std::string* error) {
        return profile->LoadInventory(text, error);
    });
    scene.content = AddController<Engine::ContentAssistant>(world, "ContentAssistant");
    scene.session = AddController<SessionAssistant>(world, "SessionAssistant");
    scene.field = AddController<FieldAssistant>(world, "FieldAssistant");
    scene.animation = AddController<AnimationAssistant>(world, "AnimationAssistant");
    scene.ui = AddInterface(world);
    scene.camera = AddBoardCamera(world);
    scene.control = AddBoardControl(world, scene.camera);

    SessionAssistant* session = scene.session;
    LoadTable(scene, "config/chip_infos.json", true,
              [session](const std::string& text, std::string* error) { return session->LoadChipInfos(text, error); });
    LoadTable(scene, "config/combinations.json", true,
              [session](const std::string& text, std::string* error) { return session->LoadCombinations(text, error); });
    LoadTable(scene, "config/mixes.json", true,
              [session](const std::string& text, std::string* error) { return session->LoadMixes(text, error); });
    RegisterBoosterTemplates(*scene.content, scene.parameters->slot_offset, scene.errors);
    RegisterInterfaceBehaviours();
    AddHud(world, *scene.content);
    UIAssistant* ui = scene.ui;
    LoadTable(scene, "ui/pages.json", true,
              [ui](const std::string& text, std::string* error) { return PageTable::Load(*ui, text, error); });
    const float slotOffset = scene.parameters->slot_offset;
    AnimationAssistant* animation = scene.animation;
    LoadTable(scene, "config/skeletons.json", true, [animation, slotOffset](const std::string& text, std::string* error) {
        animation->skeletonDataAssets = RegisterSkeletonTable(text, slotOffset, error);
        return !animation->skeletonDataAssets.empty();
    });

    RegisterPieceKinds();
    RegisterBoardTemplates(*scene.content, session->chipInfos, slotOffset);
    RegisterEffectTemplates(*scene.content);
    RegisterElementTemplates(*scene.content, slotOffset);
    RegisterSessionTemplates(*scene.content);
    return scene;
}

}  // namespace Kestrel
