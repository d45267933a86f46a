/*
 * Checks requests on the calling thread, then leaves the showing to a timed job on the worker,
 * keyed by kind; what fails there is kept by the worker and logged at a later call here.
 */
#include "platform/notify/running_game_notifications.h"

#include <algorithm>
#include <chrono>

#include "engine/log.h"
#include "platform/notify/notification_checks.h"

namespace Kestrel::Platform {

RunningGameNotifications::RunningGameNotifications(std::shared_ptr<DesktopNotifier> notifier, std::string icon)
    : notifier_(std::move(notifier)), icon_(std::move(icon)) {}

void RunningGameNotifications::Schedule(const Engine::NotificationRequest& request) {
    worker_.FlushReports();
    if (!AcceptRequest(request)) return;
    // A negative delay becomes 0, so the job is due at once.
    double delay = std::clamp(request.delaySeconds, 0.0, kLongestNotificationDelay);
    auto due = SerialWorker::Clock::now() + std::chrono::duration_cast<SerialWorker::Clock::duration>(std::chrono::duration<double>(delay));
    // The strings are copied because the job runs after this call has returned; posting a kind
    // again replaces the one still waiting.
    worker_.PostAt(due, request.kind, [this, kind = request.kind, title = request.title, text = request.text] {
        std::string error;
        if (!notifier_->Show(title, text, icon_, &error))
            worker_.Report(Engine::LogLevel::Warning, "notification '" + kind + "' not shown: " + error);
    });
}

void RunningGameNotifications::Cancel(std::string_view kind) {
    worker_.FlushReports();
    if (AcceptKind(kind)) worker_.CancelTimed(kind);
}

void RunningGameNotifications::CancelAll() {
    worker_.FlushReports();
    worker_.CancelAllTimed();
}

}  // namespace Kestrel::Platform
