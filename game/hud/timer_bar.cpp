/*
 * Moves a displayed time towards the session's clock and writes it to a slider as a fraction of
 * the level's limit. OnEnable starts at the clock itself, so opening the bar causes no glide.
 */
#include "game/hud/timer_bar.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/time.h"
#include "game/board/level_profile.h"
#include "game/session/session_assistant.h"

namespace Kestrel {
namespace {
float Limit() {
    const LevelProfile* level = LevelProfile::main.get();
    return level ? static_cast<float>(level->limit) : 0.f;
}
}  // namespace

void TimerBar::OnEnable() {
    if (!slider) slider = gameObject->GetComponentInChildren<Engine::Slider>(true);
    current = target = SessionAssistant::main ? SessionAssistant::main->timeLeft : 0;
    Show();
}

void TimerBar::Update() {
    if (!SessionAssistant::main) return;
    target = SessionAssistant::main->timeLeft;
    // The glide covers 30% of the limit per real second: a limit of 60 lets the bar move by 18
    // seconds each second.
    current = Engine::Mathf::MoveTowards(current, target, std::max(Limit(), 0.f) * 0.3f * Engine::Time::unscaledDeltaTime);
    Show();
}

void TimerBar::Show() {
    Engine::Slider* s = slider.get();
    const float limit = Limit();
    // Without a positive limit the bar is empty, which also avoids dividing by zero.
    if (s) s->SetValue(limit > 0 ? current / limit : 0);
}

bool TimerBar::Build(Engine::GameObject& element, const Engine::Json&, std::string*) {
    element.AddComponent<TimerBar>();
    return true;
}

}  // namespace Kestrel
