#pragma once
// A treasure chest on the level map carrying a map reward. Pressing it (not through the
// interface) shows its prize, or "NeedMoreClear" while its level is not reached yet. The map
// makes chests from the "Reward" template.
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "game/profile/reward_types.h"

namespace Kestrel::Engine {
class GameObject;
class Collider2D;
class World;
}  // namespace Kestrel::Engine

namespace Kestrel {

class Bonus : public Engine::Component {
public:
    MapReward reward;
    Engine::Ref<Engine::GameObject> sparkle;
    Engine::Ref<Engine::Collider2D> area;  // where a press counts

    // The chests on the map now, in the order they appeared.
    static std::vector<Bonus*> All();
    // Removes the first chest of `level` from the map; false when there is none.
    static bool RemoveTreasure(int level);

    // What a press does: the prize goes on the reward page, which is shown once the level is
    // reached.
    void Press();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The "Reward" template: a chest with its sparkle and press area, in map units (one unit is
    // about a level button).
    static Engine::GameObject* MakeTemplate(Engine::World& world);

private:
    static inline std::vector<Bonus*> shown_;
    bool pressed_ = false;
    bool PointerOnChest() const;
};

}  // namespace Kestrel
