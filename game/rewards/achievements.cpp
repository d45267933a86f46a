/*
 * Builds one row of the achievements page and keeps it in step with the assistant, which answers
 * for tiers and progress. Build checks the counter name and makes the widgets once; Refresh then
 * fills them from the assistant's answers, so the row stores no numbers of its own. A press on the
 * claim button runs PressClaim, which pays the coins, moves the counter on, saves, and calls
 * Refresh so that the row shows the next tier or the stamp.
 */
#include "game/rewards/achievements.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/hud/coin_bubble.h"
#include "game/profile/item_counter.h"
#include "game/profile/user_profile.h"
#include "game/rewards/achievement_type.h"
#include "game/rewards/achievements_assistant.h"
#include "game/rewards/reward_services.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/localized_text.h"
#include "game/rewards/reward_widgets.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {
namespace {
using Engine::Color;
using Engine::Vector2;
using W = RewardWidgets;

constexpr Color kTitle{0.29f, 0.16f, 0.37f};
constexpr Color kBody{0.45f, 0.33f, 0.52f};
constexpr Color kWhite{1, 1, 1};

// Fills the row with its widgets and stores in the component the ones that Refresh changes later.
void MakeParts(Achievements& a, Engine::GameObject& row) {
    W::AddImage(row, "RewardCard")->preserveAspect = false;

    Engine::GameObject* icons = W::Child(row, "icons", {-248, 16}, {112, 112});
    // An icon is made for each counter, all on the same spot and named by the counter, so that
    // Refresh can pick one by achType.
    for (const auto& [name, type] : Utils::EnumTraits<AchievementType>::members) {
        Engine::GameObject* icon = W::Child(*icons, std::string(name), {0, 0}, {112, 112});
        W::AddImage(*icon, "AchIcon_" + std::string(name));
    }
    a.icons = icons->transform;

    Engine::GameObject* starsOff = W::Child(row, "starsOff", {-248, -58}, {130, 26});
    Engine::GameObject* starsOn = W::Child(row, "starsOn", {-248, -58}, {130, 26});
    // Both strips use the same places, so a lit star covers its empty twin. Starting at -52 and 26
    // apart, the five stars stand at -52, -26, 0, 26 and 52, centred on the strip.
    for (int i = 0; i < AchievementsAssistant::completeStars; ++i) {
        const Vector2 at{-52.f + 26.f * static_cast<float>(i), 0};
        W::AddImage(*W::Child(*starsOff, "Star" + std::to_string(i + 1), at, {26, 26}), "StarEmpty");
        W::AddImage(*W::Child(*starsOn, "Star" + std::to_string(i + 1), at, {26, 26}), "Star");
    }
    a.starsOn = starsOn->transform;

    a.title = W::AddText(*W::Child(row, "title", {8, 54}, {330, 40}), "", 28, kTitle, true, Engine::Text::Align::MiddleLeft);
    a.desc = W::AddText(*W::Child(row, "desc", {8, 8}, {330, 52}), "", 20, kBody, false, Engine::Text::Align::MiddleLeft);

    const W::ProgressBar progress = W::AddProgressBar(row, {8, -48}, {330, 34});
    a.bar = progress.fill;
    a.text = progress.text;

    Engine::GameObject* reward = W::Child(row, "reward", {240, 52}, {130, 40});
    W::AddImage(*W::Child(*reward, "coin", {-28, 0}, {40, 40}), "Coin");
    a.coins = W::AddText(*W::Child(*reward, "coins", {28, 0}, {70, 40}), "0", 26, kTitle, true, Engine::Text::Align::MiddleLeft);

    Engine::GameObject* claim = W::Child(row, "bntClaim", {244, -28}, {150, 68});
    auto* claimImage = W::AddImage(*claim, a.bntImages[0], true);
    claimImage->preserveAspect = false;
    claimImage->type = Engine::Image::Type::Sliced;
    Engine::Text* claimLabel = W::AddText(*W::Child(*claim, "label", {0, 2}, {140, 60}), "Claim", 26, kWhite, true);
    LocalizedText::Attach(*claimLabel->gameObject, "claim");
    // The handler holds a Ref and tests it at the press, rather than keeping a bare pointer to an
    // entry that may be gone by then.
    Engine::Ref<Achievements> self(&a);
    a.bntClaim = W::AddButton(*claim, [self] {
        if (Achievements* entry = self.get()) entry->PressClaim();
    });

    a.imgGreat = W::AddStamp(row, "StampGreat", {244, -6}, {128, 128});
}
}  // namespace

// Without an assistant the row keeps what it last showed. Each widget is tested on its own, so a
// missing one does not stop the others from being updated.
void Achievements::Refresh() {
    const AchievementsAssistant* service = AchievementsAssistant::main;
    if (!service) return;
    RewardWidgets::ShowOnly(icons.get(), achType);

    const bool claimable = service->CanClaim(achType);
    const bool complete = service->IsComplete(achType);
    // Short of the count, the button stays in view but is grey and cannot be pressed. It is hidden
    // only when the ladder is complete, and the stamp then takes its place.
    if (Engine::Button* button = bntClaim.get()) {
        button->interactable = claimable;
        if (auto* image = button->GetComponent<Engine::Image>()) image->sprite = bntImages[claimable ? 0 : 1];
        button->gameObject->SetActive(!complete);
    }
    if (Engine::GameObject* stamp = imgGreat.get()) {
        if (complete)
            RewardWidgets::PlayStamp(*stamp, 3);
        else
            stamp->SetActive(false);
    }

    // Hiding a lit star uncovers the empty one beneath: with a star count of 2, children 0 and 1
    // show and the other three are hidden.
    if (Engine::Transform* stars = starsOn.get()) {
        const int shown = service->GetStarCount(achType);
        for (int i = 0; i < stars->childCount(); ++i) stars->GetChild(i)->gameObject->SetActive(i < shown);
    }

    // On a complete ladder the target stays that of the last tier, so the description and the bar
    // still have a number to show.
    const int current = service->GetCurrentCount(achType);
    const int target = service->GetTargetCount(achType);
    if (Engine::Text* t = title.get()) t->text = LocalizationAssistant::Text("achievement_title_" + achType);
    if (Engine::Text* t = desc.get()) t->text = LocalizationAssistant::Format("achievement_content_" + achType, target);
    RewardWidgets::ShowProgress(bar.get(), text.get(), current, target);
    if (Engine::Text* t = coins.get()) {
        t->text = std::to_string(service->GetRewardCount(achType));
        // A complete ladder pays nothing more: its stamp stands alone.
        t->transform->parent()->gameObject->SetActive(!complete);
    }
}

void Achievements::PressClaim() {
    AchievementsAssistant* service = AchievementsAssistant::main;
    UserProfile* profile = RewardServices::Profile();
    // A second press before the entry has refreshed finds the tier already paid.
    if (!service || !profile || !service->CanClaim(achType)) return;
    // Must be read before Next, after which the assistant answers for the following tier, or with
    // 0 once the ladder is complete. The same number is paid, tracked and shown in the bubble.
    const int reward = service->GetRewardCount(achType);
    RewardServices::Grant(*profile, "coins", reward);
    ItemCounter::RefreshAll();
    // The coins and the tier they paid for are saved together, so a claim can neither be lost
    // nor be made twice.
    service->Next(achType);
    service->Save();
    Refresh();
    RewardServices::Track("c_item_get", {RewardServices::PageLower(), RewardServices::LevelText(), "coins", std::to_string(reward)});
    if (Engine::Button* button = bntClaim.get()) CoinBubble::Bubbling(button->transform, reward);
}

// An achType that names no counter fails here with a message, before the component or any widget
// is made.
bool Achievements::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string type;
    if (!p.Text("achType", type)) return false;
    if (!RewardServices::NamesMember<AchievementType>(type))
        return p.Fail("\"achType\" must name an achievement counter");
    auto* entry = element.AddComponent<Achievements>();
    entry->achType = type;
    MakeParts(*entry, element);
    return true;
}

}  // namespace Kestrel
