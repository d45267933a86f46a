/*
 * Turns the map's JSON text into a MapLayout, or into one message telling where the text is wrong.
 * Small readers each fetch and check one value and throw ReadError through Fail. ReadLocation and
 * MapLayout::Read build on them and pass down a path such as "locations.forest.tiles[2].rect", so
 * that the message names the spot. Read catches the exception itself, and it fills a local layout
 * that is handed to the caller only when every check has passed.
 */
#include "game/map/map_layout.h"

#include <cmath>

#include "engine/json_full.h"

namespace Kestrel {
namespace {
using Engine::Json;

// Carries the finished message, path first, from Fail to the catch in MapLayout::Read.
struct ReadError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& where, const std::string& why) { throw ReadError{where + ": " + why}; }

// Returns a reference into `o`, not a copy, so the result is valid only as long as the parsed
// document. A value that is not an object fails with the same message as a missing key.
const Json& Member(const Json& o, const char* key, const std::string& where) {
    if (!o.is_object() || !o.contains(key)) Fail(where, std::string("needs \"") + key + "\"");
    return o[key];
}

// An empty string fails like a wrong type, so callers can count on at least one character.
std::string Text(const Json& o, const char* key, const std::string& where) {
    const Json& v = Member(o, key, where);
    if (!v.is_string() || v.get<std::string>().empty()) Fail(where, std::string("\"") + key + "\" must be a name");
    return v.get<std::string>();
}

float Number(const Json& v, const std::string& where) {
    if (!v.is_number()) Fail(where, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) Fail(where, "expected a finite number");
    return static_cast<float>(d);
}

// The length must match exactly, because callers index the result without checking it: p[1] for a
// point, r[3] for a rectangle.
std::vector<float> Numbers(const Json& v, size_t count, const std::string& where) {
    if (!v.is_array() || v.size() != count) Fail(where, "expected " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const Json& x : v) out.push_back(Number(x, where));
    return out;
}

Engine::Vector2 Point(const Json& v, const std::string& where) {
    const std::vector<float> p = Numbers(v, 2, where);
    return {p[0], p[1]};
}

// Only the size is restricted; x and y may be negative, as a tile reaching left of the location's
// centre needs. [-5, 0, 10, 8] passes and [0, 0, 10, 0] fails.
Engine::Rect RectOf(const Json& v, const std::string& where) {
    const std::vector<float> r = Numbers(v, 4, where);
    if (r[2] <= 0 || r[3] <= 0) Fail(where, "a rectangle needs a width and a height above 0");
    return {r[0], r[1], r[2], r[3]};
}

// Reads the required members before the optional ones and stops at the first fault, so one message
// is reported even if several things are wrong.
MapLocationLayout ReadLocation(const std::string& name, const Json& o) {
    const std::string at = "locations." + name;
    MapLocationLayout l;
    l.name = name;
    l.size = Point(Member(o, "size", at), at + ".size");
    if (l.size.x <= 0 || l.size.y <= 0) Fail(at + ".size", "must be above 0");
    const Json& tiles = Member(o, "tiles", at);
    if (!tiles.is_array() || tiles.empty()) Fail(at + ".tiles", "expected a list of pictures");
    for (size_t i = 0; i < tiles.size(); ++i) {
        const std::string t = at + ".tiles[" + std::to_string(i) + "]";
        l.tiles.push_back({Text(tiles[i], "sprite", t), RectOf(Member(tiles[i], "rect", t), t + ".rect")});
    }
    l.previousConnector = Point(Member(o, "previousConnector", at), at + ".previousConnector");
    l.nextConnector = Point(Member(o, "nextConnector", at), at + ".nextConnector");
    // Equal heights fail too, so the climb from one connector to the other is above zero: 0 and 12
    // pass, 12 and 12 do not.
    if (l.nextConnector.y <= l.previousConnector.y) Fail(at, "the next connector must lie above the previous one");
    const Json& locators = Member(o, "locators", at);
    // Unlike the tiles, this list may be empty: a location can do without level buttons.
    if (!locators.is_array()) Fail(at + ".locators", "expected a list of points");
    for (size_t i = 0; i < locators.size(); ++i) l.locators.push_back(Point(locators[i], at + ".locators[" + std::to_string(i) + "]"));
    l.background = Text(o, "background", at);
    // When the key is left out the optional stays empty; when it is there but malformed, the whole
    // layout is refused.
    if (o.contains("gateway")) l.gateway = Point(o["gateway"], at + ".gateway");
    if (o.contains("comingSoonText")) l.comingSoonText = RectOf(o["comingSoonText"], at + ".comingSoonText");
    if (o.contains("decorations")) {
        const Json& d = o["decorations"];
        if (!d.is_array()) Fail(at + ".decorations", "expected a list");
        for (size_t i = 0; i < d.size(); ++i) {
            const std::string w = at + ".decorations[" + std::to_string(i) + "]";
            l.decorations.push_back({Text(d[i], "sprite", w), Point(Member(d[i], "at", w), w + ".at"),
                                     Point(Member(d[i], "size", w), w + ".size")});
        }
    }
    return l;
}
}  // namespace

// The map's std::less<> allows a lookup by string_view without building a string. The pointer is
// valid only while the layout keeps that entry.
const MapLocationLayout* MapLayout::Find(std::string_view name) const {
    auto it = locations.find(name);
    return it == locations.end() ? nullptr : &it->second;
}

// `error` may be null, and it is left untouched on success.
bool MapLayout::Read(std::string_view text, MapLayout& out, std::string* error) {
    Json doc;
    std::string parseError;
    if (!Engine::ParseJson(text, doc, &parseError)) {
        if (error) *error = parseError;
        return false;
    }
    try {
        MapLayout m;
        if (!doc.is_object()) Fail("map", "expected an object");
        if (doc.contains("pixelsPerUnit")) m.pixelsPerUnit = Number(doc["pixelsPerUnit"], "pixelsPerUnit");
        const Json& base = Member(doc, "baseLocations", "map");
        if (!base.is_array() || base.empty()) Fail("baseLocations", "expected a list of location names");
        for (const Json& b : base) {
            if (!b.is_string()) Fail("baseLocations", "expected names");
            m.baseLocations.push_back(b.get<std::string>());
        }
        m.startLocation = Text(doc, "startLocation", "map");
        m.prevLocation = Text(doc, "prevLocation", "map");
        m.nextLocation = Text(doc, "nextLocation", "map");
        m.championLocation = Text(doc, "championLocation", "map");
        m.comingsoonLocation = Text(doc, "comingsoonLocation", "map");
        const Json& locations = Member(doc, "locations", "map");
        if (!locations.is_object()) Fail("locations", "expected an object of locations");
        // A bad location throws out of this loop and rejects the map, even if no other member
        // names that location.
        for (const auto& [name, o] : locations.items()) m.locations.emplace(name, ReadLocation(name, o));
        // Checked after all locations are read, since a name may refer to a location defined
        // anywhere in the object.
        std::vector<std::string> named = m.baseLocations;
        named.insert(named.end(), {m.startLocation, m.prevLocation, m.nextLocation, m.championLocation, m.comingsoonLocation});
        for (const std::string& n : named)
            if (!m.Find(n)) Fail("map", "the location \"" + n + "\" is named but not defined");
        if (doc.contains("clouds")) {
            const Json& c = doc["clouds"];
            if (c.contains("count")) m.cloudCount = static_cast<int>(Number(c["count"], "clouds.count"));
            // Also runs when "count" is absent; the default of 0 passes and then needs no sprites.
            if (m.cloudCount < 0 || m.cloudCount > 64) Fail("clouds.count", "must be 0 to 64");
            if (c.contains("sprites"))
                for (const Json& s : c["sprites"])
                    if (s.is_string()) m.cloudSprites.push_back(s.get<std::string>());
            // Entries that are not strings were skipped above, so a list holding nothing else
            // counts as empty here.
            if (m.cloudCount > 0 && m.cloudSprites.empty()) Fail("clouds", "needs \"sprites\" for its clouds");
        }
        const Json& b = Member(doc, "button", "map");
        m.button.plain = Text(b, "plain", "button");
        m.button.locked = Text(b, "locked", "button");
        m.button.current = Text(b, "current", "button");
        m.button.starOn = Text(b, "starOn", "button");
        m.button.starOff = Text(b, "starOff", "button");
        m.button.lock = Text(b, "lock", "button");
        m.button.hard = Text(b, "hard", "button");
        // Without a "size" the button keeps the default of 0.9 by 0.9.
        if (b.contains("size")) m.button.size = Point(b["size"], "button.size");
        const Json& i = Member(doc, "icons", "map");
        m.icons.me = Text(i, "me", "icons");
        m.icons.friendFrame = Text(i, "friend", "icons");
        m.icons.silhouette = Text(i, "silhouette", "icons");
        m.icons.treasure = Text(i, "treasure", "icons");
        m.icons.cover = Text(i, "cover", "icons");
        out = std::move(m);
        return true;
    } catch (const ReadError& e) {
        if (error) *error = e.message;
        return false;
    }
}

}  // namespace Kestrel
