#pragma once
// Notifications for a desktop without a user service manager: each is shown through the
// desktop's notification service when its time comes, as long as the game is still running.
// Those still pending when the game closes are not shown.
#include <memory>
#include <string>
#include <string_view>

#include "engine/services/notification_service.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/notify/serial_worker.h"

namespace Kestrel::Platform {

class RunningGameNotifications final : public Engine::NotificationService {
public:
    RunningGameNotifications(std::shared_ptr<DesktopNotifier> notifier, std::string icon);

    bool available() const override { return true; }
    void Schedule(const Engine::NotificationRequest& request) override;
    void Cancel(std::string_view kind) override;
    void CancelAll() override;

    size_t pending() const { return worker_.timedCount(); }
    // Waits for the notifications already due and logs what failed.
    void Drain() { worker_.Drain(); }

private:
    std::shared_ptr<DesktopNotifier> notifier_;
    std::string icon_;
    SerialWorker worker_;  // last: stops before the notifier goes
};

}  // namespace Kestrel::Platform
