/*
 * Offers a life for a rewarded video and keeps the waiting time between two offers. A press goes
 * through GetLifeViaAds to a routine that plays the video and calls GiveLife if it was watched to
 * its end. GiveLife moves next_life_time_ads in the profile, and both Available and Refresh derive
 * the state of the offer from that time.
 */
#include "game/rewards/reward_life.h"

#include <memory>

#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/profile/adverts.h"
#include "game/profile/item_counter.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"
#include "game/rewards/achievements_assistant.h"
#include "game/rewards/reward_services.h"
#include "game/rewards/reward_widgets.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"

namespace Kestrel {
namespace {
// Half an hour applies while no project parameters exist.
int RefillingMinutes() { return ProjectParameters::main ? ProjectParameters::main->refilling_time : 30; }
}  // namespace

// Without a profile there is no offer; with one, it opens as soon as the stored time equals the
// present.
bool RewardLife::Available() {
    const UserProfile* p = RewardServices::Profile();
    return p && !(p->next_life_time_ads > Engine::DateTime::Now());
}

void RewardLife::GiveLife() {
    UserProfile* p = RewardServices::Profile();
    if (!p) return;
    RewardServices::Grant(*p, "life", 1);
    // Set before the save and the Refresh, so that the life and its waiting time are stored
    // together and the timer appears at once.
    p->next_life_time_ads = Engine::DateTime::Now().AddMinutes(RefillingMinutes());
    ItemCounter::RefreshAll();
    RewardServices::SaveProfile();
    Refresh();
    if (AchievementsAssistant* achievements = AchievementsAssistant::main) achievements->RegisterEvent(AchievementType::video_getlife);
}

void RewardLife::OnEnable() {
    shown = this;
    TimedRefresh::OnEnable();
}

void RewardLife::OnDisable() {
    if (shown == this) shown = nullptr;
}

void RewardLife::GetLifeViaAds() {
    // Watching holds off a second press while the first video's routine is still running, since
    // the waiting time starts only at the payment.
    if (!Available() || Watching()) return;
    watching_ = StartCoroutine(GetLifeViaAdsRoutine());
}

Engine::Routine RewardLife::GetLifeViaAdsRoutine() {
    co_await Engine::WaitUntil(CPanel::Settled);
    // Shared with the video routine, which writes the result; either side can end without leaving
    // the other a dangling flag.
    auto rewarded = std::make_shared<bool>(false);
    co_await RewardServices::WatchRewardedVideo(AdPlacement::Extra_Life, rewarded);
    // Paid once: a second offer may have become due meanwhile, but this video earns one life.
    if (*rewarded && Available()) GiveLife();
}

void RewardLife::Refresh() {
    const bool ready = Available();
    if (Engine::GameObject* g = Get1Life.get()) g->SetActive(ready);
    if (Engine::GameObject* t = nextTimer.get()) t->SetActive(!ready);
    if (Engine::Button* b = button.get()) b->interactable = ready;
    const UserProfile* p = RewardServices::Profile();
    // Not ready can also mean no profile, hence the check of p; the timer then keeps its last
    // text.
    if (Engine::Text* t = timerText.get(); t && p && !ready) t->text = RewardWidgets::Clock(p->next_life_time_ads - Engine::DateTime::Now());
}

bool RewardLife::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject *offer = nullptr, *timer = nullptr;
    Engine::Text* text = nullptr;
    // The children are resolved before the component is added, so a failed build leaves no
    // half-filled RewardLife behind.
    if (!p.Child("Get1Life", offer) || !p.Child("nextTimer", timer) || !p.ChildComponent("timerText", text)) return false;
    auto* life = element.AddComponent<RewardLife>();
    life->Get1Life = offer;
    life->nextTimer = timer;
    life->timerText = text;
    life->button = element.GetComponent<Engine::Button>();
    return true;
}

}  // namespace Kestrel
