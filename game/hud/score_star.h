#pragma once
// A star of the result page: hidden when the page opens, then shown (with a pop) once its score
// is reached. The first is checked at once, the second half a second later, the third a second
// later, so a good result fills the stars one after another.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "game/hud/score_bar.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
}  // namespace Engine

class ScoreStar : public Engine::Component {
public:
    Engine::Ref<Engine::Image> image;
    float lastUpdate = 0;
    bool filled = false;
    std::string fullStar = "Star";
    ScoreBar::StarType starType = ScoreBar::StarType::First;
    bool fromCurrentScore = true;  // else the score stored in the profile for the level

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // {"type": "ScoreStar", "star": "First|Second|Third", "fullStar": "Star", "fromCurrentScore": true}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    int32_t Score() const;
    void Fill();
};

}  // namespace Kestrel
