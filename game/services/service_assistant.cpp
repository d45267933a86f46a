#include "game/services/service_assistant.h"

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/services/game_services.h"
#include "engine/services/share_service.h"
#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/profile/achievement_events.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/tracking.h"
#include "game/profile/user_profile.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {

UserProfile* LiveProfile() { return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr; }

// An answer to a prompt: no more of it this run, the next one `days` away (kept, so that a
// restart does not bring it back), and the answer tracked.
void Answer(bool& offered, double days, const char* tracked) {
    offered = true;
    if (UserProfile* profile = LiveProfile()) {
        profile->rateit_time = Engine::DateTime::Now().AddDays(days);
        ProfileAssistant::main->SaveUserInventory();
    }
    ServiceAssistant::TrackButton(tracked);
}

}  // namespace

void ServiceAssistant::Awake() { main = this; }

void ServiceAssistant::OnDestroy() {
    if (main == this) main = nullptr;
}

// ---- the map's popups ---------------------------------------------------------------------------

Engine::RoutineHandle ServiceAssistant::LevelMapPopup(EventPopup evt) { return StartCoroutine(OnLevelMapPopup(evt)); }

Engine::Routine ServiceAssistant::OnLevelMapPopup(EventPopup evt) {
    auto settled = [] { return CPanel::Settled(); };
    auto ready = [] { return CPanel::Settled() && SyncAssistant::IsSyncDone(); };
    co_await Utils::Utils::WaitFor(ready, 0);
    UIAssistant* ui = UIAssistant::main;
    if (!ui) co_return;
    ui->ShowPage(Pages::LevelList);
    if (FieldAssistant* field = FieldAssistant::main) field->RemoveField();
    co_await Utils::Utils::WaitFor(settled, 0);

    const ProfileAssistant* assistant = ProfileAssistant::main;
    UserProfile* profile = assistant ? assistant->local_profile.get() : nullptr;
    if (!profile) co_return;
    bool pushed = false;
    if (evt == EventPopup::EVENT_STARTUP) {
        Level::LoadLevel(profile->current_level, true, true);
        if (!week_reward_showed && !(profile->week_reward > Engine::DateTime::Now())) {
            week_reward_showed = true;
            ui->StackPage(Pages::WeekReward);
            pushed = true;
        }
        if (profile->current_level > 9 && !profile->done_quest) {
            ui->StackPage(Pages::DailyQuest);
            pushed = true;
        }
        Tracking::LogEvent("i_scene_main", {"success"});
    }
    if (profile->Count("life") <= 0) {
        ui->StackPage(Pages::NotEnoughLifes);
        ui->StackPage(Pages::MoreGames);
        pushed = true;
    }
    if (pushed) {
        // The level-start popup may still be opening; a page change during it would be dropped.
        co_await Utils::Utils::WaitFor(settled, 0);
        ui->ShowPreviousPage();
    }
}

// ---- the rating prompt --------------------------------------------------------------------------

bool ServiceAssistant::ShowRateIt() {
    const UserProfile* profile = LiveProfile();
    UIAssistant* ui = UIAssistant::main;
    if (!profile || !ui || rate_it_showed || profile->current_level <= 9) return false;
    if (profile->rateit_time > Engine::DateTime::Now()) return false;
    // Shown once a run, whichever way the player leaves it.
    rate_it_showed = true;
    ui->ShowPage(Pages::RateIt);
    return true;
}

void ServiceAssistant::RateIt() {
    Open(GetAppLink(), "store page");
    Answer(rate_it_showed, 7, "rateit");
}

void ServiceAssistant::RateLater() { Answer(rate_it_showed, 2, "ratelater"); }

void ServiceAssistant::RateNoThanks() { Answer(rate_it_showed, 1, "ratenothanks"); }

// ---- links --------------------------------------------------------------------------------------

void ServiceAssistant::Open(const std::string& url, const char* what) {
    if (url.empty()) {
        Engine::Log::Info(std::string("no ") + what + " is set for this platform; nothing opened");
        return;
    }
    Engine::Application::OpenURL(url);
}

void ServiceAssistant::VisitFanpage() {
    Open(settings.fanPage, "fan page");
    TrackButton("visitfanpage");
}

void ServiceAssistant::VisitLater() { Answer(visit_fanpage_showed, 1, "visitfanpagelater"); }

void ServiceAssistant::VisitNoThanks() { Answer(visit_fanpage_showed, 1, "visitfanpagenothanks"); }

void ServiceAssistant::HelpShiftSupport() {
    Open(settings.helpDesk, "help desk");
    TrackButton("helpdesk");
}

void ServiceAssistant::OpenPrivacyURL() {
    Open(settings.policyBase.empty() ? "" : settings.policyBase + "/policy/privacy" + Utils::Utils::GetISOLanguage() + ".html",
         "privacy page");
    TrackButton("privacy");
}

void ServiceAssistant::OpenTermsURL() {
    Open(settings.policyBase.empty() ? "" : settings.policyBase + "/policy/terms" + Utils::Utils::GetISOLanguage() + ".html",
         "terms page");
    TrackButton("terms");
}

void ServiceAssistant::DownloadUpdate() {
    Open(GetAppLink(), "store page");
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::Update, false);
    TrackButton("update");
}

std::string ServiceAssistant::GetAppLink() const {
    using Engine::RuntimePlatform;
    std::string prefix, id = settings.applicationId;
    switch (Engine::Application::platform) {
        case RuntimePlatform::IPhonePlayer:
            prefix = settings.storePrefixIos;
            id = ProjectParameters::main ? ProjectParameters::main->ios_AppID : std::string();
            break;
        case RuntimePlatform::Android: prefix = settings.amazonStore ? settings.storePrefixAmazon : settings.storePrefixAndroid; break;
        default: prefix = settings.storePrefixDesktop; break;
    }
    return prefix.empty() ? std::string() : prefix + id;
}

// ---- the player's id ----------------------------------------------------------------------------

void ServiceAssistant::ClipBoardCopy() {
    std::string id;
    if (SocialState::IsLoggedIn())
        id = SocialState::GetFbId();
    else if (const ServerAssistant* server = ServerAssistant::main)
        id = server->GetIdentityId();
    // Copying nothing would empty the player's clipboard and say "copied" all the same.
    if (id.empty()) {
        Engine::Log::Info("the player has no id yet (no sign-in and no cloud identity); nothing copied");
        return;
    }
    Engine::Application::SetSystemCopyBuffer(id);
    if (UIAssistant* ui = UIAssistant::main; ui && Engine::Application::isMobilePlatform()) ui->StackPage(Pages::Clipboard, true);
}

// ---- game services ------------------------------------------------------------------------------

void ServiceAssistant::AttachGameServicesPage() {
    // A service without a screen of its own shows what it keeps on the game's page.
    Engine::GameServices::main().SetViewHandler([](Engine::GameServicesView, const std::string&) {
        if (UIAssistant* ui = UIAssistant::main; ui && ui->CurrentPage != Pages::GameServices) ui->StackPage(Pages::GameServices, true);
    });
}

void ServiceAssistant::ShowAchivements() {
    TrackButton("link_achivements");
    AttachGameServicesPage();
    Engine::GameServices& services = Engine::GameServices::main();
    if (services.isAuthenticated()) {
        services.ShowAchievements();
        return;
    }
    services.Authenticate([](bool ok) {
        if (ok) Engine::GameServices::main().ShowAchievements();
    });
}

void ServiceAssistant::ShowLeaderBoard() {
    TrackButton("link_leaderboard");
    AttachGameServicesPage();
    if (Engine::GameServices::main().isAuthenticated()) {
        ReportLevelAndShowLeaderboard();
        return;
    }
    Engine::Ref<ServiceAssistant> self(this);
    Engine::GameServices::main().Authenticate([self](bool ok) {
        if (ServiceAssistant* s = self.get(); s && ok && Engine::GameServices::main().isAuthenticated())
            s->ReportLevelAndShowLeaderboard();
    });
}

void ServiceAssistant::ReportLevelAndShowLeaderboard() {
    const UserProfile* profile = LiveProfile();
    if (!profile) return;
    const std::string board = settings.leaderboardId;
    Engine::GameServices::main().ReportScore(board, profile->current_level, [board](bool) {
        // The board is worth seeing even when this report was refused: it holds the best so far.
        Engine::GameServices::main().ShowLeaderboard(board);
    });
}

// ---- sharing ------------------------------------------------------------------------------------

void ServiceAssistant::SharingJust() {
    Engine::ShareRequest request;
    request.text = kShareText;
    request.link = settings.shareLink;
    Engine::ShareService::main().Share(request, [](const Engine::ShareResult& result) {
        if (!result.error.empty()) Engine::Log::Info("sharing: " + result.error);
    });
}

Engine::RoutineHandle ServiceAssistant::Sharing(bool screenshot, std::function<void()> callback) {
    return StartCoroutine(OnSharing(screenshot, std::move(callback)));
}

Engine::Routine ServiceAssistant::OnSharing(bool screenshot, std::function<void()> callback) {
    // The picture shows the frame as the player saw it, drawn to its end.
    co_await Engine::WaitForEndOfFrame{};
    Engine::ShareRequest request;
    request.text = kShareText;
    request.link = settings.shareLink;
    request.withScreenshot = screenshot;
    request.screenshotName = "screenshot";
    Engine::ShareService::main().Share(request, [](const Engine::ShareResult& result) {
        if (!result.error.empty()) Engine::Log::Info("sharing: " + result.error);
    });
    AchievementEvents::Register("facebook_share");
    Tracking::LogAtLevel("c_scene_win", {"share"});
    if (callback) callback();
}

void ServiceAssistant::Quit() { Engine::Application::Quit(); }

void ServiceAssistant::TrackButton(const std::string& what) { Tracking::LogOnScreen("c_button", {what}); }

// ---- keys ---------------------------------------------------------------------------------------

void ServiceAssistant::Update() {
    // The phone's back key arrives as Escape, as the desktop's Escape does.
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) OnBackKey();
    if (!Engine::Application::isMobilePlatform() && Engine::Input::GetKeyDown(Engine::KeyCode::P)) OnPauseKey();
}

void ServiceAssistant::OnBackKey() {
    UIAssistant* ui = UIAssistant::main;
    if (!ui) return;
    if (ui->CurrentPage == Pages::LevelList || ui->CurrentPage == Pages::TitleUI) {
        ui->ShowPage(Pages::Quitthegame);
    } else if (ui->CurrentPage == Pages::Field) {
        // Not while the win sequence or the opponent has the board: the settings page pauses it.
        if (SessionAssistant* session = SessionAssistant::main; session && session->isPlaying) session->ShowSettingPopup();
    }
}

void ServiceAssistant::OnPauseKey() {
    UIAssistant* ui = UIAssistant::main;
    SessionAssistant* session = SessionAssistant::main;
    if (!ui || !session || !session->isPlaying || !CPanel::Settled()) return;
    if (ui->CurrentPage == Pages::Field)
        session->ShowPausePopup();
    else if (ui->CurrentPage == Pages::Pause || ui->CurrentPage == Pages::SettingsInGame)
        ui->ShowPage(Pages::Field);
}

}  // namespace Kestrel
