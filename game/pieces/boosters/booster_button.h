#pragma once
// A booster button of the level's interface. Pressing it on a still board opens the booster's
// page and creates the booster's logic object, which does the rest; without the item it opens the
// booster shop instead. It shows its locked look until the level it unlocks at.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "game/utils/enum_common.h"
#include "game/board/level_profile.h"

namespace Kestrel {

namespace Engine {
class Button;
class GameObject;
class Text;
}  // namespace Engine

class BoosterButton : public Engine::Component {
public:
    enum class BoosterButtonType : int32_t { Page = 0, Use = 1, Tutorial = 2 };

    // The booster last pressed (shop buttons set it too) and the kind of its button; a booster
    // used while the kind is Tutorial costs nothing.
    static inline std::string boosterSelectedId;
    static inline BoosterButtonType bbtype = BoosterButtonType::Tutorial;

    std::string logic_content;
    std::string boosterItemId;
    BoosterButtonType type = BoosterButtonType::Page;
    std::string value;  // what UseItem sends to this object
    int32_t limit_level = 0;
    Engine::Ref<Engine::GameObject> active;
    Engine::Ref<Engine::GameObject> inactive;
    Engine::Ref<Engine::Text> txtLimitLevel;
    std::vector<Limitation> limitationMask;
    Engine::Ref<Engine::Button> bnt;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void OnClick();
    // Sends `value` to this object: "OnClick" presses the button, "UseItem" confirms the booster
    // page held by the same object. Any other name finds no receiver and does nothing.
    void UseItem();

private:
    uint64_t clickToken_ = 0;
};

}  // namespace Kestrel

template <>
struct Kestrel::Utils::EnumTraits<Kestrel::BoosterButton::BoosterButtonType> {
    using T = Kestrel::BoosterButton::BoosterButtonType;
    static constexpr std::pair<std::string_view, T> members[] = {
        {"Page", T::Page}, {"Use", T::Use}, {"Tutorial", T::Tutorial}};
};
