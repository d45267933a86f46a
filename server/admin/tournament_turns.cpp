/*
 * Keeps the tournament turn as a JSON text inside a string member of the version item, and moves
 * it on once its end has passed. Because the turn is nested that way, reading parses twice and
 * writing serialises twice. Advancing goes from the stored turn, through a calculation that
 * touches neither store nor clock, to a write only when a new turn is due. A stored turn that
 * can't be read counts as none, so the next advance starts again at turn 1.
 */
#include "server/admin/tournament_turns.h"

#include <cstdio>
#include <ctime>

#include "engine/json_full.h"
#include "engine/log.h"
#include "server/store/store.h"

namespace Kestrel::Server {
namespace {
using Engine::Json;

constexpr const char* kVersionTable = "VersionData";

// Accepts a JSON integer or a string that is a whole number to its last character: "12" gives 12,
// while "12x" gives none because stoll used only 2 of 3 characters. An empty or out-of-range
// string makes stoll throw, which also ends as none.
std::optional<int64_t> IntegerMember(const Json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_string()) {
        try {
            size_t used = 0;
            const std::string& s = it->get_ref<const std::string&>();
            const long long n = std::stoll(s, &used);
            if (used == s.size()) return n;
        } catch (...) {
        }
    }
    return std::nullopt;
}
}  // namespace

std::string FormatUtcMs(int64_t ms) {
    // Rounds down, not towards zero, so that the milliseconds left over are never negative: -1
    // gives second -1 and 999 ms, the last instant of 1969.
    const time_t seconds = static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    const int millis = static_cast<int>(ms - static_cast<int64_t>(seconds) * 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return text;
}

std::optional<int64_t> ParseUtcMs(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, used = 0;
    // The %n count isn't among the 7 conversions and is stored only after the Z has matched, so a
    // text without its Z leaves `used` at 0 and is refused.
    if (text.size() != 24 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ%n", &y, &mo, &d, &h, &mi, &s, &ms, &used) != 7 || used != 24)
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    const time_t seconds = timegm(&tm);
    // timegm normalises 31 February into March: such a date is no date.
    std::tm back{};
    gmtime_r(&seconds, &back);
    if (back.tm_mday != d || back.tm_mon != mo - 1) return std::nullopt;
    return static_cast<int64_t>(seconds) * 1000 + ms;
}

std::optional<int64_t> ParsePeriodMs(const std::string& text) {
    if (text == "hourly") return 3600LL * 1000;
    if (text == "daily") return 86400LL * 1000;
    if (text == "weekly") return 7 * 86400LL * 1000;
    if (text.empty()) return std::nullopt;
    int64_t unit = 1000;
    std::string number = text;
    switch (text.back()) {
        case 's': unit = 1000; break;
        case 'm': unit = 60LL * 1000; break;
        case 'h': unit = 3600LL * 1000; break;
        case 'd': unit = 86400LL * 1000; break;
        case 'w': unit = 7 * 86400LL * 1000; break;
        // A last character that is no unit sets 0 as a marker, so the step below keeps it as part
        // of the number and counts in seconds. "7d" becomes 7 times 86400000, "3600" stays whole.
        default: unit = 0;
    }
    if (unit != 0) number.pop_back();
    else unit = 1000;
    // Nine digits at most keep stoll from throwing and the product in range: 999999999 weeks is
    // about 6.0e17 ms, well inside int64_t. Signs and blanks are refused as well.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int64_t n = std::stoll(number);
    if (n < 1) return std::nullopt;
    return n * unit;
}

std::optional<TournamentTurn> ReadTournament(Store& store, const std::string& title, const std::string& platform) {
    const std::optional<std::string> item = store.GetItem(kVersionTable, {title, platform});
    if (!item) return std::nullopt;
    Json j;
    if (!Engine::ParseJson(*item, j, nullptr, 8) || !j.is_object()) return std::nullopt;
    auto member = j.find("Tournament");
    if (member == j.end() || !member->is_string()) return std::nullopt;
    Json t;
    if (!Engine::ParseJson(member->get<std::string>(), t, nullptr, 4) || !t.is_object()) return std::nullopt;
    TournamentTurn turn;
    const std::optional<int64_t> number = IntegerMember(t, "turn");
    auto end = t.find("enddate");
    // The turn number and the end are both required. The play time is not: a missing or
    // out-of-range one leaves the struct's default of 60.
    if (!number || *number < 0 || *number > INT32_MAX || end == t.end() || !end->is_string()) return std::nullopt;
    const std::optional<int64_t> endMs = ParseUtcMs(end->get<std::string>());
    if (!endMs) return std::nullopt;
    turn.turn = static_cast<int>(*number);
    turn.endMs = *endMs;
    if (const std::optional<int64_t> time = IntegerMember(t, "time"); time && *time >= 0 && *time <= INT32_MAX)
        turn.time = static_cast<int>(*time);
    return turn;
}

void WriteTournament(Store& store, const std::string& title, const std::string& platform, const TournamentTurn& t) {
    Json item = Json::object();
    // Starts from the stored item so that its other members survive. If that text can't be parsed
    // or isn't an object, a fresh object takes its place.
    if (const std::optional<std::string> old = store.GetItem(kVersionTable, {title, platform}))
        if (!Engine::ParseJson(*old, item, nullptr, 8) || !item.is_object()) item = Json::object();
    item["Title"] = title;
    item["Platform"] = platform;
    Json member = Json::object();
    member["enddate"] = FormatUtcMs(t.endMs);
    member["turn"] = t.turn;
    member["time"] = t.time;
    item["Tournament"] = Engine::ToCompactJson(member);
    store.PutItem(kVersionTable, {title, platform}, Engine::ToCompactJson(item));
}

std::optional<TournamentTurn> NextTournamentTurn(const std::optional<TournamentTurn>& current, int64_t nowMs,
                                                 int64_t periodMs, int time) {
    if (periodMs <= 0) return std::nullopt;
    if (current && nowMs < current->endMs) return std::nullopt;
    const int64_t from = current ? current->endMs : 0;
    // Whole periods since the last end, plus one, so the new end is strictly after now. With an
    // end at 1000, a period of 500 and now at 1700, this is 700 / 500 + 1 = 2 and the turn ends at
    // 2000. At exactly 1000 it is 1.
    const int64_t periods = (nowMs - from) / periodMs + 1;
    TournamentTurn next;
    next.turn = current ? current->turn + 1 : 1;
    next.endMs = from + periods * periodMs;
    next.time = time >= 0 ? time : current ? current->time : 60;
    return next;
}

bool AdvanceTournament(Store& store, const std::string& title, const std::string& platform, int64_t periodMs, int time,
                       int64_t nowMs) {
    const std::optional<TournamentTurn> current = ReadTournament(store, title, platform);
    const std::optional<TournamentTurn> next = NextTournamentTurn(current, nowMs, periodMs, time);
    if (!next) return false;
    WriteTournament(store, title, platform, *next);
    Engine::Log::Info("tournament turn " + std::to_string(next->turn) + " of " + title + " / " + platform + " runs until " +
                      FormatUtcMs(next->endMs));
    return true;
}

}  // namespace Kestrel::Server
