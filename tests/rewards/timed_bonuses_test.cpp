// The bonuses on timers: the gift box that opens again `hourlyreward_hour` hours later, the
// seven-day login calendar that wraps after its last day, and a life for a video once every
// `refilling_time` minutes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/ui/selectable.h"
#include "game/profile/user_profile_utils.h"
#include "game/rewards/bonus_tab.h"
#include "game/rewards/gift_box_reveal.h"
#include "game/rewards/hourly_bonus.h"
#include "game/rewards/reward_life.h"
#include "game/rewards/week_bonus.h"
#include "game/rewards/week_bonus_tab.h"
#include "game/shell/page_names.h"
#include "tests/rewards/rewards_fixture.h"

namespace RewardsTests {
namespace {
using Kestrel::BonusTab;
using Kestrel::HourlyBonus;
using Kestrel::WeekBonusTab;

class TimedBonuses : public RewardsTest {};

TEST_F(TimedBonuses, TheGiftBoxOpensAgainHoursLaterEvenWithThePageClosed) {
    Show(Kestrel::Pages::LevelList);
    HourlyBonus* box = OnPanel<HourlyBonus>("MapRewards");
    ASSERT_TRUE(box);
    // A new profile has no waiting time yet, so the box can be opened at once and shows its ready
    // state: button, animation and particles on, timer hidden.
    EXPECT_TRUE(box->button->interactable);
    EXPECT_EQ(box->currentAnimation, HourlyBonus::animReady);
    EXPECT_TRUE(box->particles->activeSelf());
    EXPECT_FALSE(box->timer->gameObject->activeSelf());

    Press("OpenHourlyBonus");
    Settle();
    ASSERT_EQ(ui().CurrentPage, Kestrel::Pages::RewardBox);
    const int hours = params().hourlyreward_hour;
    // The wait counts from opening the box, not from claiming the gift. Exact equality is possible
    // because the test clock does not move while frames run.
    EXPECT_EQ(profile().hourly_reward, Now().AddHours(hours));
    ASSERT_EQ(notifications.pendingByKind.count("noti_hourly"), 1u);
    EXPECT_DOUBLE_EQ(notifications.calls.back().delaySeconds, hours * 3600.0);
    EXPECT_EQ(BonusTab::currentReward.type, Kestrel::RewardType::Free);
    auto* reveal = OnPanel<Kestrel::GiftBoxReveal>(Kestrel::Pages::RewardBox);
    ASSERT_TRUE(reveal);
    EXPECT_FALSE(reveal->claim->activeSelf()) << "the box opens first";
    // The claim button appears only after the opening animation, so the player sees the gift
    // before taking it.
    fx->RunSeconds(1.5f);
    EXPECT_TRUE(reveal->Opened());
    EXPECT_TRUE(reveal->claim->activeSelf());
    Press("BonusClaim");
    EXPECT_EQ(achievements().GetCurrentCount("quest_giftbox"), 1);
    Settle();

    // The box on the map goes over to waiting in its periodic check, so a little over a second of
    // frames has to pass.
    fx->RunSeconds(1.1f);
    EXPECT_FALSE(box->button->interactable);
    EXPECT_EQ(box->currentAnimation, HourlyBonus::animIdle);
    EXPECT_TRUE(box->timer->gameObject->activeSelf());
    EXPECT_FALSE(box->particles->activeSelf());
    // The action is run by name although the button is not interactable, so the refusal must come
    // from the action itself.
    Press("OpenHourlyBonus");
    EXPECT_EQ(ui().CurrentPage, Kestrel::Pages::LevelList) << "not yet";

    // The hours pass while the player is elsewhere.
    Show(Kestrel::Pages::Shop);
    // The clock has stood still since the box was opened, so this lands exactly two seconds before
    // it is due. The two seconds added next reach the due time to the tick, which must already
    // count as available.
    Advance(TimeSpan::FromHours(hours) - TimeSpan::FromSeconds(2));
    EXPECT_FALSE(HourlyBonus::Available());
    Advance(TimeSpan::FromSeconds(2));
    EXPECT_TRUE(HourlyBonus::Available());
    Show(Kestrel::Pages::LevelList);
    // Checked straight after the page is shown, without another second of frames: opening the page
    // must refresh the box by itself.
    EXPECT_TRUE(box->button->interactable);
    EXPECT_EQ(box->currentAnimation, HourlyBonus::animReady);
}

TEST_F(TimedBonuses, TheGiftBoxTimerCountsDown) {
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as "1:02:05". After 3700 of them 25
    // are left, and below an hour the hour part disappears, giving "00:25".
    profile().hourly_reward = Now().AddSeconds(3725);
    Show(Kestrel::Pages::LevelList);
    HourlyBonus* box = OnPanel<HourlyBonus>("MapRewards");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->timer->text, "1:02:05");
    Advance(TimeSpan::FromSeconds(3700));
    fx->RunSeconds(1.1f);
    EXPECT_EQ(box->timer->text, "00:25");
}

TEST_F(TimedBonuses, GiftsDoNotRepeatUntilAllWereGiven) {
    Show(Kestrel::Pages::LevelList);
    std::set<int> given;
    const size_t n = params().hourlyRewards.size();
    for (size_t k = 0; k < n; ++k) {
        // Makes the box due again without moving the clock, so all gifts can be drawn one after
        // another.
        profile().hourly_reward = DateTime::MinValue();
        HourlyBonus::OpenHourlyBonus();
        // The index of the gift just given is the last in the "hourly" list. The insertion fails
        // if it came up before, so n gifts without a repeat must be all n of them.
        EXPECT_TRUE(given.insert(profile().got_rewards.at("hourly").back()).second);
        const Kestrel::PieceReward& gift = params().hourlyRewards[size_t(profile().got_rewards.at("hourly").back())];
        EXPECT_EQ(BonusTab::currentReward.itemid, gift.id);
        EXPECT_EQ(BonusTab::currentReward.count, gift.count);
    }
    EXPECT_EQ(given.size(), n);
}

TEST_F(TimedBonuses, TheCalendarPaysEachDayOnceAndWrapsAfterTheSeventh) {
    Show(Kestrel::Pages::LevelList);
    // Six days are already claimed, so the seventh is next and the wrap can be tested with one
    // claim.
    profile().week_reward_count = 6;
    // Starts without unlimited lives, so the ones paid by the last bundle can be told apart from
    // older stock.
    profile()["limitlife"] = 0;
    Show(Kestrel::Pages::WeekReward);
    WeekBonusTab* tab = OnPanel<WeekBonusTab>(Kestrel::Pages::WeekReward);
    ASSERT_TRUE(tab);
    const auto days = AllOnPanel<Kestrel::WeekBonus>(Kestrel::Pages::WeekReward);
    ASSERT_EQ(days.size(), 7u);
    // Exactly the days whose Day() lies below the claimed count carry the stamp.
    for (Kestrel::WeekBonus* d : days) EXPECT_EQ(d->stamp->activeSelf(), d->Day() < 6) << d->Day();
    EXPECT_TRUE(tab->bntClaim->activeSelf());
    EXPECT_FALSE(tab->bntNextDaily->activeSelf());

    const Kestrel::BundleReward& last = params().weekRewards.at(6);
    // The stock before the claim is kept, so each piece is checked by what was added and not by
    // what a new profile happens to hold.
    std::map<std::string, int> before;
    for (const auto& piece : last.bundle) before[piece.id] = profile().Count(piece.id);
    // The second press comes at once, while the first payment may still be animating, and must add
    // nothing: the stock below has to grow by one bundle, not two.
    Press("WeekClaim");
    Press("WeekClaim");
    // Everything is paid at once, also what is still flying when the page is closed.
    Show(Kestrel::Pages::LevelList);
    for (const auto& piece : last.bundle) EXPECT_EQ(profile().Count(piece.id), before[piece.id] + piece.count) << piece.id;
    // The count goes from 6 to 7 and wraps to 0, so the next claim pays the first day's bundle
    // again.
    EXPECT_EQ(profile().week_reward_count, 0) << "day 7 wraps to day 1";
    EXPECT_EQ(profile().week_reward, Local(2026, 3, 11, 9));
    // Read back from the device to show that both the wrapped count and the payment were saved,
    // not just changed in memory.
    const Kestrel::UserProfile stored = Kestrel::UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(stored.week_reward_count, 0);
    EXPECT_EQ(stored.Count("coins"), profile().Count("coins"));
    EXPECT_EQ(notifications.pendingByKind.count("noti_daily"), 1u);
    // The last bundle holds unlimited lives: they last their time, not a moment.
    EXPECT_EQ(profile().end_limit_life_time, Now().AddHours(params().limit_life_time));

    // Opened again on the same day the page offers no claim, and the wrapped count of 0 leaves all
    // seven days without a stamp.
    Show(Kestrel::Pages::WeekReward);
    EXPECT_FALSE(tab->bntClaim->activeSelf());
    EXPECT_TRUE(tab->bntNextDaily->activeSelf());
    for (Kestrel::WeekBonus* d : days) EXPECT_FALSE(d->stamp->activeSelf()) << "a new week starts";
    // Exactly nine is already due. The page is open and stays open, so the claim button has to
    // come back through the page's own check.
    SetLocalNow(Local(2026, 3, 11, 9, 0, 0));
    fx->RunSeconds(1.1f);
    EXPECT_TRUE(tab->bntClaim->activeSelf()) << "checked every second";
    const int coins = profile().Count("coins");
    Press("WeekClaim");
    // The first day's first piece is expected to be coins, so the coins must rise by its count,
    // and the claimed days go from 0 to 1.
    EXPECT_EQ(profile().Count("coins"), coins + params().weekRewards.at(0).bundle.at(0).count);
    EXPECT_EQ(profile().week_reward_count, 1);
}

TEST_F(TimedBonuses, ADayShowsItsBundle) {
    // Two days are claimed, so the second one, at index 1, must carry its stamp.
    profile().week_reward_count = 2;
    Show(Kestrel::Pages::WeekReward);
    Kestrel::WeekBonus* day2 = AllOnPanel<Kestrel::WeekBonus>(Kestrel::Pages::WeekReward).at(1);
    const Kestrel::BundleReward& bundle = params().weekRewards.at(1);
    int shownSlots = 0;
    // A day has a row of slots, and those without a piece are switched off. Only visible slots
    // advance the counter, so the first visible slot is compared with the first piece even if a
    // hidden one stands before it. More visible slots than pieces would make at() throw.
    for (int i = 0; i < day2->items->childCount(); ++i) {
        Kestrel::Engine::Transform* slot = day2->items->GetChild(i);
        if (!slot->gameObject->activeSelf()) continue;
        const Kestrel::PieceReward& piece = bundle.bundle.at(size_t(shownSlots++));
        EXPECT_EQ(slot->Find("txtCount")->gameObject->GetComponent<Kestrel::Engine::Text>()->text, "x " + std::to_string(piece.count));
        // A slot holds a child for its piece, named after the piece's id, and that child must be
        // the one switched on.
        EXPECT_TRUE(slot->Find(piece.id)->gameObject->activeSelf()) << piece.id;
    }
    // Catches the opposite case, a piece of the bundle that no slot shows.
    EXPECT_EQ(shownSlots, int(bundle.bundle.size()));
    EXPECT_EQ(day2->label->text, "Day 2");
    EXPECT_TRUE(day2->stamp->activeSelf()) << "claimed already";
}

TEST_F(TimedBonuses, ALifeForAVideoComesAgainOnlyAfterTheRefillingTime) {
    EXPECT_TRUE(Kestrel::RewardLife::Available());
    // The offer is created on its own object, so the reward is tested without opening the page
    // that offers the video.
    Kestrel::Engine::GameObject* go = fx->world.CreateGameObject("Offer");
    auto* offer = go->AddComponent<Kestrel::RewardLife>();
    profile()["life"] = 2;
    // Called directly in place of a finished video. One call gives one life, 2 to 3, counts once
    // for the achievement and starts the wait.
    offer->GiveLife();
    EXPECT_EQ(profile().Count("life"), 3);
    EXPECT_EQ(achievements().GetCurrentCount("video_getlife"), 1);
    EXPECT_EQ(profile().next_life_time_ads, Now().AddMinutes(params().refilling_time));
    // One second short of the wait the offer is still closed, and the second added next opens it.
    // With a wait of 30 minutes that is no at 29:59 and yes at 30:00.
    Advance(TimeSpan::FromMinutes(params().refilling_time) - TimeSpan::FromSeconds(1));
    EXPECT_FALSE(Kestrel::RewardLife::Available());
    Advance(TimeSpan::FromSeconds(1));
    EXPECT_TRUE(Kestrel::RewardLife::Available());
}

}  // namespace
}  // namespace RewardsTests
