#pragma once
// The score bar of the board page. Each frame its shown score (`current`) moves towards the
// level's score, capped at the third star's score, by at most 30 % of that score per second of
// unscaled time; the fill is `current` over the third star's score. As `current` reaches the
// first, second and third star scores it raises the session's `stars` to 1, 2 and 3 and raises
// `onStarGet` with that star, in order (several in one frame when it passes several marks). The
// stars of a level come only from here, so the bar runs headless too.
//
// The bar reads SessionAssistant::main and LevelProfile::main and does nothing without them.
// Its look is someone else's: give it a slider (`slider`, or one found on its object or a child
// when it is enabled) and the slider's value follows Fraction().
#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"

namespace Kestrel {

class ScoreBar : public Engine::Component {
public:
    enum class StarType : int32_t { First = 0, Second = 1, Third = 2 };
    // Listeners stay for the whole run; RemoveAllListeners clears them.
    static inline Engine::Event<StarType> onStarGet;
    // A star by its name in the page files ("First", "Second" or "Third"); false for another name.
    static bool ParseStar(std::string_view name, StarType& out);

    Engine::Ref<Engine::Slider> slider;
    float target = 0;   // score the bar moves to
    float current = 0;  // score the bar shows

    // The fill shown: current over the third star's score, within 0..1 (1 for a level whose
    // third star needs no score).
    float Fraction() const;

    void OnEnable() override;
    void Update() override;

private:
    int32_t lastScore_ = 0;
    void Show();
};

}  // namespace Kestrel
