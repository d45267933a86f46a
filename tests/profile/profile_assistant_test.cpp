/*
 * Checks how the player's profile is loaded, saved, cleared and first filled, and how lives come
 * back with time. The assistant reads the stored preferences as its component is created, so tests
 * that need a certain start write them before `Create`. The life clock runs as a coroutine driven
 * by world ticks, but it compares stored refill times with the device clock, so waiting in a test
 * has to move both. A listener on the item refresh counts how often the display is told to update.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/game_object.h"
#include "engine/world.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/profile_text.h"
#include "game/profile/project_parameters.h"
#include "game/profile/item_counter.h"
#include "profile_fixture.h"

using namespace Kestrel;
using Engine::DateTime;
using Engine::TimeSpan;
using K = ProfileKeys;

namespace {
constexpr float kStep = 1.f / 60.f;

class ProfileAssistantTest : public profile_test::ProfileTest {
protected:
    std::unique_ptr<Engine::World> world;
    ProjectParameters* params = nullptr;
    int refreshes = 0;
    RefreshNotification::Token token = 0;

    void SetUp() override {
        ProfileTest::SetUp();
        world = std::make_unique<Engine::World>();
        params = world->CreateGameObject("ProjectParameters")->AddComponent<ProjectParameters>();
        token = ItemCounter::refresh.AddListener([this] { ++refreshes; });
    }
    void TearDown() override {
        // The notification is shared by the whole process and the listener captures `this`, so it
        // may not outlive the test.
        ItemCounter::refresh.RemoveListener(token);
        world.reset();
        ProfileTest::TearDown();
    }
    // Left for each test to call, since what the store holds at this moment decides the profile.
    ProfileAssistant* Create() {
        return world->CreateGameObject("ProfileAssistant")->AddComponent<ProfileAssistant>();
    }
    // Game time and the device clock move together.
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the tick, so routines run by the tick see the new time.
            AdvanceClock(TimeSpan::FromSeconds(1.0 / 60));
            world->Tick(kStep);
        }
    }
    void RunSeconds(double seconds) { RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
    // Has effect only before `Create`, as it writes the stored text and not a live profile. Two
    // lives are stored as {"life":2}.
    static void StoreLives(int lives, DateTime next) {
        KestrelPrefs::SetString(K::keyInventory, "{\"life\":" + std::to_string(lives) + "}");
        KestrelPrefs::SetString(K::keyNextLifeTime, ProfileText::TimeCodeText(next));
    }
};
}  // namespace

TEST_F(ProfileAssistantTest, LoadsOnCreationAndSavesOnEveryPageChange) {
    KestrelPrefs::SetString(K::keyCurrentLevel, "8");
    ProfileAssistant* pa = Create();
    EXPECT_EQ(ProfileAssistant::main, pa);
    ASSERT_TRUE(pa->local_profile);
    EXPECT_EQ(pa->local_profile->current_level, 8);

    (*pa->local_profile)["coins"] = 75;
    ProfileAssistant::OnPageShown("Map");
    EXPECT_EQ(KestrelPrefs::GetString(K::keyInventory), R"({"coins":75})");
    // A page change does more than set the keys: it also saves the store, leaving nothing unsaved.
    EXPECT_FALSE(Engine::KeyValueStore::main().dirty());

    world->DestroyImmediate(pa->gameObject);
    EXPECT_EQ(ProfileAssistant::main, nullptr);
    ProfileAssistant::OnPageShown("Map");  // nobody to save: nothing happens
}

TEST_F(ProfileAssistantTest, SeventyMinutesAwayRefillsThreeLivesAtOnce) {
    StoreLives(2, Now().AddMinutes(-70));
    KestrelPrefs::SetInt(K::keyFirstPass, 1);
    ProfileAssistant* pa = Create();
    pa->StartCoroutine(pa->LifeSystemRoutine());  // the first pass runs at once
    EXPECT_EQ(pa->local_profile->Count("life"), 5);
    EXPECT_EQ(refreshes, 3);  // one per life: -70, -40 and -10 minutes
    // Thirty minutes after the refill at -10 would be +20, but the lives are full by then, so the
    // next time is set a whole interval from now.
    EXPECT_EQ(pa->local_profile->next_life_time, Now().AddMinutes(30));
    // -1 says that there is nothing to refill.
    EXPECT_EQ(pa->GetTotalRefillingTime(), -1);

    // Over the maximum (an advert while full): back to the maximum within a second.
    (*pa->local_profile)["life"] = 6;
    RunSeconds(1);
    EXPECT_EQ(pa->local_profile->Count("life"), 5);
}

TEST_F(ProfileAssistantTest, ASpentLifeComesBackOneIntervalLater) {
    ProfileAssistant* pa = Create();
    (*pa->local_profile)["life"] = 5;
    pa->StartCoroutine(pa->LifeSystemRoutine());
    // Time passes with full lives first, so the refill time has to keep moving ahead; otherwise
    // the life spent next would come back too early.
    RunSeconds(10.5);
    (*pa->local_profile)["life"] -= 1;  // the first swap of a level
    DateTime spent = Now();
    EXPECT_NEAR(pa->GetTotalRefillingTime(), 30 * 60, 1);
    DateTime back = DateTime::MinValue();
    // The bound is 31 minutes of frames at 60 a second, one minute more than the refill needs, so
    // a life that never returns fails the test instead of hanging it. Zero ticks stand for not
    // back yet.
    for (int frame = 0; frame < 31 * 60 * 60 && back.Ticks() == 0; ++frame) {
        RunFrames(1);
        if (pa->local_profile->Count("life") == 5) back = Now();
    }
    ASSERT_NE(back.Ticks(), 0);
    EXPECT_NEAR((back - spent).TotalSeconds(), 30 * 60, 1);
}

TEST_F(ProfileAssistantTest, TimeToFullLives) {
    ProfileAssistant* pa = Create();
    UserProfile& p = *pa->local_profile;
    p["life"] = 5;
    EXPECT_EQ(pa->GetTotalRefillingTime(), -1);
    p["life"] = 3;
    p.next_life_time = Now().AddMinutes(10);
    // Two lives are missing: the first is due in 600 seconds and the second one interval of 1800
    // later, 2400 in all.
    EXPECT_EQ(pa->GetTotalRefillingTime(), 30 * 60 + 600);
    p["life"] = 4;
    p.next_life_time = Now().AddSeconds(-5.5);  // the clock has not caught up yet
    // One life is missing, so only the time to the next refill counts: -5.5 seconds, cut towards
    // zero to -5. An overdue time is not raised to 0.
    EXPECT_EQ(pa->GetTotalRefillingTime(), -5);
}

TEST_F(ProfileAssistantTest, UnlimitedLivesHoldTheLivesUntilTheirEnd) {
    StoreLives(1, Now().AddMinutes(20));
    ProfileAssistant* pa = Create();
    UserProfile& p = *pa->local_profile;
    p["limitlife"] = 1;
    p.end_limit_life_time = Now().AddSeconds(2.5);
    pa->StartCoroutine(pa->LifeSystemRoutine());
    EXPECT_EQ(p.Count("life"), 5);  // filled when the clock starts
    p["life"] = 2;
    // Still inside the 2.5 seconds of unlimited lives; the next second takes the clock to 3.2 and
    // past their end.
    RunSeconds(2.2);
    EXPECT_EQ(p.Count("limitlife"), 1);
    EXPECT_EQ(p.Count("life"), 2);  // no refill accounting while unlimited
    RunSeconds(1);
    EXPECT_EQ(p.Count("limitlife"), 0);
    EXPECT_EQ(refreshes, 1);
    // Normal refilling resumes from the stored next refill time.
    AdvanceClock(TimeSpan::FromMinutes(20));
    RunSeconds(1);
    EXPECT_EQ(p.Count("life"), 3);
}

TEST_F(ProfileAssistantTest, TheClockFollowsAReplacedProfile) {
    ProfileAssistant* pa = Create();
    pa->StartCoroutine(pa->LifeSystemRoutine());
    RunSeconds(1);
    auto fresh = std::make_unique<UserProfile>();
    (*fresh)["life"] = 1;
    fresh->next_life_time = Now().AddSeconds(-1);
    // The assignment destroys the old profile while the routine is running, so the routine must
    // look up `local_profile` on each pass and not hold on to a reference. The new profile's
    // refill was due a second ago, which takes it from 1 life to 2.
    pa->local_profile = std::move(fresh);  // a cloud download
    RunSeconds(1);
    EXPECT_EQ(pa->local_profile->Count("life"), 2);
}

TEST_F(ProfileAssistantTest, StartingInventoryOnlyAddsWhatIsMissing) {
    ProfileAssistant* pa = Create();
    (*pa->local_profile)["coins"] = 20;
    // One entry for each rule: coins are held already and stay at 20, the empty name is skipped, a
    // count that is not a number is skipped with a warning, and spoon and hand are added.
    pa->firstStartInventory = R"({"coins":500,"spoon":2,"":4,"finger":"x","hand":1})";
    pa->InventoryRefresh();
    EXPECT_EQ(pa->local_profile->inventory,
              (std::map<std::string, int, std::less<>>{{"coins", 20}, {"hand", 1}, {"spoon", 2}}));
    EXPECT_TRUE(Warned("'finger'"));
    pa->firstStartInventory = "{oops";
    pa->InventoryRefresh();
    EXPECT_TRUE(Warned("firstStartInventory"));
    // Text that does not parse leaves the inventory as it was, with its three items.
    EXPECT_EQ(pa->local_profile->inventory.size(), 3u);
}

TEST_F(ProfileAssistantTest, FirstStartGrantsOnceAcrossRestarts) {
    params->mapBonusRewards = {{5, "coins", 50, RewardType::Level}, {12, "spoon", 1, RewardType::Level}};
    ProfileAssistant* pa = Create();
    pa->firstStartInventory = R"({"coins":500,"spoon":2})";
    // Level 5's reward is already marked; the start must keep that mark and add only the missing
    // entry for level 12, as 0.
    pa->local_profile->mapReward[5] = 1;
    pa->StartCoroutine(pa->OnProfileStart());
    EXPECT_TRUE(pa->LifeClockRunning());
    EXPECT_EQ(pa->local_profile->Count("coins"), 500);
    // The lives come from the first start itself, as the starting inventory above names none.
    EXPECT_EQ(pa->local_profile->Count("life"), 5);
    EXPECT_EQ(pa->local_profile->mapReward, (std::map<int, int>{{5, 1}, {12, 0}}));
    EXPECT_EQ(KestrelPrefs::GetInt(K::keyFirstPass), 1);
    EXPECT_FALSE(Engine::KeyValueStore::main().dirty());  // grant and marker saved together

    // Play on, then start again in the same run and after a restart: nothing more is granted.
    (*pa->local_profile)["coins"] -= 200;
    (*pa->local_profile)["life"] = 2;
    // A refill time well ahead keeps the life clock from adding a life, so the 2 lives expected
    // after the restart can be told from a second grant.
    pa->local_profile->next_life_time = Now().AddMinutes(25);
    pa->StartCoroutine(pa->OnProfileStart());
    EXPECT_EQ(pa->RunningRoutineCount(), 1u);  // still the one clock
    // The next assistant loads from the store, so the spent coins have to be written before this
    // one is destroyed.
    pa->SaveUserInventory();
    world->DestroyImmediate(pa->gameObject);

    pa = Create();
    pa->firstStartInventory = R"({"coins":500,"spoon":2,"rainbow":1})";  // a later build adds an item
    pa->StartCoroutine(pa->OnProfileStart());
    // 500 less the 200 spent. Items already held are left alone on a later start, while the newly
    // listed one is still added.
    EXPECT_EQ(pa->local_profile->Count("coins"), 300);
    EXPECT_EQ(pa->local_profile->Count("life"), 2);
    EXPECT_EQ(pa->local_profile->Count("rainbow"), 1);
}

TEST_F(ProfileAssistantTest, ClearDataLeavesOnlyAFreshDefaultProfile) {
    ProfileAssistant* pa = Create();
    (*pa->local_profile)["coins"] = 900;
    pa->local_profile->current_level = 31;
    pa->local_profile->score[30] = 1000;
    pa->SaveUserInventory();
    KestrelPrefs::SetInt(K::keyFirstPass, 1);
    KestrelPrefs::SetString("set_Music", "False");
    pa->ClearData();
    EXPECT_EQ(pa->local_profile->current_level, 1);
    EXPECT_TRUE(pa->local_profile->inventory.empty());
    EXPECT_EQ(refreshes, 1);
    // The whole set of keys is compared, so anything left over fails: the music setting, the
    // score, the first-start mark. An empty inventory has no key of its own either.
    std::set<std::string> keys;
    for (const auto& [k, v] : Engine::KeyValueStore::main().entries()) keys.insert(k);
    std::set<std::string> expected;
    for (auto k : {K::keyCurrentLevel, K::keyMovesPoint, K::keyTournamentTurn, K::keyAgreeTermsVersion,
                   K::keyWeekRewardCount, K::keyLastSave, K::keyNextLifeTime, K::keyEndLimitLifeTime,
                   K::keyNextLifeTimeAds, K::keyNextPauseTimeAds, K::keyDailyReward, K::keyWeekReward,
                   K::keyHourlyReward, K::keyNextQuestTime, K::keyDoneQuest, K::keyFacebookID, K::keyRateItTime,
                   K::keyInstallDate})
        expected.emplace(k);
    EXPECT_EQ(keys, expected);
    EXPECT_FALSE(Engine::KeyValueStore::main().dirty());
}

TEST_F(ProfileAssistantTest, UnlockAllLevelsTakesTheStoredProfileLive) {
    ProfileAssistant* pa = Create();
    // Written after the assistant has loaded, so the live profile does not know of level 40 until
    // the call below reads the store.
    KestrelPrefs::SetString(K::keyCurrentLevel, "40");
    pa->UnlockAllLevels();
    EXPECT_EQ(pa->local_profile->current_level, 40);
    EXPECT_NE(KestrelPrefs::GetString(K::keyLastSave), "");
    EXPECT_FALSE(Engine::KeyValueStore::main().dirty());
}

TEST_F(ProfileAssistantTest, ShippedStartingInventory) {
    ProfileAssistant* pa = Create();
    // Without the shipped content the ranges below would have nothing to check, so a failed load
    // ends the test here.
    ASSERT_TRUE(pa->LoadFromContent());
    pa->InventoryRefresh();
    const UserProfile& p = *pa->local_profile;
    EXPECT_GE(p.Count("coins"), 100);
    for (const char* booster : {"spoon", "finger", "shaker", "hand", "bombs", "rainbow", "ladybird", "move", "time"}) {
        // An item absent from the inventory counts as 0, so a booster dropped from the content
        // fails here.
        EXPECT_GE(p.Count(booster), 1) << booster;
        EXPECT_LE(p.Count(booster), 2) << booster;
    }
}
