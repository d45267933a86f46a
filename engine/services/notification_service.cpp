#include "engine/services/notification_service.h"

#include "engine/services/log_once.h"

namespace Kestrel::Engine {
namespace {

class NoNotifications final : public NotificationService {
public:
    bool available() const override { return false; }
    void Schedule(const NotificationRequest& request) override { Skip("'" + request.kind + "' not scheduled"); }
    void Cancel(std::string_view) override { Skip("nothing to cancel"); }
    void CancelAll() override { Skip("nothing to cancel"); }

private:
    // One LogOnce serves all three calls, so the log names only the first: after a skipped
    // Schedule, a Cancel logs nothing.
    void Skip(const std::string& what) { said_("notifications are not available here; " + what + " (said once)"); }
    LogOnce said_;
};

NotificationService* g_installed = nullptr;

}  // namespace

bool IsValidNotificationKind(std::string_view kind) {
    if (kind.empty() || kind.size() > 64) return false;
    for (char c : kind) {
        // Unlike isalnum, these ranges do not depend on the locale, and bytes outside ASCII fall
        // in none of them.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

NotificationService& NotificationService::main() {
    static NoNotifications none;
    return g_installed ? *g_installed : none;
}

void NotificationService::Install(NotificationService* service) { g_installed = service; }

}  // namespace Kestrel::Engine
