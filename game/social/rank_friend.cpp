/*
 * Fills a ranking row on top of what GameFriend shows. Set passes the person and score to
 * GameFriend::Set, then uses one text for both the place label and the choice of icon. Build adds
 * two parts to the shared ones, and Set copes with either being absent.
 */
#include "game/social/rank_friend.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {

void RankFriend::Set(const std::string& id, const FBUserInfo& info, int score, int rank) {
    GameFriend::Set(id, info, score);
    // Rank 2 gives "#2", which turns on the child of that name and turns off its siblings.
    const std::string text = "#" + std::to_string(rank);
    if (Engine::Text* label = txtRank.get()) label->text = text;
    // Icons exist for the top places only: a place without one shows none.
    if (Engine::Transform* icons = rankIcons.get())
        for (int i = 0; i < icons->childCount(); ++i) {
            Engine::GameObject* icon = icons->GetChild(i)->gameObject;
            icon->SetActive(icon->name == text);
        }
}

bool RankFriend::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    auto* row = element.AddComponent<RankFriend>();
    Engine::Text* rank = nullptr;
    Engine::GameObject* icons = nullptr;
    if (!ReadParts(*row, p) || !p.ChildComponent("rank", rank) || !p.Child("rankIcons", icons)) return false;
    row->txtRank = rank;
    if (icons) row->rankIcons = icons->transform;
    return true;
}

}  // namespace Kestrel
