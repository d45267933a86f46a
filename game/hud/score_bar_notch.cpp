/*
 * Places a mark at its star's share of the bar's width and switches its lit image with the
 * session's star count. The position is worked out only on enable, while Update compares the star
 * count with lit_ and calls Light just when the two differ.
 */
#include "game/hud/score_bar_notch.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/ui/rect_transform.h"
#include "game/board/level_profile.h"
#include "game/shell/behaviour_params.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

float ScoreBarNotch::Fraction() const {
    const LevelProfile* level = LevelProfile::main.get();
    if (!level || level->thirdStarScore <= 0) return 1;
    const int32_t scores[] = {level->firstStarScore, level->secondStarScore, level->thirdStarScore};
    // A first star at 3000 and a third at 12000 give 0.25. The check above rules out a division by
    // zero.
    return std::clamp(static_cast<float>(scores[static_cast<int>(star)]) / static_cast<float>(level->thirdStarScore), 0.f, 1.f);
}

void ScoreBarNotch::OnEnable() {
    if (!rect) rect = dynamic_cast<Engine::RectTransform*>(transform);
    if (Engine::RectTransform* r = rect.get()) {
        // Along the parent's width; the vertical placement stays as laid out.
        const float f = Fraction();
        // Equal anchors pin the mark to one point of the parent's width, and the zero offset puts
        // its pivot right there.
        r->anchorMin.x = r->anchorMax.x = f;
        r->anchoredPosition.x = 0;
    }
    const SessionAssistant* session = SessionAssistant::main;
    // The star type counts from 0 and `stars` from 1, so Second (1) is lit from 2 stars on. A star
    // already won appears without the animation.
    Light(session && session->stars > static_cast<int>(star), false);
}

void ScoreBarNotch::Update() {
    const SessionAssistant* session = SessionAssistant::main;
    const bool got = session && session->stars > static_cast<int>(star);
    // The second argument limits the punch to lighting up; going dark again is silent.
    if (got != lit_) Light(got, got);
}

void ScoreBarNotch::Light(bool on, bool animate) {
    lit_ = on;
    Engine::GameObject* f = full.get();
    if (!f) return;
    f->SetActive(on);
    if (animate) {
        // A punch still running is completed and the scale reset, otherwise the new one would
        // start from a distorted size and leave it behind.
        Engine::DOKill(f->transform, true);
        f->transform->localScale = Engine::Vector3::one();
        Engine::DOPunchScale(f->transform, {0.6f, 0.6f, 0}, 0.45f, 6, 1)->SetUpdate(true).SetTarget(f->transform);
    }
}

bool ScoreBarNotch::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string name = "First";
    Engine::GameObject* lit = nullptr;
    if (!p.Text("star", name) || !p.Child("full", lit)) return false;
    ScoreBar::StarType star;
    if (!ScoreBar::ParseStar(name, star))
        return p.Fail("\"star\" must be First, Second or Third, not \"" + name + "\"");
    auto* notch = element.AddComponent<ScoreBarNotch>();
    notch->star = star;
    notch->full = lit;
    return true;
}

}  // namespace Kestrel
