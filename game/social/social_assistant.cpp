/*
 * Keeps the tables of people and their progress, and runs the sign-in flows that refill them.
 * PreProcessUsers clears both tables, then adds the player, the friends, the backend's answers and
 * the five companions, in that order. A logout goes through this rebuild, as does a successful
 * login made away from the title page. Network answers arrive in callbacks that set a flag or fill
 * a shared value, which the waiting coroutine polls once a frame. The player's own scores and
 * level come from the local profile whenever there is one.
 */
#include "game/social/social_assistant.h"

#include <memory>

#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/services/social_network.h"
#include "engine/time.h"
#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/profile_keys.h"
#include "game/profile/social_state.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/tracking.h"
#include "game/profile/user_profile.h"
#include "game/shell/localization_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/social/answer_fields.h"
#include "game/social/social_network_state.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
using AnswerFields::IntegerOf;
using Engine::Json;

// Points into the live profile, so a write through it changes the profile. Null means that no
// profile is loaded, and the callers then use the table's own scores.
std::map<int, int>* ProfileScores() {
    ProfileAssistant* profile = ProfileAssistant::main;
    return profile && profile->local_profile ? &profile->local_profile->score : nullptr;
}

UserProfile* Profile() {
    ProfileAssistant* profile = ProfileAssistant::main;
    return profile ? profile->local_profile.get() : nullptr;
}

Engine::SocialNetwork* Network() { return Engine::SocialNetwork::installed(); }

void ShowLoadingPanel(bool visible) {
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::LoadingSimple, visible);
}

// A missing key and a value that is not text both read as empty, so callers need just one test.
std::string TextOf(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "picture": {"data": {"is_silhouette": ..., "url": ...}} of a graph answer, into `info`.
void ReadPicture(const Json& person, FBUserInfo& info) {
    // What the answer leaves out stays as the caller set it, such as the silhouette flag that
    // FBRequestMyData turns on beforehand.
    auto picture = person.find("picture");
    if (picture == person.end() || !picture->is_object()) return;
    auto data = picture->find("data");
    if (data == picture->end() || !data->is_object()) return;
    if (auto s = data->find("is_silhouette"); s != data->end() && s->is_boolean()) info.is_silhouette = s->get<bool>();
    if (auto u = data->find("url"); u != data->end() && u->is_string()) info.img_url = u->get<std::string>();
}
}  // namespace

// Takes a JSON integer or the same number as text, the form in which map keys arrive. 3.5 and
// 2147483648 give no value, so nothing is rounded or cut to fit.
std::optional<int> AnswerFields::IntegerOf(const Json& v) {
    if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int>(n);
        return std::nullopt;
    }
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    // Eleven characters are enough for the longest 32-bit value, -2147483648.
    if (s.empty() || s.size() > 11) return std::nullopt;
    size_t used = 0;
    try {
        const long long n = std::stoll(s, &used);
        // stoll stops at the first character it can't use: "12x" reads as 12 with used at 2 of 3,
        // and is refused here.
        if (used != s.size() || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        return static_cast<int>(n);
    } catch (...) {
        // stoll throws when the text holds no number at all, such as "abc".
        return std::nullopt;
    }
}

// ---- Users ----------------------------------------------------------------------------------------
std::map<int, int>& Users::Scores() {
    // For the player this hands out the profile's own map, so writing to the result updates the
    // profile and not scores_.
    if (IsMe())
        if (std::map<int, int>* own = ProfileScores()) return *own;
    return scores_;
}

const std::map<int, int>& Users::Scores() const {
    if (IsMe())
        if (const std::map<int, int>* own = ProfileScores()) return *own;
    return scores_;
}

int32_t Users::Level() const {
    // CurrentLevel is a copy taken when the table was filled; for the player the profile has the
    // current value.
    if (IsMe())
        if (const UserProfile* profile = Profile()) return profile->current_level;
    return CurrentLevel;
}

// ---- controller -----------------------------------------------------------------------------------
void SocialAssistant::Awake() {
    main = this;
    // Fills the list up to five and keeps what is already there: with two names set, the turns for
    // 0 and 1 add nothing and 2 to 4 add a default.
    for (int i = 0; i < 5; ++i)
        if (npc_icon.size() <= static_cast<size_t>(i)) npc_icon.push_back(std::string("Companion") + npcNames[i]);
    // Runs without the loader (a page opened at start, tests) still follow the network's sign-in.
    if (Network() && SocialState::current() != &SocialNetworkState::Get()) InitFB();
}

void SocialAssistant::OnDestroy() {
    if (main == this) main = nullptr;
}

bool SocialAssistant::LoadSettings(const std::string& text, std::string* error) {
    Json j;
    std::string why;
    if (!Engine::ParseJson(text, j, &why, 8) || !j.is_object()) {
        if (error) *error = why.empty() ? "expected an object" : why;
        return false;
    }
    // Values are collected in copies of the current settings and stored at the very end. A missing
    // key therefore keeps its old value, and an error in one key leaves all three settings
    // unchanged.
    std::string life = facebook_og_life, present = facebook_og_present;
    std::vector<std::string> icons = npc_icon;
    for (auto [key, target] : {std::pair{"facebook_og_life", &life}, std::pair{"facebook_og_present", &present}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!it->is_string()) {
            if (error) *error = std::string("\"") + key + "\" must be a text";
            return false;
        }
        *target = it->get<std::string>();
    }
    if (auto it = j.find("npc_icon"); it != j.end()) {
        if (!it->is_array() || it->size() != 5) {
            if (error) *error = "\"npc_icon\" must list one picture per companion (5)";
            return false;
        }
        icons.clear();
        for (const Json& e : *it) {
            if (!e.is_string() || e.get<std::string>().empty()) {
                if (error) *error = "\"npc_icon\" must list picture names";
                return false;
            }
            icons.push_back(e.get<std::string>());
        }
    }
    facebook_og_life = std::move(life);
    facebook_og_present = std::move(present);
    npc_icon = std::move(icons);
    return true;
}

// ---- sign-in --------------------------------------------------------------------------------------
void SocialAssistant::InitFB() {
    Engine::SocialNetwork* network = Network();
    if (!network) return;
    // Installed before the network is ready, so questions about the player's identity go to the
    // network's state from here on.
    SocialState::Install(&SocialNetworkState::Get());
    // A network that is already initialized gets no second Init, so the activation that its
    // callback would do happens here.
    if (network->IsInitialized()) {
        network->ActivateApp();
        Tracking::SetLDU();
        Tracking::LogEvent("user");
        return;
    }
    network->Init(
        [] {
            if (Engine::SocialNetwork* n = Network()) n->ActivateApp();
        },
        OnHideGame);
}

// The argument is true when the game is visible again. While it is hidden, scaled time stands
// still; code that uses unscaled time, such as the inbox badge, is not affected.
void SocialAssistant::OnHideGame(bool isGameShown) { Engine::Time::timeScale = isGameShown ? 1.f : 0.f; }

std::string SocialAssistant::GetFbId() { return SocialState::GetFbId(); }

bool SocialAssistant::FBLoginCheckLocal() {
    // Reads the stored id and not the network, so it tells who signed in last even before the
    // network has answered.
    const std::string id = KestrelPrefs::GetString(ProfileKeys::keyFacebookID);
    return !id.empty() && id != GuestString;
}

// Also runs after a failed login and after a logout, so the stored id follows whatever SocialState
// reports at that moment.
void SocialAssistant::FBLoginComplete() { KestrelPrefs::SetString(ProfileKeys::keyFacebookID, GetFbId()); }

// Has three ways out: the failure page, a refreshed title panel, or the full path of sync,
// episode, tables and map. The UI controller is read again after waits because it may have been
// replaced meanwhile.
Engine::Routine SocialAssistant::FBLogin() {
    ShowLoadingPanel(true);
    co_await Engine::WaitUntil(CPanel::Settled);

    // Raised before LogIn is called: if the answer came from within the call, raising it
    // afterwards would leave the loop below waiting for good.
    isFBLoginProcessing = true;
    const Engine::Ref<SocialAssistant> self(this);
    SocialState::LogIn([self](bool) {
        if (SocialAssistant* s = self.get()) s->isFBLoginProcessing = false;
    });
    while (isFBLoginProcessing) co_await Engine::NextFrame{};

    FBLoginComplete();
    UIAssistant* ui = UIAssistant::main;
    if (!SocialState::IsLoggedIn()) {
        // The curtain goes with the failure page, or it would stay over it; the page waits for
        // the curtain (a page change during a panel's clip is dropped).
        ShowLoadingPanel(false);
        co_await Engine::WaitUntil(CPanel::Settled);
        if ((ui = UIAssistant::main)) ui->ShowPage(Pages::FailLogin);
        co_return;
    }
    // On the title page a refresh of its panel is enough; the sync and the table rebuild below are
    // skipped.
    if ((ui = UIAssistant::main) && ui->CurrentPage == Pages::TitleUI) {
        ShowLoadingPanel(false);
        ui->SetPanelRefresh(Pages::TitleUI);
        co_return;
    }
    if (ui) ui->ShowPage(Pages::Loading);
    // The social identity's data set comes down before the map shows its progress.
    if (Engine::RoutineHandle synced = SyncAssistant::SyncNow(false)) co_await synced;
    // Waits for both the page change and the sync, so the profile read below already holds the
    // synced progress.
    co_await Utils::Utils::WaitFor([] { return CPanel::Settled() && SyncAssistant::IsSyncDone(); }, 0);
    if (FieldAssistant* field = FieldAssistant::main) {
        const UserProfile* profile = Profile();
        Engine::RoutineHandle stage = field->LoadEpisode(profile ? profile->CurrentStage() : 0);
        co_await stage;
    }
    // The tables are rebuilt before the map is shown, so the map opens with the new account's
    // friends in place.
    co_await PreProcessUsers();
    if (SessionAssistant::showLevelMap) SessionAssistant::showLevelMap();
}

Engine::Routine SocialAssistant::FBLogout() {
    // LogOut takes no callback here, so the loop watches the login state until it changes.
    if (Engine::SocialNetwork* network = Network()) network->LogOut();
    while (SocialState::IsLoggedIn()) co_await Engine::NextFrame{};
    // Has to follow the loop: run any earlier, it would store the id of the account being left.
    FBLoginComplete();
    // The friends of the account just left are no guest's friends.
    co_await PreProcessUsers();
    // Panels of the current page may still show the old account, so they are refreshed once the
    // tables are new.
    if (UIAssistant* ui = UIAssistant::main)
        if (const UIAssistant::Page* page = ui->FindPage(ui->CurrentPage))
            for (const std::string& panel : page->panels) ui->SetPanelRefresh(panel);
}

Engine::Routine SocialAssistant::FBAllowPermission() {
    ShowLoadingPanel(true);
    Engine::SocialNetwork* network = Network();
    if (!network) {
        ShowLoadingPanel(false);
        co_return;
    }
    // The coroutine and the callback share ownership of the flag, so a late answer still has a
    // valid place to write. The result itself is not looked at: granted or refused, the player
    // returns to the previous page.
    auto answered = std::make_shared<bool>(false);
    network->LogInWithPublishPermissions(fbPublishPermission, [answered](const Engine::SocialLoginResult&) { *answered = true; });
    while (!*answered) co_await Engine::NextFrame{};
    ShowLoadingPanel(false);
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPreviousPage();
}

// ---- the tables -----------------------------------------------------------------------------------
std::string SocialAssistant::FriendsQuery() const {
    // The limit bounds the whole list, since FBRequestFriendInfo reads one page of the answer and
    // asks for no further one.
    return "/me/friends?fields=id,name,picture.width(" + std::to_string(picture_width) + ").height(" +
           std::to_string(picture_height) + ")&limit=" + std::to_string(max_size_friends);
}

// The friends must be in fbusers before the backend's progress is read, because
// CBRequestFriendsData looks up names and pictures there.
Engine::Routine SocialAssistant::PreProcessUsers() {
    fbusers.Clear();
    gameusers.Clear();
    co_await FBRequestMyData();
    // Without the permission the network is not asked for friends; progress entries from the
    // backend can still arrive, but without a matching person.
    if (SocialState::IsLoggedIn())
        if (Engine::SocialNetwork* network = Network())
            if (auto token = network->CurrentAccessToken(); token && token->HasPermission("user_friends"))
                co_await FBRequestFriendInfo(FriendsQuery(), FriendType::GAMEFRIEND);

    // The backend reads run at the same time; each answer writes only its own part of the
    // entries, so the order they arrive in does not matter.
    Engine::RoutineHandle progress, tournament, inbox;
    if (ServerAssistant* server = ServerAssistant::main) {
        const Engine::Ref<SocialAssistant> self(this);
        progress = server->ReadFriendGameInfo([self](const std::optional<std::string>& e, const std::optional<std::string>& d) {
            if (SocialAssistant* s = self.get()) s->CBRequestFriendsData(e, d);
        });
        tournament = RefreshTournamentInfo();
        inbox = server->ReadMessageBox([self](const std::optional<std::string>& e, const std::optional<std::string>& d) {
            if (SocialAssistant* s = self.get()) s->CBRequestMessageBox(e, d);
        });
    }
    // The reads were started above, so awaiting them one by one costs about as long as the
    // slowest. Without a server the handles are empty and are passed over.
    if (progress) co_await progress;
    if (tournament) co_await tournament;
    if (inbox) co_await inbox;
    // Runs even when there is no network or server, so the companions are in the tables in that
    // case too.
    RefreshNPCData();
}

// Starts from defaults and overwrites them with what the network answers, so the player has an
// entry when offline, signed out or after a failed read.
Engine::Routine SocialAssistant::FBRequestMyData() {
    FBUserInfo me;
    me.id = GetFbId();
    me.name = "YOU";
    me.is_silhouette = true;
    me.friendtype = FriendType::ME;
    Engine::SocialNetwork* network = Network();
    if (network && SocialState::IsLoggedIn() && Utils::Utils::IsNetwrokAvailable()) {
        // An empty optional means still waiting. It is shared with the callback, which may run
        // after this coroutine has gone.
        auto answer = std::make_shared<std::optional<Engine::SocialGraphResult>>();
        network->API("me?fields=name,email,picture.width(" + std::to_string(picture_width) + ").height(" +
                         std::to_string(picture_height) + ")",
                     [answer](const Engine::SocialGraphResult& r) { *answer = r; });
        while (!*answer) co_await Engine::NextFrame{};
        Json j;
        if ((*answer)->error.empty() && Engine::ParseJson((*answer)->rawResult, j, nullptr, 8) && j.is_object()) {
            if (std::string name = TextOf(j, "name"); !name.empty()) me.name = name;
            if (std::string id = TextOf(j, "id"); !id.empty()) me.id = id;
            ReadPicture(j, me);
            if (UserProfile* profile = Profile()) {
                // A key missing from the answer leaves the profile's value alone.
                if (j.contains("name")) profile->name = TextOf(j, "name");
                if (j.contains("email")) profile->email = TextOf(j, "email");
            }
        } else if (!(*answer)->error.empty()) {
            Engine::Log::Info("the player's social profile was not read: " + (*answer)->error);
        }
    }
    // Both tables use the same id for the player, which is the network's id if the answer had one.
    fbusers.Set(me.id, me);
    Users entry;
    entry.fbUser = me;
    if (const UserProfile* profile = Profile()) entry.CurrentLevel = profile->current_level;
    gameusers.Set(me.id, std::move(entry));
}

void SocialAssistant::AddFriendEntry(const FBUserInfo& info) {
    // A person keeps one entry: a later answer replaces what an earlier one said.
    fbusers.Set(info.id, info);
}

// param is taken by value because the coroutine goes on after its first wait, when a caller's
// temporary text could be gone.
Engine::Routine SocialAssistant::FBRequestFriendInfo(std::string param, FriendType friendtype) {
    Engine::SocialNetwork* network = Network();
    if (!network || !SocialState::IsLoggedIn() || !Utils::Utils::IsNetwrokAvailable()) co_return;
    auto answer = std::make_shared<std::optional<Engine::SocialGraphResult>>();
    network->API(param, [answer](const Engine::SocialGraphResult& r) { *answer = r; });
    while (!*answer) co_await Engine::NextFrame{};
    if (!(*answer)->error.empty()) {
        Engine::Log::Info("friends not read: " + (*answer)->error);
        co_return;
    }
    Json j;
    if (!Engine::ParseJson((*answer)->rawResult, j, nullptr, 8) || !j.is_object()) {
        Engine::Log::Warning("friends not read: the answer is not a JSON object");
        co_return;
    }
    auto data = j.find("data");
    if (data == j.end() || !data->is_array()) co_return;
    // Only the first page: at most max_size_friends friends.
    for (const Json& person : *data) {
        if (!person.is_object()) continue;
        const std::string id = TextOf(person, "id");
        // An entry without an id has no key to be stored under, and an entry for the player would
        // replace the ME record that FBRequestMyData made.
        if (id.empty() || id == GetFbId()) continue;
        FBUserInfo info;
        info.id = id;
        info.name = TextOf(person, "name");
        ReadPicture(person, info);
        info.friendtype = friendtype;
        AddFriendEntry(info);
    }
}

// Merges the friends' progress into gameusers. The list sits at "Responses", then "UserGameInfo";
// an answer of another shape changes nothing, and a field that can't be read leaves the entry's
// earlier value.
void SocialAssistant::CBRequestFriendsData(const std::optional<std::string>& error, const std::optional<std::string>& data) {
    // An error that is present but empty counts as no error.
    if ((error && !error->empty()) || !data || data->empty()) return;
    Json j;
    if (!Engine::ParseJson(*data, j, nullptr, 8) || !j.is_object()) {
        Engine::Log::Warning("friends' progress skipped: the answer is not a JSON object");
        return;
    }
    auto responses = j.find("Responses");
    if (responses == j.end() || !responses->is_object()) return;
    auto list = responses->find("UserGameInfo");
    if (list == responses->end() || !list->is_array()) return;
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        const std::string id = TextOf(item, "FbId");
        // The player's own progress is the profile's, never an answer's.
        if (id.empty() || id == GetFbId()) continue;
        // A known person's entry is changed in place. Otherwise entry refers to fresh, which is
        // moved into the table at the end of the turn and must not be used after that.
        Users* users = gameusers.Find(id);
        Users fresh;
        Users& entry = users ? *users : fresh;
        if (auto level = item.find("CurrentLevel"); level != item.end())
            if (std::optional<int> n = IntegerOf(*level)) entry.CurrentLevel = *n;
        // "Scores" is a text that itself holds JSON, so it is parsed a second time.
        if (auto scores = item.find("Scores"); scores != item.end() && scores->is_string() && !scores->get_ref<const std::string&>().empty()) {
            Json map;
            if (Engine::ParseJson(scores->get<std::string>(), map, nullptr, 4) && map.is_object()) {
                for (auto it = map.begin(); it != map.end(); ++it) {
                    // The key is wrapped in a Json value so that IntegerOf can check it like the
                    // score: "12": "3400" sets level 12 to 3400, while "0" and "-1" are passed
                    // over below.
                    std::optional<int> level = IntegerOf(Json(it.key()));
                    std::optional<int> score = IntegerOf(it.value());
                    // The tournament entries belong to the tournament data alone.
                    if (!level || !score || *level == 0 || *level == -1) continue;
                    entry.Scores()[*level] = *score;
                }
            } else {
                Engine::Log::Warning("the scores of " + id.substr(0, 64) + " are unreadable; skipped");
            }
        }
        // Three cases: a person in fbusers lends name and picture, a newcomer gets the bare id
        // with hasFbUser off, and an existing entry with no match keeps the person it had.
        if (const FBUserInfo* info = fbusers.Find(id)) {
            entry.fbUser = *info;
            entry.hasFbUser = true;
        } else if (!users) {
            entry.fbUser.id = id;
            entry.hasFbUser = false;
        }
        if (!users) gameusers.Set(id, std::move(fresh));
    }
}

void SocialAssistant::RefreshNPCData() {
    // The companions are filed under the ids "0" to "4", the same index that picks their name.
    for (int i = 0; i < 5; ++i) {
        const std::string id = std::to_string(i);
        FBUserInfo info;
        info.id = id;
        info.name = npcNames[i];
        info.is_silhouette = true;
        info.friendtype = FriendType::NPC;
        fbusers.Set(id, info);
        Users npc;
        npc.fbUser = info;
        npc.CurrentLevel = 0;
        for (const auto& [number, level] : Level::all) {
            if (!level) continue;
            // The upper bound is not included, so pick is 0, 1 or 2 and chooses the score for one,
            // two or three stars. The draw is made per level and anew at each rebuild, so a
            // companion's scores change between rebuilds.
            const int pick = Engine::Random::Range(0, 3);
            const int score = pick == 0 ? level->firstStarScore : pick == 1 ? level->secondStarScore : level->thirdStarScore;
            // The tournament level's score is filed under 0 and -1 and not under its own number.
            // These are the two keys that CBRequestFriendsData leaves to the tournament data.
            if (number == Level::tournamentLevel) {
                npc.Scores()[0] = score;
                npc.Scores()[-1] = score;
            } else {
                npc.Scores()[number] = score;
            }
        }
        gameusers.Set(id, std::move(npc));
    }
}

void SocialAssistant::FBInvite() {
    Engine::SocialNetwork* network = Network();
    if (!network) return;
    // One text serves as both title and message, and the filter limits the choice to people who
    // don't use the app yet. The empty callback means that the outcome is not followed.
    Engine::SocialAppRequest request;
    request.message = request.title = LocalizationAssistant::Text("facebook_invite");
    request.filters = {"app_non_users"};
    network->AppRequest(std::move(request), {});
}

// Goes by fbusers, so the player and the companions are left out, and so is a person known just
// from the backend's progress list.
std::vector<std::string> SocialAssistant::GameFriendIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, info] : fbusers)
        if (info.friendtype == FriendType::GAMEFRIEND) ids.push_back(id);
    return ids;
}

std::string SocialAssistant::RandomNpcIcon() const {
    // An empty list would leave no valid index to draw; with five names the draw gives 0 to 4.
    if (npc_icon.empty()) return {};
    return npc_icon[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(npc_icon.size())))];
}

}  // namespace Kestrel
