#pragma once
// The gift box on the map: it opens once every `hourlyreward_hour` hours. While it waits it
// shows how long is left; when it is ready it wiggles and sparkles.
#include <string>

#include "engine/json.h"
#include "engine/object.h"
#include "game/rewards/timed_refresh.h"

namespace Kestrel::Engine {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace Kestrel::Engine

namespace Kestrel {

class HourlyBonus : public TimedRefresh {
public:
    static constexpr const char* animReady = "HourlyBonus";
    static constexpr const char* animIdle = "Idle";

    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::Transform> icon;  // what the animation moves
    Engine::Ref<Engine::Text> timer;
    Engine::Ref<Engine::GameObject> particles;
    std::string currentAnimation;

    // The gift box may be opened (its time has passed, whether or not it was on screen).
    static bool Available();
    // Hands out the next gift (no gift repeats until all were given) on the gift box page.
    static void OpenHourlyBonus();

    void OnEnable() override;
    void OnDisable() override;
    void Refresh() override;

    // {"type": "HourlyBonus", "icon": "Box", "timer": "Timer", "particles": "Sparkle"} on an
    // element whose button opens the box.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    void Animate(const char* clip);
};

}  // namespace Kestrel
