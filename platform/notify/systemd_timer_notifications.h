#pragma once
// Notifications that appear even when the game is closed: each kind is a transient timer of the
// user's service manager (systemd-run --user) that runs notify-send when it elapses, named
// after the kind so that it can be stopped again (systemctl --user stop).
//
// The programs run on a background thread in the order the calls were made.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date_time.h"
#include "engine/services/notification_service.h"
#include "platform/notify/process_runner.h"
#include "platform/notify/serial_worker.h"

namespace Kestrel::Platform {

struct SystemdTimerOptions {
    std::string systemdRun = "/usr/bin/systemd-run";  // absolute paths of the programs
    std::string systemctl = "/usr/bin/systemctl";
    std::string notifySend = "/usr/bin/notify-send";
    std::string appName = "Plum Tide";
    std::string icon;  // an icon name of the desktop's theme or a picture's path; "" for none
    // Unit names are this followed by the kind: letters, digits, '_' and '-' only.
    std::string unitPrefix = "plumtide-notify-";
    // Shorter delays count from now (--on-active); longer ones are a moment of the wall clock
    // (--on-calendar), so that time spent suspended does not make them late.
    double wallClockFromSeconds = 60;
};

class SystemdTimerNotifications final : public Engine::NotificationService {
public:
    SystemdTimerNotifications(std::shared_ptr<ProcessRunner> runner, SystemdTimerOptions options);
    ~SystemdTimerNotifications() override;  // runs what was asked before it returns

    // True when the user's service manager answers; otherwise false with the reason.
    static bool ManagerReachable(ProcessRunner& runner, const std::string& systemctl, std::string* why);

    bool available() const override { return true; }
    void Schedule(const Engine::NotificationRequest& request) override;
    void Cancel(std::string_view kind) override;
    void CancelAll() override;

    // Waits for the programs started so far and logs their failures.
    void Drain();

    // The argument vectors, for a valid kind. A notification due already is shown at once
    // (ShowNowCommand); the timer runs the same command when it elapses.
    std::string UnitName(std::string_view kind) const;
    std::vector<std::string> ShowNowCommand(const Engine::NotificationRequest& request) const;
    std::vector<std::string> ScheduleCommand(const Engine::NotificationRequest& request, Engine::DateTime utcNow) const;
    std::vector<std::string> CancelCommand(std::string_view kind) const;
    std::vector<std::string> CancelAllCommand() const;

private:
    void RunInOrder(std::vector<std::vector<std::string>> commands, std::string what);

    std::shared_ptr<ProcessRunner> runner_;
    SystemdTimerOptions options_;
    SerialWorker worker_;
};

// The service manager expands $VARIABLE in a command's arguments; "$$" is its literal "$".
std::string EscapeForServiceManager(std::string_view argument);

}  // namespace Kestrel::Platform
