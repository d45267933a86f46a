#pragma once
// Plays a level without a player, at the fixed headless step: starts it as a player would, waits
// for a still board (and, in a duel, for the opponent's turn to end), makes swaps the way the
// board input does, picks moves as the hint test does, and describes the board. The inspection
// command, level tools and benchmarks drive levels through it.
#include <cstdint>
#include <memory>
#include <string>

#include "game/utils/int2.h"

namespace Kestrel {

namespace Engine {
class World;
}
class LevelProfile;
struct MainScene;

class LevelDriver {
public:
    static constexpr float kStep = 1.f / 60.f;
    // Longest stretch of simulated time any single wait may take before it counts as a hang.
    static constexpr float kMaxWaitSeconds = 600;

    LevelDriver(Engine::World& world, MainScene& scene) : world_(world), scene_(scene) {}

    // Starts the level and runs until it can be played on a still board (or, for a board that
    // never has a move, until it is lost); false with the reason.
    bool Start(std::shared_ptr<LevelProfile> profile, std::string* error);
    // Runs until the board has been still (nothing busy, no swap or shuffle running, the
    // interface settled) for half a second, or the level has its result; false with the reason
    // when it does neither.
    bool WaitStill(std::string* error);

    enum class SwapOutcome { Kept, Returned, Refused };
    // The player's swap of the chips in two neighbouring cells, run until the board is still
    // again. Refused, with the reason, when no player could make it.
    SwapOutcome PlayerSwap(Utils::int2 a, Utils::int2 b, std::string* why);
    // Plays up to `moves` moves, each the best-rated possible move, and returns how many it
    // played; `stopped` says why it stopped early ("" when it played them all).
    int Autoplay(int moves, std::string* stopped);
    // Plays best-rated moves until the level has its result (the win sequence included) and its
    // result page is up, declining every offer of extra moves. Returns the moves played, or -1
    // with the reason in `error` when the level does not come to an end.
    int PlayToEnd(std::string* error);

    // Whether a tutorial is running (from the level start until its pages are gone).
    bool TutorialRunning() const;
    // Plays the tutorial as a player would until none runs: presses Next on a page that explains,
    // makes the move a page shows when it waits for one (a page whose move cannot be made is
    // skipped, with a note in the log). `moves` counts the moves made. False, with the reason, when
    // the tutorial does not come to an end.
    bool PlayTutorial(int& moves, std::string* error);

    // The level's counters, its goals and result, and every cell, as one JSON object.
    std::string Dump() const;
    double simulatedSeconds() const { return static_cast<double>(frames_) * kStep; }
    void Step();

private:
    Engine::World& world_;
    MainScene& scene_;
    uint64_t frames_ = 0;

    bool Still() const;
    // The level has its result and its result page is up.
    bool Decided() const;
    bool OutOfLimit() const;
    // The level is over: its goals are reached or its limit is out, and the session has moved on
    // to the result.
    bool Over() const;
    bool RunWhileSwapping(std::string* error);
    // Presses Next on the tutorial's pages until one waits for a move or none runs; false, with
    // the reason, when that does not happen.
    bool TutorialToMovePage(std::string* error);
    // Runs while the player's input is blocked (the duel opponent's turn, a thorn's jump), until
    // it is back or the level is over; false with the reason when it stays blocked.
    bool WaitForInput(std::string* error);
};

}  // namespace Kestrel
