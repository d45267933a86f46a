// The rank queries over the progress table, the beat checks after a win, and the tournament:
// its scores from the backend and the entry routine behind the map's tournament button.
#include <algorithm>
#include <optional>

#include "engine/date_time.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/social/answer_fields.h"
#include "game/social/beat_ui.h"
#include "game/social/social_assistant.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
using AnswerFields::IntegerOf;
using Engine::Json;

UserProfile* Profile() {
    ProfileAssistant* profile = ProfileAssistant::main;
    return profile ? profile->local_profile.get() : nullptr;
}

bool IsGameFriend(const Users& user) { return user.fbUser.friendtype == FriendType::GAMEFRIEND; }

// Entries above 0 are levels, 0 is the running tournament turn and -1 the turn before. A missing
// entry reads as 0, so callers cannot tell "no score" from a score of 0.
int ScoreOf(const Users& user, int entry) {
    const auto& scores = user.Scores();
    auto it = scores.find(entry);
    return it == scores.end() ? 0 : it->second;
}

// The end moment itself counts as over, and so does a missing configuration.
bool BeforeEnd() {
    const ProjectParameters* settings = ProjectParameters::main;
    return settings && Engine::DateTime::Now() < settings->tournament_endDate;
}

void ShowPage(std::string_view page) {
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page);
}

void ShowLoadingPanel(bool visible) {
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::LoadingSimple, visible);
}
}  // namespace

// ---- rank queries -----------------------------------------------------------------------------------
std::vector<std::string> SocialAssistant::GetRankScoreList(int level) const {
    std::vector<std::pair<std::string, int>> scored;
    // Ranks each user who has an entry for the level, whatever their friend type; an entry holding
    // 0 still takes a place.
    for (const auto& [id, user] : gameusers) {
        const auto& scores = user.Scores();
        if (auto it = scores.find(level); it != scores.end()) scored.emplace_back(id, it->second);
    }
    // Highest score first. Equal scores keep the order of gameusers, so they get different ranks:
    // 500, 300, 300 gives ranks 1, 2 and 3.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> ids;
    for (auto& [id, score] : scored) ids.push_back(std::move(id));
    return ids;
}

// Ranks start at 1. An id without a score gets 9999, which compares as worse than any ordinary
// rank, so a first score counts as an improvement in BeatChecks.
int SocialAssistant::GetScoreRank(const std::string& fbid, int level) const {
    const std::vector<std::string> list = GetRankScoreList(level);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == fbid) return static_cast<int>(i) + 1;
    return 9999;
}

bool SocialAssistant::IsBeatableScore(int level) const {
    if (!SocialState::IsLoggedIn()) return false;
    for (const auto& [id, user] : gameusers)
        if (IsGameFriend(user) && user.Scores().contains(level)) return true;
    return false;
}

bool SocialAssistant::IsBeatableLevel(int level) const {
    for (const auto& [id, user] : gameusers)
        if (IsGameFriend(user) && user.Level() == level) return true;
    return false;
}

// Walks down the ranking from the place after the player's own and returns the nearest game
// friend, stepping over other users. With the ranking A, player, NPC, F, where only F is a game
// friend, the answer is F. Empty when the player has no score here or no game friend stands below.
std::string SocialAssistant::GetBeatScoreFriend(int level) const {
    const std::vector<std::string> list = GetRankScoreList(level);
    auto mine = std::find(list.begin(), list.end(), GetFbId());
    if (mine == list.end()) return {};
    for (auto it = mine + 1; it != list.end(); ++it)
        if (const Users* user = gameusers.Find(*it); user && IsGameFriend(*user)) return *it;
    return {};
}

// Returns one id, drawn at random from the game friends standing on the level, not a list. The
// empty case leaves first because there is nothing to index; the draw relies on Range leaving out
// its upper bound.
std::string SocialAssistant::GetRankLevelList(int level) const {
    std::vector<std::string> standing;
    for (const auto& [id, user] : gameusers)
        if (IsGameFriend(user) && user.Level() == level) standing.push_back(id);
    if (standing.empty()) return {};
    return standing[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(standing.size())))];
}

int SocialAssistant::GetTournamentScore(const std::string& id) const {
    const Users* user = gameusers.Find(id);
    return user ? ScoreOf(*user, 0) : 0;
}

std::vector<std::string> SocialAssistant::GetTournamentRankList() const { return GetRankScoreList(0); }

int SocialAssistant::GetTournamentRank(const std::string& fbid) const { return GetScoreRank(fbid, 0); }

std::vector<std::string> SocialAssistant::GetTournamentRankListLast() const { return GetRankScoreList(-1); }

int SocialAssistant::GetTournamentRankLast(const std::string& fbid) const { return GetScoreRank(fbid, -1); }

// Tests for a nonzero score, not just for an entry, because InitTournamentScores writes zeros into
// entry -1.
bool SocialAssistant::IsExistTournamentLastScores() const {
    for (const auto& [id, user] : gameusers)
        if (IsGameFriend(user) && ScoreOf(user, -1) != 0) return true;
    return false;
}

// Clears both tournament entries in the profile and in gameusers, leaving NPC scores alone. Zeros
// are written instead of erasing the entries, so the cleared users still appear in the tournament
// rankings.
void SocialAssistant::InitTournamentScores() {
    if (UserProfile* profile = Profile()) {
        profile->score[0] = 0;
        profile->score[-1] = 0;
    }
    for (auto& [id, user] : gameusers) {
        if (user.fbUser.friendtype == FriendType::NPC) continue;
        user.Scores()[0] = 0;
        user.Scores()[-1] = 0;
    }
}

// Compares the rank after a win with the rank before it. Going from 3 to 1 raises the champion
// flag, and the score flag too if a game friend now stands below the player. When no game friend
// has a score on the level, oldRank is returned unchanged.
int SocialAssistant::BeatChecks(int level, int oldRank) {
    int rank = oldRank;
    if (Users* me = gameusers.Find(GetFbId()))
        if (const UserProfile* profile = Profile()) me->CurrentLevel = profile->current_level;
    if (IsBeatableScore(level)) {
        rank = GetScoreRank(GetFbId(), level);
        if (oldRank != 1 && rank == 1) BeatUI::onBeatChampion = true;
        if (rank < oldRank) BeatUI::onBeatScore = !GetBeatScoreFriend(level).empty();
    }
    BeatUI::onBeatLevel = IsBeatableLevel(level);
    return rank;
}

// ---- the tournament's scores ------------------------------------------------------------------------
Engine::RoutineHandle SocialAssistant::RefreshTournamentInfo() {
    ServerAssistant* server = ServerAssistant::main;
    // Without a server the handle is empty, so callers must test it before awaiting it.
    if (!server) return {};
    // The answer can arrive after this call has returned, so the callback goes through a Ref and
    // tests it before use.
    const Engine::Ref<SocialAssistant> self(this);
    return server->ReadTournamentInfo([self](const std::optional<std::string>& e, const std::optional<std::string>& d) {
        if (SocialAssistant* s = self.get()) s->CBRequestTournamentData(e, d);
    });
}

void SocialAssistant::CBRequestTournamentData(const std::optional<std::string>& error, const std::optional<std::string>& data) {
    // An error that is present but empty counts as success.
    if ((error && !error->empty()) || !data || data->empty()) return;
    Json j;
    if (!Engine::ParseJson(*data, j, nullptr, 8) || !j.is_object()) {
        Engine::Log::Warning("tournament scores skipped: the answer is not a JSON object");
        return;
    }
    // The scores are expected as Responses.UserTournament, an array of objects with FbId, TopScore
    // and Turn. A wrong outer shape drops the whole answer; a bad item is skipped alone and the
    // rest still apply.
    auto responses = j.find("Responses");
    if (responses == j.end() || !responses->is_object()) return;
    auto list = responses->find("UserTournament");
    if (list == responses->end() || !list->is_array()) return;
    const int current = ProjectParameters::main ? ProjectParameters::main->tournament_turn : 0;
    const bool running = BeforeEnd();
    const std::string me = GetFbId();
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        auto idIt = item.find("FbId");
        if (idIt == item.end() || !idIt->is_string() || idIt->get_ref<const std::string&>().empty()) continue;
        const std::string id = idIt->get<std::string>();
        Users* user = gameusers.Find(id);
        // A player not yet in gameusers is added, with the details from fbusers if they are there,
        // otherwise with the bare id and hasFbUser false. This happens before the score is
        // checked, so a user can be added without one.
        if (!user) {
            Users fresh;
            if (const FBUserInfo* info = fbusers.Find(id)) {
                fresh.fbUser = *info;
            } else {
                fresh.fbUser.id = id;
                fresh.hasFbUser = false;
            }
            gameusers.Set(id, std::move(fresh));
            // Looked up again because fresh has been moved from; the score must go into the stored
            // user.
            user = gameusers.Find(id);
        }
        auto scoreIt = item.find("TopScore");
        auto turnIt = item.find("Turn");
        if (scoreIt == item.end() || turnIt == item.end()) continue;
        const std::optional<int> score = IntegerOf(*scoreIt);
        const std::optional<int> turn = IntegerOf(*turnIt);
        if (!score || !turn) {
            Engine::Log::Warning("a tournament score of " + id.substr(0, 64) + " is unreadable; skipped");
            continue;
        }
        // Maps the item's turn to a score entry. With turn 5 configured and running, turn 5 goes
        // to entry 0 and turn 4 to entry -1. Once the end date has passed, turn 5 goes to entry -1
        // and turn 4 is dropped.
        int entry = 1;  // none
        if (running && *turn == current) entry = 0;
        else if (running && *turn == current - 1) entry = -1;
        else if (!running && *turn == current) entry = -1;
        if (entry == 1) continue;

        // For the player's running turn, a stored 900 survives an answer of 700; for anyone else,
        // 700 replaces it.
        int& slot = user->Scores()[entry];
        // The player's best of the running turn may not have reached the backend yet (an upload
        // lost offline): an older copy there never lowers it.
        slot = id == me && entry == 0 ? std::max(slot, *score) : *score;
    }
}

// ---- the tournament entry ---------------------------------------------------------------------------
Engine::Routine SocialAssistant::OnStartTournament() {
    if (!SocialState::IsLoggedIn()) {
        ShowPage(Pages::FbLoginRequest);
        co_return;
    }
    ShowLoadingPanel(true);
    std::string page;
    ProjectParameters* settings = ProjectParameters::main;
    // Past the stored end date a new turn may already be configured, so the configuration is
    // fetched before deciding.
    if (settings && !(Engine::DateTime::Now() < settings->tournament_endDate))
        if (SyncAssistant* sync = SyncAssistant::main) {
            Engine::RoutineHandle config = sync->GetConfigInfo();
            co_await config;
        }

    // Read again because the settings and the profile may have changed during the wait.
    settings = ProjectParameters::main;
    UserProfile* profile = Profile();
    if (settings && profile) {
        // T is the configured turn, P the one the player is in. With T = 5 running, P = 4 shows
        // the ranking and moves the player to 5, so the next tap opens the tournament; P = 5 opens
        // it directly. After the end, P = 4 or 5 shows the ranking and sets P to 0, and any other
        // P gets no page.
        const int T = settings->tournament_turn;
        const int P = profile->tournament_turn;
        const bool running = BeforeEnd();
        // P = 0 takes part in nothing: with turn 1 configured it is not "the turn before".
        if (P != 0 && P == T - 1) {
            page = Pages::TournamentRank;
            profile->tournament_turn = running ? T : 0;
        } else if (T != 0 && P == T) {
            if (running) {
                page = Pages::Tournament;
            } else {
                page = Pages::TournamentRank;
                profile->tournament_turn = 0;
            }
        } else if (running && T != 0) {
            // A player coming from an older turn still carries its scores, so both entries are
            // cleared. With P = 0 they are kept: the branches that set 0 here also move entry 0 to
            // -1.
            if (P != 0) InitTournamentScores();
            profile->tournament_turn = T;
            page = Pages::Tournament;
        }
        // The turn the player played is over: their best of it is now their previous-turn
        // score, and nothing of the new turn is played yet. Left in entry 0, it would count (and
        // be uploaded) as a score of the new turn.
        if (page == Pages::TournamentRank) {
            profile->score[-1] = profile->score[0];
            profile->score[0] = 0;
        }
        // Comes before the refresh, so the turn change is handed over for saving even if the
        // scores never arrive.
        if (ProfileAssistant* profiles = ProfileAssistant::main) profiles->SaveUserInventory();
    }

    // The page is already chosen but opens only after this wait, so that it can show the refreshed
    // scores.
    Engine::RoutineHandle refresh = RefreshTournamentInfo();
    if (refresh) co_await refresh;

    LevelProfile::main = nullptr;
    ShowLoadingPanel(false);
    // With no page chosen, the tap ends with the loading panel closed.
    if (!page.empty()) {
        co_await Engine::WaitUntil(CPanel::Settled);
        ShowPage(page);
    }
}

}  // namespace Kestrel
