#pragma once
// The tournament page's line about play: how many seconds a game of the tournament lasts and
// how long the turn still runs, kept up to date once a second.
#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class TournamentPage : public Engine::Component {
public:
    Engine::Ref<Engine::Text> txtPlayTime;  // "60 seconds to score as much as you can"
    Engine::Ref<Engine::Text> txtEnds;      // "Ends in 2d 04:05:06"

    void OnEnable() override;
    void Update() override;
    void Show();

    // {"type": "TournamentPage", "playTime": "Window/PlayTime", "ends": "Window/Ends"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    float lastTime_ = 0;
};

}  // namespace Kestrel
