#pragma once
// The button of one costume: rents it for the player, or, signed in to the social network,
// offers it as a present (the recipients are chosen on the "Gift" page). While the player's
// rental runs it shows the time left as days:hours:minutes:seconds and switches that off by
// itself when the rental ends.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class Button;
class DateTime;
class Text;
}  // namespace Engine

// The costume chosen for a present, and its price.
struct CostumeProd {
    std::string goodId;
    int32_t seedsCount = 0;
};

class CostumeButton : public Engine::Component {
public:
    static inline CostumeProd costumeInfo;

    std::string goodId;
    int32_t seedsCount = 0;
    Engine::Ref<Engine::Text> RemainTime;
    Engine::Ref<Engine::Text> price;  // the price label, when the button has one
    Engine::Ref<Engine::Button> button;  // found (or added) on creation
    bool update = false;
    float lastTime = 0;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    // Shows whether the player's rental runs, and for how long yet.
    void Refresh();
    void UpdateLabel();
    void OnPress();
    // The cloud save of a costume bought for the player, then the button and the map show it.
    Engine::Routine AfterPurchase();

    // "dd:hh:mm:ss" of a time left in whole seconds.
    static std::string FormatRemaining(int64_t seconds);

private:
    uint64_t clickToken_ = 0;
    Engine::RoutineHandle saving_;
    // When the player's rental of this costume ends, if the player ever rented it.
    const Engine::DateTime* RentalEnd() const;
};

}  // namespace Kestrel
