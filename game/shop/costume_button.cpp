/*
 * Runs a costume's card in the shop: its price, the clock of a running rental and what a press
 * does. The end of the rental is read from the local profile each time, not kept here, so a
 * purchase shows once Refresh has run. Refresh decides whether the clock ticks, Update then
 * rewrites it about once a second, and a press either buys and saves or passes the costume to the
 * gift page through the shared costumeInfo.
 */
#include "game/shop/costume_button.h"

#include <cstdio>

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/sync_assistant.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_build.h"
#include "game/shop/store_assistant.h"

namespace Kestrel {
namespace {
const UserProfile* Profile() { return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr; }
}  // namespace

// Days are not wrapped, so they may grow past two digits. 93784 seconds are 1 day, 2 hours, 3
// minutes and 4 seconds: "01:02:03:04".
std::string CostumeButton::FormatRemaining(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", static_cast<long long>(seconds / 86400),
                  static_cast<long long>(seconds / 3600 % 24), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

void CostumeButton::Awake() {
    Engine::Ref<CostumeButton> self(this);
    clickToken_ = UIBuild::ListenToClick(*this, button, [self] {
        if (self) self->OnPress();
    });
}

void CostumeButton::OnDestroy() {
    if (Engine::Button* b = button.get()) b->onClick.RemoveListener(clickToken_);
}

void CostumeButton::OnEnable() {
    if (Engine::Text* label = price.get()) label->text = std::to_string(seedsCount);
    Refresh();
}

void CostumeButton::Refresh() {
    const Engine::DateTime now = Engine::DateTime::Now();
    const Engine::DateTime* end = RentalEnd();
    const bool available = end && *end > now;
    if (Engine::Text* label = RemainTime.get()) {
        label->gameObject->SetActive(available);
        // The frame around the label goes with it, except when the label sits directly on this
        // button: switching that off would hide the button itself.
        if (Engine::Transform* parent = label->transform->parent(); parent && parent != transform)
            parent->gameObject->SetActive(available);
        if (available) label->text = FormatRemaining((*end - now).ticks / Engine::TimeSpan::TicksPerSecond);
    }
    update = available;
    lastTime = Engine::Time::unscaledTime;
}

void CostumeButton::UpdateLabel() {
    const Engine::DateTime now = Engine::DateTime::Now();
    const Engine::DateTime* end = RentalEnd();
    if (!end || !(*end > now)) {
        // Just ended.
        Refresh();
        return;
    }
    if (Engine::Text* label = RemainTime.get()) label->text = FormatRemaining((*end - now).ticks / Engine::TimeSpan::TicksPerSecond);
}

// Points into the profile's costume map, so use the result at once. An end in the past is still
// returned; the callers compare it with the present time.
const Engine::DateTime* CostumeButton::RentalEnd() const {
    const UserProfile* profile = Profile();
    if (!profile) return nullptr;
    auto it = profile->costume.find(goodId);
    return it == profile->costume.end() ? nullptr : &it->second;
}

void CostumeButton::Update() {
    // Unscaled time keeps the clock going while the game's time scale is 0.
    if (!update || Engine::Time::unscaledTime - lastTime < 1) return;
    lastTime = Engine::Time::unscaledTime;
    UpdateLabel();
}

void CostumeButton::OnPress() {
    StoreAssistant* store = StoreAssistant::main;
    // saving_ holds back a further press until the save of the last purchase has finished.
    if (!store || (saving_ && !saving_.done()) || !StoreAssistant::CanPurchase(seedsCount)) return;
    const bool forMe = Engine::Application::platform == Engine::RuntimePlatform::IPhonePlayer || !SocialState::IsLoggedIn();
    if (!forMe) {
        costumeInfo = {goodId, seedsCount};
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::Gift);
        return;
    }
    if (!store->PurchaseCustume(seedsCount, goodId, true, true)) return;
    saving_ = StartCoroutine(AfterPurchase());
}

Engine::Routine CostumeButton::AfterPurchase() {
    // An empty handle means there is nothing to wait for.
    if (Engine::RoutineHandle saved = SyncAssistant::SyncNow(true)) co_await saved;
    // The player's map icon wears the costume from now on.
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelRefresh(Pages::LevelList);
    Refresh();
}

}  // namespace Kestrel
