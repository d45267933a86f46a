/*
 * Schedules and cancels local notifications through the engine's notification service, gated by a
 * switch kept in the preferences. Awake publishes the instance as main, loads the switch and
 * installs a callback; requests arriving through it go to whichever instance is main at that
 * moment. The kind's name identifies a notification for cancelling and also looks up its body
 * text.
 */
#include "game/services/notification_assistant.h"

#include "engine/services/notification_service.h"
#include "game/profile/kestrel_prefs.h"
#include "game/shell/localization_assistant.h"
#include "game/utils/enum_common.h"

namespace Kestrel {

void NotificationAssistant::Awake() {
    main = this;
    isNotification = KestrelPrefs::GetBool(keyNotification, true);
    LocalNotifications::Install([](NotiType kind, double delaySeconds) {
        if (NotificationAssistant* n = NotificationAssistant::main) n->SendNotification(kind, delaySeconds);
    });
}

void NotificationAssistant::OnDestroy() {
    // Only the current instance uninstalls the callback; a replaced one would otherwise cut off
    // its successor.
    if (main != this) return;
    main = nullptr;
    LocalNotifications::Install(nullptr);
}

void NotificationAssistant::SendNotification(NotiType id, double delay) {
    if (!isNotification) return;
    Engine::NotificationRequest request;
    request.kind = Utils::EnumCommon::ToString(id);
    request.id = static_cast<int>(id);
    request.title = LocalizationAssistant::Text("notification");
    request.text = LocalizationAssistant::Text(request.kind);
    request.smallIcon = "icon_res";
    request.delaySeconds = delay;
    Engine::NotificationService& service = Engine::NotificationService::main();
    // This must precede Schedule: both use the same kind, and the reverse order would cancel the
    // new request.
    service.Cancel(request.kind);
    service.Schedule(request);
}

void NotificationAssistant::SetNotificationOn(bool on) {
    isNotification = on;
    KestrelPrefs::SetBool(keyNotification, on);
    if (!on) CancelAllNotification();
}

void NotificationAssistant::CancelNotification(NotiType id) {
    Engine::NotificationService::main().Cancel(Utils::EnumCommon::ToString(id));
}

void NotificationAssistant::CancelAllNotification() {
    for (NotiType id : {NotiType::noti_lifefull, NotiType::noti_daily, NotiType::noti_hourly}) CancelNotification(id);
}

}  // namespace Kestrel
