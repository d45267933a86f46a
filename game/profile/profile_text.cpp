/*
 * Reads numbers, time codes and dates strictly from text that may hold anything, and writes the
 * time code and short date forms. The parsers check the whole text and return false instead of a
 * partial result. ParseInt64 is the base for ParseInt32 and ParseTimeCode, and CalendarDay for
 * both date forms.
 */
#include "game/profile/profile_text.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

namespace Kestrel::ProfileText {
namespace {
using Engine::DateTime;
using Engine::TimeSpan;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Digits of `s` from `at` for `len` characters.
bool Digits(std::string_view s, size_t at, size_t len, int& out) {
    // Does not check the length: the caller must know that `s` reaches at + len.
    out = 0;
    for (size_t i = at; i < at + len; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// A calendar day, checked against the calendar (FromParts alone would clamp the 31st of April).
bool CalendarDay(std::string_view s, Engine::DateTimeKind kind, DateTime& out) {
    int y = 0, mo = 0, d = 0;
    // Reads fixed positions, so callers make sure of at least 10 characters first.
    if (s[4] != '-' || s[7] != '-' || !Digits(s, 0, 4, y) || !Digits(s, 5, 2, mo) || !Digits(s, 8, 2, d)) return false;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    DateTime day = DateTime::FromParts(y, mo, d, 0, 0, 0, kind);
    // A day that was clamped no longer matches its input: "2023-02-29" comes back as the 28th and
    // is refused.
    if (day.Year() != y || day.Month() != mo || day.Day() != d) return false;
    out = day;
    return true;
}

// The low 62 bits of a time code hold the ticks, the top two the kind of time; the ceiling is
// 2^62.
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
constexpr int64_t kTicksCeiling = 0x4000000000000000LL;
}  // namespace

bool ParseInt64(std::string_view text, int64_t& out) {
    std::string_view t = Trim(text);
    // from_chars accepts a minus sign but no plus sign.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    // Parsed into a local, so `out` keeps its old value on failure.
    int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || p != t.data() + t.size()) return false;
    out = v;
    return true;
}

bool ParseInt32(std::string_view text, int& out) {
    int64_t v = 0;
    if (!ParseInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(v);
    return true;
}

std::string TimeCodeText(const DateTime& time) { return std::to_string(time.ToBinary()); }

bool DecodeTimeCode(int64_t code, DateTime& out) {
    uint64_t u = static_cast<uint64_t>(code);
    int64_t ticks = static_cast<int64_t>(u & kTicksMask);
    // Top bits of 2 or 3 mark a local time.
    if ((u >> 62) >= 2) {
        // Local times hold UTC ticks, wrapped by 2^62 when the instant precedes year 1 in UTC;
        // a day of slack either side covers every zone's offset.
        if (ticks > kTicksCeiling - TimeSpan::TicksPerDay) ticks -= kTicksCeiling;
        // A moment one hour before year 1 is stored as 2^62 less an hour of ticks; unwrapped it is
        // minus one hour, which lies within the slack.
        if (ticks < -TimeSpan::TicksPerDay || ticks > DateTime::MaxTicks + TimeSpan::TicksPerDay) return false;
    } else if (ticks > DateTime::MaxTicks) {
        return false;
    }
    // FromBinary takes the original code, kind bits included, not the unwrapped ticks.
    out = DateTime::FromBinary(code);
    return true;
}

bool ParseTimeCode(std::string_view text, DateTime& out) {
    int64_t code = 0;
    return ParseInt64(text, code) && DecodeTimeCode(code, out);
}

bool ParseIsoUtc(std::string_view s, DateTime& out) {
    DateTime day;
    int h = 0, mi = 0, sec = 0, ms = 0;
    // The length is tested first, which makes every fixed position below valid.
    if (s.size() != 24 || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != '.' || s[23] != 'Z') return false;
    if (!CalendarDay(s, Engine::DateTimeKind::Utc, day) || !Digits(s, 11, 2, h) || !Digits(s, 14, 2, mi) ||
        !Digits(s, 17, 2, sec) || !Digits(s, 20, 3, ms) || h > 23 || mi > 59 || sec > 59)
        return false;
    // "01:02:03.250" adds (1 * 60 + 2) * 60 + 3 = 3723 seconds and 250 milliseconds to the start
    // of the day.
    out = day.AddTicks(((int64_t{h} * 60 + mi) * 60 + sec) * TimeSpan::TicksPerSecond +
                       int64_t{ms} * TimeSpan::TicksPerMillisecond);
    return true;
}

bool ParseSimpleDate(std::string_view s, DateTime& out) {
    return s.size() == 10 && CalendarDay(s, Engine::DateTimeKind::Local, out);
}

std::string ShortDate(const DateTime& time) {
    char buf[16];
    // 7 March 2024 gives "240307"; the century is lost, so 1924 and 2024 look alike.
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", time.Year() % 100, time.Month(), time.Day());
    return buf;
}

}  // namespace Kestrel::ProfileText
