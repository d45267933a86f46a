#pragma once
// The interface layer that coins and boosters fly over when the player receives them, and the two
// places they fly to. Flying icons live in the interface's units: a start or target that is a
// board object is taken where the board camera shows it.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/math.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

class UIEffects : public Engine::Component {
public:
    static inline Engine::Ref<Engine::Transform> uiSlot;         // parent of flying icons
    static inline Engine::Ref<Engine::Transform> targetCoin;     // where coins fly to
    static inline Engine::Ref<Engine::Transform> targetBooster;  // where boosters fly to

    Engine::Ref<Engine::Transform> targetCoins;
    Engine::Ref<Engine::Transform> targetBoosters;

    void Awake() override;
    void OnDestroy() override;

    // Where `t` shows on the interface, in canvas units from its bottom-left corner.
    static Engine::Vector2 CanvasPoint(const Engine::Transform* t);
    // Moves an interface element of the fly-in layer so that its centre shows at `point`.
    static void PlaceAt(Engine::Transform* element, Engine::Vector2 point);
    // Canvas units that count as one unit of flight distance.
    static constexpr float kUnitsPerFlightUnit = 100;

    // {"type": "UIEffects", "targetCoins": "CoinTarget", "targetBoosters": "BoosterTarget"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
