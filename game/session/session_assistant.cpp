/*
 * Runs a match from its reset to the win or lose path, and loads the tables of pieces,
 * combinations and mixes. Reset clears the level's state and works out its moves and time;
 * StartSession then starts routines that run side by side and meet in shared fields such as
 * isPlaying, swaping, lastMovementId and Chip::busyList. FindingSolutionsRoutine turns movement
 * into matches, while BaseSession waits for the limit or the target routine to end and picks the
 * path. Reset belongs before StartSession, since it lowers isPlaying again.
 */
#include "game/session/session_assistant.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/game_camera.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/session/board_model.h"
#include "game/session/control_assistant.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/profile/item_counter.h"
#include "game/shell/page_names.h"

namespace Kestrel {
namespace {
using Engine::Json;

// Checks the outer list only; each loader checks its own rows. An empty list passes and leaves the
// loader with an empty table.
bool ReadRows(std::string_view text, Json& rows, std::string* error) {
    std::string parseError;
    if (!Engine::ParseJson(text, rows, &parseError)) {
        if (error) *error = parseError;
        return false;
    }
    if (!rows.is_array()) {
        if (error) *error = "expected a list of rows";
        return false;
    }
    return true;
}

// The result is false in every case, so a loader can report and leave in one statement.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

void ShowPage(const char* page) {
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page);
}

bool OnPage(std::string_view page) { return UIAssistant::main && UIAssistant::main->CurrentPage == page; }
}  // namespace

SessionAssistant::SessionAssistant() : model_(std::make_unique<BoardModel>()) {}

// Defined here, where board_model.h is included, because destroying the BoardModel needs its
// complete type.
SessionAssistant::~SessionAssistant() = default;

void SessionAssistant::Awake() {
    main = this;
    // The listener holds a Ref and asks it on each notice, so a notice that finds the session gone
    // does nothing.
    const Engine::Ref<SessionAssistant> self = this;
    pauseListener_ = Engine::Application::onApplicationPause.AddListener([self](bool paused) {
        if (SessionAssistant* s = self.get()) s->OnApplicationPause(paused);
    });
}

void SessionAssistant::OnDestroy() {
    Engine::Application::onApplicationPause.RemoveListener(pauseListener_);
    // Routines end while the controller is whole.
    StopAllCoroutines();
    // Cleared only while it still points here, so that a newer session which took over main in its
    // Awake stays registered.
    if (main == this) main = nullptr;
}

// ---- configuration tables ---------------------------------------------------------------------------
const SessionAssistant::ChipInfo* SessionAssistant::FindChipInfo(std::string_view name) const {
    // Loading does not reject duplicate names; the first row wins. The pointer aims into
    // chipInfos, so it must not be kept across LoadChipInfos, which replaces the table.
    for (const auto& info : chipInfos)
        if (info.name == name) return &info;
    return nullptr;
}

bool SessionAssistant::LoadChipInfos(std::string_view jsonText, std::string* error) {
    Json rows;
    if (!ReadRows(jsonText, rows, error)) return false;
    // Rows are gathered in a local table and moved into place after the last one passes. One bad
    // row therefore rejects the whole text and leaves the earlier table as it was; the other two
    // loaders work the same way.
    std::vector<ChipInfo> table;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json& r = rows[i];
        std::string where = "row " + std::to_string(i);
        if (!r.is_object() || !r.contains("name") || !r["name"].is_string())
            return Fail(error, where + ": needs a text \"name\"");
        ChipInfo info;
        info.name = r["name"].get<std::string>();
        // The fallback when the row gives no "contentName", so a row needs that key only where the
        // two names differ.
        info.contentName = info.name;
        if (r.contains("contentName")) {
            if (!r["contentName"].is_string()) return Fail(error, where + ": \"contentName\" must be a text");
            info.contentName = r["contentName"].get<std::string>();
        }
        if (r.contains("color")) {
            if (!r["color"].is_boolean()) return Fail(error, where + ": \"color\" must be true or false");
            info.color = r["color"].get<bool>();
        }
        // A "shirtName" of the wrong type is ignored, while a wrong "contentName" or "color" fails
        // the load.
        if (r.contains("shirtName") && r["shirtName"].is_string()) info.shirtName = r["shirtName"].get<std::string>();
        table.push_back(std::move(info));
    }
    chipInfos = std::move(table);
    return true;
}

bool SessionAssistant::LoadCombinations(std::string_view jsonText, std::string* error) {
    Json rows;
    if (!ReadRows(jsonText, rows, error)) return false;
    std::vector<Combinations> table;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json& r = rows[i];
        std::string where = "row " + std::to_string(i);
        if (!r.is_object() || !r.contains("chip") || !r["chip"].is_string())
            return Fail(error, where + ": needs a text \"chip\"");
        Combinations c;
        c.chip = r["chip"].get<std::string>();
        // A missing key keeps the field's default and counts as success; only a value of the wrong
        // type fails.
        auto readInt = [&](const char* key, int32_t& field) {
            if (!r.contains(key)) return true;
            if (!r[key].is_number_integer()) return false;
            field = r[key].get<int32_t>();
            return true;
        };
        auto readBool = [&](const char* key, bool& field) {
            if (!r.contains(key)) return true;
            if (!r[key].is_boolean()) return false;
            field = r[key].get<bool>();
            return true;
        };
        if (!readInt("priority", c.priority) || !readInt("minCount", c.minCount))
            return Fail(error, where + ": \"priority\" and \"minCount\" must be integers");
        if (!readBool("horizontal", c.horizontal) || !readBool("vertical", c.vertical) || !readBool("square", c.square))
            return Fail(error, where + ": \"horizontal\", \"vertical\" and \"square\" must be true or false");
        table.push_back(std::move(c));
    }
    // The lowest priority number comes first. The sort is stable, so equal priorities keep their
    // order in the text: rows with 2, 1, 1 end up as second, third, first.
    std::stable_sort(table.begin(), table.end(),
                     [](const Combinations& a, const Combinations& b) { return a.priority < b.priority; });
    combinations = std::move(table);
    return true;
}

bool SessionAssistant::LoadMixes(std::string_view jsonText, std::string* error) {
    Json rows;
    if (!ReadRows(jsonText, rows, error)) return false;
    std::vector<Mix> table;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json& r = rows[i];
        std::string where = "row " + std::to_string(i);
        if (!r.is_object() || !r.contains("a") || !r["a"].is_string() || !r.contains("b") || !r["b"].is_string() ||
            !r.contains("function") || !r["function"].is_string())
            return Fail(error, where + ": needs the texts \"a\", \"b\" and \"function\"");
        Mix m;
        m.pair = Utils::Pair(r["a"].get<std::string>(), r["b"].get<std::string>());
        m.function = r["function"].get<std::string>();
        if (m.pair.a.empty() || m.pair.b.empty() || m.function.empty())
            return Fail(error, where + ": \"a\", \"b\" and \"function\" must not be empty");
        table.push_back(std::move(m));
    }
    mixes = std::move(table);
    return true;
}

bool SessionAssistant::Mix::Compare(std::string_view a, std::string_view b) const {
    // The order of the two names does not matter, so one row serves a swap made from either side.
    return (pair.a == a && pair.b == b) || (pair.a == b && pair.b == a);
}

const SessionAssistant::Mix* SessionAssistant::Mix::FindMix(std::string_view a, std::string_view b) {
    const SessionAssistant* session = SessionAssistant::main;
    if (!session) return nullptr;
    for (const Mix& m : session->mixes)
        if (m.Compare(a, b)) return &m;
    return nullptr;
}

// ---- state ----------------------------------------------------------------------------------------------
bool SessionAssistant::CanIWait() const { return isPlaying && Chip::busyList.empty(); }

float SessionAssistant::GetResource() const {
    const LevelProfile* level = LevelProfile::main.get();
    // The early 1 also keeps a limit of 0 out of the divisions below.
    if (!level || level->limit == 0) return 1;
    if (level->limitation == Limitation::Time) return timeLeft / static_cast<float>(level->limit);
    // The share can exceed 1, because Reset adds extra moves to the limit: 25 moves left on a
    // limit of 20 give 1.25.
    if (level->limitation == Limitation::Moves) return static_cast<float>(movesCount) / static_cast<float>(level->limit);
    return 1;
}

// Rotates the six colours by the level number: level 8 gives 2, 3, 4, 5, 0, 1. For level -1 the
// first remainder is -1 in C++, and adding 6 makes it 5, so the mask is 5, 0, 1, 2, 3, 4. The
// 64-bit sum keeps level + i from overflowing near the largest int32_t.
std::array<int32_t, 6> SessionAssistant::ColorMaskFor(int32_t level) {
    std::array<int32_t, 6> mask{};
    for (int32_t i = 0; i < 6; ++i) {
        // A negative level number from a file must still give board colours 0..5.
        int64_t v = (static_cast<int64_t>(level) + i) % 6;
        mask[static_cast<size_t>(i)] = static_cast<int32_t>(v < 0 ? v + 6 : v);
    }
    return mask;
}

void SessionAssistant::RegenColorMask() {
    const LevelProfile* level = LevelProfile::main.get();
    colorMask = ColorMaskFor(level ? level->level : 0);
}

// The inverse of the mask: with 2, 3, 4, 5, 0, 1 the id 4 gives index 2. An id that is not in the
// mask gives -1.
int32_t SessionAssistant::GetRestoreColorMask(int32_t id) const {
    for (size_t i = 0; i < colorMask.size(); ++i)
        if (colorMask[i] == id) return static_cast<int32_t>(i);
    return -1;
}

void SessionAssistant::Reset() {
    // Acts on the registered session, so it has no effect before a session's Awake or after its
    // OnDestroy.
    SessionAssistant* s = main;
    if (!s) return;
    const LevelProfile* level = LevelProfile::main.get();
    s->stars = s->eventCount = s->matchCount = s->lastMovementId = s->swapEvent = s->score = 0;
    s->bombsCount = 0;
    s->extraMoveCount = 1;
    s->extraVideoDone = false;
    s->firstChipGeneration = true;
    s->isPlaying = false;
    s->useBooster = BOOSTER_USE::NOTUSED;

    s->movesCount = level ? level->limit : 0;
    if (!Engine::Application::isEditor)
        if (ProfileAssistant* profiles = ProfileAssistant::main; profiles && profiles->local_profile)
            s->movesCount += profiles->local_profile->GetControlMoves();
    // The condition joins both tests: in the editor, or without a network, the adjustment is 5,
    // otherwise the configured value. A limit of 20 thus starts with 25 moves in the editor.
    s->moveCountAdj = Engine::Application::isEditor || !Utils::Utils::IsNetwrokAvailable() ? 5 : s->configuredMoveCountAdj;
    s->movesCount += s->moveCountAdj;
    s->remainMoves = 0;

    const ProjectParameters* parameters = ProjectParameters::main;
    const int tournamentTime = parameters ? parameters->tournament_timeleft : 0;
    // A non-zero tournament time replaces the level's limit. The field is filled whatever the
    // limitation is, so on a moves level it holds the move limit.
    s->timeLeft = static_cast<float>(tournamentTime != 0 ? tournamentTime : (level ? level->limit : 0));

    s->countOfEachTargetCount = {};
    s->creatingSugarTask = 0;
    s->reachedTheTargets.clear();
    // BaseSession ends its wait on either routine flag, so one left raised would finish the next
    // level at the first check.
    s->outOfLimit = s->targetRoutineIsOver = s->limitationRoutineIsOver = false;
    s->isBurstTime = s->wait = s->isReduceLife = false;
    s->result = Result::None;
    s->iteraction = true;
    // A swap stopped half-way with the previous level's routines must not block this level's.
    s->swaping = false;
}

void SessionAssistant::StartSession(FieldTarget sessionType, Limitation limitationType) {
    // The earlier level's routines go first, or two sets would work on one board. shuffling_ is
    // lowered by hand because a routine stopped in the middle of a shuffle can no longer do it.
    StopAllCoroutines();
    shuffling_ = false;
    sessionType_ = sessionType;
    limitationType_ = limitationType;
    // Raised before the routines start, since FindingSolutionsRoutine idles while it is false.
    isPlaying = true;
    // Everything that is not a time level runs under the moves limit.
    if (limitationType == Limitation::Time) {
        StartCoroutine(TimeLimitation());
        StartCoroutine(CreateBombs());
    } else {
        StartCoroutine(MovesLimitation());
    }
    StartCoroutine(TargetSessions(sessionType));
    StartCoroutine(AntifreezeRoutine());
    StartCoroutine(BaseSession());
    StartCoroutine(RandomAnimation());
    StartCoroutine(ShowingHintRoutine());
    StartCoroutine(ShuffleRoutine());
    StartCoroutine(FindingSolutionsRoutine());
    StartCoroutine(IllnessRoutine());
    StartCoroutine(ThornRoutine());
    StartCoroutine(GlassRoutine());
    if (GameCamera* camera = GameCamera::main) camera->ShowField();
}

void SessionAssistant::ShowSettingPopup() {
    if (iteraction) ShowPage(Pages::SettingsInGame);
}

void SessionAssistant::ShowPausePopup() {
    // The pause leads to the settings and to a restart: not while the win sequence or the
    // opponent's turn has the board.
    if (isPlaying && iteraction) ShowPage(Pages::Pause);
}

void SessionAssistant::ReduceMovesByUser(int32_t decount) {
    if (!isReduceLife) {
        // Raised before the profile is looked up, so the life is dealt with once per level even
        // when there is no profile; Reset arms it again.
        isReduceLife = true;
        // The level's life: taken at the first swap attempt (unless unlimited lives run) and
        // written at once, so that closing the game mid-level does not bring it back.
        ProfileAssistant* profiles = ProfileAssistant::main;
        UserProfile* profile = profiles ? profiles->local_profile.get() : nullptr;
        if (profile && profile->Count("limitlife") == 0) {
            (*profile)["life"] -= 1;
            profiles->SaveUserInventory();
            ItemCounter::RefreshAll();
        }
    }
    // Outside the life step, so it runs on each call; a decount of 0 can take the life without
    // spending a move.
    movesCount -= decount;
}

void SessionAssistant::OnApplicationPause(bool /*paused*/) {
    // The argument is ignored, so either kind of notice opens the pause page, provided that the
    // field is the current page and no tutorial is running.
    if (!isPlaying || !OnPage("Field") || (hooks.tutorialRunning && hooks.tutorialRunning())) return;
    if (UIAssistant* ui = UIAssistant::main; !ui || ui->GetPanelVisible(Pages::LoadingSimple)) return;
    ShowPage(Pages::Pause);
}

// ---- routines ---------------------------------------------------------------------------------------------
Engine::Routine SessionAssistant::FindingSolutionsRoutine() {
    int32_t last = 0;
    // `last` is captured by reference and lives as long as the routine, so the test sees each new
    // value.
    auto moved = [this, &last] { return lastMovementId > last; };
    while (true) {
        while (!isPlaying) co_await Engine::NextFrame{};
        const float delay = ProjectParameters::main ? ProjectParameters::main->findsolution_duration : 0.2f;
        co_await Utils::Utils::WaitFor(moved, GetDelayTime(delay));
        // Taken before the search, so movement caused by the matches leads to another pass: with 7
        // kept here, an id that rises to 9 during MatchSolutions passes the test again.
        last = lastMovementId;
        std::vector<Solution> solutions = FindSolutions();
        if (!solutions.empty()) {
            // Counts passes, not solutions: three solutions found together add 1.
            matchCount += 1;
            MatchSolutions(solutions);
        }
        co_await Engine::NextFrame{};
    }
}

Engine::Routine SessionAssistant::BaseSession() {
    while (!limitationRoutineIsOver && !targetRoutineIsOver) co_await Engine::NextFrame{};
    // A time level takes the win path when its time is up, whether or not the target was reached.
    // Only the other levels can get to LosePath from here.
    if (CheckReachedTheTarget() || limitationType_ == Limitation::Time)
        co_await WinPath();
    else
        co_await LosePath();
}

Engine::Routine SessionAssistant::WinPath() {
    // Lowered first, so that the pause and settings popups stay shut throughout the win sequence;
    // Reset raises it again.
    iteraction = false;
    if (ControlAssistant* control = ControlAssistant::main) control->InitCursor();
    co_await Engine::WaitForSeconds(GetDelayTime(0.2f));

    ShowPage(Pages::TargetIsReached);
    AudioAssistant::Shot("TargetIsReached");
    AudioAssistant::Shot("YouWinVoice");
    co_await Utils::Utils::WaitFor(CPanel::Settled, GetDelayTime(2));

    ShowPage(Pages::Field);
    // Needs the board, so it runs before the camera hides the field and RemoveField takes it away.
    co_await BurnLastMovesToPowerups();

    auto still = [this] { return CanIWait(); };
    co_await Utils::Utils::WaitFor(still, GetDelayTime(0.5f));

    if (GameCamera* camera = GameCamera::main) {
        Engine::RoutineHandle hiding = camera->HideField();
        co_await hiding;
    }
    if (FieldAssistant* field = FieldAssistant::main) field->RemoveField();
    // Started as a routine of its own and not awaited, so WinPath, and BaseSession with it, ends
    // here.
    StartCoroutine(limitationType_ == Limitation::Time ? YouWinTime() : YouWinMoves());
}

Engine::Routine SessionAssistant::LosePath() {
    // Only a duel waits for its panels before the field is hidden.
    if (HasFlag(sessionType_, FieldTarget::Duel)) co_await Utils::Utils::WaitFor(CPanel::Settled, GetDelayTime(3));
    if (GameCamera* camera = GameCamera::main) {
        Engine::RoutineHandle hiding = camera->HideField();
        co_await hiding;
    }
    if (FieldAssistant* field = FieldAssistant::main) field->RemoveField();
    ShowLosePopup();
}

// Frees a board that hangs. If busyList keeps the same first piece and eventCount stands still for
// 4 seconds, the pieces in the list are destroyed, so that CanIWait can become true again. A
// change seen before that time starts the watch afresh.
Engine::Routine SessionAssistant::AntifreezeRoutine() {
    constexpr double kLimit = 4;
    while (true) {
        while (Chip::busyList.empty() || isOnAntifreeze) co_await Engine::NextFrame{};
        const double armed = Engine::Time::timeAsDouble;
        const int32_t events = eventCount;
        // Held as a Ref and compared by key, because the piece may be destroyed during the wait.
        const Engine::Ref<Chip> first = Chip::busyList[0];
        while (Engine::Time::timeAsDouble - armed < kLimit) {
            co_await Engine::NextFrame{};
            if (eventCount != events || Chip::busyList.empty() || Engine::Ref<Chip>(Chip::busyList[0]).key() != first.key())
                break;
        }
        if (isOnAntifreeze || Engine::Time::timeAsDouble - armed < kLimit) continue;
        // Frozen: whatever still holds the board goes.
        std::vector<Engine::Ref<Chip>> stuck(Chip::busyList.begin(), Chip::busyList.end());
        // The loop walks a copy, as releasing pieces can change busyList, and the test inside
        // skips a piece that an earlier step already destroyed.
        for (const auto& ref : stuck) {
            Chip* c = ref.get();
            if (!c) continue;
            c->ParentRemove();
            c->SetBusy(false);
            gameObject->world->DestroyImmediate(c->gameObject);
        }
        // The swapping pieces may be among those destroyed, and a flag left raised would block
        // later swaps.
        swaping = false;
    }
}

Engine::Routine SessionAssistant::RandomAnimation() {
    auto still = [this] { return CanIWait(); };
    while (true) {
        co_await Utils::Utils::WaitFor(still, GetDelayTime(0.8f));
        // Asked again after the wait; the test for an empty board also keeps the draw below from
        // getting an empty range.
        if (eventCount <= 0 || !Chip::busyList.empty() || !OnPage("Field") || Slot::all.empty()) continue;
        const int pick = Engine::Random::Range(0, static_cast<int>(Slot::all.size()));
        Slot* cell = (Slot::all.begin() + pick)->second.get();
        Chip* chip = cell ? cell->chip() : nullptr;
        // The draw covers all cells, so it can hit one without a piece; that turn passes without
        // an animation. A piece that is showing its hint is not interrupted.
        if (!chip || chip->IsPlaying(Chip::ani_hint)) continue;
        chip->Play(Chip::ani_basic);
        if (Engine::Random::value() < 0.1f) AudioAssistant::Shot("ChipSong");
    }
}

// ---- leaving ------------------------------------------------------------------------------------------------
void SessionAssistant::Quit() {
    // Must come before QuitRoutine is started, or it would stop that routine as well.
    StopAllCoroutines();
    StartCoroutine(QuitRoutine());
}

Engine::Routine SessionAssistant::QuitRoutine() {
    co_await Utils::Utils::WaitFor(CPanel::Settled, 0);
    // Lowered before the page changes, so neither ShowPausePopup nor OnApplicationPause can open
    // the pause page from here on.
    isPlaying = false;
    ShowPage(Pages::Loading);
    // The field is removed only after the loading page has settled and the sync is done, so the
    // board does not vanish in view.
    co_await Utils::Utils::WaitFor([] { return CPanel::Settled() && SyncAssistant::IsSyncDone(); }, 0);
    if (FieldAssistant* field = FieldAssistant::main) field->RemoveField();
    if (showLevelMap) showLevelMap();
}

}  // namespace Kestrel
