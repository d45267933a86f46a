/*
 * Reads the coin shop's catalogue from JSON and carries out purchases against the player's local
 * profile. Loading fills fresh tables through small helpers that throw ReadError at the first bad
 * value, and the component's own tables are replaced only after the whole text has been read. A
 * purchase checks the price, takes the coins, changes the profile and then goes through one shared
 * ending that saves and refreshes the counters. The profile is looked up anew through
 * ProfileAssistant::main for each operation, and without one a purchase is refused.
 */
#include "game/shop/store_assistant.h"

#include <climits>

#include "engine/date_time.h"
#include "engine/json_full.h"
#include "game/profile/item_counter.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/tracking.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {
namespace {
using Engine::Json;

// Carries the message from the reading helpers to the catch in LoadTable. It does not derive from
// std::exception, so a handler for that type would miss it.
struct ReadError {
    std::string message;
};

// The place comes first in the message, as in: bundles[2].goods[0]: "count" must be a whole
// number, 1 or more.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ReadError{where + ": " + what}; }

// An optional text may be missing or empty, but if present with another type it still fails the
// load.
std::string Text(const Json& row, const char* key, const std::string& where, bool required) {
    if (!row.contains(key)) {
        if (required) Fail(where, std::string("needs a text \"") + key + "\"");
        return "";
    }
    if (!row[key].is_string() || (required && row[key].get<std::string>().empty()))
        Fail(where, std::string("\"") + key + "\" must be a text" + (required ? " that is not empty" : ""));
    return row[key].get<std::string>();
}

// The type is tested before the value is read, and the range in 64 bits: 3000000000 is refused
// here instead of being cut down to some other 32-bit number.
int32_t Count(const Json& row, const char* key, const std::string& where, int64_t least) {
    if (!row.contains(key) || !row[key].is_number_integer() || row[key].get<int64_t>() < least ||
        row[key].get<int64_t>() > INT32_MAX)
        Fail(where, std::string("\"") + key + "\" must be a whole number, " + std::to_string(least) + " or more");
    return row[key].get<int32_t>();
}

// A missing list counts as an empty one, so loading a text without "costumes" leaves the shop with
// no costumes. The empty array is static because a reference to it is returned.
const Json& Rows(const Json& doc, const char* key) {
    static const Json none = Json::array();
    if (!doc.contains(key)) return none;
    if (!doc[key].is_array()) Fail("shop", std::string("\"") + key + "\" must be a list");
    return doc[key];
}

const Json& Row(const Json& row, const std::string& where) {
    if (!row.is_object()) Fail(where, "expected an object");
    return row;
}

// Borrowed from the profile assistant, which keeps ownership; null when there is no assistant or
// it has no profile.
UserProfile* Profile() { return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr; }

// What every purchase does once paid.
void Bought() {
    // Used without a check: a purchase gets here only after Profile() gave a profile, which needs
    // the assistant.
    ProfileAssistant::main->SaveUserInventory();
    ItemCounter::RefreshAll();
    AudioAssistant::Shot("Buy");
}
}  // namespace

void StoreAssistant::Awake() { main = this; }

void StoreAssistant::OnDestroy() {
    // Another instance may have taken over in Awake since, and must keep its place.
    if (main == this) main = nullptr;
}

bool StoreAssistant::LoadTable(std::string_view jsonText, std::string* error) {
    Json doc;
    std::string why;
    if (!Engine::ParseJson(jsonText, doc, &why) || !doc.is_object()) {
        // The parser gives no reason when the JSON is well formed but, say, a list, hence the
        // fixed message.
        if (error) *error = why.empty() ? "not a JSON object" : why;
        return false;
    }
    try {
        std::vector<ItemInfo> newItems;
        std::vector<Bundle> newBundles;
        std::vector<Costume> newCostumes;
        // Starts from the present value, so unlike the lists, a text without this key keeps what
        // was set before.
        int32_t base = extraMovesBaseSeed;
        for (size_t i = 0; i < Rows(doc, "items").size(); ++i) {
            const std::string where = "items[" + std::to_string(i) + "]";
            const Json& row = Row(doc["items"][i], where);
            newItems.push_back({Text(row, "name", where, true), Text(row, "id", where, true), Text(row, "description", where, false)});
        }
        for (size_t i = 0; i < Rows(doc, "bundles").size(); ++i) {
            const std::string where = "bundles[" + std::to_string(i) + "]";
            const Json& row = Row(doc["bundles"][i], where);
            // A price of 0 is accepted, while each good in the bundle needs a count of at least 1.
            Bundle b{Text(row, "goodId", where, true), Count(row, "seedsCount", where, 0), {}};
            if (!row.contains("goods") || !row["goods"].is_array() || row["goods"].empty())
                Fail(where, "needs a list \"goods\" of at least one good");
            for (size_t g = 0; g < row["goods"].size(); ++g) {
                const std::string at = where + ".goods[" + std::to_string(g) + "]";
                const Json& line = Row(row["goods"][g], at);
                b.goods.push_back({Text(line, "id", at, true), Count(line, "count", at, 1)});
            }
            newBundles.push_back(std::move(b));
        }
        for (size_t i = 0; i < Rows(doc, "costumes").size(); ++i) {
            const std::string where = "costumes[" + std::to_string(i) + "]";
            const Json& row = Row(doc["costumes"][i], where);
            Costume c{Text(row, "goodId", where, true), Text(row, "name", where, false), Count(row, "seedsCount", where, 0)};
            // Presents tell costumes from other goods by this prefix.
            if (c.goodId.rfind("m_", 0) != 0) Fail(where, "a costume's \"goodId\" begins with \"m_\"");
            newCostumes.push_back(std::move(c));
        }
        // A fifth of the coins is the number of moves, so 5 is the smallest base that still gives
        // a whole move; 25 gives 5.
        if (doc.contains("extraMovesBaseSeed")) base = Count(doc, "extraMovesBaseSeed", "shop", 5);
        // Nothing from here on reads the text, so no ReadError can leave the tables half replaced.
        // Pointers handed out earlier by GetItemByID and GetCostume are invalid afterwards.
        items = std::move(newItems);
        bundles = std::move(newBundles);
        costumes = std::move(newCostumes);
        extraMovesBaseSeed = base;
    } catch (const ReadError& e) {
        if (error) *error = e.message;
        return false;
    }
    return true;
}

// The result points into `items`, so don't keep it across a LoadTable. Loading does not refuse
// duplicate ids; the later ones are simply not found here.
const StoreAssistant::ItemInfo* StoreAssistant::GetItemByID(std::string_view id) const {
    for (const ItemInfo& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

const StoreAssistant::Costume* StoreAssistant::GetCostume(std::string_view goodId) const {
    for (const Costume& c : costumes)
        if (c.goodId == goodId) return &c;
    return nullptr;
}

// A negative price passes as well, since 0 coins are more than -5; the purchases therefore test
// the sign themselves.
bool StoreAssistant::CanPurchase(int64_t seedsCount) {
    const UserProfile* profile = Profile();
    return profile && profile->Count("coins") >= seedsCount;
}

bool StoreAssistant::Purchase(int32_t seedsCount, const std::string& /*goodId*/, const GoodsTable& goods) {
    UserProfile* profile = Profile();
    // With a negative price the subtraction below would hand out coins. All refusals come before
    // the first change to the profile.
    if (!profile || seedsCount < 0 || !CanPurchase(seedsCount)) return false;
    (*profile)["coins"] -= seedsCount;
    // With 800 coins, a bundle of 3 spoons at 500 leaves 300 coins and 3 more spoons.
    for (const auto& [id, count] : goods) {
        (*profile)[id] += count;
        if (id == "limitlife") profile->RefillLimitlifeTime(count);
    }
    Bought();
    for (const auto& [id, count] : goods) Tracking::LogOnScreen("c_item_get", {id, std::to_string(count)});
    return true;
}

bool StoreAssistant::PurchaseCustume(int32_t seedsCount, const std::string& goodId, bool me, bool /*log*/) {
    UserProfile* profile = Profile();
    if (!profile || seedsCount < 0 || !CanPurchase(seedsCount)) return false;
    (*profile)["coins"] -= seedsCount;
    if (me) {
        const int days = ProjectParameters::main ? ProjectParameters::main->costume_day : 7;
        // With 7 costume days, a rental that still has 2 days to run then ends 9 days from now,
        // and one that has run out ends 7 days from now.
        const Engine::DateTime from = profile->AvailableCostume(goodId) ? profile->costume[goodId] : Engine::DateTime::Now();
        profile->costume[goodId] = from.AddDays(days);
    }
    Bought();
    return true;
}

}  // namespace Kestrel
