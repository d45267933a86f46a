/*
 * Builds the shop's cards from the store's tables and registers the builders as page behaviours. A
 * list builder reads its settings from the page description, makes a card for each entry and
 * attaches the component that runs the card from then on. The cards reflect the tables as they are
 * at that moment, so the store must be present and loaded before a page is built, and a later
 * change to the tables does not add or remove cards. Failures are reported by returning false with
 * a reason.
 */
#include "game/shop/shop_views.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/pieces/boosters/booster_table.h"
#include "game/profile/item_counter.h"
#include "game/profile/item_mask.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_build.h"
#include "game/shop/berry_store_purchaser.h"
#include "game/shop/booster_shop_button.h"
#include "game/shop/costume_button.h"
#include "game/shop/extra_moves.h"
#include "game/shop/house_ad_screen.h"
#include "game/shop/store_assistant.h"

namespace Kestrel {
namespace {
using Engine::GameObject;
using Engine::Json;
using Engine::Vector2;
using namespace UIBuild;

constexpr Engine::Color kInk{0.29f, 0.16f, 0.37f, 1};
constexpr Engine::Color kWhiteInk{1, 1, 1, 1};
constexpr Engine::Color kDim{0.25f, 0.22f, 0.32f, 0.8f};

// Lets a frame sprite fill its whole rectangle; with preserveAspect on it would keep its own
// proportions instead.
Engine::Image* Sliced(GameObject* go, const std::string& sprite, bool raycast) {
    Engine::Image* image = AddImage(go, sprite, raycast);
    image->type = Engine::Image::Type::Sliced;
    image->preserveAspect = false;
    return image;
}

// Shows the text as given, for numbers and fixed captions. Phrases that depend on the language go
// through KeyLabel.
Engine::Text* Label(GameObject* go, const std::string& text, int size, Engine::Color color) {
    Engine::Text* t = AddText(go, text, size);
    t->color = color;
    return t;
}

// A label showing the phrase of `key`.
Engine::Text* KeyLabel(GameObject* go, const std::string& key, int size, Engine::Color color) {
    Engine::Text* t = AddLocalizedText(go, key, size);
    t->color = color;
    return t;
}

// The price button of a card: a coin and the price.
Engine::Text* PriceButton(GameObject& card, float width) {
    // The price label is returned, not the button, so that the card's component can write the real
    // price over the "0". The images here are made without raycast, which leaves presses to the
    // back of the card.
    GameObject* buy = Placed(card, "Buy", {0.5f, 0}, {width - 16, 62}, {0, 10});
    Sliced(buy, "UIButtonGreen", false);
    AddImage(Placed(*buy, "Coin", {0, 0.5f}, {40, 40}, {12, 2}), "Coin", false);
    GameObject* price = Placed(*buy, "Price", {1, 0.5f}, {width - 80, 44}, {-10, 2});
    return Label(price, "0", 30, kWhiteInk);
}

struct CardSize {
    float width, height;
};

// size comes in with the builder's defaults. The lower limit matters because the parts subtract
// fixed margins from these numbers, such as 36 from the height of a shop entry, and would be left
// without room on a tiny card.
bool ReadSize(const BehaviourParams& p, CardSize& size) {
    if (!p.Number("width", size.width) || !p.Number("height", size.height)) return false;
    if (size.width < 60 || size.height < 60) return p.Fail("\"width\" and \"height\" must be 60 or more");
    return true;
}

// The back has raycast on, so a press between the card's parts is still caught.
GameObject* Card(GameObject& parent, const std::string& name, CardSize size) {
    GameObject* card = Placed(parent, name, {0.5f, 0.5f}, {size.width, size.height});
    Sliced(Stretched(*card, "Back"), "ShopCard", true);
    return card;
}

// ---- shop entries ------------------------------------------------------------------------------

int32_t UnlockLevel(const std::string& item) {
    // An id found in both tables takes its level from the first lookup. An item in neither gets 0,
    // which sets no real limit.
    if (const BoosterTable::Booster* b = BoosterTable::Find(item)) return b->limit_level;
    if (const BoosterTable::StartBooster* b = BoosterTable::FindStart(item)) return b->limit_level;
    return 0;
}

// Active and Inactive cover the same area, and BoosterShopButton receives both to switch between
// them by level. At the default size of 100 by 130 the body is 130 - 30 - 6 = 94 high, and the
// icon is the smaller of 74 and 80, so 74.
void BuildShopEntry(GameObject& tile, const StoreAssistant::ItemInfo& item, CardSize size) {
    constexpr float kNameHeight = 30;
    const float body = size.height - kNameHeight - 6;
    GameObject* active = Placed(tile, "Active", {0.5f, 0}, {size.width, body});
    const float icon = std::min(size.width - 26, body - 14);
    AddImage(Placed(*active, "Icon", {0.5f, 0.5f}, {icon, icon}, {0, 4}), "Icon_" + item.id, false);
    AddCountBadge(*active);
    GameObject* inactive = Placed(tile, "Inactive", {0.5f, 0}, {size.width, body});
    Sliced(inactive, "ShopCard", true)->color = kDim;
    AddImage(Placed(*inactive, "Lock", {0.5f, 0.5f}, {44, 44}, {0, 14}), "ShopLock", false);
    Engine::Text* level = Label(Placed(*inactive, "LimitLevel", {0.5f, 0.5f}, {size.width, 30}, {0, -24}), "LV.", 22, kWhiteInk);
    KeyLabel(Placed(tile, "Name", {0.5f, 1}, {size.width - 8, kNameHeight}, {0, -6}), item.localization_name(), 18, kInk);

    auto* entry = tile.AddComponent<BoosterShopButton>();
    entry->boosterItemId = item.id;
    // The level is copied here, so the booster tables must be loaded before the page is built.
    entry->limit_level = UnlockLevel(item.id);
    entry->active = active;
    entry->inactive = inactive;
    entry->txtLimitLevel = level;
    ShowItemOn(*active, item.id);
}

bool ShopItemList(GameObject& go, const Json& params, std::string* error) {
    BehaviourParams p(go, params, error);
    CardSize size{100, 130};
    std::vector<std::string> ids;
    if (!p.Texts("items", ids) || !ReadSize(p, size)) return false;
    const StoreAssistant* store = StoreAssistant::main;
    if (!store) return p.Fail("the shop is not installed");
    // An empty list stands for the whole shop, in the store's own order.
    if (ids.empty())
        for (const StoreAssistant::ItemInfo& item : store->items) ids.push_back(item.id);
    // The first unknown id fails the behaviour and is named in the reason. An id listed twice gets
    // two cards of the same name.
    for (const std::string& id : ids) {
        const StoreAssistant::ItemInfo* item = store->GetItemByID(id);
        if (!item) return p.Fail("no item \"" + id + "\" in config/shop.json");
        BuildShopEntry(*Card(go, "Item_" + id, size), *item, size);
    }
    return true;
}

// ---- costumes ----------------------------------------------------------------------------------

void BuildCostumeCard(GameObject& card, const StoreAssistant::Costume& costume, CardSize size) {
    // The picture is a square: at the default width of 150 it measures 134, which puts the name
    // 146 below the top edge. The avatar and the costume fill the same square, so a costume
    // picture has to be drawn to fit over the avatar.
    const float look = size.width - 16;
    GameObject* picture = Placed(card, "Look", {0.5f, 1}, {look, look}, {0, -8});
    AddImage(Stretched(*picture, "Avatar"), "ShopAvatar", false);
    AddImage(Stretched(*picture, "Costume"), "Costume_" + costume.goodId, false);
    KeyLabel(Placed(card, "Name", {0.5f, 1}, {size.width - 8, 30}, {0, -look - 12}), costume.localization_name(), 19, kInk);
    // The label lies inside this frame and not directly on the card, so CostumeButton::Refresh can
    // hide both together when no rental runs.
    GameObject* timer = Placed(card, "Timer", {0.5f, 0}, {size.width - 14, 34}, {0, 82});
    Sliced(timer, "UIBarFrame", false);
    Engine::Text* left = Label(Stretched(*timer, "RemainTime", 2), "", 18, kWhiteInk);
    auto* button = card.AddComponent<CostumeButton>();
    button->goodId = costume.goodId;
    button->seedsCount = costume.seedsCount;
    button->RemainTime = left;
    button->price = PriceButton(card, size.width);
}

bool CostumeList(GameObject& go, const Json& params, std::string* error) {
    BehaviourParams p(go, params, error);
    CardSize size{150, 320};
    if (!ReadSize(p, size)) return false;
    if (!StoreAssistant::main) return p.Fail("the shop is not installed");
    // An empty costume table is no failure; the list just has no cards.
    for (const StoreAssistant::Costume& costume : StoreAssistant::main->costumes)
        BuildCostumeCard(*Card(go, "Costume_" + costume.goodId, size), costume, size);
    return true;
}

// ---- the booster shop --------------------------------------------------------------------------

int32_t UnitsOf(const StoreAssistant::Bundle& b) {
    // Counts the units of the bundle's own good and leaves out the extras: for the good A with A
    // x3, B x2 and A x1 the result is 4. It is 0 when that good is not among the goods.
    int32_t n = 0;
    for (const StoreAssistant::Goods& g : b.goods)
        if (g.id == b.goodId) n += g.count;
    return n;
}

// Of each good sold in several bundles, the bundle with the lowest price for one of it.
std::vector<bool> BestValues(const std::vector<StoreAssistant::Bundle>& bundles) {
    std::map<std::string, std::vector<size_t>> byGood;
    // The indexes of a good stay in table order, which decides ties below.
    for (size_t i = 0; i < bundles.size(); ++i) byGood[bundles[i].goodId].push_back(i);
    std::vector<bool> best(bundles.size(), false);
    for (const auto& [good, rows] : byGood) {
        // A good sold in a single bundle has nothing to be compared with and gets no mark.
        if (rows.size() < 2) continue;
        // Compares the prices for one unit without dividing, by multiplying each price with the
        // other bundle's units, in 64 bits against overflow. For 100 coins for 3 and 180 coins for
        // 6, 180 * 3 = 540 is less than 100 * 6 = 600, so the second is picked. The comparison is
        // strict, so at equal value the earlier bundle stays.
        size_t pick = rows[0];
        for (size_t r : rows)
            if (int64_t(bundles[r].seedsCount) * UnitsOf(bundles[pick]) < int64_t(bundles[pick].seedsCount) * UnitsOf(bundles[r]))
                pick = r;
        // A bundle with no units of its own good has no price for one, so it goes unmarked even
        // when picked.
        best[pick] = UnitsOf(bundles[pick]) > 0;
    }
    return best;
}

void BuildBundleCard(GameObject& card, const StoreAssistant::Bundle& bundle, bool best, CardSize size) {
    // front() requires a bundle with at least one good. The card pictures the first good and its
    // count; further ones are hinted at by a phrase, while the purchaser gets the full list.
    const StoreAssistant::Goods& first = bundle.goods.front();
    // The captions below hang from the icon's size: at a width of 180 the icon is 108, the count
    // sits 144 below the top edge and the phrase for further goods 190 below.
    const float icon = size.width * 0.6f;
    AddImage(Placed(card, "Icon", {0.5f, 1}, {icon, icon}, {0, -34}), "Icon_" + first.id, false);
    Label(Placed(card, "Count", {0.5f, 1}, {size.width, 50}, {0, -icon - 36}), "x" + std::to_string(first.count), 40, kInk);
    if (bundle.goods.size() > 1)
        KeyLabel(Placed(card, "More", {0.5f, 1}, {size.width, 28}, {0, -icon - 82}), "and_more", 18, kInk);
    if (best) {
        // 16 wider than the card and raised by 14, so the ribbon sticks out over the card's edges.
        GameObject* ribbon = Placed(card, "Best", {0.5f, 1}, {size.width + 16, 44}, {0, 14});
        AddImage(ribbon, "ShopRibbon", false)->preserveAspect = false;
        KeyLabel(Stretched(*ribbon, "Caption", 4), "best_value", 22, kWhiteInk);
    }
    auto* purchaser = card.AddComponent<BerryStorePurchaser>();
    purchaser->seedsCount = bundle.seedsCount;
    purchaser->goodId = bundle.goodId;
    purchaser->goods = bundle.goods;
    purchaser->price = PriceButton(card, size.width);
}

bool StoreBoosterTabView(GameObject& go, const Json& params, std::string* error) {
    BehaviourParams p(go, params, error);
    CardSize size{180, 260};
    Engine::Text *title = nullptr, *description = nullptr;
    GameObject *icon = nullptr, *holder = nullptr;
    if (!ReadSize(p, size) || !p.ChildComponent("title", title) || !p.ChildComponent("description", description) ||
        !p.Child("icon", icon) || !p.Child("bundles", holder))
        return false;
    if (!StoreAssistant::main) return p.Fail("the shop is not installed");
    // Without a separate holder the cards go directly onto the tab.
    if (!holder) holder = &go;
    const std::vector<StoreAssistant::Bundle>& bundles = StoreAssistant::main->bundles;
    // best has the same length and order as bundles, so one index serves both.
    const std::vector<bool> best = BestValues(bundles);
    // Cards are made for the bundles of all goods at once, and StoreBoosterTab later shows those
    // of the chosen good. The index in the name keeps several bundles of one good apart, as in
    // "Bundle_A_0" and "Bundle_A_1".
    for (size_t i = 0; i < bundles.size(); ++i)
        BuildBundleCard(*Card(*holder, "Bundle_" + bundles[i].goodId + "_" + std::to_string(i), size), bundles[i], best[i], size);
    auto* tab = go.AddComponent<StoreBoosterTab>();
    tab->title = title;
    tab->description = description;
    tab->icon = icon;
    tab->bundles = holder;
    return true;
}

// ---- inventory display -------------------------------------------------------------------------

bool ItemCounterView(GameObject& go, const Json& params, std::string* error) {
    BehaviourParams p(go, params, error);
    std::string item;
    if (!p.Text("item", item)) return false;
    // A missing setting leaves the text empty too, so this check covers both cases.
    if (item.empty()) return p.Fail("needs a text \"item\"");
    go.AddComponent<ItemCounter>()->itemID = item;
    return true;
}

bool ItemMaskView(GameObject& go, const Json& params, std::string* error) {
    BehaviourParams p(go, params, error);
    // These defaults ask for at least 1 of the item when the settings give no comparison or value.
    std::string item, mustBe = "EqualGreater";
    int value = 1;
    if (!p.Text("item", item) || !p.Text("mustBe", mustBe) || !p.Int("value", value)) return false;
    ItemMask::ComparisonOperator op;
    if (item.empty()) return p.Fail("needs a text \"item\"");
    // op holds no value until TryParse succeeds, so it must not be read before this line.
    if (!Utils::EnumCommon::TryParse(mustBe, op)) return p.Fail("\"mustBe\" names no comparison: \"" + mustBe + "\"");
    ItemMask* mask = AddMask(&go, op, value);
    mask->itemID = item;
    return true;
}
}  // namespace

// A page description refers to a behaviour by these names in its "type", so renaming one here
// breaks the pages that use it. The registration has to happen before such a page is built.
void RegisterShopViews() {
    PageTable::RegisterBehaviour("ItemCounter", ItemCounterView);
    PageTable::RegisterBehaviour("ItemMask", ItemMaskView);
    PageTable::RegisterBehaviour("ShopItemList", ShopItemList);
    PageTable::RegisterBehaviour("CostumeList", CostumeList);
    PageTable::RegisterBehaviour("StoreBoosterTab", StoreBoosterTabView);
    PageTable::RegisterBehaviour("ExtraMoves", ExtraMoves::Build);
    PageTable::RegisterBehaviour("HouseAdPanel", HouseAdPanel::Build);
}

}  // namespace Kestrel
