/*
 * Runs the daily spin from showing the wheel to opening the reward page. OnEnable resets the wheel
 * and calls Spin, which starts the Turn coroutine when a spin is due; Turn speeds up, waits for
 * the flag that PressStop sets, settles on the prize and stores the next due time. While the
 * come-back object is visible, Update calls Spin every frame, so a wheel left open starts by
 * itself once the time comes. The wheel turns toward falling angles.
 */
#include "game/rewards/spin_wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/skeleton_animation.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile.h"
#include "game/rewards/bonus_tab.h"
#include "game/rewards/reward_services.h"
#include "game/rewards/reward_widgets.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
using Engine::Mathf::MoveTowards;

constexpr const char* kButtonShow = "SWButtonShow";
constexpr const char* kButtonHide = "SWButtonHide";

const std::vector<PieceReward>* Prizes() { return ProjectParameters::main ? &ProjectParameters::main->dailyRewards : nullptr; }

void MakeSlots(Engine::GameObject& wheel, float radius) {
    for (int i = 0; i < SpinWheel::slotCount; ++i) {
        // Slot i comes under the pointer (at the top) when the wheel stands at i x 45 degrees.
        const float a = static_cast<float>(i) * SpinWheel::slotAngle * Engine::Mathf::Deg2Rad;
        Engine::GameObject* slot =
            RewardWidgets::Child(wheel, "Slot" + std::to_string(i), {radius * std::sin(a), radius * std::cos(a)}, {110, 110});
        // Turned back by its own angle so that it stands upright under the pointer: slot 2 sits on
        // the right at -90 degrees, and a wheel angle of 90 brings it to the top at 0.
        slot->transform->localEulerAngles.z = -static_cast<float>(i) * SpinWheel::slotAngle;
        RewardWidgets::AddItemIcons(*slot, {84, 84});
        Engine::GameObject* count = RewardWidgets::Child(*slot, "count", {0, -44}, {110, 36});
        RewardWidgets::AddText(*count, "", 26, {1, 1, 1}, true);
    }
}
}  // namespace

// Turn lets the stored angle run far below zero: -1305 leaves -225 after fmod, and adding 360
// gives 135, slot 3. A tiny negative angle can round up to exactly 360, hence the last check.
float SpinWheel::WheelAngle() const {
    const Engine::Transform* w = wheel.get();
    if (!w) return 0;
    float a = std::fmod(w->localEulerAngles.z, 360.f);
    if (a < 0) a += 360.f;
    return a >= 360.f ? 0.f : a;
}

void SpinWheel::SetAngle(float degrees) {
    if (Engine::Transform* w = wheel.get()) w->localEulerAngles.z = degrees;
}

// Takes child i of the wheel as slot i, so nothing may stand before the slots. Icons are named by
// item id, and a slot without a prize hides all of them.
void SpinWheel::LayoutPrizes() {
    Engine::Transform* w = wheel.get();
    const std::vector<PieceReward>* prizes = Prizes();
    if (!w || !prizes) return;
    for (int i = 0; i < w->childCount() && i < slotCount; ++i) {
        Engine::Transform* slot = w->GetChild(i);
        const PieceReward* prize = static_cast<size_t>(i) < prizes->size() ? &(*prizes)[static_cast<size_t>(i)] : nullptr;
        for (Engine::Transform* child : slot->children()) {
            Engine::GameObject* go = child->gameObject;
            if (go->name == "count") {
                const bool many = prize && prize->count > 1;
                go->SetActive(many);
                if (auto* t = go->GetComponent<Engine::Text>()) t->text = many ? "x" + std::to_string(prize->count) : "";
            } else {
                go->SetActive(prize && go->name == prize->id);
            }
        }
    }
}

void SpinWheel::OnEnable() {
    shown = this;
    StopAllCoroutines();
    // Spinning() reads this handle; clearing it keeps a turn cut off by an earlier hide from
    // blocking the Spin() below.
    running_ = {};
    SetAngle(static_cast<float>(Engine::Random::Range(0, slotCount)) * slotAngle);
    if (Engine::GameObject* stop = stopButton.get()) stop->SetActive(false);
    if (Engine::GameObject* close = closeButton.get()) close->SetActive(true);
    LayoutPrizes();
    Spin();
}

void SpinWheel::OnDisable() {
    if (shown == this) shown = nullptr;
}

void SpinWheel::Update() {
    // The angle falls as the wheel turns, so the fraction is inverted to play the clip forward: at
    // 33.75 degrees it is 0.75, and the clip is sampled at 0.25 of its length.
    if (Engine::ClipAnimation* c = cursor.get())
        c->Sample(cursorClipName, (1 - std::fmod(WheelAngle(), slotAngle) / slotAngle) * c->Length(cursorClipName));
    if (Engine::GameObject* later = nextSpinDaily.get(); later && later->activeSelf()) Spin();
}

void SpinWheel::Spin() {
    const UserProfile* p = RewardServices::Profile();
    const std::vector<PieceReward>* prizes = Prizes();
    // A due time equal to now counts as due; a missing profile or an empty prize list does not.
    const bool due = p && !(p->daily_reward > Engine::DateTime::Now()) && prizes && !prizes->empty();
    if (Engine::GameObject* later = nextSpinDaily.get()) later->SetActive(!due && !Spinning());
    if (!due || Spinning()) return;
    LayoutPrizes();
    stopPressed_ = false;
    running_ = StartCoroutine(Turn());
}

void SpinWheel::PressStop() {
    Engine::GameObject* stop = stopButton.get();
    // Turn shows the button only at full speed, so an earlier press is ignored, and the flag keeps
    // a double tap from being tracked twice.
    if (!Spinning() || stopPressed_ || !stop || !stop->activeSelf()) return;
    stopPressed_ = true;
    RewardServices::Track("c_scene_dailyreward", {RewardServices::LevelText(), "stop"});
}

// Activates the button before the first sample of a show and deactivates it after the last of a
// hide, so both animations are visible. Without a clip it switches at once.
Engine::Routine SpinWheel::PlayStopButton(bool show) {
    Engine::GameObject* stop = stopButton.get();
    if (!stop) co_return;
    if (show) stop->SetActive(true);
    auto* clip = stop->GetComponent<Engine::ClipAnimation>();
    const char* name = show ? kButtonShow : kButtonHide;
    const float length = clip ? clip->Length(name) : 0.f;
    for (float t = 0; clip && t < length; t += Engine::Time::deltaTime) {
        clip->Sample(name, t);
        co_await Engine::NextFrame{};
    }
    if (clip) clip->Sample(name, length);
    if (!show) stop->SetActive(false);
}

Engine::Routine SpinWheel::Turn() {
    if (Engine::GameObject* close = closeButton.get()) close->SetActive(false);
    co_await Engine::WaitForSeconds(1);

    float speed = 0;
    float angle = wheel ? wheel->localEulerAngles.z : 0.f;
    // The speed grows by slotAngle * accelate each second: with maxspeed 540 and accelate 6 that
    // is 270, so two seconds to full speed. An accelate of 0 would never leave this loop; Build
    // refuses it.
    while (speed < maxspeed) {
        const float dt = Engine::Time::deltaTime;
        speed = MoveTowards(speed, maxspeed, slotAngle * accelate * dt);
        angle -= speed * dt;
        SetAngle(angle);
        co_await Engine::NextFrame{};
    }
    StartCoroutine(PlayStopButton(true));
    while (!stopPressed_) {
        angle -= speed * Engine::Time::deltaTime;
        SetAngle(angle);
        co_await Engine::NextFrame{};
    }
    StartCoroutine(PlayStopButton(false));

    // The prize is decided now; the wheel only has to end up there.
    UserProfile* p = RewardServices::Profile();
    const int t = p ? p->GetRewardTarget("daily") : 0;
    // Taking off four whole turns keeps the wheel going the same way for at least three more, as
    // current starts in [0, 360). For t = 3 this is 135 - 1440 = -1305, the same position as 135.
    const float target = static_cast<float>(t) * slotAngle - 360 - 1080;
    // The first goal is off the target: for -1305, an offset of 12.5 halts short at -1292.5, and
    // -32.5 runs past to -1337.5 and has to turn back.
    float offset = Engine::Random::value() > 0.5f ? 12.5f : -32.5f;
    float current = WheelAngle();
    while (true) {
        const float dt = Engine::Time::deltaTime;
        const float goal = target + offset;
        // The limit is the distance left plus 2, so the wheel slows near the goal without stalling
        // before it; the 5 lets the speed change even from 0.
        speed = MoveTowards(speed, std::min(maxspeed, std::fabs(current - goal) + 2), 2 * dt * (std::fabs(speed) + 5));
        current = MoveTowards(current, goal, speed * dt);
        SetAngle(current);
        // MoveTowards returns the goal itself on its last step, so exact comparison works. The
        // first arrival drops the offset, the second ends the loop.
        if (current == goal) {
            if (offset == 0) break;
            offset = 0;
        }
        co_await Engine::NextFrame{};
    }

    if (Engine::GameObject* stop = stopButton.get()) stop->SetActive(false);
    const std::vector<PieceReward>* prizes = Prizes();
    if (prizes && static_cast<size_t>(t) < prizes->size())
        BonusTab::SetReward((*prizes)[static_cast<size_t>(t)].id, (*prizes)[static_cast<size_t>(t)].count, RewardType::Daily);
    if (p) {
        p->daily_reward = Utils::Utils::Get9AM();
        RewardServices::SendNotification(RewardServices::NotiType::noti_daily, (p->daily_reward - Engine::DateTime::Now()).TotalSeconds());
    }
    RewardServices::SaveProfile();
    if (Engine::GameObject* later = nextSpinDaily.get()) later->SetActive(true);
    if (Engine::GameObject* close = closeButton.get()) close->SetActive(true);
    AudioAssistant::Shot("DailySpinBonus");
    co_await Engine::WaitUntil(CPanel::Settled);
    RewardServices::ShowPage(Pages::Reward);
}

bool SpinWheel::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject *wheel = nullptr, *cursor = nullptr, *stop = nullptr, *later = nullptr, *close = nullptr;
    float radius = 180;
    auto* spin = element.AddComponent<SpinWheel>();
    if (!p.Child("wheel", wheel) || !p.Child("cursor", cursor) || !p.Child("stopButton", stop) ||
        !p.Child("nextSpinDaily", later) || !p.Child("closeButton", close) || !p.Number("maxspeed", spin->maxspeed) ||
        !p.Number("accelate", spin->accelate) || !p.Number("radius", radius) || !p.Text("cursorClipName", spin->cursorClipName))
        return false;
    // The other three children may be null, and each use of them checks for that.
    if (!wheel || !stop) return p.Fail("\"wheel\" and \"stopButton\" must name children");
    if (!(spin->maxspeed > 0) || !(spin->accelate > 0)) return p.Fail("\"maxspeed\" and \"accelate\" must be above 0");
    MakeSlots(*wheel, radius);
    spin->wheel = wheel->transform;
    spin->stopButton = stop;
    spin->nextSpinDaily = later;
    spin->closeButton = close;
    if (cursor) {
        // The pointer ticks once per slot: a clip sampled by hand from the wheel's angle.
        auto* clip = cursor->GetComponent<Engine::ClipAnimation>();
        if (!clip) clip = cursor->AddComponent<Engine::ClipAnimation>();
        if (!clip->GetClip(spin->cursorClipName)) clip->clips.push_back({spin->cursorClipName, 1.f, Engine::PanelEffect::Tick, false});
        spin->cursor = clip;
    }
    auto* buttonClips = stop->GetComponent<Engine::ClipAnimation>();
    if (!buttonClips) buttonClips = stop->AddComponent<Engine::ClipAnimation>();
    buttonClips->clips.push_back({kButtonShow, 0.3f, Engine::PanelEffect::Pop, false});
    buttonClips->clips.push_back({kButtonHide, 0.2f, Engine::PanelEffect::Scale, true});
    return true;
}

}  // namespace Kestrel
