/*
 * Fills the main scene with what pieces need: an animation controller with its skeleton table,
 * then the registries of kinds and templates. The templates go into the scene's content.
 */
#include "game/pieces/install.h"

#include "engine/scene_context.h"
#include "game/pieces/animation_assistant.h"
#include "game/pieces/boosters/booster_templates.h"
#include "game/pieces/chip_templates.h"
#include "game/pieces/effects/effect_templates.h"
#include "game/pieces/piece_kinds.h"
#include "game/pieces/skeleton_table.h"
#include "game/profile/project_parameters.h"

namespace Kestrel {

void InstallPieces(Engine::SceneContext& scene, const std::vector<SessionAssistant::ChipInfo>& chipInfos) {
    AnimationAssistant* animation = scene.AddController<AnimationAssistant>("AnimationAssistant");
    const float slotOffset = ProjectParameters::main->slot_offset;
    // Pointer and offset are captured by value, so the callback needs nothing from this call's
    // stack. An empty table reports failure.
    scene.LoadTable("config/skeletons.json", true, [animation, slotOffset](const std::string& text, std::string* error) {
        animation->skeletonDataAssets = RegisterSkeletonTable(text, slotOffset, error);
        return !animation->skeletonDataAssets.empty();
    });
    // Must precede the chip templates, which exist only for kinds registered by then.
    RegisterPieceKinds();
    RegisterChipTemplates(scene.content, chipInfos);
    RegisterBoosterTemplates(scene.content, slotOffset, scene.errors);
    RegisterEffectTemplates(scene.content);
}

}  // namespace Kestrel
