/*
 * Shows notifications through libnotify, and asks the session bus directly whether a service
 * exists to show them. Show cleans the texts and tries ShowOnce, a second time after shutting
 * libnotify down if the first attempt fails; ShowOnce starts libnotify whenever it is not running.
 * That state belongs to the whole process, so a restart by one notifier affects the others too.
 */
#include "platform/notify/libnotify_notifier.h"

#include "platform/notify/notification_checks.h"

#include <libnotify/notify.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

namespace Kestrel::Platform {
namespace {

constexpr const char* kNotificationsName = "org.freedesktop.Notifications";
// Applies to each call: the two questions in ServiceReachable can together hold the caller for
// about four seconds on a silent bus.
constexpr int kBusTimeoutMs = 2000;

// Takes ownership: the error is freed here and the caller's pointer must not be used afterwards. A
// null error gives "unknown error".
std::string TakeError(GError* error) {
    std::string message = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return message;
}

// Without an address or the standard per-user socket GLib would try to launch a bus of its own.
bool SessionBusAddressKnown() {
    // A variable that is set but empty counts as unset. With XDG_RUNTIME_DIR=/run/user/1000 the
    // path /run/user/1000/bus must exist and be a socket.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st{};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// On true the caller owns *answer and must unref it; on false it is null. A reply whose type
// differs from `type` counts as an error, so callers can unpack the answer with the same format
// string.
bool BusAnswer(GDBusConnection* bus, const char* method, GVariant* args, const char* type, GVariant** answer,
               std::string* why) {
    GError* error = nullptr;
    *answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                          args, G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
    if (*answer) return true;
    if (why) *why = std::string("the session bus did not answer ") + method + ": " + TakeError(error);
    return false;
}

}  // namespace

LibnotifyNotifier::LibnotifyNotifier(std::string appName) : appName_(std::move(appName)) {}

bool LibnotifyNotifier::Show(const std::string& title, const std::string& text, const std::string& icon, std::string* error) {
    std::string summary = CleanNotificationText(title), body = CleanNotificationText(text);
    std::string iconName = CleanNotificationText(icon);
    // The first failure's reason is dropped; the caller hears only why the second attempt failed.
    if (ShowOnce(summary, body, iconName, nullptr)) return true;
    // libnotify keeps talking to the service it first found; one that has restarted since is
    // only reached by starting libnotify afresh.
    if (notify_is_initted()) notify_uninit();
    return ShowOnce(summary, body, iconName, error);
}

bool LibnotifyNotifier::ShowOnce(const std::string& summary, const std::string& body, const std::string& icon,
                                 std::string* error) {
    // libnotify's state is the process's: started once and left for every notifier to use.
    if (!notify_is_initted() && !notify_init(appName_.c_str())) {
        if (error) *error = "libnotify could not start";
        return false;
    }
    NotifyNotification* n = notify_notification_new(summary.c_str(), body.c_str(), icon.empty() ? nullptr : icon.c_str());
    // Set on each notification because notify_init keeps the name of whichever notifier started
    // libnotify first.
    notify_notification_set_app_name(n, appName_.c_str());
    GError* failure = nullptr;
    gboolean shown = notify_notification_show(n, &failure);
    g_object_unref(n);
    if (!shown) {
        std::string message = TakeError(failure);
        if (error) *error = "the notification service refused it: " + message;
        return false;
    }
    return true;
}

bool LibnotifyNotifier::ServiceReachable(std::string* why) {
    // Cleared so that an empty text at the end shows that no step has left a reason yet.
    if (why) why->clear();
    if (!SessionBusAddressKnown()) {
        if (why) *why = "no session bus (neither DBUS_SESSION_BUS_ADDRESS nor $XDG_RUNTIME_DIR/bus)";
        return false;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (why) *why = "cannot reach the session bus: " + TakeError(error);
        return false;
    }
    // The process shares this connection with libnotify; by default GLib would end the game
    // when the bus goes away, and losing notifications is no reason to stop playing.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    bool reachable = false;
    GVariant* answer = nullptr;
    // Asks only whether the name has an owner now, which does not start a service.
    if (BusAnswer(bus, "NameHasOwner", g_variant_new("(s)", kNotificationsName), "(b)", &answer, why)) {
        gboolean owned = FALSE;
        g_variant_get(answer, "(b)", &owned);
        g_variant_unref(answer);
        reachable = owned;
    }
    // A service that is not running but that the bus can start on demand counts as reachable. This
    // is also tried when the first question failed, so `why` can hold text although the result is
    // true; it has meaning only with false.
    if (!reachable && BusAnswer(bus, "ListActivatableNames", nullptr, "(as)", &answer, why)) {
        GVariantIter* names = nullptr;
        // The "&s" format lends a pointer into `answer`: the name is not freed, and `answer` must
        // be released after the loop.
        const gchar* name = nullptr;
        g_variant_get(answer, "(as)", &names);
        while (!reachable && g_variant_iter_next(names, "&s", &name)) reachable = g_strcmp0(name, kNotificationsName) == 0;
        g_variant_iter_free(names);
        g_variant_unref(answer);
    }
    g_object_unref(bus);
    if (!reachable && why && why->empty()) *why = "no notification service on the session bus";
    return reachable;
}

}  // namespace Kestrel::Platform
