/*
 * Holds the rules that act on the player's record, from item counts and scores to cooldowns, the
 * moves balance and the draw of rewards. The methods change the object in memory and none of them
 * saves it. Limits, reward lists and the terms version come from ProjectParameters and
 * SyncAssistant, with a fallback while those do not exist. Up to level 10 the moves balance
 * neither changes nor has an effect.
 */
#include "game/profile/user_profile.h"

#include <algorithm>
#include <cstdio>

#include "engine/log.h"
#include "game/utils/utils.h"
#include "game/profile/profile_text.h"
#include "game/profile/project_parameters.h"
#include "game/profile/social_state.h"
#include "game/profile/sync_assistant.h"

namespace Kestrel {
namespace {
using Engine::DateTime;

// The class defaults apply until the project settings exist.
int LimitLifeTimeHours() { return ProjectParameters::main ? ProjectParameters::main->limit_life_time : 2; }
int LifesLimit() { return ProjectParameters::main ? ProjectParameters::main->lifes_limit : 5; }

bool CooldownAllows(const std::map<std::string, int64_t, std::less<>>& times, std::string_view key) {
    if (key == SocialState::GetFbId()) return false;
    auto it = times.find(key);
    if (it == times.end()) return true;
    DateTime until;
    // An undecodable stamp cannot hold a cooldown; it is replaced by the next one stored.
    if (!ProfileText::DecodeTimeCode(it->second, until)) return true;
    return !(until > DateTime::Now());
}
}  // namespace

int& UserProfile::operator[](std::string_view key) {
    auto it = inventory.find(key);
    if (it == inventory.end()) it = inventory.emplace(std::string(key), 0).first;
    return it->second;
}

int UserProfile::Count(std::string_view key) const {
    auto it = inventory.find(key);
    return it == inventory.end() ? 0 : it->second;
}

int UserProfile::GetScore(int level_number) const {
    auto it = score.find(level_number);
    return it == score.end() ? 0 : it->second;
}

void UserProfile::SetScore(int level_number, int value, bool force) {
    // The lookup creates the entry even for a value of 0, and its presence alone matters:
    // ReadProfileFromDevice takes a score under the stored current level as a sign that the level
    // was won.
    int& stored = score[level_number];
    stored = force ? value : std::max(stored, value);
}

bool UserProfile::CanSendLife(std::string_view key) const { return CooldownAllows(next_send_time, key); }
bool UserProfile::CanAskLife(std::string_view key) const { return CooldownAllows(next_ask_time, key); }

std::string UserProfile::GetCurrentLevelString() const {
    char buf[32];
    // Tracking and rankings name the level being played, which is not always the next one to
    // beat (a replayed level, a tournament turn).
    const std::optional<int> loaded = loadedLevel ? loadedLevel() : std::nullopt;
    std::snprintf(buf, sizeof buf, "level%04d", loaded.value_or(current_level));
    return buf;
}

int UserProfile::GetControlMoves() const {
    if (current_level <= 10) return 0;
    // Integer division drops the remainder toward zero, so the result moves in whole steps: 75
    // gives -3, 49 gives -1, 24 down to -24 gives 0, and -25 gives +1.
    return movesPoint / -movesMagni;
}

void UserProfile::AddMovesPoint(int moves) {
    if (current_level <= 10) return;
    // Computed in 64 bits so a large count cannot overflow before the clamp: 70 with 3 moves is 70
    // + 42 = 112, stored as 75.
    int64_t v = int64_t(movesPoint) + int64_t(movesPointMagni) * moves;
    movesPoint = static_cast<int>(std::clamp<int64_t>(v, minMovesPoint, maxMovesPoint));
}

void UserProfile::SubMovesPoint(bool bMax) {
    if (current_level <= 10) return;
    movesPoint = bMax ? minMovesPoint : std::max(movesPoint - movesMagni, minMovesPoint);
}

void UserProfile::AgreeTerms(int termsVersion) { agree_terms_version = termsVersion; }

bool UserProfile::IsAgeeTerms(int termsVersion) const { return agree_terms_version >= termsVersion; }

void UserProfile::AgreeTerms() {
    AgreeTerms(SyncAssistant::TermsVersion());
    Engine::Log::Info("terms version " + std::to_string(agree_terms_version) + " accepted");
}

bool UserProfile::IsAgeeTerms() const { return IsAgeeTerms(SyncAssistant::TermsVersion()); }

void UserProfile::RefillLimitlifeTime(int goodCount) {
    if (goodCount <= 0) return;
    DateTime now = DateTime::Now();
    // A period that has run out restarts from now, a running one grows from its own end: with one
    // hour left and 2 hours per unit, 3 units end 7 hours from now.
    if (end_limit_life_time < now) end_limit_life_time = now;
    end_limit_life_time = end_limit_life_time.AddHours(double(goodCount) * LimitLifeTimeHours());
    (*this)["life"] = LifesLimit();
}

bool UserProfile::AvailableCostume(std::string_view goodId) const {
    auto it = costume.find(goodId);
    return it != costume.end() && it->second > DateTime::Now();
}

int UserProfile::GetRewardTarget(std::string_view key) {
    const ProjectParameters* params = ProjectParameters::main;
    size_t n = 0;
    if (key == "daily")
        n = params ? params->dailyRewards.size() : 0;
    else if (key == "hourly")
        n = params ? params->hourlyRewards.size() : 0;
    else
        return 0;
    if (n == 0) {
        Engine::Log::Warning("reward list '" + std::string(key) + "' is empty; nothing to draw");
        return 0;
    }
    std::vector<int> candidates;
    for (size_t i = 0; i < n; ++i) candidates.push_back(static_cast<int>(i));
    auto it = got_rewards.find(key);
    if (it == got_rewards.end()) {
        it = got_rewards.emplace(std::string(key), std::vector<int>{}).first;
    } else if (it->second.size() < n) {
        // Fewer than n stored indices strike out at most n - 1 candidates, so one is left even if
        // the list holds duplicates. With 3 rewards and {0, 2} used, only 1 remains.
        for (int used : it->second) std::erase(candidates, used);
    } else {
        // The cycle is complete or the reward list has shrunk, so every index is open again; the
        // first pick may equal the last one of the old cycle.
        it->second.clear();
    }
    int pick = Utils::Utils::GetRandom(candidates);
    it->second.push_back(pick);
    return pick;
}

}  // namespace Kestrel
