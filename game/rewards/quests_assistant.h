#pragma once
// The daily quests: three drawn each day from the configured list, counted by the same events
// as the achievements, replaced at the next local midnight. Today's quests and their progress
// live in the profile (`quests`, `next_quest_time`, `done_quest`).
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace Kestrel {

class QuestsAssistant : public Engine::Component {
public:
    struct Quest {
        int countToUnlock = 0;
        std::string category;  // the quest name
    };

    static inline QuestsAssistant* main = nullptr;
    static constexpr int QUEST_COUNT = 3;
    static constexpr int maxCount = std::numeric_limits<int>::max();

    std::vector<Quest> qItems;
    // Quest name -> count to reach; the first entry of a name wins.
    std::map<std::string, int, std::less<>> quests_base;

    void Awake() override;
    void OnDestroy() override;

    // Takes qItems from the text of config/quests.json; false with the reason when the table
    // cannot be read, leaving the list as it was.
    bool LoadTable(const std::string& text, std::string* error);
    void BuildBase();

    // Keeps today's quests while they last; once they have expired (or there are none) draws
    // three new ones, never the same twice, due again at the next local midnight.
    void Initialize();
    // Counts only for one of today's quests.
    void RegisterEvent(std::string_view name, int count = 1, bool bForce = false);

    bool IsQuestComplete(std::string_view name) const;
    int GetQuestCount(std::string_view name) const;
    int GetQuestTargetCount(std::string_view name) const;
    // False once today's reward was claimed; otherwise whether every quest of today is complete.
    bool IsQuestAllComplete() const;

    // The configured quest names in the order of the list.
    const std::vector<std::string>& QuestNames() const { return names_; }

    // Today's quests in the live profile (none before the profile exists).
    static std::map<std::string, int, std::less<>>* _keeper();

private:
    std::vector<std::string> names_;
};

}  // namespace Kestrel
