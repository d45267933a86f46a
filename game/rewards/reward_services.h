#pragma once
// What the reward screens share: the live profile, granting goods, the tracked events and the
// local notifications of the bonuses.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/routine.h"
#include "game/profile/adverts.h"
#include "game/profile/local_notifications.h"
#include "game/utils/enum_common.h"

namespace Kestrel {

class UserProfile;

class RewardServices {
public:
    using NotiType = Kestrel::NotiType;

    // The list `member` of a configuration table's JSON object; false with the reason when the
    // text is not such an object.
    static bool ReadTableList(const std::string& text, const char* member, Engine::Json& list, std::string* error);

    // Whether `name` is exactly the name of a member of E (counter and quest names are stored
    // and compared as text).
    template <class E>
    static bool NamesMember(std::string_view name) {
        E value;
        return Utils::EnumCommon::TryParse(name, false, value) && Utils::EnumCommon::ToString(value) == name;
    }

    // The live profile, looked up at each use (a cloud download replaces it); none before it exists.
    static UserProfile* Profile();
    static void SaveProfile();
    // Adds to an inventory item, saturating instead of wrapping round.
    static void Grant(UserProfile& profile, std::string_view item, long long amount);
    // Hands a prize over: the item, and for unlimited lives the time they last as well (the
    // item alone would be taken back by the life clock at once).
    static void GrantPrize(UserProfile& profile, std::string_view item, long long amount);

    // The current page's name in lower case, and the current level as analytics text.
    static std::string PageLower();
    static std::string LevelText();
    // Hands a tracked event ("c_item_get" ...) with its options to the event log.
    static void Track(std::string name, std::vector<std::string> options);

    // Schedules the kind's notification `delaySeconds` from now, replacing a pending one of the
    // same kind; nothing while the player has switched notifications off.
    static void SendNotification(NotiType kind, double delaySeconds) { LocalNotifications::Send(kind, delaySeconds); }

    // Shows a page through the page system (nothing when there is none).
    static void ShowPage(std::string_view page);
    // Plays a rewarded video for `placement` behind the small loading panel and tells `rewarded`
    // whether it was watched to its end; then, paid or not, the interface is still.
    static Engine::Routine WatchRewardedVideo(AdPlacement placement, std::shared_ptr<bool> rewarded);
};

}  // namespace Kestrel
