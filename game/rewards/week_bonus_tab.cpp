/*
 * Decides when the login calendar can be claimed and pays the day. Refresh, run every second by
 * TimedRefresh, swaps the claim button and the come-back object as the due time passes. Claim
 * grants the bundle, lets the WeekBonus entries below animate it, then moves the due time and the
 * day counter and saves.
 */
#include "game/rewards/week_bonus_tab.h"

#include "engine/date_time.h"
#include "engine/game_object.h"
#include "game/profile/item_counter.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"
#include "game/rewards/reward_services.h"
#include "game/rewards/week_bonus.h"
#include "game/shell/behaviour_params.h"
#include "game/utils/utils.h"

namespace Kestrel {

bool WeekBonusTab::Available() {
    const UserProfile* p = RewardServices::Profile();
    return p && !(p->week_reward > Engine::DateTime::Now());
}

void WeekBonusTab::OnEnable() {
    // Set before the base call, which runs Refresh at once and starts the one-second loop.
    shown = this;
    TimedRefresh::OnEnable();
}

void WeekBonusTab::OnDisable() {
    if (shown == this) shown = nullptr;
}

void WeekBonusTab::Refresh() {
    const bool ready = Available();
    if (Engine::GameObject* b = bntClaim.get()) b->SetActive(ready);
    if (Engine::GameObject* b = bntNextDaily.get()) b->SetActive(!ready);
}

void WeekBonusTab::Claim() {
    UserProfile* p = RewardServices::Profile();
    const ProjectParameters* params = ProjectParameters::main;
    // The button shows only while the day is due; a second press in the same moment pays nothing.
    if (!p || !params || !Available()) return;
    // A stored day outside the week (a damaged record) counts from the first day again.
    const int day = p->week_reward_count >= 0 && p->week_reward_count < days ? p->week_reward_count : 0;
    BundleReward bundle;
    // If the list has no row for this day the bundle stays empty: nothing is paid, but the
    // calendar still moves on.
    if (static_cast<size_t>(day) < params->weekRewards.size()) bundle = params->weekRewards[static_cast<size_t>(day)];
    // Everything is paid before anything flies: closing the page mid-flight loses nothing.
    for (const PieceReward& piece : bundle.bundle) RewardServices::GrantPrize(*p, piece.id, piece.count);
    for (WeekBonus* entry : gameObject->GetComponentsInChildren<WeekBonus>()) entry->onClaim(bundle, day);
    ItemCounter::RefreshAll();
    p->week_reward = Utils::Utils::Get9AM();
    // Day 6 gives 7 % 7 = 0, which starts the week again. Both fields change before the save so
    // that they are stored together.
    p->week_reward_count = (day + 1) % days;
    RewardServices::SaveProfile();
    RewardServices::SendNotification(RewardServices::NotiType::noti_daily, (p->week_reward - Engine::DateTime::Now()).TotalSeconds());
    // Hides the claim button now instead of up to a second later at the next tick.
    Refresh();
}

bool WeekBonusTab::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject *claim = nullptr, *later = nullptr;
    if (!p.Child("bntClaim", claim) || !p.Child("bntNextDaily", later)) return false;
    if (!claim) return p.Fail("\"bntClaim\" must name the claim button");
    auto* tab = element.AddComponent<WeekBonusTab>();
    tab->bntClaim = claim;
    tab->bntNextDaily = later;
    return true;
}

}  // namespace Kestrel
