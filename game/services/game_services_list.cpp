/*
 * Builds the game-services page anew on each Refresh: the old rows are removed, one row is made
 * for each achievement report, and the leaderboard line is written last. Reports and scores come
 * from Engine::GameServices, titles from the achievement items and the localization, and the
 * board's id from ServiceAssistant's settings. No report or score is kept here, so a change in the
 * services shows only after the next Refresh.
 */
#include "game/services/game_services_list.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/game_object.h"
#include "engine/services/game_services.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/rewards/achievements_assistant.h"
#include "game/shell/localization_assistant.h"
#include "game/services/service_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/ui_build.h"

namespace Kestrel {
namespace {

constexpr Engine::Color kInk{0.29f, 0.16f, 0.37f, 1};
constexpr Engine::Color kDone{0.18f, 0.55f, 0.2f, 1};
// Rows never get taller than a ninth of the list, so a short list does not spread out.
constexpr int kMinRowSlots = 9;

}  // namespace

// The first item with this achID decides, and its category completes the text key: category
// "stars" would give "achievement_title_stars". Items with an empty achID are passed over, so an
// empty id cannot match them.
std::string GameServicesList::AchievementTitle(const std::string& id) {
    if (const AchievementsAssistant* a = AchievementsAssistant::main)
        for (const auto& item : a->aItems)
            if (!item.achID.empty() && item.achID == id) return LocalizationAssistant::Text("achievement_title_" + item.category);
    return id;
}

void GameServicesList::OnEnable() { Refresh(); }

void GameServicesList::Refresh() {
    Engine::GameObject* list = rows.get();
    if (!list) return;
    // The old rows go at the end of the frame; hidden now, they are not drawn with the new ones.
    const std::vector<Engine::Transform*> old(list->transform->children().begin(), list->transform->children().end());
    // The loop walks a copy of the children, so it does not depend on the transform's own list
    // staying unchanged while they are destroyed.
    for (Engine::Transform* child : old) {
        child->gameObject->SetActive(false);
        list->world->Destroy(child->gameObject);
    }

    const Engine::GameServices& services = Engine::GameServices::main();
    std::vector<Engine::AchievementReport> reports = services.achievements();
    // With 3 reports there are 9 slots and the lower 6 stay free; with 12 there are 12 slots, each
    // a twelfth of the list.
    const int slots = std::max<int>(kMinRowSlots, static_cast<int>(reports.size()));
    for (size_t i = 0; i < reports.size(); ++i) {
        const Engine::AchievementReport& r = reports[i];
        Engine::GameObject* row = list->world->CreateUIObject("Row" + std::to_string(i), list->transform);
        Engine::RectTransform* rt = UIBuild::Rect(row);
        // Anchors count up from the bottom, so rows are placed from the top down: of 9 slots, row
        // 0 spans 8/9 to 1 and row 1 spans 7/9 to 8/9. The zero sizeDelta makes the row fill just
        // that band.
        rt->anchorMin = {0, 1 - float(i + 1) / float(slots)};
        rt->anchorMax = {1, 1 - float(i) / float(slots)};
        rt->sizeDelta = {0, 0};
        Engine::GameObject* name = UIBuild::Stretched(*row, "Name");
        // The name takes the left 72% of the row and the state the rest; both edges must move
        // together or the texts overlap.
        UIBuild::Rect(name)->anchorMax = {0.72f, 1};
        Engine::Text* title = UIBuild::AddText(name, AchievementTitle(r.id), 30);
        title->alignment = Engine::Text::Align::MiddleLeft;
        title->color = kInk;
        Engine::GameObject* state = UIBuild::Stretched(*row, "State");
        UIBuild::Rect(state)->anchorMin = {0.72f, 0};
        // The percentage is rounded down, so 99.6 reads 99% and not 100%.
        Engine::Text* progress =
            UIBuild::AddText(state, r.completed ? LocalizationAssistant::Text("done") : std::to_string(static_cast<int>(std::floor(r.percent))) + "%", 30);
        progress->alignment = Engine::Text::Align::MiddleRight;
        progress->color = r.completed ? kDone : kInk;
    }
    if (Engine::Text* e = empty.get()) e->gameObject->SetActive(reports.empty());

    if (Engine::Text* line = best.get()) {
        const std::string board = ServiceAssistant::main ? ServiceAssistant::main->settings.leaderboardId : std::string();
        // The "empty" text stands unless a score's board matches; if several match, the last one
        // is shown.
        line->text = LocalizationAssistant::Text("leaderboard_empty");
        for (const Engine::LeaderboardScore& s : services.leaderboards())
            if (s.board == board) line->text = LocalizationAssistant::Format("leaderboard_best", s.best);
    }
}

bool GameServicesList::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject* list = nullptr;
    Engine::Text* bestLine = nullptr;
    Engine::Text* emptyLine = nullptr;
    if (!p.Child("rows", list) || !p.ChildComponent("best", bestLine) || !p.ChildComponent("empty", emptyLine)) return false;
    // Only the rows' parent is required; Refresh checks the other two for null before using them.
    if (!list) return p.Fail("a GameServicesList needs the child its \"rows\" go in");
    auto* view = element.AddComponent<GameServicesList>();
    view->rows = list;
    view->best = bestLine;
    view->empty = emptyLine;
    return true;
}

}  // namespace Kestrel
