#pragma once
// The friends' tournament as the version item announces it: its member Tournament, the JSON text
// {"enddate": "yyyy-MM-ddTHH:mm:ss.fffZ", "turn": N, "time": SECONDS}. The operator sets a turn
// with the admin command; a server given a schedule advances the turns itself.
#include <cstdint>
#include <optional>
#include <string>

namespace Kestrel::Server {

class Store;

struct TournamentTurn {
    int turn = 0;
    int64_t endMs = 0;  // UTC, milliseconds since 1970
    int time = 60;      // seconds of timed play
};

// "2026-03-12T00:00:00.000Z" and back; none for a text of another shape.
std::string FormatUtcMs(int64_t ms);
std::optional<int64_t> ParseUtcMs(const std::string& text);

// A period: seconds ("3600"), or a number with s, m, h, d or w ("7d"), or "hourly", "daily",
// "weekly". None for anything else or a period under one second.
std::optional<int64_t> ParsePeriodMs(const std::string& text);

// The turn the version item of TITLE / PLATFORM announces; none when it has none (or an
// unreadable one).
std::optional<TournamentTurn> ReadTournament(Store& store, const std::string& title, const std::string& platform);
// Writes the turn into the version item, keeping its other members.
void WriteTournament(Store& store, const std::string& title, const std::string& platform, const TournamentTurn& t);

// The turn that runs at `nowMs` on a schedule of `periodMs`: none while `current` still runs;
// else the turn after it (the first turn without one), ending on the first schedule boundary
// after now. Boundaries lie whole periods after the last end (after 1970 without one), so every
// process that advances the same turn writes the same one. The new turn's play lasts `time`
// seconds (the last turn's when `time` is negative, 60 without one). A server that was down for several
// periods still moves on by one turn only, so that the players of the last turn get its result.
std::optional<TournamentTurn> NextTournamentTurn(const std::optional<TournamentTurn>& current, int64_t nowMs,
                                                 int64_t periodMs, int time);

// Advances the version item's turn when it has ended; true when it wrote a new turn.
bool AdvanceTournament(Store& store, const std::string& title, const std::string& platform, int64_t periodMs, int time,
                       int64_t nowMs);

}  // namespace Kestrel::Server
