/*
 * Turns the session's score into a smoothly moving bar value and awards stars as that value passes
 * the level's marks. OnEnable jumps straight to the session's score, and Update then steps towards
 * it, moves the slider and hands out stars. Stars follow the shown value and not the real score,
 * so they arrive when the bar gets there.
 */
#include "game/hud/score_bar.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/time.h"
#include "game/board/level_profile.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

// For an unknown name `out` keeps its old value.
bool ScoreBar::ParseStar(std::string_view name, StarType& out) {
    if (name == "First")
        out = StarType::First;
    else if (name == "Second")
        out = StarType::Second;
    else if (name == "Third")
        out = StarType::Third;
    else
        return false;
    return true;
}

float ScoreBar::Fraction() const {
    const LevelProfile* level = LevelProfile::main.get();
    if (!level || level->thirdStarScore <= 0) return 1;
    return std::clamp(current / static_cast<float>(level->thirdStarScore), 0.f, 1.f);
}

void ScoreBar::OnEnable() {
    if (!slider) slider = gameObject->GetComponentInChildren<Engine::Slider>();
    const SessionAssistant* session = SessionAssistant::main;
    lastScore_ = session ? session->score : 0;
    // Starting at the present score keeps a bar that is shown again from filling up from zero.
    current = static_cast<float>(lastScore_);
    Show();
}

void ScoreBar::Update() {
    SessionAssistant* session = SessionAssistant::main;
    const LevelProfile* level = LevelProfile::main.get();
    if (!session || !level) return;
    // The score never falls within a level: a lower one is the next level's, and the bar starts
    // again from there rather than sliding down and raising the new level's stars on the way.
    if (session->score < lastScore_) current = static_cast<float>(session->score);
    lastScore_ = session->score;

    const float third = static_cast<float>(level->thirdStarScore);
    target = std::min(static_cast<float>(session->score), third);
    // With a third star at 10000 and a frame of 0.02 seconds the step is 60 points. The min and
    // max below stop at the target exactly, so the third mark can be reached.
    const float step = std::max(third, 0.f) * 0.3f * Engine::Time::unscaledDeltaTime;
    if (current < target)
        current = std::min(current + step, target);
    else if (current > target)
        current = std::max(current - step, target);
    Show();

    const int32_t marks[] = {level->firstStarScore, level->secondStarScore, level->thirdStarScore};
    for (int32_t star = 1; star <= 3; ++star)
        if (session->stars < star && current >= static_cast<float>(marks[star - 1])) {
            // Raised before the event, so listeners already see the new count, and the test above
            // cannot give the same star twice.
            session->stars = star;
            onStarGet.Invoke(static_cast<StarType>(star - 1));
        }
}

void ScoreBar::Show() {
    if (Engine::Slider* s = slider.get()) s->SetValue(Fraction());
}

}  // namespace Kestrel
