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
    // A life for a rewarded video watched to its end.
    void GetLifeViaAds();
    bool Watching() const { return watching_ && !watching_.done(); }
    static inline RewardLife* shown = nullptr;  // the offer on screen, for its button

    void Refresh() override;
    void OnEnable() override;
    void OnDisable() override;

    // {"type": "RewardLife", "Get1Life": "Offer", "nextTimer": "Timer", "timerText": "Timer/Text"}
    // on an element whose button asks for the video.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    Engine::RoutineHandle watching_;
    Engine::Routine GetLifeViaAdsRoutine();
};

}  // namespace Kestrel
