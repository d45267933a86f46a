#pragma once
// Calendar time as 100-nanosecond ticks since 0001-01-01 00:00, with a kind (unspecified, UTC or
// local), and a span of ticks. Local conversions use the device's time zone rules.
#include <compare>
#include <cstdint>
#include <string>

namespace Kestrel::Engine {

enum class DateTimeKind : int { Unspecified = 0, Utc = 1, Local = 2 };

struct TimeSpan {
    int64_t ticks = 0;
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    static constexpr TimeSpan FromSeconds(double s) { return {static_cast<int64_t>(s * TicksPerSecond)}; }
    static constexpr TimeSpan FromMinutes(double m) { return {static_cast<int64_t>(m * TicksPerMinute)}; }
    static constexpr TimeSpan FromHours(double h) { return {static_cast<int64_t>(h * TicksPerHour)}; }
    static constexpr TimeSpan FromDays(double d) { return {static_cast<int64_t>(d * TicksPerDay)}; }
    double TotalSeconds() const { return double(ticks) / TicksPerSecond; }
    double TotalMinutes() const { return double(ticks) / TicksPerMinute; }
    double TotalHours() const { return double(ticks) / TicksPerHour; }
    double TotalDays() const { return double(ticks) / TicksPerDay; }
    double TotalMilliseconds() const { return double(ticks) / TicksPerMillisecond; }
    int Days() const { return static_cast<int>(ticks / TicksPerDay); }
    int Hours() const { return static_cast<int>((ticks / TicksPerHour) % 24); }
    int Minutes() const { return static_cast<int>((ticks / TicksPerMinute) % 60); }
    int Seconds() const { return static_cast<int>((ticks / TicksPerSecond) % 60); }
    constexpr TimeSpan operator+(TimeSpan o) const { return {ticks + o.ticks}; }
    constexpr TimeSpan operator-(TimeSpan o) const { return {ticks - o.ticks}; }
    constexpr TimeSpan operator-() const { return {-ticks}; }
    constexpr auto operator<=>(const TimeSpan&) const = default;
};

class DateTime {
public:
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999LL;  // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

    constexpr DateTime() = default;
    constexpr DateTime(int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}
    // A calendar reading; out-of-range fields are clamped into range.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime Now();
    static DateTime UtcNow();
    static DateTime Today() { return Now().Date(); }
    static constexpr DateTime MinValue() { return DateTime(0, DateTimeKind::Unspecified); }
    static constexpr DateTime MaxValue() { return DateTime(MaxTicks, DateTimeKind::Unspecified); }
    // Replaces the clock (tests); an empty function restores the system clock.
    static void SetClockForTesting(int64_t (*utcTicksNow)());

    int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const { return kind_; }
    DateTime Date() const { return {ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_}; }
    TimeSpan TimeOfDay() const { return {ticks_ % TimeSpan::TicksPerDay}; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerSecond) % 60); }
    int DayOfWeek() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerDay + 1) % 7); }  // 0 = Sunday
    int DayOfYear() const;

    DateTime Add(TimeSpan s) const { return {Clamp(ticks_ + s.ticks), kind_}; }
    DateTime AddTicks(int64_t t) const { return Add({t}); }
    DateTime AddSeconds(double s) const { return Add(TimeSpan::FromSeconds(s)); }
    DateTime AddMinutes(double m) const { return Add(TimeSpan::FromMinutes(m)); }
    DateTime AddHours(double h) const { return Add(TimeSpan::FromHours(h)); }
    DateTime AddDays(double d) const { return Add(TimeSpan::FromDays(d)); }
    TimeSpan operator-(const DateTime& o) const { return {ticks_ - o.ticks_}; }
    DateTime operator+(TimeSpan s) const { return Add(s); }
    DateTime operator-(TimeSpan s) const { return Add(-s); }
    // Instants compare by ticks alone, whatever their kinds.
    bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
    std::strong_ordering operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }

    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
    // The time code: low 62 bits ticks, top two bits the kind; a local time stores the UTC ticks
    // of its instant (wrapped by 2^62 when negative).
    int64_t ToBinary() const;
    static DateTime FromBinary(int64_t code);

    // "yyyy-MM-dd HH:mm:ss".
    std::string ToString() const;
    // ISO 8601 UTC stamp "yyyy-MM-ddTHH:mm:ss.fffZ" of this instant.
    std::string ToIsoUtc() const;

    // Offset of local time from UTC in force at a UTC instant, and at a local reading.
    static TimeSpan LocalOffsetAtUtc(int64_t utcTicks);
    static TimeSpan LocalOffsetAtLocal(int64_t localTicks);

private:
    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
    static int64_t Clamp(int64_t t) { return t < 0 ? 0 : (t > MaxTicks ? MaxTicks : t); }
};

}  // namespace Kestrel::Engine
