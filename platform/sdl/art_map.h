#pragma once
// The level map's geometry as the art paints it: every location's size, its picture tiles, the
// winding path its level buttons sit on, and the pieces placed over it. The painters and
// content/config/map.json are both made from this, so the buttons the game places always sit on
// the painted path (`plumtide-gallery --map-json` writes the file).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Platform::MapArt {

// World units: a location is 10.24 wide (1024 px at 100 px a unit); x = 0 is its centre and
// y = 0 its bottom edge, y grows upwards.
constexpr double kWidth = 10.24;
constexpr double kHalfWidth = kWidth / 2;
constexpr double kTileHeight = 5.12;
// Each tile reaches this far into the one above it (and the top tile into the next location),
// painting the same pixels there: tiles whose edges round to different screen rows while the
// map scrolls still leave no gap.
constexpr double kTileOverlap = 0.04;
// The band along every edge where two locations meet: each location paints it the same way (a
// meadow verge and the path straight up the middle), so joins never show.
constexpr double kSeamBand = 0.7;
constexpr double kPathWidth = 0.74;
constexpr int kEpisodeButtons = 15;

struct Vec {
    double x = 0, y = 0;
};

// A smooth curve through its control points (Catmull-Rom), sampled finely and measured by arc
// length.
class MapPath {
public:
    MapPath() = default;
    explicit MapPath(const std::vector<Vec>& controls, double step = 0.03);
    double length() const { return length_; }
    Vec At(double s) const;  // the point at arc length s (clamped to the path)
    Vec Direction(double s) const;  // unit tangent at arc length s
    double Distance(Vec p) const;   // from p to the nearest point of the path
    const std::vector<Vec>& samples() const { return samples_; }
    bool empty() const { return samples_.size() < 2; }

private:
    struct Box {
        double x0, y0, x1, y1;
    };
    static constexpr size_t kChunk = 32;
    std::vector<Vec> samples_;
    std::vector<double> along_;  // arc length at each sample
    std::vector<Box> chunks_;    // bounds of each run of kChunk segments, to skip far ones
    double length_ = 0;
};

struct Tile {
    std::string sprite;
    double x, y, w, h;  // lower-left corner and size, local units
};

struct Decoration {
    std::string sprite;
    Vec at;         // centre
    double w, h;    // size in units
};

struct Location {
    std::string name;
    double height = 0;
    // Painted below the previous connector / above the next one: only where no neighbour joins
    // (the bottom of the first location, the top of the last), so that the camera's margin
    // beyond the map shows landscape rather than the clear colour.
    double below = 0, above = 0;
    std::vector<Vec> path;  // control points of the painted path
    int buttons = 0;
    double firstButton = 0, lastButton = 0;  // arc lengths of the first and last button
    std::string background;                 // the board background this location applies
    std::optional<Vec> gateway;
    std::vector<Decoration> decorations;
    std::optional<std::vector<double>> comingSoonText;  // x, y, w, h

    MapPath Path() const { return MapPath(path); }
    std::vector<Vec> Locators() const;
    std::vector<Tile> Tiles() const;
};

const std::vector<Location>& Locations();
const Location* FindLocation(std::string_view name);

// The map's roles and pieces, by art name.
struct Roles {
    std::vector<std::string> base;
    std::string start, prev, next, champion, comingsoon;
};
const Roles& MapRoles();

struct Pieces {
    std::vector<std::string> clouds;
    int cloudCount;
    std::string plain, locked, current, starOn, starOff, lock, hard;
    double buttonW, buttonH;
    std::string me, friendFrame, silhouette, treasure, cover;
};
const Pieces& MapPieces();

// The contents of content/config/map.json.
std::string MapJson();

}  // namespace Kestrel::Platform::MapArt
