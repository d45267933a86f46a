/*
 * Reveals a star picture once a score reaches the mark of its star type. OnEnable hides the
 * picture and starts a clock, Update checks the score each time the star's delay has passed, and
 * Fill shows the picture and ends the checks until the next enable.
 */
#include "game/hud/score_star.h"

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

void ScoreStar::Awake() {
    if (!image) image = GetComponent<Engine::Image>();
}

void ScoreStar::OnEnable() {
    // Only the image is switched off; the object stays active so that Update keeps running.
    if (Engine::Image* i = image.get()) i->SetEnabled(false);
    filled = false;
    lastUpdate = Engine::Time::unscaledTime;
}

int32_t ScoreStar::Score() const {
    if (fromCurrentScore) return SessionAssistant::main ? SessionAssistant::main->score : 0;
    const LevelProfile* level = LevelProfile::main.get();
    const ProfileAssistant* profiles = ProfileAssistant::main;
    // With no level or profile the score counts as 0, which leaves a star with a positive mark
    // hidden.
    if (!level || !profiles || !profiles->local_profile) return 0;
    return profiles->local_profile->GetScore(level->level);
}

void ScoreStar::Update() {
    if (filled) return;
    // Gives 0, 0.5 and 1 second for First, Second and Third. The clock restarts at each check, so
    // an unreached third star is tried again every second and an unreached first one every frame.
    const float wait = static_cast<float>(static_cast<int>(starType)) * 0.5f;
    if (Engine::Time::unscaledTime - lastUpdate < wait) return;
    lastUpdate = Engine::Time::unscaledTime;
    const LevelProfile* level = LevelProfile::main.get();
    if (!level) return;
    const int32_t scores[] = {level->firstStarScore, level->secondStarScore, level->thirdStarScore};
    if (Score() >= scores[static_cast<int>(starType)]) Fill();
}

void ScoreStar::Fill() {
    filled = true;
    Engine::Image* i = image.get();
    if (!i) return;
    i->sprite = fullStar;
    i->SetEnabled(true);
    // The star lands: from large and faint to its place, on real time (result pages may pause).
    Engine::Transform* t = transform;
    // Completes an earlier pop first, so that it cannot go on changing the scale set next.
    Engine::DOKill(t, true);
    t->localScale = {2.2f, 2.2f, 1};
    Engine::DOScale(t, 1.f, 0.35f)->SetEase(Engine::Ease::OutBack).SetUpdate(true).SetTarget(t);
}

bool ScoreStar::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string name = "First";
    auto* star = element.AddComponent<ScoreStar>();
    if (!p.Text("star", name) || !p.Text("fullStar", star->fullStar) || !p.Bool("fromCurrentScore", star->fromCurrentScore))
        return false;
    if (!ScoreBar::ParseStar(name, star->starType))
        return p.Fail("\"star\" must be First, Second or Third, not \"" + name + "\"");
    // Awake looks for the image on this same element, so one on a child would not do.
    if (!element.GetComponent<Engine::Image>()) return p.Fail("a result star needs an image on its element");
    return true;
}

}  // namespace Kestrel
