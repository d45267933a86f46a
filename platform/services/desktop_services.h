#pragma once
// Every service the desktop offers the game, installed as the engine's services for as long as
// this object lives: notifications (when the desktop has them), sharing, local game services
// and the analytics sink.
#include <memory>
#include <string>

#include "engine/services/notification_service.h"
#include "platform/notify/desktop_notifications.h"
#include "platform/services/desktop_share_service.h"
#include "platform/services/local_game_services.h"
#include "platform/services/ndjson_event_sink.h"

namespace Kestrel::Platform {

struct DesktopServicesOptions {
    std::string appName = "Plum Tide";
    std::string icon;            // for notifications: a theme icon name or a picture's path
    FrameSource frameSource;     // the frame just drawn; none in headless runs
    std::string dataFolder;      // "" for the persistent data folder
    std::string picturesFolder;  // "" for the player's pictures folder
    bool analytics = true;       // e.g. AnalyticsEnabledByEnvironment()
    DesktopFacilities facilities;  // what notifications look at; the real machine by default
};

class DesktopServices {
public:
    explicit DesktopServices(DesktopServicesOptions options = {});
    ~DesktopServices();  // uninstalls everything it installed
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    Engine::NotificationService* notifications() const { return notifications_.get(); }  // nullptr: none here
    DesktopShareService& sharing() { return *sharing_; }
    LocalGameServices& gameServices() { return *gameServices_; }
    NdjsonEventSink& events() { return *events_; }

private:
    void TellPlayer(const std::string& message);

    std::string appName_;
    std::unique_ptr<Engine::NotificationService> notifications_;
    std::unique_ptr<DesktopShareService> sharing_;
    std::unique_ptr<LocalGameServices> gameServices_;
    std::unique_ptr<NdjsonEventSink> events_;
};

}  // namespace Kestrel::Platform
