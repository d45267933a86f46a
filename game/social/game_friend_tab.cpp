/*
 * Fills a list with one score row per ranked person when the tab is enabled. OnEnable clears the
 * old rows and starts Loading, which waits, hides the loading icon and calls the virtual MakeRows,
 * so a derived list can supply other rows with the same timing. ReadParts checks the row template
 * at build time; MakeRows then builds its rows from that stored template.
 */
#include "game/social/game_friend_tab.h"

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board/level_profile.h"
#include "game/profile/social_state.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_table.h"
#include "game/social/friend_rows.h"
#include "game/social/game_friend.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

void GameFriendTab::OnEnable() {
    FriendRows::Clear(ParentGrid.get());
    if (Engine::GameObject* icon = loadingIcon.get()) icon->SetActive(true);
    if (Engine::GameObject* group = IsLoggedInGroup.get()) group->SetActive(SocialState::IsLoggedIn());
    if (Engine::GameObject* group = GuestGroup.get()) group->SetActive(!SocialState::IsLoggedIn());
    // Ends a Loading still waiting from an earlier showing; otherwise both would run on and the
    // rows would be made twice.
    StopAllCoroutines();
    StartCoroutine(Loading());
}

Engine::Routine GameFriendTab::Loading() {
    // Lets the frame end, so the rows that Clear marked are gone before new ones are added and
    // laid out.
    co_await Engine::NextFrame{};
    co_await Engine::WaitUntil(CPanel::Settled);
    if (Engine::GameObject* icon = loadingIcon.get()) icon->SetActive(false);
    MakeRows();
}

void GameFriendTab::MakeRows() {
    const SocialAssistant* social = SocialAssistant::main;
    Engine::RectTransform* grid = ParentGrid.get();
    const LevelProfile* level = LevelProfile::main.get();
    if (!social || !grid || !pfFriend || !level) return;
    for (const std::string& id : social->GetRankScoreList(level->level)) {
        const Users* user = social->gameusers.Find(id);
        // An id without an entry in gameusers is skipped.
        Engine::GameObject* row = user ? FriendRows::Make(*pfFriend, grid) : nullptr;
        // at() throws when the level has no score, so the ranking must hold only ids with a score
        // on this level.
        if (GameFriend* face = row ? row->GetComponent<GameFriend>() : nullptr)
            face->Set(id, user->fbUser, user->Scores().at(level->level));
    }
    FriendRows::Layout(grid, spacing, sideways);
}

bool GameFriendTab::ReadParts(GameFriendTab& tab, const BehaviourParams& p, const Engine::Json& params,
                              const char* rowBehaviour, bool (*fits)(Engine::GameObject&), std::string* error) {
    Engine::GameObject *grid = nullptr, *loggedIn = nullptr, *guest = nullptr, *loading = nullptr;
    if (!p.Child("grid", grid) || !p.Child("loggedIn", loggedIn) || !p.Child("guest", guest) || !p.Child("loading", loading) ||
        !p.Number("spacing", tab.spacing) || !p.Bool("sideways", tab.sideways))
        return false;
    if (!grid || !grid->transform->isRect()) return p.Fail("needs a \"grid\" for the rows");
    Engine::Json row;
    if (!FriendRows::ReadTemplate(params, row, error)) return false;
    std::string why;
    // Builds one trial row to prove that the template works and carries the right behaviour. It is
    // destroyed at once, not at the end of the frame, so it never counts as a row.
    Engine::GameObject* probe = PageTable::BuildElement(row, grid->transform, &why);
    if (!probe) return p.Fail("row: " + why);
    const bool isRow = fits(*probe);
    grid->world->DestroyImmediate(probe);
    if (!isRow) return p.Fail(std::string("the row template needs the ") + rowBehaviour + " behaviour");
    tab.ParentGrid = static_cast<Engine::RectTransform*>(grid->transform);
    tab.IsLoggedInGroup = loggedIn;
    tab.GuestGroup = guest;
    tab.loadingIcon = loading;
    tab.pfFriend = std::make_shared<const Engine::Json>(std::move(row));
    return true;
}

bool GameFriendTab::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    auto* tab = element.AddComponent<GameFriendTab>();
    return ReadParts(*tab, p, params, "GameFriend",
                     [](Engine::GameObject& row) { return row.GetComponent<GameFriend>() != nullptr; }, error);
}

}  // namespace Kestrel
