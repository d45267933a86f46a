/*
 * Drives a level by ticking the world in fixed steps and looking at the session's state between
 * them, so its waits are loops of Step with a limit on frames. Start has to come first: it puts
 * the profile into LevelProfile::main and runs the field's start routine, and the other calls read
 * what these leave behind. A move is handed to the session by SwapByPlayer or ShowHint, seen to
 * have begun by `swaping`, and then run out by RunWhileSwapping and WaitStill. Autoplay and
 * PlayToEnd repeat this, handing over to PlayTutorial while a tutorial runs. Dump only reads the
 * state and writes it as JSON.
 */
#include "game/scene/level_driver.h"

#include <vector>

#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "game/board/bag.h"
#include "game/board/biscuit.h"
#include "game/board/block.h"
#include "game/board/candle.h"
#include "game/board/chocolate.h"
#include "game/board/field_assistant.h"
#include "game/board/glass.h"
#include "game/board/jam.h"
#include "game/board/key_box.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/board/thorn.h"
#include "game/utils/utils.h"
#include "game/board/weed.h"
#include "game/pieces/chip.h"
#include "game/pieces/stone_chip.h"
#include "game/scene/scene_builder.h"
#include "game/session/duel_state.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/page_names.h"
#include "game/tutorial/tutorial_page.h"
#include "game/tutorial/tutorial_page_tab.h"

namespace Kestrel {
namespace {
constexpr int kStillFrames = 30;  // half a second: longer than the matching pass waits after a rest

// Drops the fraction, so 600.0 gives "600 s" and 0.9 would give "0 s"; it is meant for messages
// only.
std::string Seconds(float s) { return std::to_string(static_cast<int>(s)) + " s"; }

// The kind of a blocker or layer by its type: object names do not tell ("New_Weed" for one
// that grew, "Thorn_2x3" for a thorn that has since jumped elsewhere).
std::string BlockKind(const IBlock* b) {
    if (dynamic_cast<const Block*>(b)) return "Block";
    if (dynamic_cast<const Bag*>(b)) return "Bag";
    if (dynamic_cast<const Chocolate*>(b)) return "Chocolate";
    if (dynamic_cast<const Candle*>(b)) return "Candle";
    if (dynamic_cast<const KeyBox*>(b)) return "KeyBox";
    if (dynamic_cast<const Thorn*>(b)) return "Thorn";
    if (dynamic_cast<const Weed*>(b)) return "Weed";
    // A type not in the list above is reported by its object's name. `b` must not be null here;
    // Dump tests the block before it asks.
    return b->gameObject->name;
}

// The move a tutorial page shows (its first two cells), if a player could make it: neighbouring
// cells holding free pieces, both lifted onto the layer the board input then picks from.
bool ShownMove(const TutorialPage& page, Utils::int2& a, Utils::int2& b) {
    // With fewer than two cells `a` and `b` stay as they were. Past this line they are set even
    // when the answer is false, so a caller may use them as a move only after true.
    if (page.slotpoint.size() < 2) return false;
    a = page.slotpoint[0];
    b = page.slotpoint[1];
    const Slot* from = Slot::GetSlot(a);
    const Slot* to = Slot::GetSlot(b);
    // The slots are tested before their chips, since a page may name a cell that does not exist on
    // this board. A blocker on either cell rules the move out.
    if (!from || !to || !from->chip() || !to->chip() || from->block || to->block) return false;
    bool neighbours = false;
    // Neighbours are found through the slot's own side links and not by comparing coordinates: two
    // cells side by side without a link do not count.
    for (Side side : Utils::Utils::straightSides) neighbours = neighbours || (*from)[side] == to;
    const int layer = Engine::LayerMask::NameToLayer(page.highlightLayer());
    return neighbours && from->gameObject->layer == layer && to->gameObject->layer == layer;
}

// A press of one of the page's buttons, as the pointer would give it.
bool Press(const Engine::Ref<Engine::GameObject>& control) {
    Engine::GameObject* go = control.get();
    // A control that is gone or hidden, or that has no button, ends as a null button and gives
    // false. The tutorial code then calls the page's PressNext or PressSkip directly, so a page
    // without a usable button does not hold it up.
    Engine::Button* button = go && go->activeInHierarchy() ? go->GetComponent<Engine::Button>() : nullptr;
    if (!button || !button->IsInteractable()) return false;
    button->OnPointerClick();
    return true;
}

// Works as BlockKind does for blockers, with the object's name as the last resort; `layer` must
// not be null.
std::string LayerKind(const IBiscuit* layer) {
    if (dynamic_cast<const Glass*>(layer)) return "Glass";
    if (dynamic_cast<const Biscuit*>(layer)) return "Biscuit";
    return layer->gameObject->name;
}
}  // namespace

// The one place in the driver where simulated time moves on. Counting here keeps simulatedSeconds
// right whichever wait made the step: 90 steps are 1.5 s.
void LevelDriver::Step() {
    world_.Tick(kStep);
    ++frames_;
}

// Tells about this one frame only. The board can look idle for a moment between two parts of a
// cascade, so callers ask for a run of kStillFrames such frames before they act.
bool LevelDriver::Still() const {
    const SessionAssistant* s = scene_.Get<SessionAssistant>();
    return s->CanIWait() && !s->swaping && !s->IsShuffling() && CPanel::uiAnimation == 0;
}

// Turns true as soon as either end routine is over, even while the result is still None. Decided
// is the later point, with a result set and no panel clip running; between the two no more moves
// are made, but the world still has to be stepped.
bool LevelDriver::Over() const {
    const SessionAssistant* s = scene_.Get<SessionAssistant>();
    return s->targetRoutineIsOver || s->limitationRoutineIsOver || s->result != SessionAssistant::Result::None;
}

// Without a level the limit counts as used up, so no move is tried. A level limited by moves looks
// at movesCount; with another limitation timeLeft decides.
bool LevelDriver::OutOfLimit() const {
    const SessionAssistant* s = scene_.Get<SessionAssistant>();
    const LevelProfile* level = LevelProfile::main.get();
    if (!level) return true;
    return level->limitation == Limitation::Moves ? s->movesCount <= 0 : s->timeLeft <= 0;
}

// The profile is tested before anything is changed: one that is null or cannot be built leaves
// LevelProfile::main as it was.
bool LevelDriver::Start(std::shared_ptr<LevelProfile> profile, std::string* error) {
    std::string why;
    if (!profile || !FieldAssistant::CanBuild(*profile, &why)) {
        if (error) *error = profile ? "the level cannot be built: " + why : "no level";
        return false;
    }
    LevelProfile::main = std::move(profile);
    Engine::RoutineHandle starting = scene_.Get<FieldAssistant>()->StartLevel();
    // A level can also be over before it could be played: a board that no shuffle gives a move
    // is lost at once.
    auto playable = [this] {
        // A scene without a UIAssistant has no page to wait for and counts as being on the board.
        // The tutorial page counts too, since a level with a tutorial opens under it.
        const UIAssistant* ui = scene_.Get<UIAssistant>();
        const bool onBoard = !ui || ui->CurrentPage == Pages::Field || ui->CurrentPage == Pages::Tutorial;
        return (scene_.Get<SessionAssistant>()->isPlaying && onBoard && CPanel::uiAnimation == 0) || Decided();
    };
    // 600 s at 1/60 s a step is about 36000 frames. The limit is simulated time, so a slow machine
    // does not run into it sooner.
    const auto limit = static_cast<uint64_t>(kMaxWaitSeconds / kStep);
    // The routine being done is not enough, as the page may still be moving in; both must hold in
    // the same frame. The build error is looked at before the limit, so a failed build is reported
    // at once with its own reason and not as a timeout.
    for (uint64_t f = 0; !(starting.done() && playable()); ++f) {
        if (!scene_.Get<FieldAssistant>()->lastBuildError.empty()) {
            if (error) *error = "the level cannot be built: " + scene_.Get<FieldAssistant>()->lastBuildError;
            return false;
        }
        if (f >= limit) {
            if (error)
                *error = "the level did not start within " + Seconds(kMaxWaitSeconds) + " (page \"" +
                         (scene_.Get<UIAssistant>() ? scene_.Get<UIAssistant>()->CurrentPage : std::string()) + "\", " +
                         std::to_string(CPanel::uiAnimation) + " panel clips running, " +
                         (scene_.Get<SessionAssistant>()->isPlaying ? "in play" : "not in play") + ")";
            return false;
        }
        Step();
    }
    // In play does not yet mean at rest, so the usual wait follows, with a fresh limit of its own.
    return WaitStill(error);
}

// The panel clips must have ended as well: a result that is set while its page is still coming in
// does not count yet.
bool LevelDriver::Decided() const {
    return scene_.Get<SessionAssistant>()->result != SessionAssistant::Result::None && CPanel::uiAnimation == 0;
}

// One busy frame sets the count back to 0: after 29 still frames and a busy one, 30 more are
// needed. The count also starts at 0, so a call on a board already at rest still runs 30 steps,
// unless the level is decided, when it returns at once.
bool LevelDriver::WaitStill(std::string* error) {
    const auto limit = static_cast<uint64_t>(kMaxWaitSeconds / kStep);
    int still = 0;
    // A level that has its result (the duel opponent may win it while the board settles) has no
    // board left to come to rest.
    for (uint64_t f = 0; still < kStillFrames && !Decided(); ++f) {
        if (f >= limit) {
            if (error) *error = "the board did not come to rest within " + Seconds(kMaxWaitSeconds);
            return false;
        }
        Step();
        still = Still() ? still + 1 : 0;
    }
    return true;
}

// Call it right after a swap has been seen to begin. The two waits here have separate limits, and
// the second also covers the matches and falls that follow the swap.
bool LevelDriver::RunWhileSwapping(std::string* error) {
    const auto limit = static_cast<uint64_t>(kMaxWaitSeconds / kStep);
    for (uint64_t f = 0; scene_.Get<SessionAssistant>()->swaping; ++f) {
        if (f >= limit) {
            if (error) *error = "the swap did not end within " + Seconds(kMaxWaitSeconds);
            return false;
        }
        Step();
    }
    // A mix counts its move a moment after the pieces meet.
    return WaitStill(error);
}

bool LevelDriver::TutorialRunning() const { return TutorialPageTab::currentTutorial != TutorialType::NONE; }

// True means one of three things: a page waits for a move, the tutorial has ended, or the level
// has its result. Callers therefore look at TutorialPage::shown again before they make a move.
bool LevelDriver::TutorialToMovePage(std::string* error) {
    const auto limit = static_cast<uint64_t>(kMaxWaitSeconds / kStep);
    for (uint64_t f = 0; TutorialRunning() && !Decided(); ++f) {
        if (f >= limit) {
            if (error) *error = "the tutorial did not come to an end within " + Seconds(kMaxWaitSeconds);
            return false;
        }
        // Read anew in each pass, because a step can replace the page or take it away. A page that
        // already waits for a move returns before any step, so the caller meets it in the state
        // just tested. Next is pressed only once the panels have settled.
        TutorialPage* page = TutorialPage::shown;
        if (page && page->WaitsForMove()) return true;
        // A player reads the page once it has come in, then presses Next; after the move, the page
        // goes on by itself once the board has settled.
        if (page && !page->waitforuserinter && CPanel::Settled() && !Press(page->bntNext)) page->PressNext();
        Step();
    }
    return true;
}

// Adds to `moves` without resetting it, so the caller sets the starting value; Autoplay and
// PlayToEnd pass a fresh 0. On false it still holds the moves made up to then.
bool LevelDriver::PlayTutorial(int& moves, std::string* error) {
    SessionAssistant* s = scene_.Get<SessionAssistant>();
    const auto limit = static_cast<uint64_t>(kMaxWaitSeconds / kStep);
    for (uint64_t f = 0; TutorialRunning() && !Decided(); ++f) {
        if (f >= limit) {
            if (error) *error = "the tutorial did not come to an end within " + Seconds(kMaxWaitSeconds);
            return false;
        }
        if (!TutorialToMovePage(error)) return false;
        TutorialPage* page = TutorialPage::shown;
        // A page can wait for its move before the pieces may be touched. Until the panels have
        // settled and the session is idle, the loop just steps on and looks again.
        if (page && page->WaitsForMove() && CPanel::Settled() && s->CanIWait() && !s->swaping) {
            Utils::int2 a, b;
            if (ShownMove(*page, a, b)) {
                s->SwapByPlayer(Slot::GetSlot(a)->chip(), Slot::GetSlot(b)->chip(), false, false);
                // SwapByPlayer's answer is read from `swaping`: only a swap that has begun is
                // counted and run out. A refused one falls through to the skip below, as does a
                // page whose move cannot be made, so the same page is not tried for ever.
                if (s->swaping) {
                    ++moves;
                    if (!RunWhileSwapping(error)) return false;
                    continue;
                }
            }
            Engine::Log::Warning("the tutorial's move cannot be made on this board; the tutorial is skipped");
            if (!Press(page->bntSkip)) page->PressSkip();
        }
        Step();
    }
    return true;
}

// The checks go from the tutorial to the cells and then to the session, and the first that fails
// gives the reason. A refusal does not mean that no time has passed: reading tutorial pages steps
// the world. Refused is also the answer when a swap began but the board did not settle within the
// limit.
LevelDriver::SwapOutcome LevelDriver::PlayerSwap(Utils::int2 a, Utils::int2 b, std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return SwapOutcome::Refused;
    };
    SessionAssistant* s = scene_.Get<SessionAssistant>();
    // Under a tutorial the player reads its pages, and then only the move it shows can be made.
    std::string tutorial;
    if (TutorialRunning() && !TutorialToMovePage(&tutorial)) return refuse(tutorial);
    if (const TutorialPage* page = TutorialRunning() ? TutorialPage::shown : nullptr; page && page->WaitsForMove()) {
        Utils::int2 from, to;
        const bool shown = ShownMove(*page, from, to);
        // The shown move may be given from either end: for a page showing (2, 3) with (3, 3), a
        // call with (3, 3) and (2, 3) passes too. The two cells are put in the message only when
        // ShownMove gave true.
        if (!shown || !((a == from && b == to) || (a == to && b == from)))
            return refuse(shown ? "the tutorial on screen lets only its move " + from.ToString() + " with " + to.ToString() + " be made"
                                : "the tutorial on screen shows no move a player could make");
    }
    // Looked up after the tutorial part, since that may have run many frames and changed the
    // board.
    Slot* from = Slot::GetSlot(a);
    Slot* to = Slot::GetSlot(b);
    if (!from) return refuse("there is no cell at " + a.ToString());
    if (!to) return refuse("there is no cell at " + b.ToString());
    bool neighbours = false;
    for (Side side : Utils::Utils::straightSides) neighbours = neighbours || (*from)[side] == to;
    if (!neighbours) return refuse(a.ToString() + " and " + b.ToString() + " are not neighbours (or a wall parts them)");
    if (!from->chip() || !to->chip()) return refuse("both cells must hold a piece");
    if (from->block || to->block) return refuse("a blocker holds one of the cells");
    if (!s->isPlaying) return refuse("the level is not in play");
    if (OutOfLimit()) return refuse("the level's limit is used up");
    // Taken before the swap, as the session raises swapEvent for a swap that stands. With 4
    // before, 5 afterwards means Kept, and still 4 means the pieces went back. The comparison
    // waits for RunWhileSwapping because the count can come after the swap itself has ended.
    const int32_t kept = s->swapEvent;
    s->SwapByPlayer(from->chip(), to->chip(), false, false);
    if (!s->swaping) return refuse("the session refused the swap");
    std::string error;
    if (!RunWhileSwapping(&error)) return refuse(error);
    return s->swapEvent > kept ? SwapOutcome::Kept : SwapOutcome::Returned;
}

// True does not promise that input is back: the wait also ends when the level is over or no longer
// in play. Autoplay goes back to the top of its loop, where these cases are told apart.
bool LevelDriver::WaitForInput(std::string* error) {
    const SessionAssistant* s = scene_.Get<SessionAssistant>();
    const auto limit = static_cast<uint64_t>(kMaxWaitSeconds / kStep);
    for (uint64_t f = 0; !s->iteraction && !Over() && s->isPlaying; ++f) {
        if (f >= limit) {
            if (error) *error = "the player's input stayed blocked for " + Seconds(kMaxWaitSeconds);
            return false;
        }
        Step();
    }
    return true;
}

// Each `continue` leads back to WaitStill, so the tests below it always see a board at rest. The
// result can be larger than `moves`, since a tutorial is played to its end: with 1 asked for and a
// tutorial of 3 moves, 3 is returned.
int LevelDriver::Autoplay(int moves, std::string* stopped) {
    SessionAssistant* s = scene_.Get<SessionAssistant>();
    auto stop = [stopped](std::string why) {
        if (stopped) *stopped = std::move(why);
    };
    // Cleared first, so that an empty reason at the end means the loop ran its full number of
    // moves.
    stop("");
    int played = 0;
    while (played < moves) {
        std::string error;
        if (!WaitStill(&error)) {
            stop(error);
            break;
        }
        // Comes before the tests on play and hints, because under a tutorial only the page's own
        // move may be made.
        if (TutorialRunning()) {
            int made = 0;
            if (!PlayTutorial(made, &error)) {
                stop(error);
                break;
            }
            played += made;
            continue;
        }
        if (!s->isPlaying) {
            stop("the level is no longer in play");
            break;
        }
        if (Over()) {
            stop(s->targetRoutineIsOver && s->CheckReachedTheTarget() ? "the level's goals are reached"
                                                                        : "the level is over");
            break;
        }
        if (OutOfLimit()) {
            stop("the level's limit is used up");
            break;
        }
        if (!s->iteraction) {
            // The duel opponent's turn, or a thorn in the air: the player's turn comes back.
            if (!WaitForInput(&error)) {
                stop(error);
                break;
            }
            continue;
        }
        if (s->FindHints().empty()) {
            // The shuffle timer rearranges a board without moves once it has been still a while.
            bool none = true;
            // Up to 600 steps, 10 s of simulated time, are given for a reshuffle. The loop ends at
            // the first hint, and the `continue` then lets the board settle before a move is
            // picked.
            for (int waited = 0; none && waited < 600; ++waited) {
                Step();
                none = s->FindHints().empty();
            }
            if (none) {
                stop(s->isPlaying ? "no move is left" : "no move is left and the board could not be reshuffled");
                break;
            }
            continue;
        }
        // ShowHint(true) makes the move as well as finding it; `swaping` confirms that it has
        // begun.
        if (!s->ShowHint(true) || !s->swaping) {
            stop("the session refused the move");
            break;
        }
        // Counted when the swap begins, so a move after which the board fails to settle is still
        // part of the result.
        ++played;
        if (!RunWhileSwapping(&error)) {
            stop(error);
            break;
        }
    }
    return played;
}

// Keeps its own count of still frames where Autoplay calls WaitStill, because it must look for the
// result, a tutorial or an offer of extra moves between single steps. It goes on stepping after
// the limit is used up, so that the end sequence can run.
int LevelDriver::PlayToEnd(std::string* error) {
    SessionAssistant* s = scene_.Get<SessionAssistant>();
    constexpr float kMaxLevelSeconds = 6 * kMaxWaitSeconds;
    // 6 times 600 s, about 216000 passes of the loop. Frames run inside PlayTutorial and
    // RunWhileSwapping are not counted in `f`; those calls have limits of their own.
    const auto limit = static_cast<uint64_t>(kMaxLevelSeconds / kStep);
    constexpr int kMaxRefusals = 100;
    int played = 0;
    int still = 0;
    int refused = 0;
    uint64_t nextHintCheck = 0;
    for (uint64_t f = 0;; ++f) {
        if (Decided()) return played;
        if (f >= limit) {
            if (error)
                *error = "the level did not end within " + Seconds(kMaxLevelSeconds) + " (page \"" +
                         (scene_.Get<UIAssistant>() ? scene_.Get<UIAssistant>()->CurrentPage : std::string()) + "\", " + std::to_string(played) +
                         " moves played)";
            return -1;
        }
        if (TutorialRunning()) {
            int made = 0;
            if (!PlayTutorial(made, error)) return -1;
            played += made;
            // The frames counted before the tutorial say nothing about the board after it, so the
            // count begins again.
            still = 0;
            continue;
        }
        // The bot takes no extra moves: it closes the offer once the page is up.
        if (s->wait && CPanel::uiAnimation == 0) s->Continue();
        still = Still() ? still + 1 : 0;
        const bool onBoard = !scene_.Get<UIAssistant>() || scene_.Get<UIAssistant>()->CurrentPage == Pages::Field;
        // Stillness alone would let a move through during the burst at the end of a level, on
        // another page, in the opponent's turn or after the limit is used up; each of these has
        // its own test.
        const bool canMove = still >= kStillFrames && onBoard && s->iteraction && !s->isBurstTime && !OutOfLimit() && !Over();
        // A board without moves is reshuffled by the session a moment later; look again then.
        if (canMove && f >= nextHintCheck) {
            if (!s->FindHints().empty()) {
                if (!s->ShowHint(true) || !s->swaping) {
                    // Something else holds the board this frame (the duel opponent taking its
                    // turn); a session that keeps refusing is stuck.
                    if (++refused > kMaxRefusals) {
                        if (error) *error = "the session refused the move " + std::to_string(refused) + " times";
                        return -1;
                    }
                    // Starting the count again puts at least 30 still frames between two tries.
                    // The 101st refusal in a row gives up; a move that goes through sets the
                    // number back to 0.
                    still = 0;
                    Step();
                    continue;
                }
                refused = 0;
                ++played;
                if (!RunWhileSwapping(error)) return -1;
                still = 0;
                continue;
            }
            // With no hint found at pass 300, the next search is at pass 330 at the earliest, so
            // the search for moves does not run in every frame of the wait.
            nextHintCheck = f + kStillFrames;
        }
        Step();
    }
}

// Can be called at any time, also without a level: level number, width and height are then 0 and
// `cells` is empty. Values that do not apply are written as null or left out, as noted at the keys
// below.
std::string LevelDriver::Dump() const {
    using Engine::Json;
    const SessionAssistant* s = scene_.Get<SessionAssistant>();
    const LevelProfile* level = LevelProfile::main.get();
    Json out = Json::object();
    out["level"] = level ? level->level : 0;
    out["tutorial"] = TutorialRunning() ? Json(Utils::EnumCommon::ToString(TutorialPageTab::currentTutorial)) : Json(nullptr);
    out["score"] = s->score;
    out["movesCount"] = s->movesCount;
    out["swapEvent"] = s->swapEvent;
    out["eventCount"] = s->eventCount;
    out["matchCount"] = s->matchCount;
    out["isPlaying"] = s->isPlaying;
    out["timeLeft"] = s->timeLeft;
    out["remainMoves"] = s->remainMoves;
    out["stars"] = s->stars;
    // Null for as long as the level has no result.
    out["result"] = s->result == SessionAssistant::Result::Win    ? Json("win")
                    : s->result == SessionAssistant::Result::Lose ? Json("lose")
                                                                  : Json(nullptr);
    Json goals = Json::object();
    goals["countOfEachTargetCount"] = Json(std::vector<int32_t>(s->countOfEachTargetCount.begin(), s->countOfEachTargetCount.end()));
    goals["blockCountTotal"] = s->blockCountTotal;
    goals["chocolateCountTotal"] = s->chocolateCountTotal;
    goals["biscuitCountTotal"] = s->biscuitCountTotal;
    goals["glassCountTotal"] = s->glassCountTotal;
    goals["cakeCountTotal"] = s->cakeCountTotal;
    goals["bagCountTotal"] = s->bagCountTotal;
    goals["weedCountTotal"] = s->weedCountTotal;
    goals["lollipopCountTotal"] = s->lollipopCountTotal;
    goals["jamCountRemain"] = s->jamCountRemain;
    goals["stoneCountRemain"] = s->stoneCountRemain;
    goals["bossCountRemain"] = s->bossCountRemain;
    goals["bunnyCountRemain"] = s->bunnyCountRemain;
    goals["targetSugarDropsCount"] = s->targetSugarDropsCount;
    goals["creatingSugarDropsCount"] = s->creatingSugarDropsCount;
    out["goals"] = std::move(goals);
    Json reached = Json::object();
    for (const auto& [goal, done] : s->reachedTheTargets) reached[Utils::EnumCommon::ToString(goal)] = done;
    out["reachedTheTargets"] = std::move(reached);
    // Turn state of the hazards and of a duel.
    Json hazards = Json::object();
    // These counts and seeds are static members of their classes, shared by the whole board, so
    // they are read without going through the scene.
    hazards["weeds"] = Weed::all.size();
    hazards["weedSeed"] = Weed::seed;
    hazards["glass"] = Glass::all.size();
    hazards["glassSeed"] = Glass::seed;
    hazards["thorns"] = Thorn::all.size();
    hazards["thornTurns"] = Thorn::lastSwapEvent;
    out["hazards"] = std::move(hazards);
    // The "duel" key is there only when Duel is among the level's targets; a reader has to test
    // for it.
    if (level && HasFlag(level->target, FieldTarget::Duel)) {
        Json duel = Json::object();
        duel["jamAcount"] = DuelState::jamAcount;
        duel["jamBcount"] = DuelState::jamBcount;
        duel["playerTurn"] = DuelState::playerTurn;
        out["duel"] = std::move(duel);
    }
    out["width"] = level ? level->width : 0;
    out["height"] = level ? level->height : 0;
    Json cells = Json::array();
    const int width = level ? level->width : 0, height = level ? level->height : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Slot* cell = Slot::GetSlot(x, y);
            // Cells that do not exist are left out, so a 3 by 3 board with one hole gives 8
            // entries. Place a cell by its x and y, not by its position in the array.
            if (!cell) continue;
            Json c = Json::object();
            c["x"] = x;
            c["y"] = y;
            const Chip* chip = cell->chip();
            c["chip"] = chip ? Json(chip->chipType) : Json(nullptr);
            // -1 stands for no colour: an empty cell, or a piece that is neither coloured nor of
            // the universal colour.
            c["color"] = chip && (chip->IsColored() || chip->IsUniversalColor()) ? chip->id : -1;
            const IBlock* block = cell->block.get();
            c["block"] = block ? Json(BlockKind(block)) : Json(nullptr);
            c["blockLevel"] = block ? block->level : 0;
            // A cast from a null block gives null, so empty cells need no test of their own. "lit"
            // appears on candles only, as "stoneLevel" below appears on stone pieces only.
            if (const auto* candle = dynamic_cast<const Candle*>(block)) c["lit"] = candle->onCandle;
            if (const auto* stone = chip ? chip->GetComponent<StoneChip>() : nullptr) c["stoneLevel"] = stone->level;
            const IBiscuit* layer = cell->biscuit.get();
            c["layer"] = layer ? Json(LayerKind(layer)) : Json(nullptr);
            c["layerLevel"] = layer ? layer->level : 0;
            const std::string jam = Jam::GetType(cell);
            c["jam"] = jam.empty() ? Json(nullptr) : Json(jam);
            cells.push_back(std::move(c));
        }
    out["cells"] = std::move(cells);
    return Engine::ToCompactJson(out);
}

}  // namespace Kestrel
