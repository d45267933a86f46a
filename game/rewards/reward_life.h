#pragma once
// A life for watching a rewarded video, once every `refilling_time` minutes: the offer shows
// while a life may be had, and the time to wait otherwise.
#include <string>

#include "engine/json.h"
#include "engine/object.h"
#include "game/rewards/timed_refresh.h"

namespace Kestrel::Engine {
class Button;
class GameObject;
class Text;
}  // namespace Kestrel::Engine

namespace Kestrel {

class RewardLife : public TimedRefresh {
public:
    Engine::Ref<Engine::GameObject> Get1Life;
    Engine::Ref<Engine::GameObject> nextTimer;
    Engine::Ref<Engine::Text> timerText;
    Engine::Ref<Engine::Button> button;

    static bool Available();
    // What a completed video pays: one life, and the next offer `refilling_time` minutes later.
    void GiveLife();

    void Refresh() override;

    // {"type": "RewardLife", "Get1Life": "Offer", "nextTimer": "Timer", "timerText": "Timer/Text"}
    // on an element whose button asks for the video.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
