#include "game/rewards/reward_services.h"

#include <algorithm>
#include <limits>

#include "engine/date_time.h"
#include "engine/json_full.h"
#include "engine/services/analytics_sink.h"
#include "engine/services/notification_service.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/rewards/reward_texts.h"
#include "game/shell/ui_assistant.h"
#include "game/utils/enum_common.h"

template <>
struct Kestrel::Utils::EnumTraits<Kestrel::RewardServices::NotiType> {
    using N = Kestrel::RewardServices::NotiType;
    static constexpr std::pair<std::string_view, N> members[] = {
        {"noti_lifefull", N::noti_lifefull},
        {"noti_daily", N::noti_daily},
        {"noti_hourly", N::noti_hourly},
    };
};

namespace Kestrel {

bool RewardServices::ReadTableList(const std::string& text, const char* member, Engine::Json& list, std::string* error) {
    Engine::Json j;
    std::string reason;
    if (!Engine::ParseJson(text, j, &reason) || !j.is_object()) {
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
    const long long sum = static_cast<long long>(held) + amount;
    held = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void RewardServices::GrantPrize(UserProfile& profile, std::string_view item, long long amount) {
    Grant(profile, item, amount);
    if (item == "limitlife") profile.RefillLimitlifeTime(static_cast<int>(std::clamp<long long>(amount, 0, 1 << 20)));
}

std::string RewardServices::PageLower() { return UIAssistant::main ? UIAssistant::main->CurrentPageLower() : std::string(); }

std::string RewardServices::LevelText() {
    const UserProfile* p = Profile();
    return p ? p->GetCurrentLevelString() : std::string();
}

void RewardServices::Track(std::string name, std::vector<std::string> options) {
    const UserProfile* p = Profile();
    const std::string installDate = p ? p->install_date : std::string();
    Engine::AnalyticsSink::main().Log(
        Engine::MakeTrackingEvent(std::move(name), installDate, Engine::DateTime::Now(), options));
}

void RewardServices::SendNotification(NotiType kind, double delaySeconds) {
    if (!KestrelPrefs::GetBool(keyNotification, true)) return;
    Engine::NotificationRequest request;
    request.kind = Utils::EnumCommon::ToString(kind);
    request.id = static_cast<int>(kind);
    request.title = RewardTexts::Get("notification");
    request.text = RewardTexts::Get(request.kind);
    request.smallIcon = "icon_res";
    request.delaySeconds = delaySeconds;
    Engine::NotificationService::main().Schedule(request);
}

void RewardServices::ShowPage(std::string_view page) {
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page);
}

}  // namespace Kestrel
