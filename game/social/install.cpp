/*
 * Connects the social features to the rest of the game for one scene. InstallSocial adds the
 * controllers, loads the social settings, registers the behaviours that page files name and the
 * actions that controls trigger, and then fills the function slots of the profile, board, session
 * and server code. From then on control comes in through those names and slots, and most of it is
 * passed to the SocialAssistant. The registered actions look up their target when they run, while
 * the slots keep the controller made here and check that it is still the current one.
 */
#include "game/social/install.h"

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/scene_context.h"
#include "engine/services/social_network.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/board/field_assistant.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "game/session/session_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"
#include "game/board/level.h"
#include "game/social/beat_ui.h"
#include "game/social/fb_friend.h"
#include "game/social/fb_friend_tab.h"
#include "game/social/friends_page.h"
#include "game/social/game_friend.h"
#include "game/social/game_friend_tab.h"
#include "game/social/message_box_child.h"
#include "game/social/message_box_tab.h"
#include "game/social/message_new_mask.h"
#include "game/social/rank_friend.h"
#include "game/social/rank_friend_tab.h"
#include "game/social/sign_in_page.h"
#include "game/social/social_assistant.h"
#include "game/social/text_entry.h"
#include "game/social/tournament.h"
#include "game/social/tournament_page.h"
#include "game/social/web_texture_cache_assistant.h"

namespace Kestrel {
namespace {
// {"type": "ScrollView", "content": "Rows", "sensitivity": 90, "horizontal": false}: the element
// scrolls its content.
bool BuildScrollView(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject* content = nullptr;
    float sensitivity = 90;
    bool horizontal = false;
    if (!p.Child("content", content) || !p.Number("sensitivity", sensitivity) || !p.Bool("horizontal", horizontal)) return false;
    // The content must have a rect transform, because the cast below is unchecked.
    if (!content || !content->transform->isRect()) return p.Fail("needs the \"content\" it scrolls");
    auto* scroll = element.AddComponent<Engine::ScrollRect>();
    scroll->content = static_cast<Engine::RectTransform*>(content->transform);
    scroll->scrollSensitivity = sensitivity;
    scroll->horizontal = horizontal;
    return true;
}

// Each name is what a page file writes under "type". The score list tab builds a trial row through
// PageTable while it is being built itself, so the behaviour of its rows must be registered before
// any page that holds the tab is made; the order within this list does not matter for that.
void RegisterBehaviours() {
    PageTable::RegisterBehaviour("ScrollView", BuildScrollView);
    PageTable::RegisterBehaviour("TextEntry", TextEntry::Build);
    PageTable::RegisterBehaviour("FBFriend", FBFriend::Build);
    PageTable::RegisterBehaviour("FBFriendTab", FBFriendTab::Build);
    PageTable::RegisterBehaviour("GameFriend", GameFriend::Build);
    PageTable::RegisterBehaviour("GameFriendTab", GameFriendTab::Build);
    PageTable::RegisterBehaviour("RankFriend", RankFriend::Build);
    PageTable::RegisterBehaviour("RankFriendTab", RankFriendTab::Build);
    PageTable::RegisterBehaviour("MessageBoxTab", MessageBoxTab::Build);
    PageTable::RegisterBehaviour("MessageBoxChild", MessageBoxChild::Build);
    PageTable::RegisterBehaviour("MessageNewMask", MessageNewMask::Build);
    PageTable::RegisterBehaviour("SignInPage", SignInPage::Build);
    PageTable::RegisterBehaviour("FriendsPage", FriendsPage::Build);
    PageTable::RegisterBehaviour("BeatUI", BeatUI::Build);
    PageTable::RegisterBehaviour("Tournament", Tournament::Build);
    PageTable::RegisterBehaviour("TournamentPage", TournamentPage::Build);
}

// The sign-in controls run on the social controller, once the interface has settled.
void RegisterActions() {
    using UIElements::RegisterAction;
    // Turns a SocialAssistant routine into an action. Only the member pointer is captured; the
    // controller is read from main at each press, so the action works with whichever controller is
    // current and does nothing when there is none.
    auto run = [](Engine::Routine (SocialAssistant::*routine)()) {
        return [routine](const std::string&) {
            if (SocialAssistant* social = SocialAssistant::main; social && CPanel::Settled()) social->StartCoroutine((social->*routine)());
        };
    };
    RegisterAction("FBLogin", run(&SocialAssistant::FBLogin));
    RegisterAction("FBLogout", run(&SocialAssistant::FBLogout));
    RegisterAction("FBAllowPermission", run(&SocialAssistant::FBAllowPermission));
    // A social page for the signed-in player; the sign-in request for a guest.
    RegisterAction("ShowSocialPage", [](const std::string& page) {
        UIAssistant* ui = UIAssistant::main;
        // The action's argument is the page to open, so one action serves every social page. The
        // explicit std::string gives both arms of the choice the same type.
        if (ui && CPanel::Settled()) ui->ShowPage(SocialState::IsLoggedIn() ? page : std::string(Pages::FbLoginRequest));
    });
    RegisterAction("FBInvite", [](const std::string&) {
        if (SocialAssistant* social = SocialAssistant::main) social->FBInvite();
    });
    // The tournament: the map button, the tournament page's play, the result page's claim, and
    // the way back into the tournament from a tournament result.
    RegisterAction("LoadTournament", [](const std::string&) {
        // The routine runs on the Tournament component itself, not on the social controller as the
        // sign-in routines do.
        if (Tournament* button = Tournament::main; button && CPanel::Settled()) button->StartCoroutine(button->LoadTournament());
    });
    RegisterAction("PlayTournament", [](const std::string&) {
        if (CPanel::Settled()) Level::LoadLevel(Level::tournamentLevel, true);
    });
    RegisterAction("TournamentReward", [](const std::string&) {
        // The routine is a static one of BeatUI and needs an object to run on; the social
        // controller serves as that, so no result page has to be found first.
        if (SocialAssistant* social = SocialAssistant::main; social && CPanel::Settled())
            social->StartCoroutine(BeatUI::CanGetTournamentReward());
    });
    RegisterAction("RestartTournement", [](const std::string&) {
        if (SessionAssistant* session = SessionAssistant::main) session->RestartTournement();
    });
    FBFriendTab::RegisterActions();
    SignInPage::RegisterActions();
    FriendsPage::RegisterActions();
}
}  // namespace

// Order matters here: the server client comes before the hook that is set on it at the end, and
// the social controller before the settings and the slots, whose lambdas capture it.
void InstallSocial(Engine::SceneContext& scene) {
    // Friends' progress and the inbox come from the backend: its client joins the scene unless a
    // part below has added it already.
    if (!ServerAssistant::main) scene.AddController<ServerAssistant>("ServerAssistant");
    SocialAssistant* social = scene.AddController<SocialAssistant>("SocialAssistant");
    scene.AddController<WebTextureCacheAssistant>("WebTextureCacheAssistant");
    scene.LoadTable("config/social.json", true, [social](const std::string& text, std::string* error) {
        return social->LoadSettings(text, error);
    });
    RegisterBehaviours();
    RegisterActions();

    // The slots are static, so they can outlive the scene whose controller they captured. Each one
    // compares the captured pointer with main before using it: after a change of controller the
    // comparison fails and the old pointer is never followed. The caller then gets an empty handle
    // instead of a running routine. The same check guards the slots below that capture social.
    ProfileAssistant::preProcessUsers = [social]() -> Engine::RoutineHandle {
        if (SocialAssistant::main != social) return {};
        return social->StartCoroutine(social->PreProcessUsers());
    };
    FieldAssistant::onStageLoaded = [social] {
        if (SocialAssistant::main == social) social->RefreshNPCData();
    };
    // The rank is that of the signed-in player's own id on the level; 0 is the answer when this
    // controller is no longer current.
    SessionAssistant::scoreRank = [social](int32_t level) {
        return SocialAssistant::main == social ? social->GetScoreRank(SocialAssistant::GetFbId(), level) : 0;
    };
    // Without the controller the old rank comes back unchanged, so the caller sees no change in
    // rank. For example, an oldRank of 5 gives 5.
    SessionAssistant::beatChecks = [social](int32_t level, int32_t oldRank) {
        return SocialAssistant::main == social ? social->BeatChecks(level, oldRank) : oldRank;
    };
    SessionAssistant::tournamentEntry = [social]() -> Engine::RoutineHandle {
        if (SocialAssistant::main != social) return {};
        return social->StartCoroutine(social->OnStartTournament());
    };
    // These three capture nothing, since they use only static members of BeatUI. Each pairs one
    // kind of beaten result with the page that announces it.
    SessionAssistant::nextEvents.beatChampion = [] { return BeatUI::ShowBeatPage(BeatUI::onBeatChampion, Pages::Champion); };
    SessionAssistant::nextEvents.beatScore = [] { return BeatUI::ShowBeatPage(BeatUI::onBeatScore, Pages::BeatScore); };
    SessionAssistant::nextEvents.beatLevel = [] { return BeatUI::ShowBeatPage(BeatUI::onBeatLevel, Pages::BeatLevel); };
    if (ServerAssistant* server = ServerAssistant::main)
        server->gameFriendIds = [social]() {
            // An empty list, not a failure, tells the server client that there are no friends to
            // ask about.
            return SocialAssistant::main == social ? social->GameFriendIds() : std::vector<std::string>();
        };
    // A sign-in that needs the player shows the game's own sign-in panel.
    if (Engine::SocialNetwork* network = Engine::SocialNetwork::installed()) network->SetCredentialsPrompt(SignInPage::Prompt);
}

}  // namespace Kestrel
