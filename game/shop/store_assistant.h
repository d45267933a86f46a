#pragma once
// The coin shop: the catalogue of goods, the bundles they are sold in and the costumes to rent,
// the price check and the purchases. Coins are the inventory item "coins"; a purchase the coins
// do not cover changes nothing.
//
// config/shop.json:
//   {"items":    [{"id": "spoon", "name": "Spoon", "description": "..."}, ...],
//    "bundles":  [{"goodId": "spoon", "seedsCount": 500, "goods": [{"id": "spoon", "count": 3}]}, ...],
//    "costumes": [{"goodId": "m_crown", "name": "Royal crown", "seedsCount": 450}, ...],
//    "extraMovesBaseSeed": 25}
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "game/utils/ordered_table.h"

namespace Kestrel {

class StoreAssistant : public Engine::Component {
public:
    struct ItemInfo {
        std::string name;
        std::string id;
        std::string description;  // in English; players read the phrases of the two keys below
        std::string localization_description() const { return "item_" + id + "_description"; }
        std::string localization_name() const { return "item_" + id + "_name"; }
    };
    struct Goods {
        std::string id;  // inventory item
        int32_t count = 0;
    };
    // One bundle button's goods: later lines of a good replace earlier ones.
    using GoodsTable = OrderedTable<std::string, int32_t>;
    struct Bundle {
        std::string goodId;  // the good it is a bundle of: the booster shop shows a booster's bundles
        int32_t seedsCount = 0;
        std::vector<Goods> goods;
    };
    struct Costume {
        std::string goodId;  // "m_" and a name
        std::string name;
        int32_t seedsCount = 0;
        std::string localization_name() const { return "costume_" + goodId; }
    };

    static inline StoreAssistant* main = nullptr;

    std::vector<ItemInfo> items;
    std::vector<Bundle> bundles;
    std::vector<Costume> costumes;
    // Extra moves at the end of a level: this many coins times the purchases made in the level
    // so far (plus one), for a fifth as many moves.
    int32_t extraMovesBaseSeed = 25;

    void Awake() override;
    void OnDestroy() override;

    // Replaces the tables from the text of config/shop.json. A text that cannot be read, or a row
    // that is incomplete, is refused with the reason and the tables stay as they were.
    bool LoadTable(std::string_view jsonText, std::string* error = nullptr);

    // The first catalogue entry with this id, or none.
    const ItemInfo* GetItemByID(std::string_view id) const;
    const Costume* GetCostume(std::string_view goodId) const;
    // The player's coins cover the price (false without a profile).
    static bool CanPurchase(int64_t seedsCount);
    // Pays and adds every good (unlimited lives also extend their period), saves the inventory,
    // refreshes the counters and plays "Buy". False, changing nothing, when the coins do not cover
    // it or the price is negative.
    bool Purchase(int32_t seedsCount, const std::string& goodId, const GoodsTable& goods);
    // Pays for a costume. For the player (`me`) the rental then runs `costume_day` days longer:
    // from its present end while it runs, else from now. For friends only the coins go. False,
    // changing nothing, when the coins do not cover it.
    bool PurchaseCustume(int32_t seedsCount, const std::string& goodId, bool me, bool log);
};

}  // namespace Kestrel
