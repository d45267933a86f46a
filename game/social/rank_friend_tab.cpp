/*
 * Builds the tournament list from the social controller's tables. MakeRows walks the ranked ids,
 * makes a row for those with an entry in gameusers, lays the rows out and scrolls to the player's
 * own. Build reads the parts shared with GameFriendTab and has the row template checked for a
 * RankFriend, the component MakeRows looks for.
 */
#include "game/social/rank_friend_tab.h"

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/shell/behaviour_params.h"
#include "game/social/friend_rows.h"
#include "game/social/rank_friend.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

void RankFriendTab::MakeRows() {
    const SocialAssistant* social = SocialAssistant::main;
    Engine::RectTransform* grid = ParentGrid.get();
    if (!social || !grid || !pfFriend) return;
    const std::string me = SocialAssistant::GetFbId();
    Engine::RectTransform* mine = nullptr;
    const std::vector<std::string> ranking = social->GetTournamentRankList();
    for (size_t i = 0; i < ranking.size(); ++i) {
        const Users* user = social->gameusers.Find(ranking[i]);
        // An id without an entry gets no row but still uses up its place: if the second id is
        // unknown, the third still shows "#3".
        Engine::GameObject* row = user ? FriendRows::Make(*pfFriend, grid) : nullptr;
        RankFriend* face = row ? row->GetComponent<RankFriend>() : nullptr;
        if (!face) continue;
        // The place in this list is the tournament rank.
        face->Set(ranking[i], user->fbUser, social->GetTournamentScore(ranking[i]), static_cast<int>(i) + 1);
        if (ranking[i] == me) mine = static_cast<Engine::RectTransform*>(row->transform);
    }
    FriendRows::Layout(grid, spacing, sideways);
    // Scrolling comes after Layout because the row needs its final position first. When the player
    // is not in the ranking, mine stays null and the list is not moved.
    if (Engine::ScrollRect* scroll = scrollRect.get(); scroll && mine) scroll->ScrollIntoView(mine);
}

bool RankFriendTab::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    auto* tab = element.AddComponent<RankFriendTab>();
    Engine::ScrollRect* scroll = nullptr;
    if (!ReadParts(*tab, p, params, "RankFriend", [](Engine::GameObject& row) { return row.GetComponent<RankFriend>() != nullptr; },
                   error) ||
        !p.ChildComponent("scroll", scroll))
        return false;
    tab->scrollRect = scroll;
    return true;
}

}  // namespace Kestrel
