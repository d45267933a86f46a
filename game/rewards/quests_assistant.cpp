/*
 * Draws the day's quests, counts events towards them and answers how far they are. LoadTable must
 * run first, because it fills the targets and the list of names from which Initialize draws.
 * Progress is kept in the profile as quest name to count, while the targets stay here, so a
 * completion check compares the two. Without a profile, events are dropped and counts read as 0.
 */
#include "game/rewards/quests_assistant.h"

#include <algorithm>
#include <cstdint>

#include "engine/date_time.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/profile/user_profile.h"
#include "game/rewards/quest_type.h"
#include "game/rewards/reward_services.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
using Engine::Json;

// Returns false so that a caller can store the reason and leave in one statement; error may be
// null.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}
}  // namespace

void QuestsAssistant::Awake() { main = this; }

void QuestsAssistant::OnDestroy() {
    // Another instance may have taken over main since; it must not be cleared by the old one going
    // away.
    if (main == this) main = nullptr;
}

bool QuestsAssistant::LoadTable(const std::string& text, std::string* error) {
    Json list;
    if (!RewardServices::ReadTableList(text, "qItems", list, error)) return false;
    // Entries are gathered here first, so that a bad one further down leaves qItems and the
    // lookups untouched.
    std::vector<Quest> items;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        const std::string at = "qItems[" + std::to_string(i) + "]";
        Quest q;
        if (!e.is_object() || !e.contains("category") || !e["category"].is_string())
            return Fail(error, at + " needs a \"category\" naming the quest");
        q.category = e["category"].get<std::string>();
        if (!RewardServices::NamesMember<QuestType>(q.category))
            return Fail(error, at + ": \"" + q.category + "\" names no quest");
        // Compared as 64-bit before the narrowing to int below: 3000000000 is refused here instead
        // of wrapping to a negative target.
        if (!e.contains("countToUnlock") || !e["countToUnlock"].is_number_integer() || e["countToUnlock"].get<int64_t>() < 1 ||
            e["countToUnlock"].get<int64_t>() > maxCount)
            return Fail(error, at + ": \"countToUnlock\" must be a count of 1 or more");
        q.countToUnlock = e["countToUnlock"].get<int>();
        items.push_back(std::move(q));
    }
    qItems = std::move(items);
    BuildBase();
    // Counts distinct names: a list of game_win, game_win, use_booster has three entries but gives
    // two quests, so it warns and still loads.
    if (static_cast<int>(names_.size()) < QUEST_COUNT)
        Engine::Log::Warning("quests.json names fewer than " + std::to_string(QUEST_COUNT) + " quests: fewer are drawn each day");
    return true;
}

void QuestsAssistant::BuildBase() {
    quests_base.clear();
    names_.clear();
    for (const Quest& q : qItems)
        if (quests_base.emplace(q.category, q.countToUnlock).second) names_.push_back(q.category);
}

std::map<std::string, int, std::less<>>* QuestsAssistant::_keeper() {
    UserProfile* p = RewardServices::Profile();
    return p ? &p->quests : nullptr;
}

void QuestsAssistant::Initialize() {
    UserProfile* p = RewardServices::Profile();
    if (!p) return;
    // At the very moment next_quest_time is reached the quests count as expired.
    if (!p->quests.empty() && p->next_quest_time > Engine::DateTime::Now()) return;
    p->quests.clear();
    std::vector<std::string> left = names_;
    // Drawing without putting back: each picked name leaves the list, so the loop also ends when
    // fewer names than QUEST_COUNT exist.
    while (static_cast<int>(p->quests.size()) < QUEST_COUNT && !left.empty()) {
        const int at = Engine::Random::Range(0, static_cast<int>(left.size()));
        p->quests.emplace(left[static_cast<size_t>(at)], 0);
        left.erase(left.begin() + at);
    }
    // The new day's reward is open again; without this reset IsQuestAllComplete would stay false.
    p->done_quest = false;
    p->next_quest_time = Utils::Utils::GetMidnight();
}

void QuestsAssistant::RegisterEvent(std::string_view name, int count, bool bForce) {
    auto* today = _keeper();
    if (!today) return;
    auto it = today->find(name);
    if (it == today->end()) return;
    // Added in 64 bits so that the sum cannot overflow before the clamp. With 3 stored and a count
    // of 2, the result is 5, or 2 when bForce replaces the value.
    const int64_t v = bForce ? int64_t(count) : int64_t(it->second) + count;
    it->second = static_cast<int>(std::clamp<int64_t>(v, 0, maxCount));
}

bool QuestsAssistant::IsQuestComplete(std::string_view name) const {
    auto base = quests_base.find(name);
    const auto* today = _keeper();
    // A quest still in the profile but gone from the table has no target and counts as not
    // complete, which also keeps IsQuestAllComplete false.
    if (base == quests_base.end() || !today) return false;
    auto it = today->find(name);
    return it != today->end() && it->second >= base->second;
}

int QuestsAssistant::GetQuestCount(std::string_view name) const {
    const auto* today = _keeper();
    if (!today) return 0;
    auto it = today->find(name);
    return it == today->end() ? 0 : it->second;
}

int QuestsAssistant::GetQuestTargetCount(std::string_view name) const {
    auto base = quests_base.find(name);
    return base == quests_base.end() ? 0 : base->second;
}

bool QuestsAssistant::IsQuestAllComplete() const {
    const UserProfile* p = RewardServices::Profile();
    if (!p || p->done_quest) return false;
    return std::all_of(p->quests.begin(), p->quests.end(), [this](const auto& q) { return IsQuestComplete(q.first); });
}

}  // namespace Kestrel
