#pragma once
// One entry of the goal list: shows what is left of one goal (and a check mark once it is done),
// and serves as the landing place of the pieces that fly to it. Entries are named "Target" plus
// the key their pieces ask for: a colour name, "Boss", "Stone", "BunnyChip", the sugar drop's
// name ("Sugar") or "Lollipop".
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/math.h"
#include "engine/object.h"
#include "game/board/level_profile.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
class Transform;
class Tween;
}  // namespace Engine

class TargetMission : public Engine::Component {
public:
    FieldTarget target = FieldTarget::None;
    int32_t id = -1;      // chip colour id, for Color entries
    bool update = true;   // refresh the label now and then, and take pieces in
    // On the page before a level: the goal as the level sets it, not as the last play left it.
    bool preview = false;
    Engine::Ref<Engine::GameObject> checkBox;
    Engine::Ref<Engine::Text> text;
    float lastTime = 0;
    float delay = 0.3f;

    // Landing places by object name.
    static inline std::map<std::string, Engine::Ref<Engine::Transform>, std::less<>> targetTrans;

    // The landing place registered as "Target" + name, or none.
    static Engine::Transform* GetTargetItem(std::string_view name);
    // Where a landing place is in the board's world, as the board camera sees it (landing places
    // are interface elements).
    static Engine::Vector3 TargetPosition(const Engine::Transform* item);
    // Carries a collected piece to a landing place over half a second to a second, easing in and
    // out; wait on the tween's WaitForCompletion.
    static std::shared_ptr<Engine::Tween> FlyTo(Engine::Transform* piece, const Engine::Transform* item);

    void UpdateLabel();
    // What a goal asks for before play, from the level's description alone: the first star's
    // score, the blockers or layers laid out, the pieces to collect.
    static int32_t PreviewCount(const LevelProfile& level, FieldTarget goal, int32_t colourId);

    void OnEnable() override;
    void Update() override;

    // The page element's behaviour: {"type": "TargetMission", "target": "Color", "id": 0,
    // "update": true, "checkBox": "Check", "text": "Count"} (the last two name children).
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
