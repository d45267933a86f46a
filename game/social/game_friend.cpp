/*
 * Fills one score row and handles its send button. Set stores the person, writes the texts and
 * picture, hooks up the button and calls ShowSendButton, which picks between the button, the sent
 * mark and neither. A press runs Send, which opens a page for a companion or asks the social
 * controller to send a life to a friend; on success ShowSendButton runs again. ReadParts finds the
 * row's elements and must have run before Set for anything to show.
 */
#include "game/social/game_friend.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/user_profile.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/social/friend_rows.h"

namespace Kestrel {

void GameFriend::OnDestroy() {
    if (Engine::Button* b = bntSend.get()) b->onClick.RemoveListener(clickToken_);
}

void GameFriend::Set(const std::string& id, const FBUserInfo& info, int score) {
    key = id;
    userinfo = info;
    if (Engine::Text* name = txtUserName.get()) name->text = info.name;
    if (Engine::Text* text = txtScore.get()) text->text = std::to_string(score);
    FriendRows::ShowPicture(picture.get(), info);
    // A token of 0 means that no listener has been added yet; filling the same row again therefore
    // does not make one press send twice.
    if (Engine::Button* b = bntSend.get(); b && clickToken_ == 0) {
        const Engine::Ref<GameFriend> self(this);
        clickToken_ = b->onClick.AddListener([self] {
            if (GameFriend* row = self.get(); row && CPanel::Settled()) row->Send();
        });
    }
    ShowSendButton();
}

void GameFriend::ShowSendButton() {
    const ProfileAssistant* profiles = ProfileAssistant::main;
    const UserProfile* profile = profiles ? profiles->local_profile.get() : nullptr;
    // The player's own row sends nothing to anyone.
    const bool me = userinfo.friendtype == FriendType::ME;
    // A companion's button is always on; a friend's only while the profile allows a life to this
    // key. For the player both canSend and the mark's condition are false, so neither shows.
    const bool canSend = !me && (userinfo.friendtype == FriendType::NPC || (profile && profile->CanSendLife(key)));
    if (Engine::Button* b = bntSend.get()) {
        b->gameObject->SetActive(canSend);
        b->interactable = canSend;
    }
    if (Engine::GameObject* sent = bntSentIcon.get()) sent->SetActive(!me && !canSend);
}

void GameFriend::Send() {
    UIAssistant* ui = UIAssistant::main;
    if (userinfo.friendtype == FriendType::NPC) {
        if (ui) ui->ShowPage(SocialState::IsLoggedIn() ? Pages::FbSendLives : Pages::FbLoginRequest);
        return;
    }
    SocialAssistant* social = SocialAssistant::main;
    if (!social || userinfo.friendtype != FriendType::GAMEFRIEND) return;
    const Engine::Ref<GameFriend> self(this);
    // The row may be gone when the answer comes, hence the Ref. After a failure the button stays
    // as it was, so the player can try again.
    social->FBSendLives({key}, [self](bool success) {
        GameFriend* row = self.get();
        if (!row || !success) return;
        if (Engine::Button* b = row->bntSend.get()) b->interactable = false;
        row->ShowSendButton();
    });
}

bool GameFriend::ReadParts(GameFriend& row, const BehaviourParams& p) {
    Engine::Image* face = nullptr;
    Engine::Text *name = nullptr, *score = nullptr;
    Engine::GameObject *sendButton = nullptr, *sent = nullptr;
    if (!p.ChildComponent("picture", face) || !p.ChildComponent("name", name) || !p.ChildComponent("score", score) ||
        !p.Child("send", sendButton) || !p.Child("sent", sent))
        return false;
    Engine::Button* send = nullptr;
    if (sendButton) {
        // The page gives the button's look; the row gives it what it does.
        send = sendButton->GetComponent<Engine::Button>();
        if (!send) send = sendButton->AddComponent<Engine::Button>();
        send->targetGraphic = sendButton->GetComponent<Engine::Graphic>();
    }
    // Written only once the lookups have succeeded, so a failure leaves the row's parts as they
    // were.
    row.picture = face;
    row.txtUserName = name;
    row.txtScore = score;
    row.bntSend = send;
    row.bntSentIcon = sent;
    return true;
}

bool GameFriend::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    auto* row = element.AddComponent<GameFriend>();
    return ReadParts(*row, p);
}

}  // namespace Kestrel
