/*
 * Counts a number down once per real second and writes it into a text. Each enable resets the
 * count and starts a new coroutine, and disabling stops it, so two counters never run on one
 * label.
 */
#include "game/hud/count_down_timer.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {

void CountDownTimer::OnEnable() {
    TimerCount = 25;
    Show();
    StartCoroutine(Counting());
}

void CountDownTimer::OnDisable() { StopAllCoroutines(); }

void CountDownTimer::Show() {
    if (Engine::Text* t = txtTimer.get()) t->text = std::to_string(TimerCount);
}

// Real seconds: the label sits on offer pages, which may pause the game.
Engine::Routine CountDownTimer::Counting() {
    // Tested before the wait: the last pass takes 1 to 0, shows the 0 and ends the coroutine.
    while (TimerCount > 0) {
        co_await Engine::WaitForSecondsRealtime(1);
        TimerCount -= 1;
        Show();
    }
}

bool CountDownTimer::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::Text* label = nullptr;
    if (!p.ChildComponent("text", label)) return false;
    if (!label) label = element.GetComponent<Engine::Text>();
    if (!label) return p.Fail("a countdown needs a text on its element or a \"text\" child");
    element.AddComponent<CountDownTimer>()->txtTimer = label;
    return true;
}

}  // namespace Kestrel
