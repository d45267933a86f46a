/*
 * Connects the services to the scene and to the page buttons. InstallServices adds the
 * controllers, has the settings table read into ServiceAssistant, sets the hooks through which the
 * profile, the session and the cross promotion reach the services, and registers the page
 * behaviours and actions. Hooks and actions look up the `main` instances when they run, so they
 * follow whichever instance is there then and pass over one that is absent. The button actions
 * also check CPanel::Settled; a press before that is dropped, not kept for later.
 */
#include "game/services/install.h"

#include "engine/scene_context.h"
#include "game/board/level_profile.h"
#include "game/profile/cross_promotion.h"
#include "game/profile/profile_assistant.h"
#include "game/services/cross_ads_assistant.h"
#include "game/services/cross_ads_panel.h"
#include "game/services/frame_assistant.h"
#include "game/services/game_services_list.h"
#include "game/services/notification_assistant.h"
#include "game/services/service_assistant.h"
#include "game/services/language_choice.h"
#include "game/services/settings_toggle.h"
#include "game/services/slider_value_from_memory.h"
#include "game/services/tracking_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {
namespace {

// The one way to the level map from here, whether for start-up, the session's hook or a button;
// without a ServiceAssistant nothing opens.
void OpenMap(ServiceAssistant::EventPopup evt) {
    if (ServiceAssistant* services = ServiceAssistant::main) services->LevelMapPopup(evt);
}

// A page button that calls a service once the interface has settled.
void RegisterServiceAction(const char* name, void (ServiceAssistant::*call)()) {
    // The method pointer is captured by value and the instance is looked up at each press, so the
    // action holds no pointer to a ServiceAssistant that may have been destroyed since.
    UIElements::RegisterAction(name, [call](const std::string&) {
        if (ServiceAssistant* services = ServiceAssistant::main; services && CPanel::Settled()) (services->*call)();
    });
}

// The rating prompt stands between a result and the next level: after the answer the player
// goes on to where "Next" was taking them.
void AfterRatingAnswer() {
    // Going on needs both a session and a level profile; if either is missing the map opens
    // instead, so the player is not left on the prompt.
    if (SessionAssistant* session = SessionAssistant::main; session && LevelProfile::main) {
        session->PlayNextLevel();
        return;
    }
    OpenMap(ServiceAssistant::EventPopup::NONE);
}

void RegisterActions() {
    // The result pages' way back to the map.
    UIElements::RegisterAction("ShowMap", [](const std::string&) {
        if (CPanel::Settled()) OpenMap(ServiceAssistant::EventPopup::NONE);
    });
    UIElements::RegisterAction("QuitLevel", [](const std::string&) {
        if (SessionAssistant* session = SessionAssistant::main; session && CPanel::Settled()) session->Quit();
    });
    // The three answers differ only in the method called; the way on afterwards is the same for
    // each.
    for (auto [name, call] : {std::pair{"RateIt", &ServiceAssistant::RateIt}, std::pair{"RateLater", &ServiceAssistant::RateLater},
                              std::pair{"RateNoThanks", &ServiceAssistant::RateNoThanks}}) {
        UIElements::RegisterAction(name, [call](const std::string&) {
            ServiceAssistant* services = ServiceAssistant::main;
            // When this check fails the whole press is ignored: no answer is given and the player
            // does not move on either.
            if (!services || !CPanel::Settled()) return;
            (services->*call)();
            // Comes after the answer has been passed on, since it may start the next level.
            AfterRatingAnswer();
        });
    }
    // Actions are found by these names, so renaming one here needs the same change wherever a page
    // uses it.
    RegisterServiceAction("VisitFanpage", &ServiceAssistant::VisitFanpage);
    RegisterServiceAction("HelpShiftSupport", &ServiceAssistant::HelpShiftSupport);
    RegisterServiceAction("OpenPrivacyURL", &ServiceAssistant::OpenPrivacyURL);
    RegisterServiceAction("OpenTermsURL", &ServiceAssistant::OpenTermsURL);
    RegisterServiceAction("DownloadUpdate", &ServiceAssistant::DownloadUpdate);
    RegisterServiceAction("ClipBoardCopy", &ServiceAssistant::ClipBoardCopy);
    RegisterServiceAction("ShowAchivements", &ServiceAssistant::ShowAchivements);
    RegisterServiceAction("ShowLeaderBoard", &ServiceAssistant::ShowLeaderBoard);
    RegisterServiceAction("SharingJust", &ServiceAssistant::SharingJust);
    RegisterServiceAction("Quit", &ServiceAssistant::Quit);
    // The win page's share: the picture of the result, then on to the next level.
    UIElements::RegisterAction("ShareNextLevel", [](const std::string&) {
        ServiceAssistant* services = ServiceAssistant::main;
        if (!services || !CPanel::Settled()) return;
        // The step to the next level is handed over as a callback, so Sharing decides when it
        // runs. The session is looked up inside it, as it may have gone by then.
        services->Sharing(true, [] {
            if (SessionAssistant* session = SessionAssistant::main) session->PlayNextLevel();
        });
    });
    UIElements::RegisterAction("ConnectInnerAd", [](const std::string&) {
        if (CrossAdsAssistant* ads = CrossAdsAssistant::main; ads && CPanel::Settled()) ads->ConnectInnerAd();
    });
}

}  // namespace

void InstallServices(Engine::SceneContext& scene) {
    // The event log and the notifications first: the others report through them from the start.
    scene.AddController<TrackingAssistant>("TrackingAssistant");
    scene.AddController<NotificationAssistant>("NotificationAssistant");
    scene.AddController<FrameAssistant>("FrameAssistant");
    scene.AddController<CrossAdsAssistant>("CrossAdsAssistant");
    // The pointer is kept because the table's reader below fills this instance's settings.
    ServiceAssistant* services = scene.AddController<ServiceAssistant>("ServiceAssistant");
    // The reader holds a plain pointer and does no null check, so the ServiceAssistant must still
    // exist whenever the scene calls it. Success and the error text come straight from Read.
    scene.LoadTable("config/services.json", true, [services](const std::string& text, std::string* error) {
        return services->settings.Read(text, error);
    });

    // This hook and the next open the same popup and differ only in the event: EVENT_STARTUP here,
    // NONE for the plain map.
    ProfileAssistant::showStartupPopups = [] { OpenMap(ServiceAssistant::EventPopup::EVENT_STARTUP); };
    SessionAssistant::showLevelMap = [] { OpenMap(ServiceAssistant::EventPopup::NONE); };
    // Without a ServiceAssistant the answer is false, so no rating prompt is asked for.
    SessionAssistant::nextEvents.rateIt = [] { return ServiceAssistant::main && ServiceAssistant::main->ShowRateIt(); };
    // The promotion text is handed on only if a CrossAdsAssistant exists when it comes; otherwise
    // it is dropped.
    CrossPromotion::Install([](const std::string& text) {
        if (CrossAdsAssistant* ads = CrossAdsAssistant::main) ads->GenerateCrossAds(text);
    });

    // Each name is the "type" written in a page's JSON, and the Build beside it checks the
    // parameters and adds the component.
    PageTable::RegisterBehaviour("SettingsToggle", SettingsToggle::Build);
    PageTable::RegisterBehaviour("LanguageToggle", LanguageToggle::Build);
    PageTable::RegisterBehaviour("LanguageDropdown", LanguageDropdown::Build);
    PageTable::RegisterBehaviour("SliderValueFromMemory", SliderValueFromMemory::Build);
    PageTable::RegisterBehaviour("CrossAdsPanel", CrossAdsPanel::Build);
    PageTable::RegisterBehaviour("GameServicesList", GameServicesList::Build);
    RegisterActions();
}

}  // namespace Kestrel
