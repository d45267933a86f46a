#pragma once
// One day of the login calendar: the goods of its bundle, and its stamp once claimed. An entry's
// place among its siblings is its day (0 to 6).
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/profile/reward_types.h"

namespace Kestrel::Engine {
class GameObject;
class Text;
class Transform;
}  // namespace Kestrel::Engine

namespace Kestrel {

class WeekBonus : public Engine::Component {
public:
    static constexpr int slotCount = 3;  // pieces a day can show

    Engine::Ref<Engine::Transform> items;  // one slot per piece: "txtCount" and one icon per item
    Engine::Ref<Engine::GameObject> stamp;
    Engine::Ref<Engine::Text> label;  // "Day 3"

    int Day() const;
    void OnEnable() override { Refresh(); }
    void Refresh();
    // The calendar has paid `bundle` for day `day`: that day's entry stamps itself and sends the
    // goods flying, one after another.
    void onClaim(const BundleReward& bundle, int day);

    // {"type": "WeekBonus"}: the day's parts are made inside the element (about 190 x 230).
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    Engine::Routine FlyPieces(BundleReward bundle);
};

}  // namespace Kestrel
