/*
 * Builds one quest row in code and fills it from QuestsAssistant. Build adds the component and its
 * parts; Refresh then looks up the quest named by qType and updates icon, stamp, description and
 * bar, and may be called again whenever progress changes. Without an assistant, Refresh leaves the
 * row as it is.
 */
#include "game/rewards/quests.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/rewards/quest_type.h"
#include "game/rewards/quests_assistant.h"
#include "game/shell/localization_assistant.h"
#include "game/rewards/reward_widgets.h"

namespace Kestrel {
namespace {
using Engine::Color;
using W = RewardWidgets;

constexpr Color kBody{0.29f, 0.16f, 0.37f};

void MakeParts(Quests& q, Engine::GameObject& row) {
    // AddImage keeps the sprite's proportions by default; the card has to take the shape of the
    // row instead.
    W::AddImage(row, "RewardCard")->preserveAspect = false;
    Engine::GameObject* icons = W::Child(row, "icons", {-214, 0}, {104, 104});
    // The icons all lie on one spot; Refresh leaves just the one named qType visible.
    for (const auto& [name, type] : Utils::EnumTraits<QuestType>::members) {
        Engine::GameObject* icon = W::Child(*icons, std::string(name), {0, 0}, {104, 104});
        W::AddImage(*icon, "AchIcon_" + std::string(name));
    }
    q.icons = icons->transform;
    q.desc = W::AddText(*W::Child(row, "desc", {10, 28}, {300, 64}), "", 24, kBody, true, Engine::Text::Align::MiddleLeft);

    const W::ProgressBar progress = W::AddProgressBar(row, {10, -34}, {300, 34});
    q.bar = progress.fill;
    q.text = progress.text;
    q.imgGreat = W::AddStamp(row, "StampGreat", {222, 0}, {112, 112});
}
}  // namespace

void Quests::Refresh() {
    const QuestsAssistant* service = QuestsAssistant::main;
    if (!service) return;
    RewardWidgets::ShowOnly(icons.get(), qType);
    if (Engine::GameObject* stamp = imgGreat.get()) {
        // The stamp lands anew at each Refresh of a complete quest, starting at twice its size.
        if (service->IsQuestComplete(qType))
            RewardWidgets::PlayStamp(*stamp, 2);
        else
            stamp->SetActive(false);
    }
    const int progress = service->GetQuestCount(qType);
    const int target = service->GetQuestTargetCount(qType);
    if (Engine::Text* t = desc.get()) t->text = LocalizationAssistant::Format("achievement_content_" + qType, target);
    RewardWidgets::ShowProgress(bar.get(), text.get(), progress, target);
}

bool Quests::Build(Engine::GameObject& element, const Engine::Json&, std::string*) {
    MakeParts(*element.AddComponent<Quests>(), element);
    return true;
}

}  // namespace Kestrel
