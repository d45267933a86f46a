// The coin shop: its catalogue and table, bundle purchases from the booster shop, costume
// rentals and their countdown, and the shop's entries that open from the level they unlock at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time.h"
#include "engine/world.h"
#include "game/profile/user_profile_utils.h"
#include "game/shell/page_names.h"
#include "game/shop/berry_store_purchaser.h"
#include "game/shop/costume_button.h"
#include "tests/shop/shop_kit.h"

namespace ShopTests {
namespace {
namespace Pages = Kestrel::Pages;
using Kestrel::BerryStorePurchaser;
using Kestrel::CostumeButton;

// Element paths begin with the page's name, and both prefixes end in a slash so that an item's
// name can be appended directly.
constexpr const char* kBundles = "StoreBooster/Window/Bundles/";
constexpr const char* kShop = "Shop/Window/";

class Store : public ShopTest {
protected:
    int CoinsShown(const std::string& path) { return std::stoi(Label(path)); }
    // Stacks the shop over the level list, so that the booster shop has a page to return to, then
    // presses the good and waits for the page change to finish. The tests set coins and level
    // before the call, as the pages opened here show them.
    void OpenBoosterShop(const char* item) {
        Show(Pages::LevelList);
        Stack(Pages::Shop);
        Press(std::string(kShop) + (std::string(item) == "spoon" ? "Goods1/Item_" : "Goods2/Item_") + item);
        Settle();
    }
};

// Follows one purchase through the profile in memory, the copy on the device and the counters of
// both pages. Bundle 1 holds 3 spoons for 500 coins, so 600 coins and 1 spoon become 100 and 4.
TEST_F(Store, ThreeSpoonsForFiveHundredCoinsAreSavedAndTheShopComesBack) {
    profile()["coins"] = 600;
    profile()["spoon"] = 1;
    profile().current_level = 10;
    OpenBoosterShop("spoon");
    ASSERT_EQ(ui().CurrentPage, Pages::StoreBooster);
    EXPECT_EQ(Label("StoreBooster/Window/Header/Title"), "Spoon");
    EXPECT_TRUE(Visible(std::string(kBundles) + "Bundle_spoon_0"));
    EXPECT_TRUE(Visible(std::string(kBundles) + "Bundle_spoon_2"));
    EXPECT_FALSE(Visible(std::string(kBundles) + "Bundle_finger_3")) << "only the chosen good's bundles";
    EXPECT_EQ(Label(std::string(kBundles) + "Bundle_spoon_1/Buy/Price"), "500");
    EXPECT_EQ(CoinsShown("StoreBooster/Window/Coins/Count"), 600) << "a counter shown the first time jumps to its number";

    Press(std::string(kBundles) + "Bundle_spoon_1");
    Press(std::string(kBundles) + "Bundle_spoon_1");  // a second press while it returns buys nothing
    EXPECT_EQ(profile().Count("coins"), 100);
    EXPECT_EQ(profile().Count("spoon"), 4);
    EXPECT_EQ(Played("Buy"), 1);
    // The stored profile is read separately because a purchase that changed only the one in memory
    // would pass the two counts above.
    const UserProfile stored = Kestrel::UserProfileUtils::ReadProfileFromDevice();
    EXPECT_EQ(stored.Count("coins"), 100);
    EXPECT_EQ(stored.Count("spoon"), 4);

    // Saved to the cloud, then back to the page the booster shop was opened from.
    EXPECT_TRUE(RunUntil([this] { return ui().CurrentPage == Pages::Shop; }, 2)) << ui().CurrentPage;
    const std::string shopCoins = std::string(kShop) + "Coins/Count";
    fx->RunSeconds(1);
    // After one second the number must lie strictly between the two amounts: 600 would mean that
    // the counter has not started, 100 that it jumped. About a second later it has to stand at
    // exactly 100.
    const int midway = CoinsShown(shopCoins);
    EXPECT_GT(midway, 100) << "the shop's counter, on screen all along, counts down";
    EXPECT_LT(midway, 600);
    fx->RunSeconds(1.1f);
    EXPECT_EQ(CoinsShown(shopCoins), 100);
}

// The price is 500 and the profile has one coin less, so the press must leave coins, goods, sound
// and page as they were.
TEST_F(Store, APurchaseTheCoinsDoNotCoverChangesNothing) {
    profile()["coins"] = 499;
    profile().current_level = 10;
    OpenBoosterShop("spoon");
    Press(std::string(kBundles) + "Bundle_spoon_1");
    Settle();
    EXPECT_EQ(profile().Count("coins"), 499);
    EXPECT_EQ(profile().Count("spoon"), 0);
    EXPECT_EQ(Played("Buy"), 0);
    EXPECT_EQ(ui().CurrentPage, Pages::StoreBooster);
    // The check includes the exact amount: with 499 coins a price of 499 is covered and 500 is
    // not.
    EXPECT_FALSE(StoreAssistant::CanPurchase(500));
    EXPECT_TRUE(StoreAssistant::CanPurchase(499));
    // Taking away -10 would raise the coins from 499 to 509, so the price's sign has to be checked
    // as well as whether the coins cover it.
    EXPECT_FALSE(store().Purchase(-10, "spoon", {})) << "a negative price is no way to coins";
    EXPECT_EQ(profile().Count("coins"), 499);
}

TEST_F(Store, LaterLinesOfAGoodReplaceEarlierOnesAndUnlimitedLivesExtendTheirPeriod) {
    Kestrel::Engine::GameObject* go = fx->world.CreateUIObject("Bundle");
    // The object is switched off before the component is added, so that price and goods can be
    // filled in first. Switching it on then builds dicGoods from the finished list; on an active
    // object the list would still be empty at that point.
    go->SetActive(false);
    auto* bundle = go->AddComponent<BerryStorePurchaser>();
    bundle->seedsCount = 300;
    bundle->goods = {{"spoon", 1}, {"limitlife", 2}, {"spoon", 3}};
    go->SetActive(true);
    // Three lines with two different ids leave two entries. The second spoon line replaces the
    // first, giving 3 and not the sum of 4.
    ASSERT_EQ(bundle->dicGoods.size(), 2u);
    EXPECT_EQ(*bundle->dicGoods.Find("spoon"), 3);

    // The coins equal the price exactly, which must be enough and leaves 0.
    profile()["coins"] = 300;
    profile()["life"] = 1;
    bundle->Purchase();
    EXPECT_EQ(profile().Count("coins"), 0);
    EXPECT_EQ(profile().Count("spoon"), 3);
    EXPECT_EQ(profile().Count("limitlife"), 2);
    // Each unit of limitlife is worth limit_life_time hours, so two units give twice that from
    // now. The exact comparison needs a clock that gives the same time during the purchase and
    // here.
    EXPECT_EQ(profile().end_limit_life_time, DateTime::Now().AddHours(2.0 * parameters().limit_life_time));
    // The purchase also fills the ordinary lives, here from 1 up to the limit.
    EXPECT_EQ(profile().Count("life"), parameters().lifes_limit);
}

// Items are looked up by id, not by name, and case matters: "spoon" is the id and "Spoon" the name
// shown. An id that is not found, the empty one included, gives null, so callers have to check the
// result.
TEST_F(Store, TheCatalogueFindsItemsByTheirId) {
    const StoreAssistant::ItemInfo* spoon = store().GetItemByID("spoon");
    ASSERT_NE(spoon, nullptr);
    EXPECT_EQ(spoon->name, "Spoon");
    EXPECT_EQ(spoon->localization_description(), "item_spoon_description");
    EXPECT_EQ(store().GetItemByID("Spoon"), nullptr);
    EXPECT_EQ(store().GetItemByID(""), nullptr);
    // Every good the catalogue sells comes in bundles of more than one size.
    for (const StoreAssistant::ItemInfo& item : store().items) {
        int sizes = 0;
        // The comparison adds 1 for a bundle of this item and 0 for another one.
        for (const StoreAssistant::Bundle& b : store().bundles) sizes += b.goodId == item.id;
        EXPECT_GE(sizes, 2) << item.id;
    }
    EXPECT_GE(store().costumes.size(), 4u);
}

// Each case is a table with one fault, paired with the beginning of the message it must give. The
// message names the place by list and index, such as bundles[0].goods[0]. Note the different lower
// limits: a count starts at 1, while a price of 0 is allowed.
TEST_F(Store, AShopTableThatCannotBeReadIsRefusedAndTheOldOneKept) {
    const size_t bundles = store().bundles.size();
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"bundles": {}})", "shop: \"bundles\" must be a list"},
        {R"({"bundles": [{"goodId": "spoon", "seedsCount": 5}]})", "bundles[0]: needs a list \"goods\""},
        {R"({"bundles": [{"goodId": "spoon", "seedsCount": 5, "goods": [{"id": "spoon", "count": 0}]}]})",
         "bundles[0].goods[0]: \"count\" must be a whole number, 1 or more"},
        {R"({"bundles": [{"goodId": "spoon", "seedsCount": -1, "goods": [{"id": "spoon", "count": 1}]}]})",
         "bundles[0]: \"seedsCount\" must be a whole number, 0 or more"},
        {R"({"items": [{"id": "spoon"}]})", "items[0]: needs a text \"name\""},
        {R"({"costumes": [{"goodId": "crown", "seedsCount": 5}]})", "costumes[0]: a costume's \"goodId\" begins with \"m_\""},
        {R"({"extraMovesBaseSeed": 2})", "shop: \"extraMovesBaseSeed\" must be a whole number, 5 or more"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(store().LoadTable(c.text, &error)) << c.text;
        // rfind with position 0 matches at the very beginning or not at all, so this tests for a
        // prefix; the message may go on after it.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    }
    // Checked after all the refused loads, so a table that was applied in part before its fault
    // was found would show here. The base price is still 25, not the 2 from the last case.
    EXPECT_EQ(store().bundles.size(), bundles);
    EXPECT_EQ(store().extraMovesBaseSeed, 25);
}

// A rental that still runs is extended from its end, so 2 days left become 2 + days. One that
// ended yesterday counts from now and gives the full days, not one day less.
TEST_F(Store, BuyingACostumeExtendsARunningRentalAndStartsAnEndedOneFromNow) {
    const int days = parameters().costume_day;
    struct Case {
        const char* what;
        double daysLeft;  // 0: never rented
        double expected;
    };
    for (const Case& c : {Case{"2 days left", 2, 2.0 + days}, Case{"ended yesterday", -1, double(days)}, Case{"never rented", 0, double(days)}}) {
        SCOPED_TRACE(c.what);
        // Each case starts with no rentals, so that the end date written by the case before cannot
        // be extended.
        profile().costume.clear();
        if (c.daysLeft != 0) profile().costume["m_pirate"] = DateTime::Now().AddDays(c.daysLeft);
        profile()["coins"] = 500;
        // Each case pays 450 of 500 coins, which leaves 50 whatever the state of the rental.
        EXPECT_TRUE(store().PurchaseCustume(450, "m_pirate", true, true));
        EXPECT_EQ(profile().costume["m_pirate"], DateTime::Now().AddDays(c.expected));
        EXPECT_EQ(profile().Count("coins"), 50);
        EXPECT_EQ(Kestrel::UserProfileUtils::ReadProfileFromDevice().costume["m_pirate"], profile().costume["m_pirate"]);
    }
    // A present for friends costs the coins only; coins that do not cover it buy nothing.
    const DateTime rental = profile().costume["m_pirate"];
    profile()["coins"] = 900;
    // With false as the third argument the coins are taken but the player's own rental stays as it
    // is. The price again equals the coins exactly and leaves 0, so even a price of 1 is refused
    // next.
    EXPECT_TRUE(store().PurchaseCustume(900, "m_pirate", false, true));
    EXPECT_EQ(profile().Count("coins"), 0);
    EXPECT_EQ(profile().costume["m_pirate"], rental);
    EXPECT_FALSE(store().PurchaseCustume(1, "m_pirate", true, true));
    EXPECT_EQ(profile().costume["m_pirate"], rental);
}

TEST_F(Store, TheCostumeLabelCountsDownAndSwitchesItselfOffAtExpiry) {
    EXPECT_EQ(CostumeButton::FormatRemaining(0), "00:00:00:00");
    // The text is days, hours, minutes and seconds, two digits each: 273906 seconds are 3 days, 4
    // hours, 5 minutes and 6 seconds. The days take a third digit when they need it, as the 120
    // days below show.
    EXPECT_EQ(CostumeButton::FormatRemaining(((3 * 24 + 4) * 60 + 5) * 60 + 6), "03:04:05:06");
    EXPECT_EQ(CostumeButton::FormatRemaining(120LL * 86400), "120:00:00:00");

    const std::string card = std::string(kShop) + "Costumes/Costume_m_wizard/";
    // The rental is 1 day, 2 hours, 3 minutes and 4 seconds long, 93784 seconds in all.
    profile().costume["m_wizard"] = DateTime::Now() + TimeSpan::FromSeconds(((24 + 2) * 60 + 3) * 60 + 4);
    Show(Pages::LevelList);
    Stack(Pages::Shop);
    EXPECT_TRUE(Visible(card + "Timer/RemainTime"));
    EXPECT_EQ(Label(card + "Timer/RemainTime"), "01:02:03:04");
    EXPECT_FALSE(Visible(std::string(kShop) + "Costumes/Costume_m_crown/Timer")) << "no rental, no countdown";

    AdvanceClock(TimeSpan::FromSeconds(2));
    // The clock and the frames move separately: the clock went on by 2 seconds, and the frames
    // give the label time to refresh. It drops from 04 to 02, so the 1.1 seconds of frames do not
    // count towards the rental.
    fx->RunSeconds(1.1f);
    EXPECT_EQ(Label(card + "Timer/RemainTime"), "01:02:03:02");

    // With the 2 seconds from before, the clock has now moved 93785 seconds, one more than the
    // rental lasts.
    AdvanceClock(TimeSpan::FromSeconds(((24 + 2) * 60 + 3) * 60 + 3));
    fx->RunSeconds(1.1f);
    EXPECT_FALSE(Visible(card + "Timer/RemainTime"));
    EXPECT_FALSE(Visible(card + "Timer"));
}

TEST_F(Store, ACostumeIsRentedForThePlayerOrOfferedAsAPresentWhenSignedIn) {
    profile()["coins"] = 1000;
    Show(Pages::LevelList);
    Stack(Pages::Shop);
    const std::string crown = std::string(kShop) + "Costumes/Costume_m_crown";
    EXPECT_EQ(Label(crown + "/Buy/Price"), "600");
    // Without a sign-in the press rents the costume for the player at once: 1000 - 600 leaves 400.
    Press(crown);
    EXPECT_EQ(profile().Count("coins"), 400);
    EXPECT_EQ(profile().costume["m_crown"], DateTime::Now().AddDays(parameters().costume_day));
    // The full rental shows as 7 days, so this line also ties the test to a costume_day of 7.
    EXPECT_EQ(Label(crown + "/Timer/RemainTime"), "07:00:00:00");
    EXPECT_EQ(ui().CurrentPage, Pages::Shop);
    Settle();  // the cloud save of the purchase

    SignedIn signedIn;
    Kestrel::SocialState::Install(&signedIn);
    Press(std::string(kShop) + "Costumes/Costume_m_bunny");
    EXPECT_EQ(ui().CurrentPage, Pages::Gift) << "the recipients are chosen there";
    // The chosen costume and its price travel to the gift page in this static field, as no
    // purchase has been made yet.
    EXPECT_EQ(CostumeButton::costumeInfo.goodId, "m_bunny");
    EXPECT_EQ(CostumeButton::costumeInfo.seedsCount, 350);
    EXPECT_EQ(profile().Count("coins"), 400) << "nothing is paid before the recipients are chosen";
    EXPECT_FALSE(profile().AvailableCostume("m_bunny"));
}

// At level 8 the spoon is open while the wand, which needs level 9, is one short. A locked entry
// swaps its Active part for the Inactive one with the level on it, and its button takes no
// presses.
TEST_F(Store, ShopEntriesOpenFromTheLevelTheyUnlockAt) {
    profile().current_level = 8;
    Show(Pages::LevelList);
    Stack(Pages::Shop);
    const std::string spoon = std::string(kShop) + "Goods1/Item_spoon", wand = std::string(kShop) + "Goods1/Item_finger";
    EXPECT_TRUE(Visible(spoon + "/Active"));
    EXPECT_FALSE(Visible(spoon + "/Inactive"));
    EXPECT_FALSE(Visible(wand + "/Active"));
    EXPECT_EQ(Label(wand + "/Inactive/LimitLevel"), "LV.9");
    EXPECT_FALSE(Element(wand)->GetComponent<Kestrel::Engine::Button>()->IsInteractable());
    EXPECT_TRUE(Visible(std::string(kShop) + "Goods2/Item_life/Active")) << "goods without a level are always on sale";
    Press(spoon);
    // The pressed entry leaves its id in this static field, which is how the booster shop can know
    // whose bundles to show.
    EXPECT_EQ(Kestrel::BoosterButton::boosterSelectedId, "spoon");
    Settle();
    EXPECT_EQ(ui().CurrentPage, Pages::StoreBooster);
}

// The booster shop is opened here from a running level rather than from the shop, so closing it
// must lead back to the board and let time run again.
TEST_F(Store, ABoosterBoughtDuringALevelTakesThePlayerBackToTheBoard) {
    profile()["coins"] = 250;
    ASSERT_TRUE(fx->Play(R"(
        R G B Y O
        G B Y O R
        B Y O R G
        Y O R G B
        R R G B Y)", {.number = 10}));
    Settle();
    Press("Field/HudBottom/Boosters/Booster_spoon");  // none left: the booster shop opens on it
    Settle();
    ASSERT_EQ(ui().CurrentPage, Pages::StoreBooster);
    EXPECT_EQ(Kestrel::Engine::Time::timeScale, 0) << "the level waits";
    Press(std::string(kBundles) + "Bundle_spoon_0");
    Settle();
    EXPECT_EQ(profile().Count("spoon"), 1);
    // The bundle of one spoon costs 200, which leaves 50 of the 250 coins.
    EXPECT_EQ(profile().Count("coins"), 50);
    EXPECT_EQ(ui().CurrentPage, Pages::Field);
    EXPECT_EQ(Kestrel::Engine::Time::timeScale, 1);
    EXPECT_EQ(Label("Field/HudBottom/Boosters/Booster_spoon/Active/Owned/Count/Label"), "1");
}

}  // namespace
}  // namespace ShopTests
