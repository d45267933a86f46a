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

constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
constexpr int64_t kTicksCeiling = 0x4000000000000000LL;
}  // namespace

bool ParseInt64(std::string_view text, int64_t& out) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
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
    if ((u >> 62) >= 2) {
        // Local times hold UTC ticks, wrapped by 2^62 when the instant precedes year 1 in UTC;
        // a day of slack either side covers every zone's offset.
        if (ticks > kTicksCeiling - TimeSpan::TicksPerDay) ticks -= kTicksCeiling;
        if (ticks < -TimeSpan::TicksPerDay || ticks > DateTime::MaxTicks + TimeSpan::TicksPerDay) return false;
    } else if (ticks > DateTime::MaxTicks) {
        return false;
    }
    out = DateTime::FromBinary(code);
    return true;
}

bool ParseTimeCode(std::string_view text, DateTime& out) {
    int64_t code = 0;
    return ParseInt64(text, code) && DecodeTimeCode(code, out);
}

std::string ShortDate(const DateTime& time) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", time.Year() % 100, time.Month(), time.Day());
    return buf;
}

}  // namespace Kestrel::ProfileText
