/*
 * Converts between tick counts, calendar fields, time zones and a packed 64-bit code. Calendar
 * fields pass through a day number counted from 0001-01-01, computed by integer arithmetic on
 * 400-year cycles. Zone offsets come from the C library, looked up either from a UTC instant or
 * from a local reading. Most results are clamped to the years 1 to 9999, and the current time
 * comes from g_clock when one is set.
 */
#include "engine/date_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace Kestrel::Engine {
namespace {
int64_t (*g_clock)() = nullptr;

int64_t SystemUtcTicks() {
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return DateTime::UnixEpochTicks + ns / 100;
}

// Days from 0001-01-01 to year-month-day (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the previous one and a leap
    // day falls at its end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Five months from March have 153 days, which gives the month starts: April is one month on,
    // and (153 + 2) / 5 = 31 days precede it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A cycle of 400 years has 146097 days. For 1970-01-01 the year becomes 1969, era is 4 and doe
    // is 135080, so the result is 719162.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;  // shift from 1970 to year 1
}

void CivilFromDays(int64_t days, int& y, int& m, int& d) {
    int64_t z = days - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days before dividing by 365. The last term matters on a cycle's final day:
    // doe 146096 gives 145999 / 365 = 399, where 146000 would give year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Reverses the month formula, with 0 for March: doy 31 gives 157 / 153 = 1, April, and day 1.
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
}  // namespace

void DateTime::SetClockForTesting(int64_t (*utcTicksNow)()) { g_clock = utcTicksNow; }

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    // Year and month must be clamped first, as they pick the limit and the month indexes a table.
    // 2023-02-31 becomes 2023-02-28.
    day = std::clamp(day, 1, DaysInMonth(year, month));
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 59);
    int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day));
    return {days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
                second * TimeSpan::TicksPerSecond,
            kind};
}

DateTime DateTime::UtcNow() { return {g_clock ? g_clock() : SystemUtcTicks(), DateTimeKind::Utc}; }

DateTime DateTime::Now() {
    int64_t utc = UtcNow().Ticks();
    return {Clamp(utc + LocalOffsetAtUtc(utc).ticks), DateTimeKind::Local};
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(ticks_ / TimeSpan::TicksPerDay, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(ticks_ / TimeSpan::TicksPerDay, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(ticks_ / TimeSpan::TicksPerDay, y, m, d);
    return d;
}
int DateTime::DayOfYear() const {
    int y, m, d;
    CivilFromDays(ticks_ / TimeSpan::TicksPerDay, y, m, d);
    return static_cast<int>(ticks_ / TimeSpan::TicksPerDay - DaysFromCivil(y, 1, 1)) + 1;
}

TimeSpan DateTime::LocalOffsetAtUtc(int64_t utcTicks) {
    std::time_t t = static_cast<std::time_t>((utcTicks - UnixEpochTicks) / TimeSpan::TicksPerSecond);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    return {static_cast<int64_t>(tm.tm_gmtoff) * TimeSpan::TicksPerSecond};
}

// Two hours ahead of UTC, a reading of 12:00 taken as UTC lies two hours after the instant mktime
// finds, 10:00 UTC, so the offset is +2 h.
TimeSpan DateTime::LocalOffsetAtLocal(int64_t localTicks) {
    // Read the local fields, let the C library find the instant, and compare.
    std::time_t asIfUtc = static_cast<std::time_t>((localTicks - UnixEpochTicks) / TimeSpan::TicksPerSecond);
    std::tm fields{};
    if (!gmtime_r(&asIfUtc, &fields)) return {};
    // Lets mktime decide whether daylight saving applies; the 0 left by gmtime_r would claim
    // standard time.
    fields.tm_isdst = -1;
    std::time_t instant = mktime(&fields);
    // mktime reports failure as -1, so the offset is then looked up as if the reading were UTC.
    if (instant == static_cast<std::time_t>(-1)) return LocalOffsetAtUtc(localTicks);
    return {static_cast<int64_t>(asIfUtc - instant) * TimeSpan::TicksPerSecond};
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // Unspecified readings are taken as local, as the platform does.
    return {Clamp(ticks_ - LocalOffsetAtLocal(ticks_).ticks), DateTimeKind::Utc};
}

// An unspecified reading is taken as UTC here, whereas ToUniversalTime takes it as local.
DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return {Clamp(ticks_ + LocalOffsetAtUtc(ticks_).ticks), DateTimeKind::Local};
}

namespace {
constexpr int64_t kTicksMask = 0x3FFFFFFFFFFFFFFFLL;
constexpr int64_t kTicksCeiling = 0x4000000000000000LL;
}  // namespace

int64_t DateTime::ToBinary() const {
    if (kind_ == DateTimeKind::Local) {
        int64_t utc = ticks_ - LocalOffsetAtLocal(ticks_).ticks;
        // A local reading early on the first day of year 1 can lie before tick 0 in UTC. One hour
        // before is stored as 2^62 minus one hour, and FromBinary undoes this for values within a
        // day of 2^62.
        if (utc < 0) utc += kTicksCeiling;
        return static_cast<int64_t>(static_cast<uint64_t>(utc) | (uint64_t(2) << 62));
    }
    return static_cast<int64_t>(static_cast<uint64_t>(ticks_) | (uint64_t(static_cast<int>(kind_)) << 62));
}

DateTime DateTime::FromBinary(int64_t code) {
    uint64_t u = static_cast<uint64_t>(code);
    int kindBits = static_cast<int>(u >> 62);
    int64_t ticks = static_cast<int64_t>(u & static_cast<uint64_t>(kTicksMask));
    // The top bit alone marks a local time, so 2 and 3 are read alike.
    if (kindBits >= 2) {
        // A UTC instant, shown as the reading device's local time.
        if (ticks > kTicksCeiling - TimeSpan::TicksPerDay) ticks -= kTicksCeiling;
        int64_t local = ticks + LocalOffsetAtUtc(ticks).ticks;
        return {Clamp(local), DateTimeKind::Local};
    }
    // 62 bits can hold more than MaxTicks, hence the clamp.
    return {Clamp(ticks), kindBits == 1 ? DateTimeKind::Utc : DateTimeKind::Unspecified};
}

std::string DateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
    return buf;
}

std::string DateTime::ToIsoUtc() const {
    DateTime u = ToUniversalTime();
    char buf[40];
    int ms = static_cast<int>((u.ticks_ / TimeSpan::TicksPerMillisecond) % 1000);
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", u.Year(), u.Month(), u.Day(), u.Hour(),
                  u.Minute(), u.Second(), ms);
    return buf;
}

}  // namespace Kestrel::Engine
