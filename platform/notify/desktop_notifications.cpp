/*
 * Chooses how notifications are delivered by probing the machine through the functions in
 * DesktopFacilities. The bus is asked first, and without a notification service there the answer
 * is nullptr. Then WhyNoTimers looks for the timer tools and tries the service manager; its
 * reason, if any, leads to delivery while the game runs.
 */
#include "platform/notify/desktop_notifications.h"

#include "engine/log.h"
#include "platform/notify/libnotify_notifier.h"
#include "platform/notify/running_game_notifications.h"
#include "platform/notify/systemd_timer_notifications.h"

namespace Kestrel::Platform {
namespace {

// Only empty members are filled, so a caller can replace one facility and keep the real ones for
// the rest. The runner's five seconds bound each program it runs.
void FillDefaults(DesktopFacilities& f) {
    if (!f.runner) f.runner = std::make_shared<SpawnProcessRunner>(5.0);
    if (!f.busReachable) f.busReachable = [](std::string* why) { return LibnotifyNotifier::ServiceReachable(why); };
    if (!f.findProgram) f.findProgram = [](const std::string& name) { return FindExecutable(name); };
    if (!f.makeNotifier)
        f.makeNotifier = [](const std::string& appName) { return std::make_shared<LibnotifyNotifier>(appName); };
}

// Why timers cannot be used here, or "" when they can.
std::string WhyNoTimers(DesktopFacilities& f, SystemdTimerOptions& timers) {
    // The paths found here are also what SystemdTimerNotifications is built with, so `timers` is
    // an output as much as the returned reason is. The manager is asked last because that needs
    // the systemctl path.
    timers.systemdRun = f.findProgram("systemd-run");
    timers.systemctl = f.findProgram("systemctl");
    timers.notifySend = f.findProgram("notify-send");
    // The order decides which reason is logged: with both systemctl and notify-send missing, only
    // the first is named.
    if (timers.systemdRun.empty() || timers.systemctl.empty()) return "systemd-run or systemctl is not installed";
    if (timers.notifySend.empty()) return "notify-send is not installed";
    std::string why;
    if (!SystemdTimerNotifications::ManagerReachable(*f.runner, timers.systemctl, &why)) return why;
    return "";
}

}  // namespace

std::unique_ptr<Engine::NotificationService> OpenDesktopNotifications(const DesktopNotificationOptions& options,
                                                                      DesktopFacilities facilities) {
    FillDefaults(facilities);
    std::string why;
    if (!facilities.busReachable(&why)) {
        Engine::Log::Info("notifications are off on this desktop: " + why + "; they are skipped");
        return nullptr;
    }
    SystemdTimerOptions timers;
    timers.appName = options.appName;
    timers.icon = options.icon;
    std::string noTimers = WhyNoTimers(facilities, timers);
    if (noTimers.empty()) {
        Engine::Log::Info("notifications: user systemd timers (shown even with the game closed)");
        return std::make_unique<SystemdTimerNotifications>(facilities.runner, std::move(timers));
    }
    Engine::Log::Info("notifications: shown only while the game runs (" + noTimers + ")");
    return std::make_unique<RunningGameNotifications>(facilities.makeNotifier(options.appName), options.icon);
}

}  // namespace Kestrel::Platform
