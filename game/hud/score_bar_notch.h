#pragma once
// A star mark on the score bar: placed along the bar at its star's score over the third star's,
// and lit (its `full` image shown) from the moment the bar gives that star.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "game/hud/score_bar.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class RectTransform;
}  // namespace Engine

class ScoreBarNotch : public Engine::Component {
public:
    Engine::Ref<Engine::RectTransform> rect;
    ScoreBar::StarType star = ScoreBar::StarType::First;
    Engine::Ref<Engine::GameObject> full;  // shown once the star is got

    // The fraction of the bar's width at which the mark stands for the current level.
    float Fraction() const;

    void OnEnable() override;
    void Update() override;

    // {"type": "ScoreBarNotch", "star": "First|Second|Third", "full": "Lit"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    bool lit_ = false;
    void Light(bool on, bool animate);
};

}  // namespace Kestrel
