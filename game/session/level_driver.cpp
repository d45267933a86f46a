/*
 * Plays levels by ticking the world in fixed steps and reading the session between ticks. Start
 * puts a level in place and runs until it is playable; PlayerSwap and Autoplay make moves, then
 * run each swap to its end and wait for the board to rest. The waits have a tick limit, so a stuck
 * board gives an error text instead of an endless loop. The level and the cells are global state,
 * so one board is driven at a time.
 */
#include "game/session/level_driver.h"

#include "engine/json_full.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/board/utils.h"
#include "game/pieces/chip.h"
#include "game/scene/scene_builder.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {
namespace {
constexpr int kStillFrames = 30;  // half a second: longer than the matching pass waits after a rest

std::string Seconds(float s) { return std::to_string(static_cast<int>(s)) + " s"; }

// "Chocolate_3x5" -> "Chocolate": objects on cells are named after their template and cell.
std::string KindOf(const std::string& objectName) {
    // The cut is at the last underscore, so a template name with its own underscores survives:
    // "Ice_Block_3x5" gives "Ice_Block".
    const size_t cut = objectName.rfind('_');
    return cut == std::string::npos ? objectName : objectName.substr(0, cut);
}
}  // namespace

void LevelDriver::Step() {
    world_.Tick(kStep);
    ++frames_;
}

bool LevelDriver::Still() const {
    // CanIWait includes isPlaying, so a board whose level has ended does not count as still.
    const SessionAssistant* s = scene_.session;
    return s->CanIWait() && !s->swaping && !s->IsShuffling() && CPanel::uiAnimation == 0;
}

bool LevelDriver::OutOfLimit() const {
    const SessionAssistant* s = scene_.session;
    const LevelProfile* level = LevelProfile::main.get();
    // No level counts as used up, which makes the callers refuse to play. Every limitation other
    // than Moves is judged by timeLeft.
    if (!level) return true;
    return level->limitation == Limitation::Moves ? s->movesCount <= 0 : s->timeLeft <= 0;
}

bool LevelDriver::Start(std::shared_ptr<LevelProfile> profile, std::string* error) {
    std::string why;
    if (!profile || !FieldAssistant::CanBuild(*profile, &why)) {
        if (error) *error = profile ? "the level cannot be built: " + why : "no level";
        return false;
    }
    // `profile` is moved from here on and must not be read again; LevelProfile::main holds the
    // level.
    LevelProfile::main = std::move(profile);
    Engine::RoutineHandle starting = scene_.field->StartLevel();
    auto playable = [this] {
        const UIAssistant* ui = scene_.ui;
        // Without a UI the page test passes, so a world with no pages can be driven too.
        const bool onBoard = !ui || ui->CurrentPage == "Field" || ui->CurrentPage == "Tutorial";
        return scene_.session->isPlaying && onBoard && CPanel::uiAnimation == 0;
    };
    // The limit counts simulated time, not the wall clock: 10 s at a step of 0.25 s would allow 40
    // ticks.
    const auto limit = static_cast<uint64_t>(kMaxWaitSeconds / kStep);
    for (uint64_t f = 0; !(starting.done() && playable()); ++f) {
        // Asked before the time limit and before each tick, so a failed build ends the wait at
        // once with its own message.
        if (!scene_.field->lastBuildError.empty()) {
            if (error) *error = "the level cannot be built: " + scene_.field->lastBuildError;
            return false;
        }
        if (f >= limit) {
            if (error)
                *error = "the level did not start within " + Seconds(kMaxWaitSeconds) + " (page \"" +
                         (scene_.ui ? scene_.ui->CurrentPage : std::string()) + "\", " +
                         std::to_string(CPanel::uiAnimation) + " panel clips running, " +
                         (scene_.session->isPlaying ? "in play" : "not in play") + ")";
            return false;
        }
        Step();
    }
    return WaitStill(error);
}

bool LevelDriver::WaitStill(std::string* error) {
    const auto limit = static_cast<uint64_t>(kMaxWaitSeconds / kStep);
    int still = 0;
    for (uint64_t f = 0; still < kStillFrames; ++f) {
        if (f >= limit) {
            if (error) *error = "the board did not come to rest within " + Seconds(kMaxWaitSeconds);
            return false;
        }
        Step();
        // The rest must be unbroken: 29 still frames followed by a busy one count for nothing, and
        // 30 more are needed.
        still = Still() ? still + 1 : 0;
    }
    return true;
}

bool LevelDriver::RunWhileSwapping(std::string* error) {
    const auto limit = static_cast<uint64_t>(kMaxWaitSeconds / kStep);
    // When no swap is running the loop makes no tick, and only the rest is awaited.
    for (uint64_t f = 0; scene_.session->swaping; ++f) {
        if (f >= limit) {
            if (error) *error = "the swap did not end within " + Seconds(kMaxWaitSeconds);
            return false;
        }
        Step();
    }
    // A mix counts its move a moment after the pieces meet.
    return WaitStill(error);
}

LevelDriver::SwapOutcome LevelDriver::PlayerSwap(Utils::int2 a, Utils::int2 b, std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return SwapOutcome::Refused;
    };
    SessionAssistant* s = scene_.session;
    Slot* from = Slot::GetSlot(a);
    Slot* to = Slot::GetSlot(b);
    if (!from) return refuse("there is no cell at " + a.ToString());
    if (!to) return refuse("there is no cell at " + b.ToString());
    bool neighbours = false;
    // The cell's own links decide, not the coordinates, so two adjacent cells without a link
    // between them are refused.
    for (Side side : Utils::Utils::straightSides) neighbours = neighbours || (*from)[side] == to;
    if (!neighbours) return refuse(a.ToString() + " and " + b.ToString() + " are not neighbours (or a wall parts them)");
    if (!from->chip() || !to->chip()) return refuse("both cells must hold a piece");
    if (from->block || to->block) return refuse("a blocker holds one of the cells");
    if (!s->isPlaying) return refuse("the level is not in play");
    if (OutOfLimit()) return refuse("the level's limit is used up");
    // The outcome is read from this counter: 4 before and 5 after means Kept, 4 and 4 means
    // Returned.
    const int32_t kept = s->swapEvent;
    s->SwapByPlayer(from->chip(), to->chip(), false, false);
    // Read before any tick has run, so an accepted swap must have raised swaping within the call
    // itself.
    if (!s->swaping) return refuse("the session refused the swap");
    std::string error;
    // A swap that runs out of time is reported as Refused too, although the board may already have
    // changed.
    if (!RunWhileSwapping(&error)) return refuse(error);
    return s->swapEvent > kept ? SwapOutcome::Kept : SwapOutcome::Returned;
}

int LevelDriver::Autoplay(int moves, std::string* stopped) {
    SessionAssistant* s = scene_.session;
    auto stop = [stopped](std::string why) {
        if (stopped) *stopped = std::move(why);
    };
    stop("");
    int played = 0;
    while (played < moves) {
        std::string error;
        // The rest comes before the checks below, because what the last move set off can still end
        // the level or change the hints.
        if (!WaitStill(&error)) {
            stop(error);
            break;
        }
        if (!s->isPlaying) {
            stop("the level is no longer in play");
            break;
        }
        if (OutOfLimit()) {
            stop("the level's limit is used up");
            break;
        }
        if (s->FindHints().empty()) {
            // The shuffle timer rearranges a board without moves once it has been still a while.
            int waited = 0;
            // 30 ticks are half a second, so 600 ticks give the shuffle 10 s.
            while (s->FindHints().empty() && waited < 600) {
                Step();
                ++waited;
            }
            if (s->FindHints().empty()) {
                stop(s->isPlaying ? "no move is left" : "no move is left and the board could not be reshuffled");
                break;
            }
            // No move is counted for a reshuffle; the loop starts over so that the new board rests
            // and the limit is checked again.
            continue;
        }
        if (!s->ShowHint(true) || !s->swaping) {
            stop("the session refused the move");
            break;
        }
        // Counted before the swap has run, so a move that then times out is still part of the
        // returned number.
        ++played;
        if (!RunWhileSwapping(&error)) {
            stop(error);
            break;
        }
    }
    return played;
}

std::string LevelDriver::Dump() const {
    using Engine::Json;
    const SessionAssistant* s = scene_.session;
    const LevelProfile* level = LevelProfile::main.get();
    Json out = Json::object();
    out["level"] = level ? level->level : 0;
    out["score"] = s->score;
    out["movesCount"] = s->movesCount;
    out["swapEvent"] = s->swapEvent;
    out["eventCount"] = s->eventCount;
    out["matchCount"] = s->matchCount;
    out["isPlaying"] = s->isPlaying;
    out["width"] = level ? level->width : 0;
    out["height"] = level ? level->height : 0;
    Json cells = Json::array();
    // Without a level both sizes are 0 and "cells" comes out as an empty list.
    const int width = level ? level->width : 0, height = level ? level->height : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Slot* cell = Slot::GetSlot(x, y);
            // Gaps are left out, so a reader must place cells by their x and y, not by index: a 3
            // by 3 board with one gap lists 8 cells.
            if (!cell) continue;
            Json c = Json::object();
            c["x"] = x;
            c["y"] = y;
            const Chip* chip = cell->chip();
            c["chip"] = chip ? Json(chip->chipType) : Json(nullptr);
            // -1 covers both an empty cell and a piece that is neither coloured nor of universal
            // colour.
            c["color"] = chip && (chip->IsColored() || chip->IsUniversalColor()) ? chip->id : -1;
            const IBlock* block = cell->block.get();
            c["block"] = block ? Json(KindOf(block->gameObject->name)) : Json(nullptr);
            c["blockLevel"] = block ? block->level : 0;
            const IBiscuit* layer = cell->biscuit.get();
            c["layer"] = layer ? Json(KindOf(layer->gameObject->name)) : Json(nullptr);
            c["layerLevel"] = layer ? layer->level : 0;
            const std::string jam = Jam::GetType(cell);
            c["jam"] = jam.empty() ? Json(nullptr) : Json(jam);
            cells.push_back(std::move(c));
        }
    out["cells"] = std::move(cells);
    return Engine::ToCompactJson(out);
}

}  // namespace Kestrel
