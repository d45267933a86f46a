/*
 * Builds argument vectors for systemd-run, systemctl and notify-send and runs them on the worker's
 * thread. Scheduling posts a single job that first stops the kind's old timer and then creates the
 * new one, or shows the notification directly when it is already due. The unit name, made of
 * prefix and kind, is the only link between a timer and its later cancelling, so nothing about
 * pending timers is kept in memory. Failures are reported from the job and logged at the next call
 * or drain.
 */
#include "platform/notify/systemd_timer_notifications.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "platform/notify/notification_checks.h"

namespace Kestrel::Platform {
namespace {

using Engine::Log::Warning;

constexpr const char* kDefaultPrefix = "plumtide-notify-";
// systemctl's answer when the unit is not loaded: nothing was pending, so nothing to cancel.
constexpr int kUnitNotLoaded = 5;

// An empty prefix must be refused: CancelAllCommand would then ask for "*.timer" and stop timers
// that belong to other programs.
bool IsPlainUnitPrefix(std::string_view prefix) {
    return !prefix.empty() && prefix.size() <= 64 && Engine::IsValidNotificationKind(prefix);
}

// Prefers the error output and falls back on the normal output. With exit code 1 and errors "no
// bus\n" it gives "exit status 1: no bus".
std::string Describe(const ProcessResult& r) {
    if (!r.started) return r.failure;
    if (r.timedOut) return "did not finish in time";
    std::string why = r.errors.empty() ? r.output : r.errors;
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    return "exit status " + std::to_string(r.exitCode) + (why.empty() ? "" : ": " + why);
}

}  // namespace

// "$5 off" becomes "$$5 off", which the service manager turns back into "$5 off".
std::string EscapeForServiceManager(std::string_view argument) {
    std::string out;
    out.reserve(argument.size());
    for (char c : argument) {
        if (c == '$') out.push_back('$');
        out.push_back(c);
    }
    return out;
}

SystemdTimerNotifications::SystemdTimerNotifications(std::shared_ptr<ProcessRunner> runner, SystemdTimerOptions options)
    : runner_(std::move(runner)), options_(std::move(options)) {
    if (!IsPlainUnitPrefix(options_.unitPrefix)) {
        Warning("notifications: unit prefix '" + options_.unitPrefix + "' refused; using " + kDefaultPrefix);
        options_.unitPrefix = kDefaultPrefix;
    }
}

SystemdTimerNotifications::~SystemdTimerNotifications() { Drain(); }

bool SystemdTimerNotifications::ManagerReachable(ProcessRunner& runner, const std::string& systemctl, std::string* why) {
    ProcessResult r = runner.Run({systemctl, "--user", "show", "--property=Version", "--value"});
    // A blank answer counts as unreachable even when the exit status is good.
    if (r.ok() && r.output.find_first_not_of(" \n") != std::string::npos) return true;
    if (why) *why = "no user service manager (systemctl --user: " + Describe(r) + ")";
    return false;
}

std::string SystemdTimerNotifications::UnitName(std::string_view kind) const { return options_.unitPrefix + std::string(kind); }

std::vector<std::string> SystemdTimerNotifications::ShowNowCommand(const Engine::NotificationRequest& request) const {
    std::vector<std::string> argv = {options_.notifySend, "--app-name=" + options_.appName};
    if (!options_.icon.empty()) argv.push_back("--icon=" + options_.icon);
    // After "--" a title or text that starts with '-' is not read as an option.
    argv.push_back("--");
    argv.push_back(CleanNotificationText(request.title));
    argv.push_back(CleanNotificationText(request.text));
    return argv;
}

// The delay is rounded up before it is limited: 0.4 becomes 1, 12.2 becomes 13, and an infinite or
// NaN delay becomes 1.
std::vector<std::string> SystemdTimerNotifications::ScheduleCommand(const Engine::NotificationRequest& request,
                                                                    Engine::DateTime utcNow) const {
    // Whole seconds, at least one: a timer due "now" may be missed while it is being set up.
    double delay = std::isfinite(request.delaySeconds) ? std::clamp(std::ceil(request.delaySeconds), 1.0, kLongestNotificationDelay) : 1.0;
    std::vector<std::string> argv = {options_.systemdRun,
                                     "--user",
                                     "--quiet",
                                     "--collect",
                                     "--unit=" + UnitName(request.kind),
                                     "--description=" + options_.appName + " notification " + request.kind,
                                     "--timer-property=AccuracySec=1s",
                                     "--timer-property=RemainAfterElapse=no"};
    // Compares the rounded delay. With the default limit of 60, a request for 59 seconds gives
    // "--on-active=59s", while 59.2 is rounded to 60 and becomes a calendar time.
    if (delay < options_.wallClockFromSeconds) {
        argv.push_back("--on-active=" + std::to_string(int64_t(delay)) + "s");
    } else {
        argv.push_back("--on-calendar=" + utcNow.AddSeconds(delay).ToString() + " UTC");
    }
    argv.push_back("--");
    std::vector<std::string> show = ShowNowCommand(request);
    // The program's path goes in as it is and only its arguments are escaped. This is done here
    // and not in ShowNowCommand, because that command is also run without the service manager,
    // where a doubled "$" would be shown.
    argv.push_back(show[0]);
    for (size_t i = 1; i < show.size(); ++i) argv.push_back(EscapeForServiceManager(show[i]));
    return argv;
}

std::vector<std::string> SystemdTimerNotifications::CancelCommand(std::string_view kind) const {
    return {options_.systemctl, "--user", "stop", "--quiet", UnitName(kind) + ".timer"};
}

std::vector<std::string> SystemdTimerNotifications::CancelAllCommand() const {
    // systemctl matches the pattern against loaded units itself; no shell sees it.
    return {options_.systemctl, "--user", "stop", "--quiet", options_.unitPrefix + "*.timer"};
}

void SystemdTimerNotifications::Schedule(const Engine::NotificationRequest& request) {
    worker_.FlushReports();
    if (!AcceptRequest(request)) return;
    // Due already: the game is running, so it is shown at once rather than by a timer.
    std::vector<std::string> deliver =
        request.delaySeconds <= 0 ? ShowNowCommand(request) : ScheduleCommand(request, Engine::DateTime::UtcNow());
    // The old timer is stopped first: systemd-run refuses a unit name still in use, and a
    // notification shown at once must not appear again from an earlier timer.
    RunInOrder({CancelCommand(request.kind), std::move(deliver)}, "scheduling notification '" + request.kind + "'");
}

void SystemdTimerNotifications::Cancel(std::string_view kind) {
    worker_.FlushReports();
    if (!AcceptKind(kind)) return;
    RunInOrder({CancelCommand(kind)}, "cancelling notification '" + std::string(kind) + "'");
}

void SystemdTimerNotifications::CancelAll() {
    worker_.FlushReports();
    RunInOrder({CancelAllCommand()}, "cancelling notifications");
}

void SystemdTimerNotifications::Drain() { worker_.Drain(); }

// One job holds all the commands, so no other call's commands can come between them. A failed
// command is reported and the next one still runs. The job reads options_ without a lock, which
// works because only the constructor changes it.
void SystemdTimerNotifications::RunInOrder(std::vector<std::vector<std::string>> commands, std::string what) {
    worker_.Post([this, commands = std::move(commands), what = std::move(what)] {
        for (const auto& argv : commands) {
            ProcessResult r = runner_->Run(argv);
            // The program is compared as well, since the same exit status from systemd-run or
            // notify-send is a real failure.
            bool nothingToStop = argv[0] == options_.systemctl && r.started && !r.timedOut && r.exitCode == kUnitNotLoaded;
            if (!r.ok() && !nothingToStop) worker_.Report(Engine::LogLevel::Warning, what + ": " + argv[0] + " " + Describe(r));
        }
    });
}

}  // namespace Kestrel::Platform
