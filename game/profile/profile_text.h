#pragma once
// Text forms of stored profile values that need more care than a plain decimal: time codes and
// integers read back from the store or from the cloud, where any text may turn up.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/date_time.h"

namespace Kestrel::ProfileText {

// Decimal integer, optionally signed and surrounded by blanks; false for anything else,
// including values outside the 64-bit range.
bool ParseInt64(std::string_view text, int64_t& out);
// The same within the 32-bit range.
bool ParseInt32(std::string_view text, int& out);

// Decimal text of the time code.
std::string TimeCodeText(const Engine::DateTime& time);
// False when the code's ticks lie outside the calendar (year 1 to 9999), so a damaged value is
// never taken for a real moment.
bool DecodeTimeCode(int64_t code, Engine::DateTime& out);
bool ParseTimeCode(std::string_view text, Engine::DateTime& out);

// "yyyy-MM-ddTHH:mm:ss.fffZ" into its instant (a UTC time); false for any other text and for a
// day the calendar does not have.
bool ParseIsoUtc(std::string_view text, Engine::DateTime& out);
// "yyyy-MM-dd" into the start of that day in local time; false likewise.
bool ParseSimpleDate(std::string_view text, Engine::DateTime& out);

// "yyMMdd" of a reading.
std::string ShortDate(const Engine::DateTime& time);

}  // namespace Kestrel::ProfileText
