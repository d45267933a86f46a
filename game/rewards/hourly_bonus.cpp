/*
 * Runs a timed gift whose next opening time is kept in the profile as hourly_reward. Available
 * compares that time with the clock, Refresh draws the button, timer and sparkle from the answer,
 * and Animate changes the icon's motion when the state changes. OpenHourlyBonus picks a gift,
 * starts the next wait and hands the prize to BonusTab, which pays it when the player claims.
 */
#include "game/rewards/hourly_bonus.h"

#include <cmath>

#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"
#include "game/rewards/bonus_tab.h"
#include "game/rewards/reward_services.h"
#include "game/rewards/reward_widgets.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/page_names.h"

namespace Kestrel {
namespace {
int Hours() { return ProjectParameters::main ? ProjectParameters::main->hourlyreward_hour : 4; }
}  // namespace

// The exact moment counts as ready: with hourly_reward at 14:00 the box opens at 14:00, not a tick
// later. Without a profile it is never ready.
bool HourlyBonus::Available() {
    const UserProfile* p = RewardServices::Profile();
    return p && !(p->hourly_reward > Engine::DateTime::Now());
}

void HourlyBonus::OpenHourlyBonus() {
    UserProfile* p = RewardServices::Profile();
    const ProjectParameters* params = ProjectParameters::main;
    if (!p || !params || params->hourlyRewards.empty() || !Available()) return;
    const int i = p->GetRewardTarget("hourly");
    // An index outside the list falls back to the first gift; a negative one becomes huge in the
    // cast and ends there too. This relies on the check above that the list is not empty.
    const PieceReward& prize = params->hourlyRewards[static_cast<size_t>(i) < params->hourlyRewards.size() ? static_cast<size_t>(i) : 0];
    BonusTab::SetReward(prize.id, prize.count, RewardType::Free);
    // The wait starts at opening, not at claiming. With 4 hours, the reminder below is set for
    // 14400 seconds.
    p->hourly_reward = Engine::DateTime::Now().AddHours(Hours());
    RewardServices::SendNotification(RewardServices::NotiType::noti_hourly, double(Hours()) * 3600);
    RewardServices::ShowPage(Pages::RewardBox);
}

void HourlyBonus::OnEnable() {
    // Forgets the last clip before the base class starts refreshing, so Animate cannot mistake a
    // stopped wiggle for a running one.
    currentAnimation.clear();
    TimedRefresh::OnEnable();
}

void HourlyBonus::OnDisable() {
    if (Engine::Transform* t = icon.get()) {
        Engine::DOKill(t);
        t->localEulerAngles.z = 0;
    }
    currentAnimation.clear();
}

void HourlyBonus::Refresh() {
    const bool ready = Available();
    if (Engine::Button* b = button.get()) b->interactable = ready;
    Animate(ready ? animReady : animIdle);
    if (Engine::Text* t = timer.get()) {
        t->gameObject->SetActive(!ready);
        const UserProfile* p = RewardServices::Profile();
        // The box also counts as not ready when there is no profile, so the pointer is checked
        // before the remaining time is read.
        if (!ready && p) t->text = RewardWidgets::Clock(p->hourly_reward - Engine::DateTime::Now());
    }
    if (Engine::GameObject* sparkle = particles.get()) sparkle->SetActive(ready);
}

void HourlyBonus::Animate(const char* clip) {
    // Refresh asks for a clip each time it runs; starting the same one again would keep throwing
    // the wiggle back to its beginning.
    if (currentAnimation == clip) return;
    currentAnimation = clip;
    Engine::Transform* t = icon.get();
    if (!t) return;
    Engine::DOKill(t);
    t->localEulerAngles.z = 0;
    if (currentAnimation != animReady) return;
    // A wiggle, then a rest, again and again.
    auto wiggle = Engine::Tweens::To([] { return 0.f; },
                                     [t](float k) { t->localEulerAngles.z = k < 0.5f ? 9.f * std::sin(k * 2 * 6.2831853f) : 0.f; },
                                     1.f, 1.6f);
    // Each 1.6 second loop swings once to 9 degrees either way in its first half and rests in the
    // second. The target is what lets DOKill stop this endless tween.
    wiggle->SetEase(Engine::Ease::Linear).SetLoops(-1).SetUpdate(true).SetTarget(t);
}

bool HourlyBonus::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject *iconObject = nullptr, *sparkle = nullptr;
    Engine::Text* label = nullptr;
    if (!p.Child("icon", iconObject) || !p.ChildComponent("timer", label) || !p.Child("particles", sparkle)) return false;
    auto* bonus = element.AddComponent<HourlyBonus>();
    bonus->button = element.GetComponent<Engine::Button>();
    bonus->icon = iconObject ? iconObject->transform : nullptr;
    bonus->timer = label;
    bonus->particles = sparkle;
    return true;
}

}  // namespace Kestrel
