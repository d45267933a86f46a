/*
 * Refuses notification requests whose kind or delay cannot be used, with a warning in the log, and
 * makes texts fit for the bus.
 */
#include "platform/notify/notification_checks.h"

#include <glib.h>

#include <cmath>

#include "engine/log.h"

namespace Kestrel::Platform {

bool AcceptKind(std::string_view kind) {
    if (Engine::IsValidNotificationKind(kind)) return true;
    Engine::Log::Warning("notification kind '" + std::string(kind) + "' refused: not a plain name");
    return false;
}

bool AcceptRequest(const Engine::NotificationRequest& request) {
    if (!AcceptKind(request.kind)) return false;
    // Refuses NaN and both infinities. Negative delays and those beyond kLongestNotificationDelay
    // pass here.
    if (std::isfinite(request.delaySeconds)) return true;
    Engine::Log::Warning("notification '" + request.kind + "' refused: no usable delay");
    return false;
}

std::string CleanNotificationText(const std::string& text) {
    std::string withoutNul;
    withoutNul.reserve(text.size());
    // NULs go first because the call below reads up to the first one: "a\0b" becomes "ab" instead
    // of "a".
    for (char c : text)
        if (c != '\0') withoutNul.push_back(c);
    gchar* valid = g_utf8_make_valid(withoutNul.c_str(), -1);
    std::string out(valid);
    g_free(valid);
    return out;
}

}  // namespace Kestrel::Platform
