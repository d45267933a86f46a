/*
 * Pays out one prize at a time. A caller stores the prize with SetReward and then shows the page,
 * whose OnEnable draws it; the prize and the claimed mark are static, so they can be set before a
 * tab exists. Claim and ClaimDouble both lead to ClaimReward, which pays, saves, reports the claim
 * and picks the next screen. OfferMapTreasure checks the profile for a waiting treasure and does
 * both opening steps itself.
 */
#include "game/rewards/bonus_tab.h"

#include <cmath>
#include <memory>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/hud/coin_bubble.h"
#include "game/profile/adverts.h"
#include "game/profile/item_counter.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"
#include "game/rewards/achievements_assistant.h"
#include "game/rewards/bonus.h"
#include "game/rewards/reward_services.h"
#include "game/rewards/reward_widgets.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {

void BonusTab::SetReward(std::string id, int count, RewardType type, int level) {
    currentReward = MapReward{level, std::move(id), count, type};
    claimed_ = false;
}

bool BonusTab::DoubleOffered() { return Engine::Application::isMobilePlatform() && currentReward.type != RewardType::Level; }

// A treasure is waiting when mapReward holds the level with the value 0. A missing entry gives
// false, and so does the 1 that ClaimReward writes. If the parameters list several rewards for the
// level, the first one is offered.
bool BonusTab::OfferMapTreasure(int level) {
    const UserProfile* p = RewardServices::Profile();
    const ProjectParameters* params = ProjectParameters::main;
    if (!p || !params) return false;
    auto mark = p->mapReward.find(level);
    if (mark == p->mapReward.end() || mark->second != 0) return false;
    for (const MapReward& r : params->mapBonusRewards) {
        if (r.level != level) continue;
        SetReward(r.itemid, r.count, RewardType::Level, level);
        RewardServices::ShowPage(Pages::RewardBox);
        return true;
    }
    return false;
}

void BonusTab::OnEnable() {
    shown = this;
    Refresh();
}

void BonusTab::OnDisable() {
    // Another tab may already have put itself in shown, so a tab clears it only while it is still
    // the one registered.
    if (shown == this) shown = nullptr;
}

void BonusTab::Refresh() {
    if (Engine::Text* t = count.get()) {
        t->gameObject->SetActive(currentReward.count > 0);
        t->text = "x " + std::to_string(currentReward.count);
    }
    RewardWidgets::ShowOnly(items.get(), currentReward.itemid);
    const bool twice = DoubleOffered() && bntDouble.get();
    if (Engine::GameObject* d = bntDouble.get()) d->SetActive(twice);
    // Side by side when both are offered, the single claim alone in the middle otherwise.
    if (Engine::RectTransform* c = bntClaim.get()) c->anchoredPosition.x = twice ? -claimShift_ : 0.f;
}

void BonusTab::ClaimDouble() {
    if (claimed_ || ClaimingDouble()) return;
    claimingDouble_ = StartCoroutine(ClaimDoubleRoutine());
}

Engine::Routine BonusTab::ClaimDoubleRoutine() {
    // Shared ownership keeps the flag alive across the wait. It starts false, so a video that ends
    // without setting it pays nothing and leaves the prize open to claim.
    auto rewarded = std::make_shared<bool>(false);
    co_await RewardServices::WatchRewardedVideo(AdPlacement::Double_Reward, rewarded);
    if (*rewarded) ClaimReward(2);
}

void BonusTab::ClaimReward(int multiplier) {
    UserProfile* p = RewardServices::Profile();
    if (claimed_ || !p) return;
    // Marked before anything is paid, so a repeated call stops at the check above.
    claimed_ = true;
    const MapReward reward = currentReward;
    // Widened before multiplying, so a large count times 2 cannot overflow int. A count of 50
    // doubled pays 100, while the coin animation is capped separately at maxCreation.
    const long long amount = static_cast<long long>(reward.count) * multiplier;
    if (reward.itemid == "coins")
        CoinBubble::Bubbling(transform, static_cast<int>(std::min<long long>(amount, CoinBubble::maxCreation)));
    else
        AudioAssistant::Shot("RainbowHeartCreate");
    RewardServices::GrantPrize(*p, reward.itemid, amount);
    if (reward.type == RewardType::Level) p->mapReward[reward.level] = 1;
    ItemCounter::RefreshAll();
    // Paid and marked in one save: a treasure cannot be collected twice, nor lost.
    RewardServices::SaveProfile();
    RewardServices::Track(multiplier == 1 ? "c_item_get" : "c_ad_reward",
                          {RewardServices::PageLower(), RewardServices::LevelText(), reward.itemid, std::to_string(amount)});
    if (AchievementsAssistant* achievements = AchievementsAssistant::main) {
        if (reward.type == RewardType::Daily) achievements->RegisterEvent(AchievementType::quest_spin);
        if (reward.type == RewardType::Free || reward.type == RewardType::Level)
            achievements->RegisterEvent(AchievementType::quest_giftbox);
    }

    UIAssistant* ui = UIAssistant::main;
    if (reward.type == RewardType::Level) {
        Bonus::RemoveTreasure(reward.level);
        const bool fromMap = ui && ui->GetPreviousPage() == Pages::LevelList;
        // A treasure opened from the map returns there. One offered on the way to a level starts
        // that level, and the map is the fallback when loadLevel is not set or returns false.
        if (!fromMap && loadLevel && loadLevel(reward.level)) return;
    }
    RewardServices::ShowPage(Pages::LevelList);
}

bool BonusTab::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::Text* countLabel = nullptr;
    Engine::GameObject *items = nullptr, *doubleButton = nullptr, *claimButton = nullptr;
    // The children are looked up before the component is added, so a failed build leaves no
    // BonusTab on the element.
    if (!p.ChildComponent("count", countLabel) || !p.Child("items", items) || !p.Child("bntDouble", doubleButton) ||
        !p.Child("bntClaim", claimButton))
        return false;
    if (!items) return p.Fail("\"items\" must name the child that holds one icon per item");
    auto* tab = element.AddComponent<BonusTab>();
    tab->count = countLabel;
    tab->items = items->transform;
    tab->bntDouble = doubleButton;
    if (claimButton && claimButton->transform->isRect()) tab->bntClaim = static_cast<Engine::RectTransform*>(claimButton->transform);
    // With the doubled button at x 150 or -150 the shift is 150, and Refresh then puts the single
    // claim at -150.
    if (doubleButton && doubleButton->transform->isRect())
        tab->claimShift_ = std::abs(static_cast<Engine::RectTransform*>(doubleButton->transform)->anchoredPosition.x);
    return true;
}

}  // namespace Kestrel
