#pragma once
// What every desktop delivery checks before it takes a request.
#include <string>
#include <string_view>

#include "engine/services/notification_service.h"

namespace Kestrel::Platform {

// Beyond a year a notification has lost its point; the cap keeps the dates in range.
inline constexpr double kLongestNotificationDelay = 366.0 * 24 * 3600;

// False, with a log line, for a kind that is not a plain name.
bool AcceptKind(std::string_view kind);
// AcceptKind, and a delay that is a number.
bool AcceptRequest(const Engine::NotificationRequest& request);

// Notification texts go to the session bus and to other programs' command lines, which take
// valid UTF-8 only: invalid bytes become U+FFFD and NUL characters are dropped.
std::string CleanNotificationText(const std::string& text);

}  // namespace Kestrel::Platform
