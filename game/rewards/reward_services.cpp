/*
 * Gives the reward code its way to the profile, the pages, the event log and the adverts. The
 * profile and page helpers go through main pointers that may be null: lookups then give null or an
 * empty text, and actions do nothing. Changing the profile and saving it are separate steps, so a
 * caller of Grant or GrantPrize has to call SaveProfile itself.
 */
#include "game/rewards/reward_services.h"

#include <algorithm>
#include <limits>

#include "engine/json_full.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/tracking.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {

bool RewardServices::ReadTableList(const std::string& text, const char* member, Engine::Json& list, std::string* error) {
    Engine::Json j;
    std::string reason;
    if (!Engine::ParseJson(text, j, &reason) || !j.is_object()) {
        // The reason is still empty when the text parsed but is, say, a list.
        if (error) *error = reason.empty() ? "not a JSON object" : reason;
        return false;
    }
    if (!j.contains(member) || !j[member].is_array()) {
        if (error) *error = std::string("\"") + member + "\" must be a list";
        return false;
    }
    list = std::move(j[member]);
    return true;
}

UserProfile* RewardServices::Profile() {
    return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
}

void RewardServices::SaveProfile() {
    if (ProfileAssistant* profiles = ProfileAssistant::main) profiles->SaveUserInventory();
}

void RewardServices::Grant(UserProfile& profile, std::string_view item, long long amount) {
    int& held = profile[item];
    // Summed as long long: 2147483647 held plus 5 would overflow an int, but here it is clamped
    // back to 2147483647. A negative amount takes away.
    const long long sum = static_cast<long long>(held) + amount;
    held = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void RewardServices::GrantPrize(UserProfile& profile, std::string_view item, long long amount) {
    Grant(profile, item, amount);
    // The amount is limited to 0 to 1048576 before the cast, so a huge or negative prize cannot
    // turn into a wrong time.
    if (item == "limitlife") profile.RefillLimitlifeTime(static_cast<int>(std::clamp<long long>(amount, 0, 1 << 20)));
}

std::string RewardServices::PageLower() { return UIAssistant::main ? UIAssistant::main->CurrentPageLower() : std::string(); }

std::string RewardServices::LevelText() {
    const UserProfile* p = Profile();
    return p ? p->GetCurrentLevelString() : std::string();
}

void RewardServices::Track(std::string name, std::vector<std::string> options) { Tracking::LogEvent(name, options); }

void RewardServices::ShowPage(std::string_view page) {
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page);
}

// The caller must pass a flag that exists; it is written before the last wait, so it can be read
// once this routine ends.
Engine::Routine RewardServices::WatchRewardedVideo(AdPlacement placement, std::shared_ptr<bool> rewarded) {
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::LoadingSimple, true);
    if (IAdverts* adverts = Adverts::current()) {
        Engine::RoutineHandle video = adverts->ShowRewardVideo(placement);
        co_await video;
    }
    // At once: what the video pays may move on to another page, and a page change asked for
    // during a panel's clip is dropped.
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::LoadingSimple, false, true);
    // Looked up again because the service may have changed during the video. With no adverts at
    // all the result is false and nothing is paid.
    const IAdverts* adverts = Adverts::current();
    *rewarded = adverts && adverts->LastRewardStatus() == AdRewardStatus::REWARED;
    co_await Engine::WaitUntil(CPanel::Settled);
}

}  // namespace Kestrel
