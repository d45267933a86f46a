/*
 * Checks that counters and masks on screen follow the player's item counts. The tests write counts
 * straight into the profile, which by itself changes nothing shown; `ItemCounter::RefreshAll` then
 * makes the listening counters and masks read them again. A spoon counter shows its new number at
 * once, while the coins counter moves towards it over about two seconds, so that test also ticks
 * the world between checks.
 */
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/item_counter.h"
#include "game/profile/item_mask.h"
#include "profile_fixture.h"

using namespace Kestrel;

namespace {
constexpr float kStep = 1.f / 60.f;

class ItemDisplayTest : public profile_test::ProfileTest {
protected:
    std::unique_ptr<Engine::World> world;
    ProfileAssistant* pa = nullptr;

    void SetUp() override {
        ProfileTest::SetUp();
        // Comes after the base set-up, which installs the store and clock that the assistant's
        // profile is loaded with.
        world = std::make_unique<Engine::World>();
        pa = world->CreateGameObject("ProfileAssistant")->AddComponent<ProfileAssistant>();
    }
    void TearDown() override {
        // The world goes first, so its components are destroyed while the test store is still
        // installed.
        world.reset();
        ProfileTest::TearDown();
    }
    // Looked up afresh on each call, because tests replace or drop the profile. Not to be called
    // once `local_profile` has been reset.
    UserProfile& profile() { return *pa->local_profile; }

    // A counter as a page template holds it: a label child, shown when the page opens.
    ItemCounter* MakeCounter(const std::string& item, Engine::GameObject** root = nullptr) {
        Engine::GameObject* go = world->CreateUIObject("Counter_" + item);
        // Kept inactive while it is put together, so the item and the label are in place by the
        // time the counter is first shown.
        go->SetActive(false);
        world->CreateUIObject("Label", go->transform)->AddComponent<Engine::Text>();
        auto* c = go->AddComponent<ItemCounter>();
        c->itemID = item;
        if (root) *root = go;
        go->SetActive(true);
        return c;
    }
    std::string Label(ItemCounter* c) { return c->label ? c->label->text : "<no label>"; }
    void RunSeconds(float s) {
        // Adding a half rounds to the nearest frame: 1.05 seconds gives 63 ticks.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) world->Tick(kStep);
    }
};
}  // namespace

TEST_F(ItemDisplayTest, CountersShowTheInventoryAndFollowRefresh) {
    profile()["spoon"] = 3;
    ItemCounter* spoon = MakeCounter("spoon");
    ItemCounter* hand = MakeCounter("hand");
    EXPECT_EQ(Label(spoon), "3");
    EXPECT_EQ(Label(hand), "0");
    EXPECT_FALSE(profile().inventory.count("hand"));  // showing a count adds no item
    profile()["spoon"] = 1;
    EXPECT_EQ(Label(spoon), "3");  // until the refresh
    ItemCounter::RefreshAll();
    EXPECT_EQ(Label(spoon), "1");

    // Taken before the counter is destroyed; exactly one listener fewer shows that it unsubscribed
    // itself.
    size_t listeners = ItemCounter::refresh.size();
    world->DestroyImmediate(hand->gameObject);
    EXPECT_EQ(ItemCounter::refresh.size(), listeners - 1);
    ItemCounter::RefreshAll();  // nothing calls into the destroyed counter

    // With no profile at all a counter falls back to 0 rather than keeping its last number.
    pa->local_profile.reset();
    ItemCounter::RefreshAll();
    EXPECT_EQ(Label(spoon), "0");
}

TEST_F(ItemDisplayTest, CoinsCountToANewAmountOnlyWhileShown) {
    profile()["coins"] = 100;
    Engine::GameObject* go = nullptr;
    ItemCounter* coins = MakeCounter("coins", &go);
    EXPECT_EQ(Label(coins), "100");  // first shown: set directly

    profile()["coins"] = 600;
    ItemCounter::RefreshAll();
    // The refresh only starts the count; the label moves with the ticks that follow.
    EXPECT_EQ(Label(coins), "100");
    RunSeconds(1.f);
    int64_t mid = coins->shown();
    EXPECT_GT(mid, 100);
    EXPECT_LT(mid, 600);
    // Half way from 100 to 600 is 350, and the margin leaves room for where the frames fall.
    EXPECT_NEAR(double(mid), 350, 60);  // half way through an in-out curve
    // With the second already run this makes 2.05, just past the end of the count.
    RunSeconds(1.05f);
    EXPECT_EQ(Label(coins), "600");

    // A change while the page is closed shows at once when it opens again.
    go->SetActive(false);
    profile()["coins"] = 40;
    ItemCounter::RefreshAll();
    go->SetActive(true);
    EXPECT_EQ(Label(coins), "40");

    // A new amount during a count carries on from the number shown.
    profile()["coins"] = 1000;
    ItemCounter::RefreshAll();
    RunSeconds(0.5f);
    // Half a second into the count from 40 to 1000.
    int64_t partWay = coins->shown();
    profile()["coins"] = 0;
    ItemCounter::RefreshAll();
    world->Tick(kStep);
    // The count now heads down to 0 from the number on screen. Starting over from the abandoned
    // target of 1000 would show more than `partWay`.
    EXPECT_LE(coins->shown(), partWay);
    RunSeconds(2.1f);
    EXPECT_EQ(Label(coins), "0");
}

TEST_F(ItemDisplayTest, MasksShowTheirChildrenWhenTheCountComparesAsSet) {
    using Op = ItemMask::ComparisonOperator;
    // The flags give the expected visibility at counts of 1, 2 and 3 against the set value 2;
    // EqualLess, for one, shows at 1 and 2 and hides at 3.
    struct Case {
        Op op;
        int value;
        bool shownAt1, shownAt2, shownAt3;
    } cases[] = {
        {Op::Less, 2, true, false, false},         {Op::Greater, 2, false, false, true},
        {Op::Equal, 2, false, true, false},        {Op::EqualLess, 2, true, true, false},
        {Op::EqualGreater, 2, false, true, true},  {Op::NotEqual, 2, true, false, true},
    };
    for (const Case& c : cases) {
        // The case before left the count at 3.
        profile()["bombs"] = 1;
        Engine::GameObject* go = world->CreateUIObject("Mask");
        go->SetActive(false);
        Engine::GameObject* a = world->CreateUIObject("Badge", go->transform);
        Engine::GameObject* b = world->CreateUIObject("Plus", go->transform);
        auto* mask = go->AddComponent<ItemMask>();
        mask->itemID = "bombs";
        mask->mustBe = c.op;
        mask->value = c.value;
        go->SetActive(true);
        world->Tick(kStep);  // Start subscribes
        EXPECT_EQ(a->activeSelf(), c.shownAt1) << int(c.op);
        EXPECT_EQ(b->activeSelf(), c.shownAt1) << int(c.op);
        profile()["bombs"] = 2;
        ItemCounter::RefreshAll();
        EXPECT_EQ(a->activeSelf(), c.shownAt2) << int(c.op);
        profile()["bombs"] = 3;
        ItemCounter::RefreshAll();
        EXPECT_EQ(b->activeSelf(), c.shownAt3) << int(c.op);
        // Removes this mask before the next case sends its own refreshes.
        world->DestroyImmediate(go);
    }
    // Without a profile the count is 0.
    Engine::GameObject* go = world->CreateUIObject("Mask");
    Engine::GameObject* child = world->CreateUIObject("Badge", go->transform);
    auto* mask = go->AddComponent<ItemMask>();
    mask->itemID = "bombs";
    mask->mustBe = Op::Equal;
    mask->value = 0;
    pa->local_profile.reset();
    // Called directly, so this part needs no tick to subscribe first. The count of 0 equals the
    // set value, so the child shows.
    mask->Refresh();
    EXPECT_TRUE(child->activeSelf());
    Op parsed{};
    // Names are matched without regard to case.
    EXPECT_TRUE(Utils::EnumCommon::TryParse("equalgreater", parsed));
    EXPECT_EQ(parsed, Op::EqualGreater);
}
