#pragma once
// The freedesktop notification service on the session bus, through libnotify.
#include <string>

#include "platform/notify/desktop_notifier.h"

namespace Kestrel::Platform {

class LibnotifyNotifier final : public DesktopNotifier {
public:
    explicit LibnotifyNotifier(std::string appName);

    bool Show(const std::string& title, const std::string& text, const std::string& icon, std::string* error) override;

    // True when the session bus has a notification service running, or one it can start;
    // otherwise false with the reason. Starts nothing itself.
    static bool ServiceReachable(std::string* why);

private:
    bool ShowOnce(const std::string& summary, const std::string& body, const std::string& icon, std::string* error);

    std::string appName_;
};

}  // namespace Kestrel::Platform
