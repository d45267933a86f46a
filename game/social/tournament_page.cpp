/*
 * Writes the play time and the time left into two labels, at once when the page is enabled and
 * then about once a second. Both values come from ProjectParameters, and the countdown is worded
 * by Tournament::TimeLeftText, so it reads the same as on the map button.
 */
#include "game/social/tournament_page.h"

#include "engine/date_time.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "game/profile/project_parameters.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/localization_assistant.h"
#include "game/social/tournament.h"

namespace Kestrel {

void TournamentPage::OnEnable() { Show(); }

void TournamentPage::Update() {
    if (Engine::Time::unscaledTime - lastTime_ >= 1) Show();
}

void TournamentPage::Show() {
    // Stamped before the settings are looked up, so while they are missing the next try also waits
    // a second.
    lastTime_ = Engine::Time::unscaledTime;
    const ProjectParameters* settings = ProjectParameters::main;
    if (!settings) return;
    if (Engine::Text* t = txtPlayTime.get()) t->text = LocalizationAssistant::Format("tournament_play_time", settings->tournament_timeleft);
    // Goes blank once the end date is reached.
    if (Engine::Text* t = txtEnds.get()) t->text = Tournament::TimeLeftText(settings->tournament_endDate, Engine::DateTime::Now());
}

bool TournamentPage::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::Text *playTime = nullptr, *ends = nullptr;
    if (!p.ChildComponent("playTime", playTime) || !p.ChildComponent("ends", ends)) return false;
    auto* page = element.AddComponent<TournamentPage>();
    page->txtPlayTime = playTime;
    page->txtEnds = ends;
    return true;
}

}  // namespace Kestrel
