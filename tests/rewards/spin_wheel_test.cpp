// The daily spin: the wheel speeds up, turns until the stop button is pressed and settles on
// the prize decided at the press, wherever it stood; no prize repeats until every slot was won;
// then the spin waits for 09:00 tomorrow.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/skeleton_animation.h"
#include "engine/ui/rect_transform.h"
#include "game/profile/user_profile_utils.h"
#include "game/rewards/bonus_tab.h"
#include "game/rewards/spin_wheel.h"
#include "game/services/notification_assistant.h"
#include "game/shell/page_names.h"
#include "tests/rewards/rewards_fixture.h"

namespace RewardsTests {
namespace {
using Kestrel::BonusTab;
using Kestrel::SpinWheel;

class Spin : public RewardsTest {
protected:
    SpinWheel* wheel() { return OnPanel<SpinWheel>(Kestrel::Pages::DailySpin); }
    // The condition is tested before each frame, so one that already holds costs no time, and once
    // more after the last frame. Seconds become frames at 60 a second: a limit of 10 allows 600
    // frames, after which the answer is false.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int f = 0; f < int(seconds * 60); ++f) {
            if (done()) return true;
            fx->RunFrames(1);
        }
        return done();
    }
    // One spin from the open page: the stop pressed `turning` seconds after the button shows.
    // The index of the prize won.
    int SpinOnce(float turning) {
        // The spin page must be open and its spin due, otherwise the stop button does not appear.
        // Without a wheel the result is -1, which is no valid index.
        SpinWheel* w = wheel();
        EXPECT_TRUE(w);
        if (!w) return -1;
        EXPECT_TRUE(RunUntil([w] { return w->stopButton->activeSelf(); }, 10)) << "the stop button shows at full speed";
        // The wheel keeps turning for this time, so different values press the button at different
        // angles.
        fx->RunSeconds(turning);
        Press("SpinStop");
        EXPECT_TRUE(RunUntil([this] { return ui().CurrentPage == Kestrel::Pages::Reward; }, 60)) << "the wheel settles";
        // The index of a won prize is appended to the "daily" list, so the last entry belongs to
        // this spin.
        return profile().got_rewards.at("daily").back();
    }
};

TEST_F(Spin, TheWheelSettlesOnThePrizeDecidedAtThePressWhereverItStood) {
    Show(Kestrel::Pages::LevelList);
    const float delays[] = {0.f, 0.37f, 1.23f, 2.71f, 0.05f, 3.3f};
    for (size_t k = 0; k < std::size(delays); ++k) {
        // The earliest possible date makes a spin due at once, so six spins fit into one day
        // without moving the clock.
        profile().daily_reward = DateTime::MinValue();
        // Each spin has a fixed seed of its own, 100 to 105, so a failure can be repeated.
        Kestrel::Engine::Random::InitState(100 + k);
        Show(Kestrel::Pages::DailySpin);
        SpinWheel* w = wheel();
        ASSERT_TRUE(w);
        const int t = SpinOnce(delays[k]);
        ASSERT_GE(t, 0);
        // The slots lie one slot angle apart, starting with slot 0 upright. With 45 degrees to a
        // slot, prize 3 must leave the wheel at 135 degrees, however many whole turns it made
        // before.
        EXPECT_NEAR(w->WheelAngle(), std::fmod(float(t) * SpinWheel::slotAngle, 360.f), 1e-3) << "spin " << k;
        // The prize's slot stands right under the pointer, above the wheel's centre.
        auto* slot = static_cast<Kestrel::Engine::RectTransform*>(w->wheel->GetChild(t));
        auto* centre = static_cast<Kestrel::Engine::RectTransform*>(w->wheel.get());
        EXPECT_NEAR(slot->CanvasRect().center().x, centre->CanvasRect().center().x, 0.5f);
        // The horizontal check alone would also accept the slot at the very bottom, which shares
        // the same x, so the slot must stand clearly above the centre too.
        EXPECT_GT(slot->CanvasRect().center().y, centre->CanvasRect().center().y + 100);
        // The wheel's children and the configured prizes share one index, so the slot under the
        // pointer and the reward handed over have to be the same prize.
        const Kestrel::PieceReward& prize = params().dailyRewards.at(size_t(t));
        EXPECT_EQ(BonusTab::currentReward.itemid, prize.id);
        EXPECT_EQ(BonusTab::currentReward.count, prize.count);
        EXPECT_EQ(BonusTab::currentReward.type, Kestrel::RewardType::Daily);
        Press("BonusClaim");
        Settle();
    }
}

TEST_F(Spin, NoPrizeRepeatsUntilEverySlotWasWon) {
    Show(Kestrel::Pages::LevelList);
    std::set<int> won;
    for (int day = 0; day < SpinWheel::slotCount; ++day) {
        // Each spin makes the wheel wait until nine the next morning, so one second past nine on
        // the following day is the first moment of the next turn, plus a second.
        SetLocalNow(Local(2026, 3, 11 + day, 9, 0, 1));
        Show(Kestrel::Pages::DailySpin);
        const int t = SpinOnce(0.2f * float(day));
        // The insertion reports false when the index is already in the set, which is how a
        // repeated prize shows.
        EXPECT_TRUE(won.insert(t).second) << "slot " << t << " won twice on day " << day;
        Press("BonusClaim");
        Settle();
    }
    EXPECT_EQ(won.size(), size_t(SpinWheel::slotCount));
    SetLocalNow(Local(2026, 3, 30, 9, 0, 1));
    Show(Kestrel::Pages::DailySpin);
    SpinOnce(0.5f);
    // The list of won prizes held every slot before this spin. A size of 1 shows that it was
    // emptied and then received the new prize, not that it simply grew.
    EXPECT_EQ(profile().got_rewards.at("daily").size(), 1u) << "a new cycle starts";
}

TEST_F(Spin, AfterASpinTheWheelWaitsForNineTomorrowAndSaysSo) {
    Show(Kestrel::Pages::LevelList);
    Show(Kestrel::Pages::DailySpin);
    SpinWheel* w = wheel();
    ASSERT_TRUE(w);
    // On a new profile the spin is due at once, so the page opens with the wheel already starting
    // and without the message about the next one.
    EXPECT_FALSE(w->nextSpinDaily->activeSelf());
    EXPECT_FALSE(w->closeButton->activeSelf()) << "no leaving while the wheel turns";
    SpinOnce(0.5f);
    // The clock stands at noon on 10 March, so nine tomorrow is 21 hours away, and the
    // notification's delay should be about 75600 seconds.
    const DateTime nine = Local(2026, 3, 11, 9);
    EXPECT_EQ(profile().daily_reward, nine);
    EXPECT_EQ(Kestrel::UserProfileUtils::ReadProfileFromDevice().daily_reward, nine) << "saved";
    ASSERT_EQ(notifications.pendingByKind.count("noti_daily"), 1u);
    EXPECT_NEAR(notifications.calls.back().delaySeconds, (nine - Now()).TotalSeconds(), 1);
    EXPECT_EQ(notifications.pendingByKind["noti_daily"].text, "A new daily reward is waiting for you!");
    ASSERT_EQ(Tracked("c_scene_dailyreward").size(), 1u);
    EXPECT_EQ(Options(Tracked("c_scene_dailyreward")[0]), (std::vector<std::string>{"level0001", "stop"}));
    Press("BonusClaim");
    Settle();

    // Open again before nine: no spin, only the message.
    Show(Kestrel::Pages::DailySpin);
    // Two seconds are ample for a spin to start if one were wrongly allowed.
    fx->RunSeconds(2);
    EXPECT_TRUE(w->nextSpinDaily->activeSelf());
    EXPECT_FALSE(w->Spinning());
    EXPECT_TRUE(w->closeButton->activeSelf());
    // Nine o'clock comes while the page is open: the wheel starts by itself.
    SetLocalNow(Local(2026, 3, 11, 9, 0, 0));
    // Exactly nine already counts as due, and two frames are enough for the open page to notice
    // it.
    fx->RunFrames(2);
    EXPECT_TRUE(w->Spinning());
    EXPECT_FALSE(w->nextSpinDaily->activeSelf());
}

TEST_F(Spin, WithNotificationsSwitchedOffNoneIsScheduled) {
    Kestrel::NotificationAssistant::main->SetNotificationOn(false);
    // Dropped so that calls made by switching the setting off do not count, only those made by the
    // spin that follows.
    notifications.calls.clear();
    Show(Kestrel::Pages::LevelList);
    Show(Kestrel::Pages::DailySpin);
    SpinOnce(0.1f);
    EXPECT_TRUE(notifications.calls.empty());
}

TEST_F(Spin, ThePointerTicksOncePerSlot) {
    Show(Kestrel::Pages::LevelList);
    // With the next spin a day away the wheel does not turn by itself, so the angles set below
    // stay as they are.
    profile().daily_reward = Now().AddDays(1);
    Show(Kestrel::Pages::DailySpin);
    SpinWheel* w = wheel();
    ASSERT_TRUE(w);
    // The pointer takes its tilt from the wheel's angle when a frame runs, so one frame lies
    // between turning the wheel and reading the pointer.
    auto tilt = [&](float angle) {
        w->wheel->localEulerAngles.z = angle;
        fx->RunFrames(1);
        return w->cursor->transform->localEulerAngles.z;
    };
    for (int slot = 0; slot < 3; ++slot) {
        const float base = float(slot) * SpinWheel::slotAngle;
        // 44 and 89 degrees are one slot apart, so the pointer must stand the same at both.
        EXPECT_NEAR(tilt(base + 44.f), tilt(base + 44.f + 45.f), 1e-3) << "the same in every slot";
        EXPECT_GT(std::fabs(tilt(base + 2.f)), 5.f) << "pushed by the peg";
        // 22.5 degrees is the middle of a 45 degree slot, as far as possible from the pegs on
        // either side, where the pointer must hang straight. Two degrees past the edge it is still
        // tilted by more than 5, in either direction.
        EXPECT_NEAR(tilt(base + 22.5f), 0.f, 1e-3) << "at rest between pegs";
    }
}

}  // namespace
}  // namespace RewardsTests
