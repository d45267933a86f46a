/*
 * Builds and fills one day's card of the login calendar and animates its claim. Build makes a
 * fixed set of slots, each holding the item icons and a count text, and Refresh then picks what to
 * show from the bundle found by sibling index. When the calendar pays a day, onClaim plays the
 * stamp and starts FlyPieces, which only shows the goods leaving and grants nothing itself.
 */
#include "game/rewards/week_bonus.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/hud/booster_bubble.h"
#include "game/hud/coin_bubble.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"
#include "game/rewards/reward_services.h"
#include "game/shell/localization_assistant.h"
#include "game/rewards/reward_widgets.h"

namespace Kestrel {
namespace {
using W = RewardWidgets;

const BundleReward* BundleOf(int day) {
    const ProjectParameters* params = ProjectParameters::main;
    if (!params || day < 0 || static_cast<size_t>(day) >= params->weekRewards.size()) return nullptr;
    return &params->weekRewards[static_cast<size_t>(day)];
}

void MakeParts(WeekBonus& w, Engine::GameObject& card) {
    W::AddImage(card, "DayCard")->preserveAspect = false;
    w.label = W::AddText(*W::Child(card, "label", {0, 88}, {170, 40}), "", 26, {1, 1, 1}, true);
    Engine::GameObject* items = W::Child(card, "items", {0, -6}, {180, 130});
    // The slots are all made at the centre; ArrangeSlots spreads them on each Refresh, once the
    // number of pieces is known.
    for (int i = 0; i < WeekBonus::slotCount; ++i) {
        Engine::GameObject* slot = W::Child(*items, "Item" + std::to_string(i), {0, 0}, {84, 84});
        W::AddItemIcons(*slot, {72, 72});
        W::AddText(*W::Child(*slot, "txtCount", {0, -44}, {110, 30}), "", 22, {0.29f, 0.16f, 0.37f}, true);
    }
    w.items = items->transform;
    w.stamp = W::AddStamp(card, "StampClaimed", {0, -4}, {150, 150});
}

// The shown slots side by side, centred, smaller when the card is too narrow for them.
void ArrangeSlots(Engine::Transform* items, int shown, float width) {
    constexpr float slot = 96;
    // Three slots in a width of 174 get a step of 58 and a scale of about 0.6, and stand at -58, 0
    // and 58. With none shown, the full step avoids dividing by zero.
    const float step = shown > 0 ? std::min(slot, width / static_cast<float>(shown)) : slot;
    const float scale = step / slot;
    for (int i = 0; i < items->childCount(); ++i) {
        auto* rt = static_cast<Engine::RectTransform*>(items->GetChild(i));
        rt->anchoredPosition = {(static_cast<float>(i) - (static_cast<float>(shown) - 1) / 2) * step, 0};
        rt->localScale = {scale, scale, 1};
    }
}
}  // namespace

int WeekBonus::Day() const { return transform->GetSiblingIndex(); }

void WeekBonus::Refresh() {
    const int day = Day();
    const BundleReward* bundle = BundleOf(day);
    const UserProfile* p = RewardServices::Profile();
    if (Engine::Text* t = label.get()) t->text = LocalizationAssistant::Format("week_day", day + 1);
    if (Engine::Transform* list = items.get()) {
        const int pieces = bundle ? static_cast<int>(bundle->bundle.size()) : 0;
        const auto* card = transform->isRect() ? static_cast<const Engine::RectTransform*>(transform) : nullptr;
        // A missing bundle counts as no pieces and hides every slot. The 16 leaves a margin inside
        // the card, and 180 stands in when the element has no rectangle.
        ArrangeSlots(list, std::min(pieces, list->childCount()), card ? card->rect().width - 16 : 180);
        for (int i = 0; i < list->childCount(); ++i) {
            Engine::Transform* slot = list->GetChild(i);
            const bool used = i < pieces;
            slot->gameObject->SetActive(used);
            if (!used) continue;
            const PieceReward& piece = bundle->bundle[static_cast<size_t>(i)];
            for (Engine::Transform* child : slot->children()) {
                Engine::GameObject* go = child->gameObject;
                if (go->name == "txtCount") {
                    if (auto* t = go->GetComponent<Engine::Text>()) t->text = "x " + std::to_string(piece.count);
                } else {
                    go->SetActive(go->name == piece.id);
                }
            }
        }
    }
    // With a count of 3, days 0, 1 and 2 are stamped. The seventh claim sets the count back to 0,
    // so the next Refresh clears the whole week.
    if (Engine::GameObject* s = stamp.get()) s->SetActive(p && day < p->week_reward_count);
}

void WeekBonus::onClaim(const BundleReward& bundle, int day) {
    // The calendar calls every entry with the same day, and each one answers only for its own.
    if (day != Day()) return;
    if (Engine::GameObject* s = stamp.get()) RewardWidgets::PlayStamp(*s, 3);
    StartCoroutine(FlyPieces(bundle));
}

// The bundle is taken by value because the coroutine runs on after onClaim returns, when the
// caller's local bundle may be gone.
Engine::Routine WeekBonus::FlyPieces(BundleReward bundle) {
    for (size_t i = 0; i < bundle.bundle.size(); ++i) {
        const PieceReward piece = bundle.bundle[i];
        Engine::Transform* list = items.get();
        // A piece beyond the last slot flies from the card itself.
        Engine::Transform* from = list && static_cast<int>(i) < list->childCount() ? list->GetChild(static_cast<int>(i)) : transform;
        if (piece.id == "coins") {
            CoinBubble::Bubbling(from, piece.count);
            continue;
        }
        // The reference turns null when the bubble is destroyed, which lets the next piece start.
        // Coins are not waited for, so the piece after them starts in the same frame.
        Engine::Ref<Engine::GameObject> bubble(BoosterBubble::Bubbling(from, piece.id));
        while (bubble) co_await Engine::NextFrame{};
    }
}

bool WeekBonus::Build(Engine::GameObject& element, const Engine::Json&, std::string*) {
    MakeParts(*element.AddComponent<WeekBonus>(), element);
    return true;
}

}  // namespace Kestrel
