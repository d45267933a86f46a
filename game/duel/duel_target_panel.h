#pragma once
// The duel's panel: keeps the balance of the duel (DuelState, which the session decides the goal
// on) current while it is shown and moves its bar towards the player's share of the jam.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/session/duel_state.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
class SkeletonAnimation;
}  // namespace Engine

// The balance's members (jamAcount, jamBcount, playerTurn, CountJams) are the panel's own too.
class DuelTargetPanel : public Engine::Component, public DuelState {
public:
    Engine::Ref<Engine::Image> progressBar;  // its fill shows the player's share
    float progress = 0.5f;                   // share shown
    float target = 0.5f;                     // share to move towards
    Engine::Ref<Engine::SkeletonAnimation> player;
    Engine::Ref<Engine::SkeletonAnimation> ai;

    // The page element's behaviour. Its children are the bar (an image, "bar", default "Bar") and
    // the two portraits ("player" and "ai", default "Player" and "AI").
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Engine::Routine Counting();
    uint64_t shownBoard_ = 0;  // the board the bar last showed
    // The bar and the portraits are shown only on a duel level.
    void ShowParts(bool visible);
};

}  // namespace Kestrel
