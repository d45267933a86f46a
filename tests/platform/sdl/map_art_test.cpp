// The level map's art and its layout file: the file the game reads agrees with what the art
// paints, keeps to its contract, and neighbouring locations (and the tiles of one) meet without
// a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/json_full.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/art_map.h"

using namespace Kestrel;
using namespace Kestrel::Platform;
using Engine::Json;

namespace {

// Both checks are EXPECTs because a function that returns a value cannot use ASSERT. A missing or
// broken file is therefore reported here, and the calling test still goes on with whatever doc
// holds by then.
Json ReadMapFile() {
    std::string text;
    Json doc;
    EXPECT_TRUE(Engine::Application::ReadResource("config/map.json", text)) << "content/config/map.json is missing";
    std::string error;
    EXPECT_TRUE(Engine::ParseJson(text, doc, &error)) << error;
    return doc;
}

// Equal as JSON, numbers within a thousandth (the file rounds to three decimals).
void ExpectSame(const Json& a, const Json& b, const std::string& where) {
    // Numbers go before the type check so that a whole 3 on one side can match 3.0 on the other,
    // which may be stored as different types. Rounding to three decimals moves a value by at most
    // 0.0005, well inside the tolerance.
    if (a.is_number() && b.is_number()) {
        EXPECT_NEAR(a.get<double>(), b.get<double>(), 1.5e-3) << where;
        return;
    }
    ASSERT_EQ(a.type(), b.type()) << where;
    if (a.is_object()) {
        // Keys of both sides go into one set, so one that is missing from either is reported, and
        // by name. The check has to stand before a[k] and b[k], which read from const objects and
        // cannot add a missing key.
        std::set<std::string> keys;
        for (const auto& [k, v] : a.items()) keys.insert(k);
        for (const auto& [k, v] : b.items()) keys.insert(k);
        for (const std::string& k : keys) {
            ASSERT_TRUE(a.contains(k) && b.contains(k)) << where << "/" << k << " is only on one side";
            ExpectSame(a[k], b[k], where + "/" + k);
        }
    } else if (a.is_array()) {
        ASSERT_EQ(a.size(), b.size()) << where;
        for (size_t i = 0; i < a.size(); ++i) ExpectSame(a[i], b[i], where + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_EQ(a, b) << where;
    }
}

// GoogleTest builds a new fixture for each test, so the file is read and parsed again every time
// and no test sees changes another made to doc.
class MapLayoutFile : public ::testing::Test {
protected:
    Json doc = ReadMapFile();
    const Json& Location(const std::string& name) { return doc["locations"][name]; }
    std::vector<std::string> Specials() {
        return {doc["startLocation"], doc["prevLocation"], doc["nextLocation"], doc["championLocation"], doc["comingsoonLocation"]};
    }
};

TEST_F(MapLayoutFile, IsWhatTheArtDraws) {
    Json drawn;
    ASSERT_TRUE(Engine::ParseJson(MapArt::MapJson(), drawn));
    // After moving a path or a tile, `plumtide-gallery --map-json > content/config/map.json`.
    ExpectSame(doc, drawn, "map.json");
}

TEST_F(MapLayoutFile, NamesOnlyPicturesThatExist) {
    const ArtCatalog& art = ArtCatalog::Get();
    std::vector<std::pair<std::string, std::string>> names;  // name, where
    for (const auto& [name, l] : doc["locations"].items()) {
        for (const Json& t : l["tiles"]) names.push_back({t["sprite"], name + " tile"});
        for (const Json& d : l.value("decorations", Json::array())) names.push_back({d["sprite"], name + " decoration"});
        names.push_back({l["background"], name + " background"});
    }
    for (const Json& s : doc["clouds"]["sprites"]) names.push_back({s, "clouds"});
    for (const char* key : {"plain", "locked", "current", "starOn", "starOff", "lock", "hard"}) names.push_back({doc["button"][key], key});
    for (const char* key : {"me", "friend", "silhouette", "treasure", "cover"}) names.push_back({doc["icons"][key], key});
    // Guards the loop below: a file with empty lists would otherwise pass by having next to
    // nothing to look up.
    ASSERT_GT(names.size(), 60u);
    for (const auto& [name, where] : names) EXPECT_TRUE(art.Find(name)) << "no picture \"" << name << "\" (" << where << ")";
}

TEST_F(MapLayoutFile, EveryLocationTheStageNeedsIsThere) {
    EXPECT_EQ(doc["pixelsPerUnit"], 100);
    ASSERT_GE(doc["baseLocations"].size(), 5u);
    std::set<std::string> roles;
    for (const Json& n : doc["baseLocations"]) roles.insert(n);
    for (const std::string& n : Specials()) roles.insert(n);
    // The set drops repeats, so a shared name shows up as a smaller count: five base locations and
    // five special ones must give 10, and 9 means that one name was used twice.
    EXPECT_EQ(roles.size(), doc["baseLocations"].size() + 5) << "a location plays two roles";
    for (const std::string& n : roles) EXPECT_TRUE(doc["locations"].contains(n)) << n;
    EXPECT_GT(doc["clouds"]["count"].get<int>(), 0);
    EXPECT_FALSE(doc["clouds"]["sprites"].empty());
    EXPECT_GT(doc["button"]["size"][0].get<double>(), 0.5);
}

TEST_F(MapLayoutFile, LocationsJoinAtTheirConnectorsAndAreCoveredByTheirTiles) {
    for (const auto& [name, l] : doc["locations"].items()) {
        const double w = l["size"][0], h = l["size"][1];
        EXPECT_NEAR(w, MapArt::kWidth, 1e-9) << name;
        // The origin of a location is the middle of its bottom edge, with x running from -w / 2 to
        // w / 2. Previous at (0, 0) and next at (0, h) means the following location can be placed
        // with its origin on this one's next connector.
        EXPECT_NEAR(l["previousConnector"][0].get<double>(), 0, 1e-9) << name;
        EXPECT_NEAR(l["previousConnector"][1].get<double>(), 0, 1e-9) << name;
        EXPECT_NEAR(l["nextConnector"][0].get<double>(), 0, 1e-9) << name;
        EXPECT_NEAR(l["nextConnector"][1].get<double>(), h, 1e-9) << name;
        // Tiles in order from the bottom, full width, each starting at or below the top of the
        // one before: no gap anywhere from the bottom edge to the top one.
        double reached = -1e9, lowest = 1e9;
        for (const Json& t : l["tiles"]) {
            const double x = t["rect"][0], y = t["rect"][1], tw = t["rect"][2], th = t["rect"][3];
            EXPECT_NEAR(x, -w / 2, 1e-9) << name;
            EXPECT_NEAR(tw, w, 1e-9) << name;
            EXPECT_GT(th, 0) << name;
            // The first tile has nothing below it, and the start value of reached marks that.
            // Afterwards, if a tile ends at 5, the next may start at 4.9 but not at 5.1.
            if (reached > -1e9) {
                EXPECT_LE(y, reached + 1e-9) << name << ": a gap under " << t["sprite"];
            }
            reached = std::max(reached, y + th);
            lowest = std::min(lowest, y);
        }
        EXPECT_LE(lowest, 0) << name;
        EXPECT_GE(reached, h) << name;
    }
}

TEST_F(MapLayoutFile, EpisodeButtonsFitOnTheirLocationAndApart) {
    const double button = doc["button"]["size"][0];
    for (const Json& n : doc["baseLocations"]) {
        const Json& l = Location(n);
        const double h = l["size"][1];
        ASSERT_EQ(l["locators"].size(), 15u) << n;
        std::vector<MapArt::Vec> at;
        for (const Json& p : l["locators"]) at.push_back({p[0], p[1]});
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_LE(std::fabs(at[i].x), MapArt::kHalfWidth - 0.8) << n << " button " << i << " is too near the side";
            // Together with the next line this keeps buttons more than two button widths apart
            // across a seam: the last one below is under h - button and the first one above is
            // over h + button.
            EXPECT_GT(at[i].y, button) << n << " button " << i;
            EXPECT_LT(at[i].y, h - button) << n << " button " << i;
            // The path may dip between two levels, but by less than one unit.
            if (i > 0) {
                EXPECT_GT(at[i].y, at[i - 1].y - 1.0) << n << ": button " << i << " turns back down the map";
            }
            for (size_t j = i + 1; j < at.size(); ++j)
                EXPECT_GE(std::hypot(at[i].x - at[j].x, at[i].y - at[j].y), button + 0.3) << n << " buttons " << i << " and " << j;
        }
        EXPECT_LT(at.front().y, h / 4) << n << ": the first level sits at the bottom";
        EXPECT_GT(at.back().y, h * 3 / 4) << n << ": the last level sits at the top";
    }
}

TEST_F(MapLayoutFile, SpecialLocationsCarryTheirOwnPieces) {
    const std::string prev = doc["prevLocation"], next = doc["nextLocation"], soon = doc["comingsoonLocation"];
    for (const std::string& n : Specials()) {
        const Json& l = Location(n);
        EXPECT_TRUE(l["locators"].empty()) << n;
        // Comparing the two truth values checks both directions: a gateway must exist on the
        // previous and next locations and must not exist on the other three.
        EXPECT_EQ(l.contains("gateway"), n == prev || n == next) << n;
        EXPECT_EQ(l.contains("comingSoonText"), n == soon) << n;
        const double h = l["size"][1];
        if (l.contains("gateway")) {
            EXPECT_LT(std::fabs(l["gateway"][0].get<double>()), MapArt::kHalfWidth - 1) << n;
            EXPECT_GT(l["gateway"][1].get<double>(), 1) << n;
            EXPECT_LT(l["gateway"][1].get<double>(), h - 1) << n;
        }
        if (l.contains("comingSoonText")) {
            const Json& r = l["comingSoonText"];
            EXPECT_GE(r[0].get<double>(), -MapArt::kHalfWidth) << n;
            EXPECT_LE(r[0].get<double>() + r[2].get<double>(), MapArt::kHalfWidth) << n;
            EXPECT_GT(r[2].get<double>(), 3) << "room for a date";
            EXPECT_GT(r[3].get<double>(), 1) << "room for a date";
            EXPECT_GE(r[1].get<double>(), 0) << n;
            EXPECT_LE(r[1].get<double>() + r[3].get<double>(), h) << n;
        }
    }
    // The gateway down is at the bottom of its location, the one up at the top.
    EXPECT_LT(Location(prev)["gateway"][1].get<double>(), Location(prev)["size"][1].get<double>() / 2);
    EXPECT_GT(Location(next)["gateway"][1].get<double>(), Location(next)["size"][1].get<double>() / 2);
}

// ---- the art itself ------------------------------------------------------------------------------
TEST(MapArt, ButtonsSitOnThePaintedPathAndDecorationsStayOffThem) {
    for (const MapArt::Location& l : MapArt::Locations()) {
        MapArt::MapPath path = l.Path();
        ASSERT_FALSE(path.empty()) << l.name;
        for (const MapArt::Vec& b : l.Locators()) EXPECT_LT(path.Distance(b), 0.01) << l.name;
        // Every location but the ends of the map continues the path across its seams, entering
        // at the bottom centre and leaving at the top centre.
        const MapArt::Vec first = path.samples().front(), last = path.samples().back();
        // Zero marks an end that is a seam. There the painted path must run through the same
        // points as the file's connectors, (0, 0) and (0, height), or two neighbours would not
        // line up.
        if (l.below == 0) {
            EXPECT_NEAR(std::hypot(first.x, first.y), 0, 1e-9) << l.name;
        }
        if (l.above == 0) {
            EXPECT_NEAR(std::hypot(last.x, last.y - l.height), 0, 1e-9) << l.name;
        }
        for (const MapArt::Decoration& d : l.decorations)
            for (const MapArt::Vec& b : l.Locators()) {
                // Distance from the button's centre to the decoration's box, whose centre is d.at;
                // an axis on which the centre lies within the box counts as 0. For a box of 1 x 1
                // at (0, 0) and a button at (1.2, 0.2), dx is 0.7 and dy 0, which passes.
                double dx = std::max(0.0, std::fabs(b.x - d.at.x) - d.w / 2), dy = std::max(0.0, std::fabs(b.y - d.at.y) - d.h / 2);
                EXPECT_GT(std::hypot(dx, dy), 0.45) << l.name << ": " << d.sprite << " covers a button";
            }
    }
}

// A tile painted at 100 px a unit, so that the overlap with the next one is whole rows.
Raster PaintTile(const MapArt::Tile& t) {
    const ArtInfo* art = ArtCatalog::Get().Find(t.sprite);
    EXPECT_TRUE(art) << t.sprite;
    if (!art) return {};
    return Rasterize(*art, int(std::lround(t.w * 100)), int(std::lround(t.h * 100)));
}

// Share of visibly different pixels between the top `rows` rows of `lower`, which reach over
// the seam, and the bottom `rows` rows of `upper`, which show the same strip of ground.
double Mismatch(const Raster& lower, const Raster& upper, int rows) {
    // Rasters that cannot be compared count as fully different, which is over the limit of both
    // callers. That includes the empty raster PaintTile returns for unknown art, and it keeps the
    // division at the end from having no pixels.
    if (lower.w != upper.w || lower.h < rows || upper.h < rows) return 1;
    size_t bad = 0, all = 0;
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < lower.w; ++x) {
            // Row 0 is the top of a picture. With 4 rows and an upper raster 700 high, rows 0 to 3
            // of lower are held against rows 696 to 699 of upper.
            uint32_t a = lower.pixels[size_t(r) * size_t(lower.w) + size_t(x)];
            uint32_t b = upper.pixels[size_t(upper.h - rows + r) * size_t(upper.w) + size_t(x)];
            int worst = 0;
            // Only the three colour bytes count; the top byte is alpha. A pixel is bad when its
            // worst channel differs by more than 24, and smaller differences are not counted.
            for (int shift = 0; shift < 24; shift += 8) worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
            bad += worst > 24;
            ++all;
        }
    return double(bad) / double(all);
}

TEST(MapArt, TilesAndNeighbouringLocationsMeetWithoutASeam) {
    // The scale of 100 must stay the one PaintTile uses, or the strips compared would not be the
    // same ground.
    const int rows = int(std::lround(MapArt::kTileOverlap * 100));
    ASSERT_GE(rows, 2);
    std::map<std::string, Raster> tops, bottoms;
    for (const MapArt::Location& l : MapArt::Locations()) {
        std::vector<MapArt::Tile> tiles = l.Tiles();
        std::vector<Raster> painted;
        for (const MapArt::Tile& t : tiles) painted.push_back(PaintTile(t));
        for (size_t k = 0; k + 1 < tiles.size(); ++k)
            EXPECT_LT(Mismatch(painted[k], painted[k + 1], rows), 0.002) << tiles[k].sprite << " against " << tiles[k + 1].sprite;
        // Tiles run from the bottom up, so the last raster holds a location's top seam and the
        // first its bottom one. Only ends that are open to neighbours are kept for the pairs
        // below.
        if (l.above == 0) tops[l.name] = painted.back();
        if (l.below == 0) bottoms[l.name] = painted.front();
    }
    ASSERT_GE(tops.size(), 7u);
    ASSERT_GE(bottoms.size(), 7u);
    // Any location may be followed by any other whose bottom is a seam.
    for (const auto& [below, top] : tops)
        for (const auto& [above, bottom] : bottoms)
            EXPECT_LT(Mismatch(top, bottom, rows), 0.002) << below << " under " << above;
}

TEST(MapArt, BigPicturesAreOpaqueToTheirEdges) {
    // Tiles and backdrops are copied without blending; a transparent pixel would show the
    // clear colour through the map.
    std::vector<std::string> names;
    for (const MapArt::Location& l : MapArt::Locations()) {
        for (const MapArt::Tile& t : l.Tiles()) names.push_back(t.sprite);
        names.push_back(l.background);
    }
    for (const std::string& n : names) {
        const ArtInfo* art = ArtCatalog::Get().Find(n);
        ASSERT_TRUE(art) << n;
        EXPECT_TRUE(art->tile) << n;
        // Aspect is width over height, so the height follows from a width of 96. Alpha is the top
        // byte of each pixel, and a single one below 255 fails the picture.
        Raster r = Rasterize(*art, 96, int(std::lround(96 / art->aspect)));
        size_t clear = 0;
        for (uint32_t p : r.pixels) clear += (p >> 24) < 255;
        EXPECT_EQ(clear, 0u) << n;
    }
}

}  // namespace
