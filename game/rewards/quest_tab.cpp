/*
 * Shows the day's quests and pays one coin reward for completing them all. The profile holds the
 * quest list, the done_quest mark and the time of the next set, while QuestsAssistant judges
 * completion. OnEnable brings the quests up to date, draws them and starts WatchMidnight, which
 * repeats this when the next set falls due with the page open. PressClaim pays and then redraws
 * the page in its finished state.
 */
#include "game/rewards/quest_tab.h"

#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/hud/coin_bubble.h"
#include "game/profile/item_counter.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"
#include "game/rewards/achievements_assistant.h"
#include "game/rewards/quest_type.h"
#include "game/rewards/quests.h"
#include "game/rewards/quests_assistant.h"
#include "game/rewards/reward_services.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {
namespace {
// Both the price label and the payout take their amount from here, so what is shown is what is
// paid.
int QuestCoins() { return ProjectParameters::main ? ProjectParameters::main->quest_coins : 17; }
}  // namespace

void QuestTab::OnEnable() {
    shown = this;
    // Must come before Refresh, which draws whatever quests the profile holds at that moment.
    if (QuestsAssistant* quests = QuestsAssistant::main) quests->Initialize();
    Refresh();
    StartCoroutine(WatchMidnight());
}

void QuestTab::OnDisable() {
    if (shown == this) shown = nullptr;
}

Engine::Routine QuestTab::WatchMidnight() {
    while (true) {
        co_await Engine::WaitForSecondsRealtime(1);
        const UserProfile* p = RewardServices::Profile();
        // A set is due at the exact moment of next_quest_time as well as after it.
        if (p && !(p->next_quest_time > Engine::DateTime::Now())) {
            if (QuestsAssistant* quests = QuestsAssistant::main) quests->Initialize();
            Refresh();
        }
    }
}

void QuestTab::Refresh() {
    const UserProfile* p = RewardServices::Profile();
    const QuestsAssistant* service = QuestsAssistant::main;
    if (!p || !service) return;
    if (Engine::GameObject* claim = bntClaim.get()) {
        claim->SetActive(!p->done_quest);
        // Picture 0 means the reward can be claimed, picture 1 that quests are still open.
        if (auto* image = claim->GetComponent<Engine::Image>()) image->sprite = bntSprite[service->IsQuestAllComplete() ? 0 : 1];
    }
    if (Engine::GameObject* close = bntClose.get()) close->SetActive(p->done_quest);

    std::vector<std::string> today;
    for (const auto& [name, progress] : p->quests) today.push_back(name);
    if (Engine::Transform* folder = questFolder.get()) {
        size_t next = 0;
        for (Engine::Transform* child : folder->children()) {
            Quests* entry = child->gameObject->GetComponent<Quests>();
            if (!entry) continue;
            QuestType type;
            // The parsed value itself is not used; parsing only tests that the name is a known
            // quest. An unknown name hides its entry but still takes up the place: if the second
            // of three is unknown, entries one and three show and entry two stays hidden.
            const bool known = next < today.size() && Utils::EnumCommon::TryParse(today[next], type);
            if (known) {
                entry->qType = today[next];
                child->gameObject->SetActive(true);
                entry->Refresh();
            } else {
                // Entries beyond the day's quests are hidden too, so with three quests and five
                // entries the last two disappear.
                child->gameObject->SetActive(false);
            }
            ++next;
        }
    }
    if (Engine::Text* t = price.get()) t->text = std::to_string(QuestCoins());
}

void QuestTab::PressClaim() {
    QuestsAssistant* service = QuestsAssistant::main;
    UserProfile* p = RewardServices::Profile();
    // With quests still open, the claim button works as a way back to the previous page.
    if (!service || !p || !service->IsQuestAllComplete()) {
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPreviousPage();
        return;
    }
    const int reward = QuestCoins();
    RewardServices::Grant(*p, "coins", reward);
    ItemCounter::RefreshAll();
    // Set before saving, so the coins and the mark that they were paid reach the profile in the
    // same save.
    p->done_quest = true;
    RewardServices::SaveProfile();
    Refresh();
    RewardServices::Track("c_item_get", {RewardServices::PageLower(), RewardServices::LevelText(), "coins", std::to_string(reward)});
    if (Engine::GameObject* claim = bntClaim.get()) CoinBubble::Bubbling(claim->transform, reward);
    if (AchievementsAssistant* achievements = AchievementsAssistant::main)
        achievements->RegisterEvent(AchievementType::quest_dailyquest);
}

bool QuestTab::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject *claim = nullptr, *close = nullptr, *folder = nullptr;
    Engine::Text* price = nullptr;
    std::vector<std::string> sprites;
    if (!p.Child("bntClaim", claim) || !p.Child("bntClose", close) || !p.Child("questFolder", folder) ||
        !p.ChildComponent("price", price) || !p.Texts("bntSprite", sprites))
        return false;
    if (!claim || !folder) return p.Fail("\"bntClaim\" and \"questFolder\" must name children");
    // Refresh reads pictures 0 and 1, so a list must hold exactly two; leaving it out keeps the
    // tab's own pictures.
    if (!sprites.empty() && sprites.size() != 2) return p.Fail("\"bntSprite\" must name two pictures");
    auto* tab = element.AddComponent<QuestTab>();
    tab->bntClaim = claim;
    tab->bntClose = close;
    tab->questFolder = folder->transform;
    tab->price = price;
    if (!sprites.empty()) tab->bntSprite = sprites;
    return true;
}

}  // namespace Kestrel
