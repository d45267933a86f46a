#pragma once
// The friend picker: one row per friend who plays and may be asked (or sent a life) today, each
// selected at first. Its controls send or ask the selected friends, send them the costume on
// offer, or invite friends who do not play yet. Rebuilt each time it is shown; after a request
// it is rebuilt again, so the friends just served drop out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class RectTransform;
class Toggle;
}  // namespace Engine
class FBFriend;

class FBFriendTab : public Engine::Component {
public:
    // SendPresent lists every friend who plays, and the player (who may rent the costume too).
    enum class TabType : int32_t { SendLives = 0, AskLives = 1, SendPresent = 2 };

    // The tab shown last: the page's controls act on it.
    static inline FBFriendTab* main = nullptr;

    TabType tabType = TabType::SendLives;
    Engine::Ref<Engine::RectTransform> ParentGridGameFriends;
    Engine::Ref<Engine::GameObject> txtNoGameFriends;
    Engine::Ref<Engine::GameObject> loadingGameFriendsIcon;
    Engine::Ref<Engine::Toggle> selectAll;
    std::shared_ptr<const Engine::Json> pfFriend;  // the row template
    float spacing = 8;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Engine::Routine Loading();
    // The rows that exist, are shown and are toggled on.
    std::vector<std::string> SelectedIds() const;
    std::vector<FBFriend*> Rows() const;

    void SendLives();
    void AskLives();
    void SendPresent();
    void SendInvite();
    void ToggleSelectAll(bool on);
    // A row's toggle changed: the select-all toggle shows whether all are on.
    void RowToggled();
    // Shows the sibling tab of `type` (the page's tab buttons) and hides the others.
    void ShowTab(TabType type);

    // {"type": "FBFriendTab", "tabType": "SendLives", "grid": "List/Rows", "empty": "NoFriends",
    //  "loading": "Loading", "selectAll": "SelectAll", "spacing": 8, "row": {...element...}}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
    static void RegisterActions();

private:
    void Rebuild();
    bool Passes(const std::string& id) const;
    bool rebuilding_ = false;
};

}  // namespace Kestrel
