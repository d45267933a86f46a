#include "platform/notify/running_game_notifications.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log.h"

namespace Kestrel::Platform {

RunningGameNotifications::RunningGameNotifications(std::shared_ptr<DesktopNotifier> notifier, std::string icon)
    : notifier_(std::move(notifier)), icon_(std::move(icon)) {}

void RunningGameNotifications::Schedule(const Engine::NotificationRequest& request) {
    worker_.FlushReports();
    if (!Engine::IsValidNotificationKind(request.kind)) {
        Engine::Log::Warning("notification kind '" + request.kind + "' refused: not a plain name");
        return;
    }
    if (std::isnan(request.delaySeconds)) {
        Engine::Log::Warning("notification '" + request.kind + "' refused: no delay");
        return;
    }
    // Beyond a year the game has long been closed; the cap keeps the clock arithmetic in range.
    double delay = std::clamp(request.delaySeconds, 0.0, 366.0 * 24 * 3600);
    auto due = SerialWorker::Clock::now() + std::chrono::duration_cast<SerialWorker::Clock::duration>(std::chrono::duration<double>(delay));
    worker_.PostAt(due, request.kind, [this, kind = request.kind, title = request.title, text = request.text] {
        std::string error;
        if (!notifier_->Show(title, text, icon_, &error))
            worker_.Report(Engine::LogLevel::Warning, "notification '" + kind + "' not shown: " + error);
    });
}

void RunningGameNotifications::Cancel(std::string_view kind) {
    worker_.FlushReports();
    worker_.CancelTimed(kind);
}

void RunningGameNotifications::CancelAll() {
    worker_.FlushReports();
    worker_.CancelAllTimed();
}

}  // namespace Kestrel::Platform
