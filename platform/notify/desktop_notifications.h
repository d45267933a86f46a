#pragma once
// Picks how this desktop delivers the game's notifications:
//  1. timers of the user's service manager firing notify-send, when there is a user systemd
//     instance, notify-send and a notification service on the session bus (shown even after the
//     game has closed);
//  2. otherwise the notification service through libnotify while the game runs;
//  3. with no notification service at all, none: the engine's stand-in skips every request.
// The choice and its reason are logged once.
#include <functional>
#include <memory>
#include <string>

#include "engine/services/notification_service.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/notify/process_runner.h"

namespace Kestrel::Platform {

struct DesktopNotificationOptions {
    std::string appName = "Plum Tide";
    std::string icon;  // an icon name of the desktop's theme or a picture's path; "" for none
};

// What the choice looks at; the defaults are the real machine.
struct DesktopFacilities {
    std::shared_ptr<ProcessRunner> runner;               // default: SpawnProcessRunner
    std::function<bool(std::string* why)> busReachable;  // default: LibnotifyNotifier::ServiceReachable
    std::function<std::string(const std::string&)> findProgram;  // default: FindExecutable
    std::function<std::shared_ptr<DesktopNotifier>(const std::string& appName)> makeNotifier;  // default: libnotify
};

// nullptr when this desktop cannot show notifications.
std::unique_ptr<Engine::NotificationService> OpenDesktopNotifications(const DesktopNotificationOptions& options,
                                                                      DesktopFacilities facilities = {});

}  // namespace Kestrel::Platform
