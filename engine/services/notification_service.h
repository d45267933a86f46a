#pragma once
// Local notifications: at most one pending notification per kind, shown by the desktop (or the
// phone) at its time even when the game has been closed by then.
//
// The game keeps the player's switch and the texts; the service only schedules and cancels.
#include <string>
#include <string_view>

namespace Kestrel::Engine {

struct NotificationRequest {
    // Names the schedule ("noti_lifefull"): scheduling a kind replaces its pending notification.
    std::string kind;
    int id = 0;              // the kind's number, for platforms that key notifications by number
    std::string title;
    std::string text;
    std::string smallIcon;   // icon resource name; a platform without such resources ignores it
    double delaySeconds = 0; // from now; zero or less means as soon as possible
};

// Kinds become unit and file names on the desktop, so only short plain names are accepted:
// 1 to 64 of the letters a-z, A-Z, the digits and '_' or '-'.
bool IsValidNotificationKind(std::string_view kind);

class NotificationService {
public:
    virtual ~NotificationService() = default;

    // False when this machine cannot show notifications; every call is then skipped.
    virtual bool available() const = 0;
    // Replaces any pending notification of the same kind. A kind that is not valid is refused
    // with a log line.
    virtual void Schedule(const NotificationRequest& request) = 0;
    virtual void Cancel(std::string_view kind) = 0;
    // Cancels every notification of this game, those scheduled by earlier runs included.
    virtual void CancelAll() = 0;

    // The installed service, or a stand-in that skips every call (and says so once in the log)
    // when the platform installed none.
    static NotificationService& main();
    // Does not take ownership; the owner uninstalls (nullptr) before destroying it.
    static void Install(NotificationService* service);
};

}  // namespace Kestrel::Engine
