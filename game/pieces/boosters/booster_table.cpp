/*
 * Turns the booster config text into two lists of checked rows. Load parses the text, reads each
 * row into local lists through the helpers below, and moves those lists into the shared ones once
 * every row has passed. The helpers report a bad value by throwing, and Load turns that into its
 * error text and a false result, so no exception of this kind leaves it.
 */
#include "game/pieces/boosters/booster_table.h"

#include <set>

#include "engine/json_full.h"
#include "game/utils/enum_common.h"

namespace Kestrel {
namespace {
using Engine::Json;

// Thrown by Fail from any depth of the row readers and caught in Load, which lets the readers
// return plain values instead of passing a status up.
struct ReadError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ReadError{where + ": " + what}; }

// A member name (or the number of one); numbers that name no member are refused.
template <class E>
bool ParseMember(std::string_view text, E& out) {
    // A number can parse without naming a member, so the result is looked up in the list. For a
    // button type, "1" gives Use, while "7" matches none of Page, Use and Tutorial and is refused.
    if (!Utils::EnumCommon::TryParse(text, out)) return false;
    for (const auto& [name, member] : Utils::EnumTraits<E>::members)
        if (member == out) return true;
    return false;
}

// An absent optional text comes back empty, but one that is present with another type is refused
// even when it is optional.
std::string Text(const Json& row, const char* key, const std::string& where, bool required) {
    if (!row.contains(key)) {
        if (required) Fail(where, std::string("needs a text \"") + key + "\"");
        return "";
    }
    if (!row[key].is_string()) Fail(where, std::string("\"") + key + "\" must be a text");
    return row[key].get<std::string>();
}

// The caller checks that the key is present before calling this.
int32_t Level(const Json& row, const char* key, const std::string& where) {
    const Json& v = row[key];
    // The range is tested on the 64-bit value, before narrowing: 3000000000 is refused here
    // instead of being cut down to some other level.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > INT32_MAX)
        Fail(where, std::string("\"") + key + "\" must be a level number, 0 or more");
    return v.get<int32_t>();
}

// Returns a reference into the document, so it must not outlive doc.
const Json& List(const Json& doc, const char* key) {
    if (!doc.contains(key) || !doc[key].is_array()) Fail("boosters", std::string("needs a list \"") + key + "\"");
    return doc[key];
}

BoosterTable::Booster ReadBooster(const Json& row, const std::string& where) {
    if (!row.is_object()) Fail(where, "expected an object");
    BoosterTable::Booster b;
    b.boosterItemId = Text(row, "boosterItemId", where, true);
    b.logic_content = Text(row, "logic_content", where, true);
    if (b.boosterItemId.empty() || b.logic_content.empty())
        Fail(where, "\"boosterItemId\" and \"logic_content\" must not be empty");
    if (row.contains("type")) {
        const std::string type = Text(row, "type", where, true);
        if (!ParseMember(type, b.type)) Fail(where, "unknown button type \"" + type + "\"");
    }
    b.value = Text(row, "value", where, false);
    if (row.contains("limit_level")) b.limit_level = Level(row, "limit_level", where);
    if (row.contains("limitationMask")) {
        const Json& mask = row["limitationMask"];
        if (!mask.is_array()) Fail(where, "\"limitationMask\" must be a list of level limits");
        // A given mask replaces the default of both limits and does not add to it. An empty list
        // is accepted and leaves the booster with no limit, so BoosterList makes no pair for it
        // and does not show it.
        b.limitationMask.clear();
        for (const Json& m : mask) {
            Limitation l{};
            if (!m.is_string() || !ParseMember(m.get<std::string>(), l))
                Fail(where, "\"limitationMask\" holds an unknown level limit");
            b.limitationMask.push_back(l);
        }
    }
    b.icon = Text(row, "icon", where, false);
    return b;
}

BoosterTable::StartBooster ReadStartBooster(const Json& row, const std::string& where) {
    if (!row.is_object()) Fail(where, "expected an object");
    BoosterTable::StartBooster b;
    b.boosterItemId = Text(row, "boosterItemId", where, true);
    if (b.boosterItemId.empty()) Fail(where, "\"boosterItemId\" must not be empty");
    if (row.contains("limit_level")) b.limit_level = Level(row, "limit_level", where);
    if (row.contains("unlockFrom")) b.unlockFrom = Level(row, "unlockFrom", where);
    b.icon = Text(row, "icon", where, false);
    return b;
}
}  // namespace

// The pointer leads into the shared list and holds until the next successful Load replaces that
// list. The same goes for FindStart.
const BoosterTable::Booster* BoosterTable::Find(std::string_view itemId) {
    for (const Booster& b : boosters)
        if (b.boosterItemId == itemId) return &b;
    return nullptr;
}

const BoosterTable::StartBooster* BoosterTable::FindStart(std::string_view itemId) {
    for (const StartBooster& b : startBoosters)
        if (b.boosterItemId == itemId) return &b;
    return nullptr;
}

bool BoosterTable::Load(std::string_view jsonText, std::string* error) {
    Json doc;
    std::string parseError;
    if (!Engine::ParseJson(jsonText, doc, &parseError)) {
        if (error) *error = parseError;
        return false;
    }
    // Rows gather here first, so a failure in the last start booster still leaves both shared
    // lists untouched.
    std::vector<Booster> inLevel;
    std::vector<StartBooster> start;
    try {
        if (!doc.is_object()) Fail("boosters", "expected an object");
        std::set<std::string> seen;
        const Json& rows = List(doc, "boosters");
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string where = "boosters[" + std::to_string(i) + "]";
            inLevel.push_back(ReadBooster(rows[i], where));
            // The insert reports whether the id was new. The row is already in the local list by
            // then, which does no harm because a failure discards that list.
            if (!seen.insert(inLevel.back().boosterItemId).second)
                Fail(where, "\"" + inLevel.back().boosterItemId + "\" has a row already");
        }
        // Ids must be unique within a list, not across the two, so one item may have a row in
        // both.
        seen.clear();
        const Json& startRows = List(doc, "startBoosters");
        for (size_t i = 0; i < startRows.size(); ++i) {
            const std::string where = "startBoosters[" + std::to_string(i) + "]";
            start.push_back(ReadStartBooster(startRows[i], where));
            if (!seen.insert(start.back().boosterItemId).second)
                Fail(where, "\"" + start.back().boosterItemId + "\" has a row already");
        }
    } catch (const ReadError& e) {
        if (error) *error = e.message;
        return false;
    }
    boosters = std::move(inLevel);
    startBoosters = std::move(start);
    // Clears any message left from an earlier call, so an empty error goes with success.
    if (error) error->clear();
    return true;
}

}  // namespace Kestrel
