#pragma once
// Keeps the player's progress in the cloud and drives the title screen.
//
// Two cloud identities live on a device, the guest's and the signed-in social user's, each with
// one data set ("UserInfo") that mirrors the synchronised keys of the local store. A sync writes
// the profile to the store first, sends every synchronised key with the last data-set count it
// knows, and takes over what the service answers, key by key; the merge between devices is the
// service's. The title screen fetches the remote configuration (the version item), which may ask
// for an update, announce episodes and the next levels, set up the tournament and tune a few
// settings, and it holds play behind the terms page until the current terms are accepted.
//
// The title routine does not start by itself: scenes that play a level directly (headless runs,
// tests, benchmarks) have no title. The game's start-up starts it once with StartTitle.
//
// What lies in folders above this one (the pages, the episode store, the match session, the
// cross-promotion list) is reached through the hooks below, which those folders install when the
// scene is built; a hook nobody installed is skipped.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/routine.h"

namespace Kestrel {

class SyncAssistant : public Engine::Component {
public:
    static inline SyncAssistant* main = nullptr;

    static constexpr std::string_view keyGuestIdentity = "prefsGuestIdentity";
    static constexpr std::string_view keyFBIdentity = "prefsFBIdentity";
    static constexpr std::string_view keyGuestSyncCount = "prefsGuestDatasetSyncCount";
    static constexpr std::string_view keyFBSyncCount = "prefsFBDatasetSyncCount";
    static constexpr std::string_view datasetName = "UserInfo";
    // The error of a sync whose request ended without an answer (the network went away between
    // the check and the request, or the backend vanished): it fails like any other error, so the
    // syncs queued behind it go on.
    static constexpr std::string_view abortedError = "Aborted.";

    // Store keys that travel with the cloud data set. Of the profile's keys only
    // pf_next_pause_time_ads stays on the device.
    std::vector<std::string> SyncKeys = {
        "pf_last_save",      "pf_end_limit_life_time", "pf_next_life_time",   "pf_daily_reward",
        "pf_hourly_reward",  "pf_week_reward",         "pf_week_reward_count", "pf_facebookID",
        "pf_inventory",      "pf_score",               "pf_current_level",    "pf_achievement",
        "pf_maprewards",     "pf_movespoint",          "pf_lifeSendTime",     "pf_lifeAskTime",
        "FirstPass",         "pf_costume",             "pf_got_rewards",      "pf_quest",
        "pf_done_quest",     "pf_next_quest_time",     "pf_tournament_turn",  "pf_terms_gdpr",
        "pf_RateItTime",     "pf_install_date",        "pf_next_life_time_ads",
    };
    // The last sync has finished (successfully or not).
    bool isSyncDone = false;
    // No sync has finished yet in this run.
    bool isFirstSyn = true;
    // Play must not start: the error page is shown instead.
    bool needtoBlock = false;
    // The player must update the game.
    bool needtoUpdate = false;
    // The current terms version from the remote configuration.
    int termsVersion = 0;
    int64_t GuestSyncCount = 0;
    int64_t FBSyncCount = 0;

    // ---- hooks into the folders above ---------------------------------------------------------
    // The page system.
    std::function<void(std::string_view page)> showPage;
    std::function<void(std::string_view panel, bool visible)> setPanelVisible;
    // No page animation is running (true when unset).
    std::function<bool()> pagesSettled;
    // The episode store: the announced episode versions (JSON text of episode key to version),
    // and loading the stage that holds a level.
    std::function<void(const std::string& versions)> updateEpisodeVer;
    std::function<Engine::RoutineHandle(int stage)> loadEpisode;
    // The match session: its developer switch, and the moves the configuration adds to a level.
    std::function<bool()> testMode;
    std::function<void(int moves)> setMoveCountAdj;
    // Re-reads what lives in the store after a sync has written into it (the sound switches, the
    // frame rate); each folder adds its own, in installation order. Achievements and quests bind
    // to the new profile through ProfileAssistant::onProfileReplaced.
    std::vector<std::function<void()>> reloadFromStore;

    // ---- read and set by others ---------------------------------------------------------------
    // Without a sync service nothing is ever synchronised, so nothing waits for it.
    static bool IsSyncDone() { return !main || main->isSyncDone; }
    // A cloud save after the profile changed: the running sync assistant's SynchronizeAsync, or
    // an empty handle where there is none.
    static Engine::RoutineHandle SyncNow(bool loadingbar) { return main ? main->SynchronizeAsync(loadingbar) : Engine::RoutineHandle{}; }
    static bool NeedtoBlock() { return main && main->needtoBlock; }
    static void NeedtoBlock(bool value) {
        if (main) main->needtoBlock = value;
    }
    static bool NeedtoUpdate() { return main && main->needtoUpdate; }
    static void NeedtoUpdate(bool value) {
        if (main) main->needtoUpdate = value;
    }
    static int TermsVersion() { return main ? main->termsVersion : 0; }

    void Awake() override;
    void OnDestroy() override;

    // The stored identity id of the current sign-in state ("" when the device has none yet).
    std::string GetIdentityId() const;
    void SetIdentityId(const std::string& identityId);
    // Each synchronised key present in the store with its text, in SyncKeys order.
    std::vector<std::pair<std::string, std::string>> ActiveRecords() const;

    // Starts a sync; with `loadingbar` the small loading panel covers the screen meanwhile.
    Engine::RoutineHandle SynchronizeAsync(bool loadingbar);
    // The title screen's play control.
    void StartImmediate();
    // Fetches the remote configuration.
    Engine::RoutineHandle GetConfigInfo();
    // The title routine; the game's start-up calls it once, after the main scene is built.
    Engine::RoutineHandle StartTitle();

    // The answer of a sync request (an empty or absent error is a success).
    void HandleSyncSuccess(const std::optional<std::string>& error, const std::optional<std::string>& data);
    // Writes a sync answer into the store and re-reads what lives there.
    void UpdateRecords(const std::string& data);
    // The answer of the version read: applies what the version item carries.
    void HandleVersionInfo(const std::optional<std::string>& error, const std::optional<std::string>& data);

    // A dot-separated version read as one integer once the dots are gone ("1.10.0" is 1100);
    // none for a text that does not read so.
    static std::optional<int64_t> VersionNumber(std::string_view text);

    Engine::Routine OnStartTitle();
    Engine::Routine OnGetConfigInfo();
    Engine::Routine OnStartImmediate();

private:
    Engine::Routine Synchronize(bool loadingbar);
    bool SignedIn() const;
    bool TestMode() const { return testMode && testMode(); }
    void ShowPage(std::string_view page) const;
    void SetLoadingPanel(bool visible) const;
    bool PagesSettled() const { return !pagesSettled || pagesSettled(); }
    void ApplyConfig(const std::string& text);
    void ApplyTournament(const std::string& text);
    void ApplyRecords(const Engine::Json& records);
    // The player changed the key on this device since the sync in flight read it.
    bool ChangedMeanwhile(const std::string& key) const;
    void ReloadFromStore();

    Engine::RoutineHandle starting_;
    // The texts the sync in flight sent (key, text), to tell what the player changed meanwhile.
    std::vector<std::pair<std::string, std::string>> sent_;
};

}  // namespace Kestrel
