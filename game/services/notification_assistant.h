#pragma once
// Local notifications: the player's switch ("set_Notification") and the notifications of the
// lives and the bonuses, handed to the platform's notification service. Switched off, nothing
// is scheduled and whatever was pending is cancelled.
#include <string_view>

#include "engine/component.h"
#include "game/profile/local_notifications.h"

namespace Kestrel {

class NotificationAssistant : public Engine::Component {
public:
    static inline NotificationAssistant* main = nullptr;
    static constexpr std::string_view keyNotification = "set_Notification";

    bool isNotification = true;

    // Replaces a pending notification of the same kind with one `delay` seconds from now.
    void SendNotification(NotiType id, double delay);
    void SetNotificationOn(bool on);
    void CancelNotification(NotiType id);
    // The three kinds; what the platform shows of its own is left alone.
    void CancelAllNotification();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Kestrel
