#pragma once
// The tournament button of the level map: in use while the network is up and a turn runs or the
// player's turn still waits for its result; it shows the turn's time left, or a highlight when
// results wait or nobody is signed in. Pressed, it runs the tournament entry.
#include <string>

#include "engine/component.h"
#include "engine/date_time.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class Tournament : public Engine::Component {
public:
    static inline Tournament* main = nullptr;  // the button on screen

    Engine::Ref<Engine::GameObject> button;      // what shows while the button is in use
    Engine::Ref<Engine::GameObject> paticleObj;  // the highlight
    Engine::Ref<Engine::Text> endDate;           // the time left
    bool active = false;
    float lastTime = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Whether the button is in use now.
    static bool InUse();
    void Refresh();
    // The highlight or the time left, as the turn stands.
    void ShowState();
    Engine::Routine LoadTournament();

    // "Ends in 2d 04:05:06" for what is left of a turn ending at `end`; "" once it has ended.
    static std::string TimeLeftText(Engine::DateTime end, Engine::DateTime now);

    // {"type": "Tournament", "button": "Button", "particle": "Button/Glow", "endDate": "Button/Ends"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
