#pragma once
// A start booster button of the level-start popup. Equipped boosters are kept in one list for the
// rest of the run; every board built places one start booster per equipped id, and an id stays
// equipped from level to level while the player still holds the item.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class Button;
class GameObject;
class Text;
}  // namespace Engine

class SUBoosterButton : public Engine::Component {
public:
    // Ids of the equipped start boosters, in the order they were equipped.
    static inline std::vector<std::string> bag;

    std::string boosterItemId;
    int32_t limit_level = 0;
    Engine::Ref<Engine::GameObject> active;
    Engine::Ref<Engine::GameObject> inactive;
    Engine::Ref<Engine::Text> txtLimitLevel;
    Engine::Ref<Engine::GameObject> selected;
    Engine::Ref<Engine::GameObject> unselected;
    Engine::Ref<Engine::GameObject> boosterTitle;  // shared by the popup's buttons
    Engine::Ref<Engine::Text> boosterDesc;
    Engine::Ref<Engine::Button> button;

    bool equiped() const { return _equiped; }
    void SetEquiped(bool value);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnClick();
    // Un-equips without the rest of a click (for a booster locked on this level).
    void Unequip();

    // Places the start boosters of `bag` under `parent` (the board's root), in order. An id with
    // no start booster kind places nothing.
    static void Generate(Engine::GameObject* parent);
    // The template of a start booster id, or "" for an id that names none.
    static std::string ContentName(std::string_view id);

private:
    bool _equiped = false;
    uint64_t clickToken_ = 0;
    void ShowTitle();
    void ShowDescription();
};

}  // namespace Kestrel
