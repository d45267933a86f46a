/*
 * Keeps the stored profile in step with the cloud, applies the remote configuration, and drives
 * the title screen up to the start of play. A sync saves the profile, posts a snapshot of the
 * stored keys through ServerAssistant, writes the answer back to KestrelPrefs and rebuilds the
 * live profile from there, so the store is the meeting point of both sides. Its routines are
 * coroutines that talk through flags: isSyncDone makes syncs take turns, needtoBlock and
 * needtoUpdate tell the play button's routine which page to show. A version answer must have been
 * handled before needtoUpdate means anything, and needtoBlock is settled only once a sync has
 * ended.
 */
#include "game/profile/sync_assistant.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/object.h"
#include "game/profile/achievement_events.h"
#include "game/profile/cross_promotion.h"
#include "game/profile/item_counter.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/next_levels_date.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/profile_text.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/tracking.h"
#include "game/profile/user_profile_utils.h"

namespace Kestrel {
namespace {
using Engine::Json;

// Names of the pages and the panel this routine shows (the page system defines them).
constexpr std::string_view kTitlePage = "TitleUI";
constexpr std::string_view kTermsPage = "Terms";
constexpr std::string_view kUpdatePage = "Update";
constexpr std::string_view kErrorPage = "ErrorPage";
constexpr std::string_view kLoadingPage = "Loading";
constexpr std::string_view kLoadingPanel = "LoadingSimple";

// Answers come from outside: nothing in them nests deeply.
constexpr size_t kAnswerDepth = 16;

// A stored sync count; the service refuses a negative one, so a damaged text counts as none.
int64_t StoredCount(std::string_view key) {
    // A text that does not parse gives 0, as does a negative one: "17" gives 17, "-3" gives 0.
    int64_t n = 0;
    return ProfileText::ParseInt64(KestrelPrefs::GetString(key), n) && n >= 0 ? n : 0;
}

// An integer member as the configuration writes it: a JSON integer or its decimal text.
std::optional<int> IntegerOf(const Json& v) {
    if (v.is_number_integer()) {
        // Unsigned values are compared as uint64_t, because read as int64_t a huge one would turn
        // negative and could pass: 18446744073709551615 would look like -1. 2147483648 is refused
        // here, 2147483647 is taken.
        if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                                   : v.get<int64_t>() < std::numeric_limits<int>::min() ||
                                         v.get<int64_t>() > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(v.get<int64_t>());
    }
    int n = 0;
    if (v.is_string() && ProfileText::ParseInt32(v.get_ref<const std::string&>(), n)) return n;
    return std::nullopt;
}

// The text of a version item member; none when it is absent, a warning when it is not a text.
const std::string* TextMember(const Json& item, const char* name) {
    // The pointer returned leads into `item`, so it is valid only while that JSON value lives
    // unchanged.
    auto it = item.find(name);
    if (it == item.end()) return nullptr;
    if (!it->is_string()) {
        Engine::Log::Warning(std::string("remote configuration: ") + name + " is not a text; ignored");
        return nullptr;
    }
    return &it->get_ref<const std::string&>();
}

// A member that holds the JSON text of an object, parsed; none (logged) when it is not one.
std::optional<Json> ObjectText(const std::string& text, const char* name) {
    // Such a member is JSON inside a JSON string, so it needs a parse of its own, and the depth
    // limit counts afresh for it.
    Json j;
    if (!Engine::ParseJson(text, j, nullptr, kAnswerDepth) || !j.is_object()) {
        Engine::Log::Warning(std::string("remote configuration: ") + name + " is not the text of a JSON object; ignored");
        return std::nullopt;
    }
    return j;
}
}  // namespace

void SyncAssistant::Awake() {
    main = this;
    GuestSyncCount = StoredCount(keyGuestSyncCount);
    FBSyncCount = StoredCount(keyFBSyncCount);
}

void SyncAssistant::OnDestroy() {
    // Only the instance that is current clears the pointer, so destroying an older one does not
    // unhook its successor.
    if (main == this) main = nullptr;
}

bool SyncAssistant::SignedIn() const { return SocialState::IsLoggedIn(); }

// Guest and social user each have an identity of their own. Reader and writer choose the key by
// the same sign-in test, evaluated at the moment of the call, and must keep doing so.
std::string SyncAssistant::GetIdentityId() const {
    return KestrelPrefs::GetString(SignedIn() ? keyFBIdentity : keyGuestIdentity);
}

void SyncAssistant::SetIdentityId(const std::string& identityId) {
    KestrelPrefs::SetString(SignedIn() ? keyFBIdentity : keyGuestIdentity, identityId);
}

// Keys without a stored value are left out instead of being sent empty. ChangedMeanwhile relies on
// this: a key missing from the list was missing from the store when the list was made.
std::vector<std::pair<std::string, std::string>> SyncAssistant::ActiveRecords() const {
    std::vector<std::pair<std::string, std::string>> records;
    for (const std::string& key : SyncKeys)
        if (KestrelPrefs::HasKey(key)) records.emplace_back(key, KestrelPrefs::GetString(key));
    return records;
}

void SyncAssistant::ShowPage(std::string_view page) const {
    if (showPage) showPage(page);
}

void SyncAssistant::SetLoadingPanel(bool visible) const {
    if (setPanelVisible) setPanelVisible(kLoadingPanel, visible);
}

// ---- sync --------------------------------------------------------------------------------------

Engine::RoutineHandle SyncAssistant::SynchronizeAsync(bool loadingbar) { return StartCoroutine(Synchronize(loadingbar)); }

// Runs one whole sync. Each way out has to leave isSyncDone true and, when `loadingbar` is set,
// the panel hidden; otherwise later syncs wait forever or the panel stays up.
Engine::Routine SyncAssistant::Synchronize(bool loadingbar) {
    if (loadingbar) SetLoadingPanel(true);
    // The device holds everything before anything goes out: a crash during the sync loses nothing.
    if (ProfileAssistant* profiles = ProfileAssistant::main) profiles->SaveUserInventory();
    // Cleared before the reachability test, so a start without network is not held back by the
    // failure of an earlier sync.
    needtoBlock = false;
    if (!ServerAssistant::main || !ServerAssistant::main->IsReachable()) {
        isSyncDone = true;
        if (loadingbar) SetLoadingPanel(false);
        co_return;
    }
    // Once a sync has finished in this run, syncs take turns.
    while (!isSyncDone && !isFirstSyn) co_await Engine::NextFrame{};
    isSyncDone = false;
    // Fetched again because the wait above may have lasted many frames, in which the server
    // component can have gone.
    ServerAssistant* server = ServerAssistant::main;
    if (TestMode() || !server) {
        // The turn was taken just above, so it has to be given back here before leaving.
        isSyncDone = true;
        // The panel goes with the sync it covered, whichever way that ends.
        if (loadingbar) SetLoadingPanel(false);
        co_return;
    }
    // Read once, so that the token and the sync count in the payload belong to the same kind of
    // user.
    const bool signedIn = SignedIn();
    // This snapshot is both what is sent and what the answer is later compared with, so both uses
    // must share the one list. The callback holds it through a shared pointer and does not depend
    // on this routine's frame.
    auto records = std::make_shared<std::vector<std::pair<std::string, std::string>>>(ActiveRecords());
    std::optional<std::string> token;
    if (signedIn) token = SocialState::GetAccessToken();
    std::string payload = ServerAssistant::CognitoSyncPayload(GetIdentityId(), server->IdentityPoolId(), token,
                                                              signedIn ? FBSyncCount : GuestSyncCount, *records);
    auto answered = std::make_shared<bool>(false);
    // The callback goes through this reference and gives up when it yields null, so an answer
    // arriving after the component has gone touches nothing.
    Engine::Ref<SyncAssistant> self(this);
    ServerAssistant::InvokeCallback onAnswer = [self, answered, records](const std::optional<std::string>& error,
                                                                         const std::optional<std::string>& data) {
        *answered = true;
        SyncAssistant* sync = self.get();
        if (!sync) return;
        // sent_ is filled only while the answer is being handled. ChangedMeanwhile reads it during
        // that call, and clearing it afterwards keeps an old list from being compared with a later
        // answer.
        sync->sent_ = *records;
        sync->HandleSyncSuccess(error, data);
        sync->sent_.clear();
    };
    Engine::RoutineHandle request = server->WaitCognitoSync(std::move(payload), onAnswer);
    co_await request;
    // A request that ended without an answer fails the sync, or every later sync would wait
    // behind it for the rest of the run.
    if (!*answered) HandleSyncSuccess(std::string(abortedError), std::nullopt);
    while (!isSyncDone) co_await Engine::NextFrame{};
    if (loadingbar) SetLoadingPanel(false);
}

// Ends a sync, whether it worked or not. An error that is present but empty counts as success, and
// a success without data goes on as an empty text, which UpdateRecords rejects with a warning and
// without changing anything.
void SyncAssistant::HandleSyncSuccess(const std::optional<std::string>& error, const std::optional<std::string>& data) {
    const bool failed = error && !error->empty();
    if (!failed) {
        UpdateRecords(data ? *data : std::string());
    } else {
        Engine::Log::Warning("cloud sync failed: " + Engine::Printable(*error));
        // Has to run before isFirstSyn is cleared below: only an aborted first sync is reported to
        // the server's error log.
        if (isFirstSyn && *error == abortedError)
            if (ServerAssistant* server = ServerAssistant::main) server->SyncErrorLog("Sync", *error);
        // A phone keeps playing on its own data; elsewhere play waits for a sync that works.
        if (!Engine::Application::isMobilePlatform()) needtoBlock = true;
    }
    // Releases the routine waiting in Synchronize as well as syncs queued behind it, so it comes
    // after the answer has been applied.
    isSyncDone = true;
    isFirstSyn = false;
}

// Takes the answer's three members independently: a malformed one is logged and skipped while the
// others still count. Only an answer that is not a JSON object is dropped whole, before the store
// is touched.
void SyncAssistant::UpdateRecords(const std::string& data) {
    Json answer;
    std::string why;
    if (!Engine::ParseJson(data, answer, &why, kAnswerDepth) || !answer.is_object()) {
        Engine::Log::Warning("cloud sync: the answer is not a JSON object" + (why.empty() ? "" : " (" + why + ")") +
                             "; nothing taken from it");
        return;
    }
    // What the player did while the request was out reaches the store too, so that it can be
    // told apart from what the sync sent.
    ProfileAssistant* profiles = ProfileAssistant::main;
    if (profiles) profiles->SaveUserInventory();
    const bool signedIn = SignedIn();

    if (auto records = answer.find("Records"); records != answer.end()) {
        if (records->is_array())
            ApplyRecords(*records);
        else
            Engine::Log::Warning("cloud sync: Records is not a list; ignored");
    }
    if (auto count = answer.find("DatasetSyncCount"); count != answer.end()) {
        // The sign is checked before the value is read as uint64_t, since a negative number would
        // wrap to a huge one. What passes lies between 0 and the int64_t maximum, the same range
        // StoredCount accepts when the text is read back at the next Awake.
        if (count->is_number_integer() && (count->is_number_unsigned() || count->get<int64_t>() >= 0) &&
            count->get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())) {
            const int64_t n = count->get<int64_t>();
            (signedIn ? FBSyncCount : GuestSyncCount) = n;
            KestrelPrefs::SetString(signedIn ? keyFBSyncCount : keyGuestSyncCount, std::to_string(n));
        } else {
            Engine::Log::Warning("cloud sync: DatasetSyncCount is not a count; ignored");
        }
    }
    if (auto id = answer.find("IdentityId"); id != answer.end()) {
        if (id->is_string() && !id->get_ref<const std::string&>().empty())
            SetIdentityId(id->get<std::string>());
        else
            Engine::Log::Warning("cloud sync: IdentityId is not an identity; ignored");
    }
    // Saving and reloading come last, so that records, count and identity are written together and
    // the live profile is built from the finished store.
    KestrelPrefs::Save();
    ReloadFromStore();
}

// Compares the store with the snapshot that was sent. With "A" sent as "5", a stored "5" is
// unchanged, while "6" or a missing key is a change; a key that was not sent counts as changed as
// soon as the store has it.
bool SyncAssistant::ChangedMeanwhile(const std::string& key) const {
    if (sent_.empty()) return false;  // not known what went out: the answer wins, as it always did
    auto sent = std::find_if(sent_.begin(), sent_.end(), [&key](const auto& r) { return r.first == key; });
    if (sent == sent_.end()) return KestrelPrefs::HasKey(key);
    return !KestrelPrefs::HasKey(key) || KestrelPrefs::GetString(key) != sent->second;
}

void SyncAssistant::ApplyRecords(const Json& records) {
    for (const Json& record : records) {
        if (!record.is_object()) continue;
        auto key = record.find("Key");
        if (key == record.end() || !key->is_string()) continue;
        const std::string& name = key->get_ref<const std::string&>();
        // Only keys of the sync list are accepted, so an answer cannot write other entries of the
        // store.
        if (std::find(SyncKeys.begin(), SyncKeys.end(), name) == SyncKeys.end()) continue;
        auto value = record.find("Value");
        // Stays empty when the value is missing or null, so such a record overwrites the key with
        // an empty text. Another type is skipped instead and leaves the stored text alone.
        std::string text;
        if (value != record.end() && value->is_string()) {
            text = value->get<std::string>();
        } else if (value != record.end() && !value->is_null()) {
            Engine::Log::Warning("cloud sync: the value of " + Engine::Printable(name) + " is not a text; skipped");
            continue;
        }
        // A key the player changed on this device while the request was out keeps the device's
        // text: the answer predates the change, and the next sync carries it.
        if (ChangedMeanwhile(name)) continue;
        KestrelPrefs::SetString(name, text);
    }
}

// Brings memory in line with the store after a sync. The profile is replaced first, then the
// listeners, the reload hooks and the item counters run, so that they find the new data.
void SyncAssistant::ReloadFromStore() {
    if (ProfileAssistant* profiles = ProfileAssistant::main) {
        auto fresh = std::make_unique<UserProfile>(UserProfileUtils::ReadProfileFromDevice());
        // The name and e-mail come with the social sign-in and are never stored.
        if (profiles->local_profile) {
            fresh->name = profiles->local_profile->name;
            fresh->email = profiles->local_profile->email;
        }
        // The profile becomes a different object here. Pointers to the old one must not be used
        // past this point, which is why onProfileReplaced is called straight after.
        profiles->local_profile = std::move(fresh);
        if (ProfileAssistant::onProfileReplaced) ProfileAssistant::onProfileReplaced();
    }
    for (const auto& reload : reloadFromStore)
        if (reload) reload();
    ItemCounter::RefreshAll();
    if (SignedIn()) AchievementEvents::Register("facebook_login", 1, true);
}

// ---- remote configuration ----------------------------------------------------------------------

Engine::RoutineHandle SyncAssistant::GetConfigInfo() { return StartCoroutine(OnGetConfigInfo()); }

// Asks for the version item and waits for the answer. HandleVersionInfo sets needtoUpdate from
// inside the callback, so the flag is reset before the request and tested only after it; without a
// server it stays false.
Engine::Routine SyncAssistant::OnGetConfigInfo() {
    needtoUpdate = false;
    if (ServerAssistant* server = ServerAssistant::main) {
        Engine::Ref<SyncAssistant> self(this);
        ServerAssistant::InvokeCallback handler = [self](const std::optional<std::string>& error,
                                                         const std::optional<std::string>& data) {
            if (SyncAssistant* sync = self.get()) sync->HandleVersionInfo(error, data);
        };
        Engine::RoutineHandle request = server->WaitGetVersion(handler);
        co_await request;
    }
    if (needtoUpdate) {
        auto settled = [this] { return PagesSettled(); };
        Engine::WaitUntil wait(settled);
        co_await wait;
        ShowPage(kUpdatePage);
        // Cleared once the page has been shown, so that OnStartImmediate does not show it again
        // for the same answer.
        needtoUpdate = false;
    }
}

// Drops the dots and reads the rest as one number: "1.2.3" gives 123. None when what remains does
// not parse, as with an empty text.
std::optional<int64_t> SyncAssistant::VersionNumber(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != '.') digits += c;
    int64_t n = 0;
    if (!ProfileText::ParseInt64(digits, n)) return std::nullopt;
    return n;
}

// Applies each member of the version item by itself; an absent one leaves its setting as it was.
// An error or an empty answer changes nothing, so the game goes on with the values it has.
void SyncAssistant::HandleVersionInfo(const std::optional<std::string>& error, const std::optional<std::string>& data) {
    if ((error && !error->empty()) || !data || data->empty()) return;
    Json answer;
    if (!Engine::ParseJson(*data, answer, nullptr, kAnswerDepth) || !answer.is_object() || !answer.contains("Item") ||
        !answer["Item"].is_object()) {
        // No version item: nothing to apply (a new backend has none until one is set).
        return;
    }
    const Json& item = answer["Item"];
    if (const std::string* version = TextMember(item, "Version")) {
        // Both versions must be readable and the remote one strictly greater: own 123 against
        // remote 124 asks for an update, equal numbers do not.
        std::optional<int64_t> remote = VersionNumber(*version), own = VersionNumber(Engine::Application::version);
        if (remote && own && *own < *remote) needtoUpdate = true;
    }
    if (const std::string* episodes = TextMember(item, "Episode"))
        if (updateEpisodeVer) updateEpisodeVer(*episodes);
    if (const std::string* next = TextMember(item, "NextLevels")) {
        Engine::DateTime day;
        // An unreadable date resets the setting to MinValue, unlike an absent member, which keeps
        // the previous date.
        NextLevelsDate::nextTimeLevels = ProfileText::ParseSimpleDate(*next, day) ? day : Engine::DateTime::MinValue();
    }
    if (const std::string* tournament = TextMember(item, "Tournament")) ApplyTournament(*tournament);
    if (const std::string* terms = TextMember(item, "Terms")) {
        // The range is checked before narrowing to int; a number outside it leaves termsVersion
        // unchanged.
        if (std::optional<int64_t> n = VersionNumber(*terms);
            n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
            termsVersion = static_cast<int>(*n);
    }
    if (const std::string* config = TextMember(item, "Config")) ApplyConfig(*config);
    if (const std::string* crossAds = TextMember(item, "CrossAds"))
        CrossPromotion::Receive(*crossAds);
}

void SyncAssistant::ApplyTournament(const std::string& text) {
    std::optional<Json> t = ObjectText(text, "Tournament");
    ProjectParameters* settings = ProjectParameters::main;
    if (!t || !settings) return;
    if (auto end = t->find("enddate"); end != t->end()) {
        Engine::DateTime utc;
        // The end date arrives in UTC and is kept in local time. A present but unreadable date
        // becomes MinValue, whereas an unreadable turn or time below keeps its old value.
        settings->tournament_endDate = end->is_string() && ProfileText::ParseIsoUtc(end->get_ref<const std::string&>(), utc)
                                           ? utc.ToLocalTime()
                                           : Engine::DateTime::MinValue();
    }
    if (auto turn = t->find("turn"); turn != t->end())
        if (std::optional<int> n = IntegerOf(*turn)) settings->tournament_turn = *n;
    if (auto time = t->find("time"); time != t->end())
        if (std::optional<int> n = IntegerOf(*time)) settings->tournament_timeleft = *n;
}

void SyncAssistant::ApplyConfig(const std::string& text) {
    std::optional<Json> c = ObjectText(text, "Config");
    if (!c) return;
    // Passes an integer member on to `apply`. An absent member is skipped silently, since a
    // configuration may set just some of the values; a present one that is not an integer is
    // logged and skipped.
    auto take = [&c](const char* name, const std::function<void(int)>& apply) {
        auto it = c->find(name);
        if (it == c->end()) return;
        if (std::optional<int> n = IntegerOf(*it))
            apply(*n);
        else
            Engine::Log::Warning(std::string("remote configuration: ") + name + " is not an integer; ignored");
    };
    // Goes through a hook and not through ProjectParameters, so it is taken before the test that
    // returns when there are no project parameters.
    take("ct_moves", [this](int n) {
        if (setMoveCountAdj) setMoveCountAdj(n);
    });
    ProjectParameters* settings = ProjectParameters::main;
    if (!settings) return;
    take("ct_quest_coins", [settings](int n) { settings->quest_coins = n; });
    take("ct_wait_time_reward_ads", [settings](int n) { settings->wait_time_reward_ads = n; });
    take("ct_count_interstitial", [settings](int n) { settings->count_interstitial = n; });
    take("ct_block_interstitial_level", [settings](int n) { settings->block_interstitial_level = n; });
    take("on_move_video", [settings](int n) { settings->on_move_video = n; });
    take("on_move_extra", [settings](int n) { settings->on_move_extra = n; });
}

// ---- title screen ------------------------------------------------------------------------------

Engine::RoutineHandle SyncAssistant::StartTitle() { return StartCoroutine(OnStartTitle()); }

Engine::Routine SyncAssistant::OnStartTitle() {
    ShowPage(kTitlePage);
    // Awaited in full, so the configuration has been applied, and an update page shown if one is
    // due, before the terms are considered.
    co_await OnGetConfigInfo();
    const ProfileAssistant* profiles = ProfileAssistant::main;
    // Without a loaded profile the terms count as not agreed to, and the page is shown.
    if (profiles && profiles->local_profile && profiles->local_profile->IsAgeeTerms()) co_return;
    auto settled = [this] { return PagesSettled(); };
    Engine::WaitUntil wait(settled);
    co_await wait;
    ShowPage(kTermsPage);
}

void SyncAssistant::StartImmediate() {
    // One start at a time: a second press while play is being prepared changes nothing.
    if (starting_ && !starting_.done()) return;
    starting_ = StartCoroutine(OnStartImmediate());
}

// Prepares play in a fixed order: loading page, sync, the episode of the current stage, then one
// of error page, update page or profile start. In test mode it ends with the loading page up.
Engine::Routine SyncAssistant::OnStartImmediate() {
    Tracking::LogEvent("c_scene_title", {"play"});
    ShowPage(kLoadingPage);
    auto settled = [this] { return PagesSettled(); };
    Engine::WaitUntil wait(settled);
    co_await wait;
    if (TestMode()) co_return;
    Engine::RoutineHandle sync = SynchronizeAsync(false);
    co_await sync;
    // Looked up only after the sync, because ReloadFromStore replaces the profile; the stage to
    // load has to come from the synced one.
    const ProfileAssistant* profiles = ProfileAssistant::main;
    if (loadEpisode && profiles && profiles->local_profile) {
        Engine::RoutineHandle stage = loadEpisode(profiles->local_profile->CurrentStage());
        co_await stage;
    }
    // A blocked start outranks an update. needtoUpdate then stays set, so a later start that is
    // not blocked can still show the update page.
    if (needtoBlock) {
        ShowPage(kErrorPage);
    } else if (needtoUpdate) {
        ShowPage(kUpdatePage);
        needtoUpdate = false;
    } else if (ProfileAssistant* start = ProfileAssistant::main) {
        // Started on the profile component and not awaited, so this routine finishes at once and
        // StartImmediate accepts a new press.
        start->StartCoroutine(start->OnProfileStart());
    }
}

}  // namespace Kestrel
