#pragma once
// The praise shown after a long cascade: once the board has settled after a kept swap, a turn
// whose matching passes found matches three times or more shows the praise of the highest level
// the cascade reached (levels and their sounds come from the project's `feedbacks`, their
// pictures from `imgCombos` at the same positions).
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
class Tween;
}  // namespace Engine

class ComboFeedback : public Engine::Component {
public:
    static inline ComboFeedback* main = nullptr;

    struct Feedback {
        int count = 0;
        std::string audioClipName;
    };

    std::vector<std::string> imgCombos;  // one picture per praise level
    Engine::Ref<Engine::Image> imgText;  // the praise picture
    // The praise levels; empty takes the project's `feedbacks` when the praise starts.
    std::vector<Feedback> feedbacks;
    // Seconds the praise stays up, entrance and exit included.
    float showSeconds = 1.4f;

    // Whether the praise animation is running.
    bool IsPlaying() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // {"type": "ComboFeedback", "image": "Praise", "sprites": ["ComboGood", ...]}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    std::shared_ptr<Engine::Tween> anim_;
    Engine::Routine Watching();
    void Hide();
    void Praise(int cascade);
};

}  // namespace Kestrel
