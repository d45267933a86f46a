/*
 * Builds the desktop's notification, share, game and analytics services from one set of options,
 * then installs them as the engine's own; the destructor takes them out again. The object owns all
 * of them, so the engine holds plain pointers that are good only while it lives. A share's outcome
 * comes back through TellPlayer, which logs it and, where notifications exist, shows it as one.
 */
#include "platform/services/desktop_services.h"

#include "engine/log.h"

namespace Kestrel::Platform {

namespace {

// The kind under which the result of a share is shown: a reply to the player's own action, so
// it comes at once and is not one of the reminders the player can switch off.
constexpr const char* kShareKind = "share";

}  // namespace

DesktopServices::DesktopServices(DesktopServicesOptions options) : appName_(options.appName) {
    DesktopNotificationOptions notify;
    notify.appName = options.appName;
    notify.icon = options.icon;
    notifications_ = OpenDesktopNotifications(notify, std::move(options.facilities));

    DesktopShareOptions share;
    share.picturesFolder = options.picturesFolder;
    share.frameSource = std::move(options.frameSource);
    // The callback keeps `this`, which stays valid because the class can't be copied and owns the
    // share service that holds the callback.
    share.tellPlayer = [this](const std::string& message) { TellPlayer(message); };
    sharing_ = std::make_unique<DesktopShareService>(std::move(share));

    std::string data = options.dataFolder;
    // An empty folder is passed on as an empty path; joined blindly it would name
    // "/game_services.json" at the root of the disk.
    gameServices_ = std::make_unique<LocalGameServices>(data.empty() ? "" : data + "/game_services.json");
    EventSinkOptions events;
    events.folder = data;
    events.enabled = options.analytics;
    events_ = std::make_unique<NdjsonEventSink>(events);

    if (notifications_) Engine::NotificationService::Install(notifications_.get());
    Engine::ShareService::Install(sharing_.get());
    Engine::GameServices::Install(gameServices_.get());
    Engine::AnalyticsSink::Install(events_.get());
}

DesktopServices::~DesktopServices() {
    // Each service is uninstalled only if the engine still points at ours, so one installed later
    // by other code stays. This runs before the members are destroyed.
    if (notifications_ && &Engine::NotificationService::main() == notifications_.get()) Engine::NotificationService::Install(nullptr);
    if (&Engine::ShareService::main() == sharing_.get()) Engine::ShareService::Install(nullptr);
    if (&Engine::GameServices::main() == gameServices_.get()) Engine::GameServices::Install(nullptr);
    if (&Engine::AnalyticsSink::main() == events_.get()) Engine::AnalyticsSink::Install(nullptr);
}

void DesktopServices::TellPlayer(const std::string& message) {
    Engine::Log::Info("sharing: " + message);
    if (!notifications_) return;
    Engine::NotificationRequest request;
    request.kind = kShareKind;
    request.title = appName_;
    request.text = message;
    request.delaySeconds = 0;
    notifications_->Schedule(request);
}

}  // namespace Kestrel::Platform
