/*
 * Registers a factory for each piece name, so that content can create pieces by name. A factory
 * looks its kind up again when it runs, builds the object and returns it active, or returns null
 * if the kind is unknown or its logic cannot be added.
 */
#include "game/pieces/chip_templates.h"

#include <set>
#include <string>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/pieces/chip.h"
#include "game/pieces/ichip_logic.h"
#include "game/pieces/piece_kinds.h"

namespace Kestrel {
using Engine::GameObject;
using Engine::World;

namespace {
void RegisterPiece(Engine::ContentAssistant& content, const std::string& name, const std::string& kindName, int id) {
    content.Register(name, [name, kindName, id](World& world) -> GameObject* {
        const PieceKind* kind = PieceKinds::Find(kindName);
        if (!kind || !kind->addLogic) return nullptr;
        GameObject* go = world.CreateGameObject(name);
        // Kept inactive until all components are on, because Chip::Awake looks up the animation,
        // the renderer and the logic.
        go->SetActive(false);
        go->AddComponent<Engine::SkeletonAnimation>()->skeletonName = name;
        go->AddComponent<Engine::MeshRenderer>()->sortingLayerName = "Chips";
        go->AddComponent<Chip>()->id = id;
        if (!kind->addLogic(*go)) {
            world.DestroyImmediate(go);
            return nullptr;
        }
        go->SetActive(true);
        return go;
    });
}
}  // namespace

void RegisterChipTemplates(Engine::ContentAssistant& content, const std::vector<SessionAssistant::ChipInfo>& chipInfos) {
    std::set<std::string> done;
    for (const auto& info : chipInfos) {
        const PieceKind* kind = PieceKinds::Find(info.contentName);
        // A repeated name is registered once, from its first entry.
        if (!done.insert(info.contentName).second || !kind || !kind->addLogic) continue;
        // The index gives both suffix and id: 2 makes "SimpleChipYellow" with id 2.
        if (info.color)
            for (size_t i = 0; i < Chip::chipTypes.size(); ++i)
                RegisterPiece(content, info.contentName + std::string(Chip::chipTypes[i]), info.contentName,
                              static_cast<int>(i));
        else
            RegisterPiece(content, info.contentName, info.contentName, Chip::uncoloredId);
    }
}

}  // namespace Kestrel
