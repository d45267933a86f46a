// Where things are on the level map: the locations' sizes, tiles and winding paths, the level
// buttons along them, and the file the game reads all of it from.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/sdl/art_map.h"

namespace Kestrel::Platform::MapArt {

// ---- path ----------------------------------------------------------------------------------------
namespace {
// t is not clamped, so a value outside 0 to 1 carries on past a or b. CatmullRom depends on this:
// between p1 and p2 it evaluates the outer legs beyond their own ends, for example p0 to p1 at
// fractions of 1 and more.
Vec Lerp(Vec a, Vec b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double Dist(Vec a, Vec b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Centripetal Catmull-Rom between p1 and p2: no cusps or loops however unevenly the control
// points are spaced.
Vec CatmullRom(Vec p0, Vec p1, Vec p2, Vec p3, double t) {
    // A knot advances by the square root of the distance, so points 4 apart are 2 apart in the
    // parameter. The floor of 1e-6 keeps the knots rising when two control points coincide;
    // without it mix would divide by zero.
    auto knot = [](double ti, Vec a, Vec b) { return ti + std::max(1e-6, std::sqrt(Dist(a, b))); };
    double t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    // t covers the middle leg: t = 0 gives u = t1 and returns p1, t = 1 gives u = t2 and returns
    // p2, so neighbouring legs meet exactly at their shared control point.
    double u = t1 + (t2 - t1) * t;
    auto mix = [](Vec a, Vec b, double ta, double tb, double v) { return Lerp(a, b, (v - ta) / (tb - ta)); };
    Vec a1 = mix(p0, p1, t0, t1, u), a2 = mix(p1, p2, t1, t2, u), a3 = mix(p2, p3, t2, t3, u);
    Vec b1 = mix(a1, a2, t0, t2, u), b2 = mix(a2, a3, t1, t3, u);
    return mix(b1, b2, t1, t2, u);
}
}  // namespace

// Flattens the curve once into samples_, their running lengths along_ and the bounding boxes
// chunks_, and the queries below read just those. With fewer than two points they stay empty: At
// then returns a default Vec and Distance returns 1e9.
MapPath::MapPath(const std::vector<Vec>& c, double step) {
    if (c.size() < 2) return;
    // Mirrored end points: the curve leaves its first point and reaches its last one heading
    // straight along the first and last legs.
    std::vector<Vec> p;
    p.push_back({2 * c[0].x - c[1].x, 2 * c[0].y - c[1].y});
    p.insert(p.end(), c.begin(), c.end());
    p.push_back({2 * c.back().x - c[c.size() - 2].x, 2 * c.back().y - c[c.size() - 2].y});
    // The first point is added by hand because each leg starts at k = 1. That way the joint
    // between two legs is stored once and not twice.
    samples_.push_back(c[0]);
    for (size_t i = 1; i + 2 < p.size(); ++i) {
        // The straight distance is stretched by 1.6 to allow for the curve being longer than its
        // chord. With a step of 0.5, a leg of 2 gives 2 * 1.6 / 0.5 = 6.4, so 7 pieces; very short
        // legs still get 2.
        int n = std::max(2, int(std::ceil(Dist(p[i], p[i + 1]) * 1.6 / step)));
        for (int k = 1; k <= n; ++k) samples_.push_back(CatmullRom(p[i - 1], p[i], p[i + 1], p[i + 2], double(k) / n));
    }
    along_.resize(samples_.size());
    // along_[0] stays 0 from the resize, and each entry adds a length that cannot be negative. The
    // list is therefore sorted, which the binary search in At needs.
    for (size_t i = 1; i < samples_.size(); ++i) along_[i] = along_[i - 1] + Dist(samples_[i - 1], samples_[i]);
    length_ = along_.back();
    for (size_t i = 0; i + 1 < samples_.size(); i += kChunk) {
        Box b{1e9, 1e9, -1e9, -1e9};
        // The upper bound is inclusive, so a box also holds the first sample of the next chunk.
        // Each segment then lies wholly inside one box; Distance walks the chunks with the same
        // indexing and must change together with this loop.
        for (size_t k = i; k <= std::min(i + kChunk, samples_.size() - 1); ++k) {
            b.x0 = std::min(b.x0, samples_[k].x), b.y0 = std::min(b.y0, samples_[k].y);
            b.x1 = std::max(b.x1, samples_[k].x), b.y1 = std::max(b.y1, samples_[k].y);
        }
        chunks_.push_back(b);
    }
}

// s is a distance along the curve, clamped to its ends. With running lengths 0, 1, 3 and s = 2 the
// search finds index 2, and the result is halfway between samples 1 and 2. At s = length_ the
// search runs off the end and the last sample is returned.
Vec MapPath::At(double s) const {
    if (samples_.empty()) return {};
    s = std::clamp(s, 0.0, length_);
    size_t i = size_t(std::upper_bound(along_.begin(), along_.end(), s) - along_.begin());
    if (i >= samples_.size()) return samples_.back();
    if (i == 0) return samples_[0];
    double seg = along_[i] - along_[i - 1];
    return Lerp(samples_[i - 1], samples_[i], seg > 0 ? (s - along_[i - 1]) / seg : 0);
}

// Unit heading taken from two points 0.1 apart along the curve. Near the ends At clamps one of
// them, so the difference becomes one-sided; if both points coincide the answer is straight up.
Vec MapPath::Direction(double s) const {
    Vec a = At(s - 0.05), b = At(s + 0.05);
    double d = Dist(a, b);
    return d > 0 ? Vec{(b.x - a.x) / d, (b.y - a.y) / d} : Vec{0, 1};
}

double MapPath::Distance(Vec p) const {
    double best = 1e9;
    for (size_t c = 0; c < chunks_.size(); ++c) {
        const Box& b = chunks_[c];
        double ox = std::max({b.x0 - p.x, 0.0, p.x - b.x1}), oy = std::max({b.y0 - p.y, 0.0, p.y - b.y1});
        // The gap to the box is a lower bound for the distance to anything in it, so a chunk that
        // cannot beat the best result so far is skipped without looking at its segments.
        if (std::hypot(ox, oy) >= best) continue;
        size_t end = std::min((c + 1) * kChunk, samples_.size() - 1);
        for (size_t i = c * kChunk + 1; i <= end; ++i) {
            Vec a = samples_[i - 1], q = samples_[i];
            double dx = q.x - a.x, dy = q.y - a.y, len2 = dx * dx + dy * dy;
            // Projects p onto the segment and clamps to its ends. For a segment from (0, 0) to (4,
            // 0) and p = (6, 3), t is 24 / 16 = 1.5, clamped to 1, and the nearest point is (4,
            // 0).
            double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
            best = std::min(best, Dist(p, {a.x + dx * t, a.y + dy * t}));
        }
    }
    return best;
}

// ---- locations ---------------------------------------------------------------------------------
std::vector<Vec> Location::Locators() const {
    std::vector<Vec> out;
    if (buttons <= 0) return out;
    MapPath p = Path();
    for (int i = 0; i < buttons; ++i) {
        // Buttons are spaced evenly by length along the path, not by height: 3 buttons from 1 to 5
        // sit at 1, 3 and 5. A lone button takes firstButton, which also avoids dividing by zero.
        double s = buttons == 1 ? firstButton : firstButton + (lastButton - firstButton) * i / (buttons - 1);
        out.push_back(p.At(s));
    }
    return out;
}

// Tiles are numbered from the bottom up, and the part below the location, if there is one, takes
// number 0. Adding or removing that part therefore renames the tiles above it.
std::vector<Tile> Location::Tiles() const {
    std::vector<std::pair<double, double>> spans;
    if (below > 0) spans.push_back({-below, 0});
    // The slack of 1e-6 stops rounding from adding a sliver of a tile at the top, and min trims
    // the last strip when the height is not a whole number of strips.
    for (double y = 0; y < height - 1e-6; y += kTileHeight) spans.push_back({y, std::min(height, y + kTileHeight)});
    if (above > 0) spans.push_back({height, height + above});
    std::vector<Tile> tiles;
    for (size_t i = 0; i < spans.size(); ++i) {
        // The topmost tile of the map has nothing above it to overlap.
        bool last = i + 1 == spans.size() && above > 0;
        double h = spans[i].second - spans[i].first + (last ? 0 : kTileOverlap);
        tiles.push_back({name + "_" + std::to_string(i), -kHalfWidth, spans[i].first, kWidth, h});
    }
    return tiles;
}

namespace {
// An episode location: 20.48 high, its path entering at the bottom centre and leaving at the
// top centre, straight through the seam bands; the 15 buttons spread along the rest.
Location Episode(std::string name, std::vector<Vec> bends, std::vector<Decoration> decorations) {
    Location l;
    l.name = "Map" + name;
    l.height = 4 * kTileHeight;
    // The first leg sees nothing but points with x = 0, the mirrored end included, so it is
    // exactly straight. Locations can thus be stacked in different orders and their paths still
    // meet.
    l.path = {{0, 0}, {0, kSeamBand * 0.5}, {0, kSeamBand}};
    l.path.insert(l.path.end(), bends.begin(), bends.end());
    l.path.push_back({0, l.height - kSeamBand});
    l.path.push_back({0, l.height - kSeamBand * 0.5});
    l.path.push_back({0, l.height});
    l.buttons = kEpisodeButtons;
    // The length can be measured only once the path is complete. Both button limits are distances
    // along it: a length of 31.1 puts the buttons from 1.55 to 29.55, which is 2 apart for 15 of
    // them.
    double len = l.Path().length();
    l.firstButton = 1.55;
    l.lastButton = len - 1.55;
    l.background = "FieldBackground" + name;
    l.decorations = std::move(decorations);
    return l;
}

// Coordinates are local to each location: x = 0 is the centre line, y = 0 the bottom edge. Episode
// puts "Map" before the names given here, and the results must match the names in MapRoles.
std::vector<Location> Build() {
    std::vector<Location> all;
    all.push_back(Episode("CandyMeadow",
                          {{0.9, 1.6}, {2.6, 2.4}, {3.7, 3.7}, {3.2, 5.1}, {1.2, 5.9}, {-1.6, 6.4}, {-3.4, 7.5},
                           {-3.6, 9.1}, {-2.0, 10.2}, {0.6, 10.8}, {2.9, 11.8}, {3.7, 13.4}, {2.8, 14.8}, {0.4, 15.5},
                           {-2.3, 16.1}, {-3.4, 17.3}, {-2.6, 18.7}, {-0.9, 19.3}},
                          {{"MapButterfly", {-3.9, 4.2}, 0.55, 0.45}, {"MapButterfly", {4.1, 16.9}, 0.5, 0.42},
                           {"MapBalloon", {0.6, 13.5}, 1.1, 1.5}}));
    all.push_back(Episode("LollipopForest",
                          {{-0.8, 1.5}, {-2.8, 2.2}, {-3.8, 3.4}, {-3.0, 4.6}, {-0.4, 5.0}, {2.4, 5.5}, {3.8, 6.8},
                           {3.2, 8.2}, {1.0, 8.8}, {-1.8, 9.6}, {-3.6, 10.9}, {-3.2, 12.5}, {-0.8, 13.2}, {1.9, 13.6},
                           {3.6, 14.8}, {3.4, 16.4}, {1.6, 17.4}, {-0.8, 18.2}, {-1.0, 19.1}},
                          {{"MapButterfly", {2.8, 3.0}, 0.5, 0.42}, {"MapBird", {-2.2, 15.6}, 0.8, 0.5},
                           {"MapButterfly", {-0.6, 11.3}, 0.45, 0.38}}));
    all.push_back(Episode("ChocolateRiver",
                          {{0.9, 1.4}, {2.6, 2.1}, {3.4, 3.2}, {3.4, 4.6}, {2.6, 5.6}, {0.6, 6.0}, {-1.6, 6.2}, {-3.0, 6.9},
                           {-3.4, 8.2}, {-3.1, 9.5}, {-1.8, 10.3}, {0.4, 10.7}, {2.4, 11.2}, {3.4, 12.3}, {3.3, 13.6},
                           {2.2, 14.5}, {0.0, 14.9}, {-2.0, 15.3}, {-3.3, 16.2}, {-3.4, 17.4}, {-2.6, 18.5}, {-1.0, 19.1}},
                          {{"MapBalloon", {1.0, 12.8}, 1.0, 1.36}, {"MapBird", {-0.6, 17.6}, 0.7, 0.44}}));
    all.push_back(Episode("IceCreamPeaks",
                          {{-1.2, 1.5}, {-3.0, 2.3}, {-3.8, 3.2}, {-3.2, 4.0}, {0.0, 5.0}, {3.2, 6.0}, {3.9, 6.9}, {3.2, 7.7},
                           {0.0, 8.6}, {-3.2, 9.6}, {-3.9, 10.5}, {-3.2, 11.3}, {0.0, 12.2}, {3.2, 13.2}, {3.9, 14.1},
                           {3.2, 14.9}, {0.2, 15.9}, {-2.4, 16.9}, {-2.8, 18.0}, {-1.2, 18.9}},
                          {{"MapBird", {0.6, 17.3}, 0.7, 0.44}, {"MapBalloon", {0.2, 10.6}, 0.9, 1.22}}));
    all.push_back(Episode("SugarBay",
                          {{-0.8, 1.6}, {-2.6, 2.5}, {-3.6, 4.0}, {-3.1, 5.6}, {-1.2, 6.6}, {1.2, 7.2}, {3.2, 8.0},
                           {3.9, 9.5}, {2.8, 10.8}, {0.4, 11.2}, {-2.2, 11.7}, {-3.7, 13.0}, {-3.5, 14.7}, {-1.8, 15.9},
                           {0.6, 16.6}, {2.2, 17.6}, {1.8, 18.8}, {0.6, 19.3}},
                          {{"MapBoat", {2.6, 3.6}, 1.3, 1.3}, {"MapBird", {2.2, 14.4}, 0.75, 0.47},
                           {"MapBoat", {-2.8, 9.6}, 0.9, 0.9}}));
    all.push_back(Episode("CupcakeTown",
                          {{1.0, 1.5}, {2.9, 2.4}, {3.6, 3.9}, {2.4, 5.1}, {-0.2, 5.5}, {-2.8, 6.0}, {-3.8, 7.5},
                           {-2.8, 8.9}, {-0.4, 9.4}, {2.2, 9.9}, {3.7, 11.3}, {3.0, 12.8}, {0.6, 13.5}, {-2.2, 14.0},
                           {-3.7, 15.4}, {-3.0, 16.9}, {-1.2, 18.0}, {-0.4, 19.0}},
                          {{"MapBalloon", {3.9, 17.2}, 1.0, 1.36}, {"MapButterfly", {-0.4, 3.4}, 0.5, 0.42}}));

    const double h = 2 * kTileHeight, ext = kTileHeight / 2;
    {
        Location l;  // the very beginning of the map: a welcome garden, the path starting at a gate
        l.name = "MapStart";
        l.height = h;
        l.below = ext;
        l.path = {{0, 2.1}, {0, 2.8}, {-1.0, 4.0}, {-1.6, 5.4}, {-0.6, 6.8}, {0.6, 8.0}, {0.2, 9.1},
                  {0, h - kSeamBand}, {0, h - kSeamBand * 0.5}, {0, h}};
        l.background = "FieldBackgroundCandyMeadow";
        l.decorations = {{"MapBalloon", {1.8, 8.8}, 1.1, 1.5}, {"MapBalloon", {3.9, 8.7}, 0.8, 1.1},
                         {"MapButterfly", {2.3, 3.6}, 0.5, 0.42}};
        all.push_back(l);
    }
    {
        Location l;  // bottom of every later stage: a portal back down to the stage before
        l.name = "MapPrevStage";
        l.height = h;
        l.below = ext;
        // The gateway and the arrow decoration below share the same point, and the path starts at
        // 3.15, clear above it. Moving one means moving the others.
        l.gateway = Vec{0, 2.2};
        l.path = {{0, 3.15}, {0, 3.6}, {0.9, 4.6}, {1.4, 6.0}, {0.4, 7.3}, {-0.6, 8.4}, {-0.2, 9.1},
                  {0, h - kSeamBand}, {0, h - kSeamBand * 0.5}, {0, h}};
        l.background = "FieldBackgroundGateway";
        l.decorations = {{"MapArrowDown", {0, 2.2}, 0.8, 0.8}, {"MapBird", {-3.2, 7.4}, 0.7, 0.44}};
        all.push_back(l);
    }
    {
        Location l;  // top of a stage that has another after it: a portal up
        l.name = "MapNextStage";
        l.height = h;
        l.above = ext;
        l.gateway = Vec{0, 7.5};
        l.path = {{0, 0}, {0, kSeamBand * 0.5}, {0, kSeamBand}, {0.4, 1.6}, {1.4, 3.0}, {0.8, 4.5}, {-0.6, 5.4},
                  {0, 6.4}, {0, 6.8}};
        l.background = "FieldBackgroundGateway";
        l.decorations = {{"MapArrowUp", {0, 7.5}, 0.8, 0.8}, {"MapBird", {3.0, 4.6}, 0.7, 0.44}};
        all.push_back(l);
    }
    {
        Location l;  // the last level of the game so far: a trophy on a podium
        l.name = "MapChampion";
        l.height = h;
        // The path swings out to x = 3.1 between y = 4.4 and 6.2 to pass the trophy, which stands
        // on the centre line at y = 5.95.
        l.path = {{0, 0}, {0, kSeamBand * 0.5}, {0, kSeamBand}, {0.1, 1.5}, {0.9, 2.3}, {2.3, 3.1}, {3.1, 4.4}, {3.1, 6.2},
                  {2.2, 7.6}, {0.7, 8.6}, {0, h - kSeamBand}, {0, h - kSeamBand * 0.5}, {0, h}};
        l.background = "FieldBackgroundChampion";
        l.decorations = {{"MapTrophy", {0, 5.95}, 1.6, 1.9}, {"MapFirework", {-3.3, 8.3}, 1.6, 1.6},
                         {"MapFirework", {3.4, 7.5}, 1.3, 1.3}};
        all.push_back(l);
    }
    {
        Location l;  // above the champion: more levels are on their way
        l.name = "MapComingSoon";
        l.height = h;
        l.above = ext;
        l.path = {{0, 0}, {0, kSeamBand * 0.5}, {0, kSeamBand}, {0.3, 1.8}, {0, 2.8}, {0, 3.55}};
        l.background = "FieldBackgroundChampion";
        // MapJson reads entries 0 to 3 without checking the size, so there must be four numbers
        // here.
        l.comingSoonText = std::vector<double>{-2.3, 5.05, 4.6, 2.3};
        l.decorations = {{"MapBird", {3.3, 9.0}, 0.7, 0.44}, {"MapBalloon", {-3.5, 8.6}, 1.0, 1.36}};
        all.push_back(l);
    }
    return all;
}
}  // namespace

// Built at the first call and constant from then on, so references to it and the pointers from
// FindLocation stay valid while the program runs.
const std::vector<Location>& Locations() {
    static const std::vector<Location> all = Build();
    return all;
}

const Location* FindLocation(std::string_view name) {
    for (const Location& l : Locations())
        if (l.name == name) return &l;
    return nullptr;
}

const Roles& MapRoles() {
    static const Roles roles{{"MapCandyMeadow", "MapLollipopForest", "MapChocolateRiver", "MapIceCreamPeaks", "MapSugarBay",
                              "MapCupcakeTown"},
                             "MapStart",
                             "MapPrevStage",
                             "MapNextStage",
                             "MapChampion",
                             "MapComingSoon"};
    return roles;
}

const Pieces& MapPieces() {
    // The values are matched to the fields by position, so their order matters. The 4 is the
    // number of clouds, which is separate from the three cloud sprites, and the two 0.9 are the
    // button's width and height.
    static const Pieces pieces{{"MapCloud0", "MapCloud1", "MapCloud2"},
                               4,
                               "MapButton",
                               "MapButtonLocked",
                               "MapButtonCurrent",
                               "MapStar",
                               "MapStarSlot",
                               "MapLock",
                               "MapHard",
                               0.9,
                               0.9,
                               "MapIconMe",
                               "MapIconFriend",
                               "MapSilhouette",
                               "MapTreasure",
                               "MapCover"};
    return pieces;
}

// ---- the data file -------------------------------------------------------------------------------
namespace {
std::string Num(double v) {
    char buf[32];
    // Values that would round to zero are replaced by a plain 0, so that a tiny negative number is
    // not written as "-0".
    std::snprintf(buf, sizeof buf, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // The loop above stops at the decimal point, so zeros before it survive: 2.500 becomes "2.5",
    // and 10.000 becomes "10." and then "10" here.
    if (s.back() == '.') s.pop_back();
    return s;
}
// Nothing is escaped, so the names must not contain quotes or backslashes.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }
std::string Pair(double a, double b) { return "[" + Num(a) + ", " + Num(b) + "]"; }
std::string Names(const std::vector<std::string>& names) {
    std::string out = "[";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + Quote(names[i]);
    return out + "]";
}
}  // namespace

std::string MapJson() {
    const Roles& roles = MapRoles();
    const Pieces& p = MapPieces();
    std::string o = "{\n";
    // The scale between map units and pixels: a location 20.48 high is 2048 pixels high.
    o += "  \"pixelsPerUnit\": 100,\n";
    o += "  \"baseLocations\": " + Names(roles.base) + ",\n";
    o += "  \"startLocation\": " + Quote(roles.start) + ",\n";
    o += "  \"prevLocation\": " + Quote(roles.prev) + ",\n";
    o += "  \"nextLocation\": " + Quote(roles.next) + ",\n";
    o += "  \"championLocation\": " + Quote(roles.champion) + ",\n";
    o += "  \"comingsoonLocation\": " + Quote(roles.comingsoon) + ",\n";
    o += "  \"locations\": {\n";
    const auto& all = Locations();
    for (size_t i = 0; i < all.size(); ++i) {
        const Location& l = all[i];
        o += "    " + Quote(l.name) + ": {\n";
        o += "      \"size\": " + Pair(kWidth, l.height) + ",\n";
        o += "      \"tiles\": [\n";
        auto tiles = l.Tiles();
        for (size_t k = 0; k < tiles.size(); ++k) {
            const Tile& t = tiles[k];
            o += "        {\"sprite\": " + Quote(t.sprite) + ", \"rect\": [" + Num(t.x) + ", " + Num(t.y) + ", " + Num(t.w) + ", " +
                 Num(t.h) + "]}" + (k + 1 < tiles.size() ? ",\n" : "\n");
        }
        o += "      ],\n";
        // The connectors are the bottom centre and top centre in local units, the same points
        // where the paths that cross a seam begin and end.
        o += "      \"previousConnector\": " + Pair(0, 0) + ",\n";
        o += "      \"nextConnector\": " + Pair(0, l.height) + ",\n";
        o += "      \"locators\": [";
        auto locators = l.Locators();
        for (size_t k = 0; k < locators.size(); ++k) o += (k ? ", " : "") + Pair(locators[k].x, locators[k].y);
        o += "],\n";
        o += "      \"background\": " + Quote(l.background);
        // The background entry is left without a comma or line break, so each optional entry that
        // follows brings its own in front. JSON allows no comma after the last entry.
        if (l.gateway) o += ",\n      \"gateway\": " + Pair(l.gateway->x, l.gateway->y);
        if (!l.decorations.empty()) {
            o += ",\n      \"decorations\": [\n";
            for (size_t k = 0; k < l.decorations.size(); ++k) {
                const Decoration& d = l.decorations[k];
                o += "        {\"sprite\": " + Quote(d.sprite) + ", \"at\": " + Pair(d.at.x, d.at.y) + ", \"size\": " + Pair(d.w, d.h) + "}" +
                     (k + 1 < l.decorations.size() ? ",\n" : "\n");
            }
            o += "      ]";
        }
        if (l.comingSoonText) {
            const auto& r = *l.comingSoonText;
            o += ",\n      \"comingSoonText\": [" + Num(r[0]) + ", " + Num(r[1]) + ", " + Num(r[2]) + ", " + Num(r[3]) + "]";
        }
        o += std::string("\n    }") + (i + 1 < all.size() ? ",\n" : "\n");
    }
    o += "  },\n";
    o += "  \"clouds\": {\"count\": " + std::to_string(p.cloudCount) + ", \"sprites\": " + Names(p.clouds) + "},\n";
    o += "  \"button\": {\"plain\": " + Quote(p.plain) + ", \"locked\": " + Quote(p.locked) + ", \"current\": " + Quote(p.current) +
         ", \"starOn\": " + Quote(p.starOn) + ", \"starOff\": " + Quote(p.starOff) + ", \"lock\": " + Quote(p.lock) +
         ", \"hard\": " + Quote(p.hard) + ", \"size\": " + Pair(p.buttonW, p.buttonH) + "},\n";
    o += "  \"icons\": {\"me\": " + Quote(p.me) + ", \"friend\": " + Quote(p.friendFrame) + ", \"silhouette\": " + Quote(p.silhouette) +
         ", \"treasure\": " + Quote(p.treasure) + ", \"cover\": " + Quote(p.cover) + "}\n";
    o += "}\n";
    return o;
}

}  // namespace Kestrel::Platform::MapArt
