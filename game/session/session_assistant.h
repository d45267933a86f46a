#pragma once
// The session controller: plays one level. Its state is read by the board, the pieces and the
// interface (whether the level is in play, event and movement counters, score, goal counters,
// the colour mask); its configuration tables say which matches make which special piece, which
// template each piece name uses and which pairs of special pieces mix. The level runs as a set of
// routines started together by StartSession: the goal routine, the limit routine (moves or
// seconds), the matching pass, the hint and shuffle timers, the freeze watchdog, the idle
// animation, the per-turn hazards and the arbiter that ends the level with the win sequence or
// the loss.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/utils/int2.h"
#include "game/board/level_profile.h"
#include "game/utils/pair.h"
#include "game/utils/side.h"

namespace Kestrel {

class BoardModel;
class Chip;
class Slot;

class SessionAssistant : public Engine::Component {
public:
    static inline SessionAssistant* main = nullptr;

    SessionAssistant();
    ~SessionAssistant() override;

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
    // One row of the swap-mix table: two special pieces swapped together, and the operation sent
    // to the receiving one (the first type of the pair) with the other as partner.
    struct Mix {
        Utils::Pair pair{"", ""};
        std::string function;

        bool Compare(std::string_view a, std::string_view b) const;
        // The first row of the main session's table for the two types, in either order, or none.
        static const Mix* FindMix(std::string_view a, std::string_view b);
        static bool ContainsThisMix(std::string_view a, std::string_view b) { return FindMix(a, b) != nullptr; }
    };

    std::vector<Combinations> combinations;  // ascending priority
    std::vector<ChipInfo> chipInfos;         // first equal name wins
    std::vector<Mix> mixes;                  // first matching row wins
    bool squareCombination = true;

    // The first chip-info row named `name`, or none.
    const ChipInfo* FindChipInfo(std::string_view name) const;
    // Replace a table from its JSON text (a list of rows). A text that is not such a list, or a
    // row that is incomplete, is refused with the reason and the table stays as it was.
    bool LoadChipInfos(std::string_view jsonText, std::string* error = nullptr);
    bool LoadCombinations(std::string_view jsonText, std::string* error = nullptr);
    bool LoadMixes(std::string_view jsonText, std::string* error = nullptr);

    // ---- matches and moves --------------------------------------------------------------------
    // One match found on the board: the origin chip first, then the rest of its runs.
    struct Solution {
        int32_t count = 0;
        int32_t potential = 0;
        int32_t id = 0;
        std::vector<Chip*> chips;
        int32_t x = 0;
        int32_t y = 0;
        bool v = false;  // a vertical run of three or more through the origin
        bool h = false;  // a horizontal one
        bool q = false;  // a square match
        bool b = false;  // a chip that breaks bombs is in it: no special piece is made
    };
    // One swap the player could make.
    struct Move {
        Utils::int2 from;
        Utils::int2 to;
        std::optional<Solution> solution;
        int32_t potencial = 0;
    };

    // The line match through the cell's chip, or none. Reads the board, changes nothing.
    std::optional<Solution> MatchAnaliz(Slot* slot);
    // The square match containing the cell's chip, or none.
    std::optional<Solution> MatchSquareAnaliz(Slot* slot);
    // Every line and square match, one analysis per cell in board order.
    std::vector<Solution> FindSolutions();
    // Takes the best non-overlapping matches, destroys and scores them and makes their special
    // pieces. Sorts `solutions`.
    void MatchSolutions(std::vector<Solution>& solutions);

    // Every swap of two neighbouring chips that would make a match or a mix.
    std::vector<Move> FindHints();
    // Exchanges the chips of the move's cells in the analysis model (not on the board); a second
    // call puts them back.
    void AnalizSwap(const Move& move);
    // The cell a chip stands in as the analysis model sees it (after AnalizSwap).
    Slot* ModelSlotOf(Chip* chip);
    // Flashes one possible move, or with bTest plays the best one. False when there is none.
    bool ShowHint(bool bTest);
    // Reshuffles the plain chips when no move is left (or always, with f).
    Engine::Routine Shuffle(bool f, bool showpage);
    void RawShuffle(const std::vector<Slot*>& slots);

    // ---- session state ------------------------------------------------------------------------
    static constexpr int32_t scoreC = 100;  // score per unit of score value
    enum class BOOSTER_USE : int32_t { NOTUSED = 0, BOOSTER = 1 };

    bool isPlaying = false;
    bool iteraction = false;
    bool isBurstTime = false;
    bool outOfLimit = false;
    bool firstChipGeneration = true;
    bool targetRoutineIsOver = false;
    bool limitationRoutineIsOver = false;
    bool wait = false;
    bool isReduceLife = false;
    bool isOnAntifreeze = false;
    bool swaping = false;
    bool extraVideoDone = false;
    bool TestMode = false;
    BOOSTER_USE useBooster = BOOSTER_USE::NOTUSED;
    int32_t eventCount = 0;
    int32_t swapEvent = 0;
    int32_t matchCount = 0;
    int32_t lastMovementId = 0;
    int32_t score = 0;
    float bombsCount = 0;
    int32_t stars = 0;
    int32_t movesCount = 0;
    int32_t moveCountAdj = 0;  // extra moves at level start
    // The value of moveCountAdj the remote configuration set last (an offline start adds 5 moves
    // to that level only).
    int32_t configuredMoveCountAdj = 0;
    int32_t remainMoves = 0;
    float timeLeft = 0;
    int32_t myrank = 0;
    int32_t extraMoveCount = 1;
    std::map<FieldTarget, bool> reachedTheTargets;

    // Level colour index -> board colour id.
    std::array<int32_t, 6> colorMask{0, 1, 2, 3, 4, 5};

    // Goal counters. The goal routine sets those of the level's goals when play starts and
    // re-counts the board's ones a few times a second; the pieces step the others as they go.
    std::array<int32_t, 6> countOfEachTargetCount{};  // by board colour id
    int32_t blockCountTotal = 0;      // cells holding a Block
    int32_t chocolateCountTotal = 0;  // cells holding a Chocolate
    int32_t biscuitCountTotal = 0;    // cells with a jelly or glass layer
    int32_t glassCountTotal = 0;      // cells with a glass layer
    int32_t cakeCountTotal = 0;       // candles not yet lit
    int32_t bagCountTotal = 0;        // cells holding a Bag
    int32_t weedCountTotal = 0;       // weeds on the board
    int32_t lollipopCountTotal = 0;   // lollipops still to deliver (key boxes to open)
    int32_t jamCountRemain = 0;       // cells still to cover with the player's jam
    int32_t stoneCountRemain = 0;
    int32_t bossCountRemain = 0;
    int32_t bunnyCountRemain = 0;
    int32_t targetSugarDropsCount = 0;    // sugar drops collected so far
    int32_t creatingSugarDropsCount = 0;  // sugar drops still to be generated
    int32_t creatingSugarTask = 0;

    // How the level ended, once its result page is up: set by the win and loss routines,
    // cleared by Reset.
    enum class Result : int32_t { None = 0, Win = 1, Lose = 2 };
    Result result = Result::None;

    // ---- what other parts of the game add to a level ----------------------------------------------
    // The tutorial part says here whether one is running (hints and start boosters wait for it,
    // the pause page stays off), and takes the tutorials of the level being opened: the level
    // start hands over the in-level one before it shows the page "Tutorial", the level-start
    // popup its popup tutorial. A level opens without them while these are not installed.
    struct SessionHooks {
        std::function<bool()> tutorialRunning;
        std::function<void(TutorialType)> storeTutorial;
        std::function<void(TutorialPageOuterType)> storeOuterTutorial;
    };
    SessionHooks hooks;

    // ---- goals, limits and the result ------------------------------------------------------------
    // The goal routine: counts the goals of `sessionType` once, then re-evaluates them every
    // 0.33 s until they are all reached or the limit is out (targetRoutineIsOver).
    Engine::Routine TargetSessions(FieldTarget sessionType);
    // The goal routine's first step: every goal counter set for a level with the goals
    // `sessionType` (those of other goals are cleared).
    void InitTargetCounts(FieldTarget sessionType);
    // Re-counts every goal of `sessionType` and stores in reachedTheTargets whether it is reached.
    void SetTargetReached(FieldTarget sessionType);
    // False while no goal has been evaluated; else whether every evaluated goal is reached. A level
    // without goals therefore never reaches them.
    bool CheckReachedTheTarget() const;
    // The limit routines: they end (limitationRoutineIsOver) when the moves or the seconds are out
    // and the board has settled; the moves routine offers extra moves first ("NoMoreMoves").
    Engine::Routine MovesLimitation();
    Engine::Routine TimeLimitation();
    // Timed levels: a bomb shower each time the credited score values reach bombs_max.
    Engine::Routine CreateBombs();
    // The win sequence's first part: the moves (or every 3 s) left become line bombs, all set off.
    Engine::Routine BurnLastMovesToPowerups();
    // Sets off every bomb on the board, again and again, until none is left.
    Engine::Routine CollapseAllPowerups();
    // The chips of every bomb on the board.
    std::vector<Chip*> FindPowerups() const;
    // The results: the profile's record of the level, then the result page.
    Engine::Routine YouWinMoves();
    Engine::Routine YouWinTime();
    void ShowLosePopup();
    // Out-of-limit offers. Coins: baseSeed x extraMoveCount coins for baseSeed / 5 moves, each
    // purchase in a level costing one more multiple of the base. A rewarded video: 3 moves, once a
    // level, granted only when the video was watched to its reward. 15 more seconds for one
    // "time" item. Continue closes the offer.
    void AddExtraMoves(int32_t baseSeed);
    void AddExtraVideoMoves();
    Engine::Routine ExtraVideoMovesRoutine();
    bool ExtraVideoRunning() const { return extraVideo_ && !extraVideo_.done(); }
    void AddExtraTime();
    void Continue();
    // Leaves the result page for the same level again.
    void RestartLevel();
    // Leaves the result page for the level after this one; when the registry does not hold it
    // (this was the last level of the stage), the player's stage is loaded first.
    void PlayNextLevel();
    void PlayLevelRoutine(int32_t level);
    Engine::Routine NextLevelRoutine(int32_t level);
    // The tournament entry (tournamentEntry), from the map; the handle lets the caller wait.
    Engine::RoutineHandle StartTournament();
    // From a tournament result: the board goes, then the tournament entry runs.
    void RestartTournement();

    // ---- operations -----------------------------------------------------------------------------
    // Prepares the main session for a new level.
    static void Reset();
    void StartSession(FieldTarget sessionType, Limitation limitationType);

    void SwapByPlayer(Chip* a, Chip* b, bool onlyForMatching, bool byAI = false);
    void SwapByPlayer(const Move& move, bool onlyForMatching, bool byAI = false);
    Engine::Routine SwapByPlayerRoutine(Chip* a, Chip* b, bool onlyForMatching, bool byAI);
    // Exchanges two chips between their cells at once (shuffles).
    void Swap(Chip* a, Chip* b);
    // Two special pieces swapped together: the receiver takes the other's cell and its mix.
    void MixChips(Chip* a, Chip* b);
    // The board's swap actions: a chip with its neighbour on `side`, or two chips, as a player
    // swap. The input's default swap callback.
    static void SwapChip(Chip* chip, Side side);
    static void SwapChips(Chip* from, Chip* to);

    // Stamp of the next movement: every chip that comes to rest or is swapped takes one.
    int32_t GetMovementID() { return ++lastMovementId; }
    // The board is still: the level is in play and no chip is busy.
    bool CanIWait() const;
    void EventCounter() { ++eventCount; }
    // Every timed wait of the session passes through here.
    static float GetDelayTime(float t) { return t; }
    int32_t GetMovesCount() const { return movesCount; }
    // Fraction of the limit left (moves or seconds), 1 when the level has no limit to count.
    float GetResource() const;
    void ShowSettingPopup();
    // The in-level pause control: the page "Pause" while the level is played and the player may act.
    void ShowPausePopup();
    // Leaves the level for the map.
    void Quit();
    // The first swap attempt of a level costs its life; every kept one a move.
    void ReduceMovesByUser(int32_t decount);
    // The system paused or resumed the application: an open level shows its pause page.
    void OnApplicationPause(bool paused);

    // The mask of the level being played: level colour i shows as board colour (level + i) mod 6.
    void RegenColorMask();
    static std::array<int32_t, 6> ColorMaskFor(int32_t level);
    // The level colour shown as board colour `id`, or -1.
    int32_t GetRestoreColorMask(int32_t id) const;

    // ---- session routines ---------------------------------------------------------------------
    Engine::Routine FindingSolutionsRoutine();
    Engine::Routine BaseSession();
    Engine::Routine AntifreezeRoutine();
    Engine::Routine RandomAnimation();
    Engine::Routine ShowingHintRoutine();
    Engine::Routine ShuffleRoutine();
    // A shuffle is running (the session is not in play meanwhile).
    bool IsShuffling() const { return shuffling_; }
    // The per-turn hazards: once the board is still after a kept swap, weeds and glass grow
    // (unless one was removed in that turn) and every third turn the thorns jump. Each ends when
    // its kind is gone from the board.
    Engine::Routine IllnessRoutine();
    Engine::Routine ThornRoutine();
    Engine::Routine GlassRoutine();
    // The duel opponent's turns, which the goal routine starts on duel levels. The duel folder
    // installs them; without it a duel level has no opponent.
    static inline Engine::Routine (*DuelModeAI)(SessionAssistant* session) = nullptr;
    // Opens the level map with no event popup, once the board is gone: after a quit and from the
    // result pages. The services install it.
    static inline std::function<void()> showLevelMap;
    // The pages that may come before the next level, in this order; each shows its page and
    // answers true, or answers false. The parts that own them install them.
    struct NextEvents {
        std::function<bool()> rateIt;
        std::function<bool()> beatChampion, beatScore, beatLevel;
        std::function<bool(int32_t level)> rewardBox;
    };
    static inline NextEvents nextEvents;
    // Shows at most one of the next events' pages; true when it did.
    static bool CheckNextEvents(int32_t level);
    // The player's rank among friends on `level` at its start (the social part installs it;
    // without it the rank is 0).
    static inline std::function<int32_t(int32_t level)> scoreRank;
    // After a won level whose score beat the player's best (stored already): the social part
    // checks which friends were overtaken and answers the player's new rank (the rank stays as
    // it was without it).
    static inline std::function<int32_t(int32_t level, int32_t oldRank)> beatChecks;
    // Starts the tournament entry routine, which the social part owns and installs; without it
    // the tournament cannot be entered.
    static inline std::function<Engine::RoutineHandle()> tournamentEntry;
    // Gives the board the background of the map location holding `level` (the map installs it).
    static inline std::function<void(int32_t level)> applyMapBackground;

    void Awake() override;
    void OnDestroy() override;

private:
    std::unique_ptr<BoardModel> model_;
    uint64_t pauseListener_ = 0;
    Engine::RoutineHandle extraVideo_;
    bool shuffling_ = false;
    FieldTarget sessionType_ = FieldTarget::None;
    Limitation limitationType_ = Limitation::Moves;

    std::optional<Solution> LineAnalysis(Slot* slot);
    std::optional<Solution> SquareAnalysis(Slot* slot);
    bool SquaresAllowed() const;
    void TakeSolution(const Solution& solution, const std::vector<Engine::Ref<Chip>>& chips, const std::string& jamType);
    void MakeSpecialPiece(const Solution& solution, std::vector<Engine::Ref<Chip>>& chips);
    std::optional<Solution> BestAt(Slot* slot);
    // Waits for the next turn of the per-turn hazards.
    Engine::Routine NextTurn(int32_t& last);
    Engine::Routine QuitRoutine();
    Engine::Routine WinPath();
    Engine::Routine LosePath();
};

}  // namespace Kestrel
