#pragma once
// The services around play: the popups shown when the player comes back to the level map (the
// weekly reward, the daily quest, and the lives pages when none is left), the rating prompt,
// the outside links (store page, fan page, help desk, privacy and terms), the player's id on
// the clipboard, the platform's game services, sharing, quitting, and the back key.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "game/services/service_settings.h"

namespace Kestrel {

class ServiceAssistant : public Engine::Component {
public:
    static inline ServiceAssistant* main = nullptr;

    // Why the level map is being opened.
    enum class EventPopup : int32_t { NONE = 0, EVENT_WIN = 1, EVENT_STARTUP = 2 };

    static constexpr const char* kShareText = "Plum Tide : Sweet Match3 Puzzle - DOWNLOAD NOW!";

    // Each popup of its kind is offered at most once a run.
    bool rate_it_showed = false;
    bool visit_fanpage_showed = false;
    bool daily_reward_showed = false;
    bool week_reward_showed = false;

    ServiceSettings settings;

    // Opens the map, then whatever it has to show on top, the last pushed first.
    Engine::RoutineHandle LevelMapPopup(EventPopup evt);
    Engine::Routine OnLevelMapPopup(EventPopup evt);

    // The rating prompt, from level 10 on once its time has come, once a run; true when shown.
    bool ShowRateIt();
    // The player's answers, each putting the next prompt off (by 7 days, 2 days, 1 day).
    void RateIt();
    void RateLater();
    void RateNoThanks();
    void VisitFanpage();
    void VisitLater();
    void VisitNoThanks();
    void HelpShiftSupport();
    void OpenPrivacyURL();
    void OpenTermsURL();
    void DownloadUpdate();
    // The game's page in the store of this platform; "" where there is no such store.
    std::string GetAppLink() const;
    // The player's id (the social one when signed in, else the cloud identity's) on the clipboard.
    void ClipBoardCopy();
    void ShowAchivements();
    void ShowLeaderBoard();
    // The link with the share text, no picture.
    void SharingJust();
    // Shares the link with the share text (and, when asked, a picture of the finished frame),
    // then calls `callback`.
    Engine::RoutineHandle Sharing(bool screenshot, std::function<void()> callback);
    Engine::Routine OnSharing(bool screenshot, std::function<void()> callback);
    void Quit();

    // "c_button" with the screen, the level and `what`.
    static void TrackButton(const std::string& what);

    void Awake() override;
    void OnDestroy() override;
    // The back key (Escape on the desktop), and P for the pause on the desktop.
    void Update() override;

private:
    void OnBackKey();
    void OnPauseKey();
    // Opens a link from the settings; an address left empty is not opened.
    static void Open(const std::string& url, const char* what);
    void ReportLevelAndShowLeaderboard();
    static void AttachGameServicesPage();
};

}  // namespace Kestrel
