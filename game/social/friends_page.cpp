/*
 * Shows either the signed-in or the guest half of the page and sends friend requests to the
 * installed network. Refresh fills the page from the social state; OnEnable calls it, and Update
 * calls it again when the sign-in state differs from the one Refresh last saw. AddFriend runs from
 * the button action or from submitting the text field, and its answer comes through a callback
 * that writes the status text. The registered actions reach the page through main.
 */
#include "game/social/friends_page.h"

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/services/social_network.h"
#include "engine/ui/graphic.h"
#include "game/profile/social_state.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_elements.h"
#include "game/social/social_assistant.h"
#include "game/social/text_entry.h"

namespace Kestrel {

void FriendsPage::OnEnable() {
    main = this;
    if (Engine::Text* t = status.get()) t->text = "";
    Refresh();
}

void FriendsPage::OnDestroy() {
    // Clears main only if it is still this page, so that another page enabled since then stays
    // reachable.
    if (main == this) main = nullptr;
}

void FriendsPage::Refresh() {
    const bool signedIn = SocialState::IsLoggedIn();
    wasSignedIn_ = signedIn;
    if (Engine::GameObject* g = signedInGroup.get()) g->SetActive(signedIn);
    if (Engine::GameObject* g = guestGroup.get()) g->SetActive(!signedIn);
    if (Engine::Text* t = ownId.get()) t->text = signedIn ? SocialState::GetFbId() : std::string();
    std::string name;
    // Without a controller or an entry for the player's id, the name is shown empty rather than
    // left over from an earlier account.
    if (const SocialAssistant* social = SocialAssistant::main)
        if (const FBUserInfo* me = social->fbusers.Find(SocialState::GetFbId())) name = me->name;
    if (Engine::Text* t = ownName.get()) t->text = name;
}

void FriendsPage::Update() {
    // Signing in or out happens over this page (the sign-in panel, the settings).
    if (SocialState::IsLoggedIn() != wasSignedIn_) Refresh();
}

void FriendsPage::AddFriend() {
    Engine::SocialNetwork* network = Engine::SocialNetwork::installed();
    TextEntry* field = friendField.get();
    // One request at a time: adding_ is set before the call and cleared in the answer, so a second
    // press in between does nothing.
    if (!network || !field || adding_) return;
    const std::string wanted = field->value;
    if (wanted.empty()) return;
    adding_ = true;
    if (Engine::Text* t = status.get()) t->text = "";
    const Engine::Ref<FriendsPage> self(this);
    network->AddFriend(wanted, [self](const Engine::SocialGraphResult& r) {
        FriendsPage* page = self.get();
        if (!page) return;
        page->adding_ = false;
        std::string said;
        if (r.error.empty()) {
            Engine::Json j;
            std::string name;
            // Success rests on the error text alone; an answer without a readable name still
            // counts, with an empty name in the message.
            if (Engine::ParseJson(r.rawResult, j, nullptr, 4) && j.is_object() && j.contains("name") && j["name"].is_string())
                name = j["name"].get<std::string>();
            said = LocalizationAssistant::Format("friend_added", name);
            // Emptied only on success; after an error the typed text stays and can be corrected.
            if (TextEntry* f = page->friendField.get()) f->SetValue("");
            // The new friend shows on the map and in the lists from now on.
            if (SocialAssistant* social = SocialAssistant::main) social->StartCoroutine(social->PreProcessUsers());
        } else {
            said = r.error;
        }
        if (Engine::Text* t = page->status.get()) t->text = said;
    });
}

void FriendsPage::CopyPlayerId() {
    if (!SocialState::IsLoggedIn()) return;
    Engine::Application::SetSystemCopyBuffer(SocialState::GetFbId());
    if (Engine::Text* t = status.get()) t->text = LocalizationAssistant::Text("id_copied");
}

bool FriendsPage::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject *signedIn = nullptr, *guest = nullptr;
    Engine::Text *id = nullptr, *name = nullptr, *state = nullptr;
    TextEntry* field = nullptr;
    if (!p.Child("signedIn", signedIn) || !p.Child("guest", guest) || !p.ChildComponent("id", id) ||
        !p.ChildComponent("name", name) || !p.ChildComponent("friend", field) || !p.ChildComponent("status", state))
        return false;
    // Added only after the parts have been read, so a failed build adds no component.
    auto* page = element.AddComponent<FriendsPage>();
    page->signedInGroup = signedIn;
    page->guestGroup = guest;
    page->ownId = id;
    page->ownName = name;
    page->friendField = field;
    page->status = state;
    if (field) {
        const Engine::Ref<FriendsPage> self(page);
        field->onSubmit = [self] {
            if (FriendsPage* s = self.get()) s->AddFriend();
        };
    }
    return true;
}

void FriendsPage::RegisterActions() {
    UIElements::RegisterAction("AddFriend", [](const std::string&) {
        if (FriendsPage* page = main; page && CPanel::Settled()) page->AddFriend();
    });
    UIElements::RegisterAction("CopyPlayerId", [](const std::string&) {
        if (FriendsPage* page = main) page->CopyPlayerId();
    });
}

}  // namespace Kestrel
