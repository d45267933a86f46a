#pragma once
// The session controller: the state of the level in play that the board, the pieces and the
// interface read (whether the level is in play, event and movement counters, score, goal
// counters, the colour mask), and its configuration tables (chip infos, combinations). The
// session's routines build on this state.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace Kestrel {

class SessionAssistant : public Engine::Component {
public:
    static inline SessionAssistant* main = nullptr;

    // ---- configuration tables -----------------------------------------------------------------
    // One row of the combination table: which match shape makes which special piece.
    struct Combinations {
        int32_t priority = 0;
        std::string chip;
        bool horizontal = true;
        bool vertical = true;
        bool square = false;
        int32_t minCount = 4;
    };
    // One row of the chip-info table: the template a piece name is made from.
    struct ChipInfo {
        std::string name;
        std::string contentName;
        bool color = true;  // the colour name is appended to contentName
        std::string shirtName;
    };

    std::vector<Combinations> combinations;  // ascending priority
    std::vector<ChipInfo> chipInfos;         // first equal name wins
    bool squareCombination = true;

    // The first chip-info row named `name`, or none.
    const ChipInfo* FindChipInfo(std::string_view name) const;
    // Replace a table from its JSON text (a list of rows). A text that is not such a list, or a
    // row without a name, is refused with the reason and the table stays as it was.
    bool LoadChipInfos(std::string_view jsonText, std::string* error = nullptr);
    bool LoadCombinations(std::string_view jsonText, std::string* error = nullptr);

    // ---- session state ------------------------------------------------------------------------
    static constexpr int32_t scoreC = 100;  // score per unit of score value

    bool isPlaying = false;
    bool iteraction = false;
    bool isBurstTime = false;
    int32_t eventCount = 0;
    int32_t swapEvent = 0;
    int32_t lastMovementId = 0;
    int32_t score = 0;
    float bombsCount = 0;
    int32_t movesCount = 0;
    float timeLeft = 0;

    // Level colour index -> board colour id.
    std::array<int32_t, 6> colorMask{0, 1, 2, 3, 4, 5};

    // Goal counters.
    std::array<int32_t, 6> countOfEachTargetCount{};  // by board colour id
    int32_t stoneCountRemain = 0;
    int32_t bossCountRemain = 0;
    int32_t bunnyCountRemain = 0;
    int32_t targetSugarDropsCount = 0;    // sugar drops collected so far
    int32_t creatingSugarDropsCount = 0;  // sugar drops still to be generated

    // Stamp of the next movement: every chip that comes to rest or is swapped takes one.
    int32_t GetMovementID() { return ++lastMovementId; }
    // The board is still: the level is in play and no chip is busy.
    bool CanIWait() const;
    void EventCounter() { ++eventCount; }
    // Every timed wait of the session passes through here.
    static float GetDelayTime(float t) { return t; }
    // Fraction of the limit left (moves or seconds), 1 when the level has no limit to count.
    float GetResource() const;

    // The mask of the level being played: level colour i shows as board colour (level + i) mod 6.
    void RegenColorMask();
    static std::array<int32_t, 6> ColorMaskFor(int32_t level);
    // The level colour shown as board colour `id`, or -1.
    int32_t GetRestoreColorMask(int32_t id) const;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Kestrel
