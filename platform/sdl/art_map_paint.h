#pragma once
// Drawing kit of the level map's landscapes. Everything here draws in a location's own units
// (x = 0 at its centre, y upwards), so a landscape is one picture whatever tile of it is being
// painted; light comes from the top left as in the rest of the art.
#include <cairo.h>

#include <functional>
#include <vector>

#include "platform/sdl/art_map.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform::MapArt {

using Art::Rgb;

// One tile being painted: its cairo context maps location units to pixels, and [y0, y1] is the
// band of the location it shows. Drawing outside is clipped; `Sees` skips it cheaply.
struct Canvas {
    cairo_t* cr;
    double y0, y1;
    bool Sees(double lo, double hi) const { return hi >= y0 - 0.05 && lo <= y1 + 0.05; }
};

// Sets up `cr` so that local units of the tile rectangle map onto the w x h pixels.
Canvas TileCanvas(cairo_t* cr, int w, int h, const Tile& tile);
// The rendering settings of the map's big pictures (tiles, backdrops, the cover).
void LargePictureQuality(cairo_t* cr);

// ---- shapes ------------------------------------------------------------------------------------
void Fill(cairo_t* cr, Rgb c, double a = 1);
void FillPreserve(cairo_t* cr, Rgb c, double a = 1);
void Stroke(cairo_t* cr, Rgb c, double width, double a = 1);
// A closed smooth outline through the points.
void SmoothClosed(cairo_t* cr, const std::vector<Vec>& pts);
// A smooth, wobbly round outline (bushes, ponds, islands).
void Blob(cairo_t* cr, double cx, double cy, double rx, double ry, double wobble, unsigned seed, int lobes = 9);
// A curve through the points (not closed).
void SmoothOpen(cairo_t* cr, const std::vector<Vec>& pts);
struct Circle {
    double x, y, r;
};
// A ball in flat cartoon tones: its shade, its body and a lit patch on the upper left.
void Ball(cairo_t* cr, double x, double y, double r, Rgb base, double gloss = 0.7);
// Overlapping balls shaded as one mass (tree tops, bushes).
void BallCluster(cairo_t* cr, const std::vector<Circle>& balls, Rgb base, double gloss = 0.6);
// A soft contact shadow on the ground, a little to the lower right of what stands on it.
void GroundShadow(cairo_t* cr, double x, double y, double rx, double ry, double alpha = 0.22);
// A small four-pointed twinkle.
void Twinkle(cairo_t* cr, double x, double y, double r, double alpha = 0.9);

// ---- ground ------------------------------------------------------------------------------------
// The whole tile in a vertical gradient between two heights.
void GroundGradient(const Canvas& cv, double ya, Rgb a, double yb, Rgb b);
// A band of rolling hills: everything below a wavy crest at height y (down to y - depth) in a
// gradient from the sunlit crest to the valley.
void HillBand(const Canvas& cv, double y, double amplitude, double phase, Rgb crest, Rgb valley, double depth = 3.4);
// The shared meadow verge along an edge where two locations meet (`up` = +1 for the bottom
// edge of a location, -1 for its top edge), and its grass and flowers.
void SeamVerge(const Canvas& cv, double seamY, int up, unsigned seed, Rgb ground);
// Grass marks and tiny flowers sprinkled over an area away from the path (placed once, painted
// for every tile).
struct Spot;
std::vector<Spot> GrassSpots(const MapPath& path, double x0, double x1, double yLo, double yHi, int count, unsigned seed);
void PaintGrass(const Canvas& cv, const std::vector<Spot>& marks, Rgb dark, Rgb light);

// ---- the path ----------------------------------------------------------------------------------
// The cookie path with its biscuit slabs, and a soft seat under every button; an end at a seam
// (`throughBottom`, `throughTop`) runs on across it.
void PaintPath(const Canvas& cv, const MapPath& path, const std::vector<Vec>& buttons, bool throughBottom, bool throughTop);

// The shape filled in `line` a little larger (by `lw` each side, for a shape about w x h around
// (cx, cy)), then in `body`: an outline for the price of a fill, since cairo strokes cost
// several times what fills do.
using Shape = std::function<void(cairo_t*)>;
void Outlined(cairo_t* cr, const Shape& shape, double cx, double cy, double w, double h, double lw, Rgb line, Rgb body,
              double alpha = 1);

// ---- props (x, y is the foot; s the scale, about one unit tall at 1) ------------------------------
void CandyTree(cairo_t* cr, double x, double y, double s, Rgb canopy, unsigned seed);
void LollipopTree(cairo_t* cr, double x, double y, double s, Rgb a, Rgb b, unsigned seed);
void Gumdrops(cairo_t* cr, double x, double y, double s, Rgb c, unsigned seed);
void Bush(cairo_t* cr, double x, double y, double s, Rgb c, unsigned seed);
void Flower(cairo_t* cr, double x, double y, double s, Rgb petals);
void FlowerBed(cairo_t* cr, double x, double y, double s, Rgb a, Rgb b, unsigned seed);
void Mushroom(cairo_t* cr, double x, double y, double s, Rgb cap);
void CandyCane(cairo_t* cr, double x, double y, double s, bool mirrored);
void Pebble(cairo_t* cr, double x, double y, double s, Rgb c, unsigned seed);
void Cookie(cairo_t* cr, double x, double y, double s, unsigned seed);
void WrappedSweet(cairo_t* cr, double x, double y, double s, Rgb c, double angle);
void FrostedPine(cairo_t* cr, double x, double y, double s, Rgb body, unsigned seed);
void PalmTree(cairo_t* cr, double x, double y, double s, bool mirrored);
void Donut(cairo_t* cr, double x, double y, double s, Rgb icing);
void FenceRun(cairo_t* cr, double x0, double x1, double y, Rgb a, Rgb b);

// ---- buildings (x, y is the middle of the front wall's foot) -------------------------------------
void Cottage(cairo_t* cr, double x, double y, double s, Rgb roof);
void Windmill(cairo_t* cr, double x, double y, double s);

void MushroomHouse(cairo_t* cr, double x, double y, double s);
void CupcakeHouse(cairo_t* cr, double x, double y, double s, Rgb frosting, Rgb wrapper);
void Lighthouse(cairo_t* cr, double x, double y, double s);
void Snowman(cairo_t* cr, double x, double y, double s);
void Lamp(cairo_t* cr, double x, double y, double s);
void RockCandy(cairo_t* cr, double x, double y, double s, Rgb c, unsigned seed);
void Scoop(cairo_t* cr, double x, double y, double s, Rgb body, unsigned seed);
void Flag(cairo_t* cr, double x, double y, double s, Rgb c);
void Cone(cairo_t* cr, double x, double y, double s);
void Crate(cairo_t* cr, double x, double y, double s);

// ---- structures --------------------------------------------------------------------------------
// A wafer bridge carrying the path between two arc lengths.
void Bridge(cairo_t* cr, const MapPath& path, double s0, double s1);
void Island(cairo_t* cr, double x, double y, double rx, double ry, unsigned seed);
// A candy arch over the path (x, y: the middle of its foot).
void Arch(cairo_t* cr, double x, double y, double width, Rgb stripes, Rgb banner);
// The round gateway between stages; `down` swirls the other way in violet.
void Portal(cairo_t* cr, double x, double y, double r, bool down);
void Bunting(cairo_t* cr, Vec a, Vec b, double sag);
void Confetti(cairo_t* cr, double x0, double x1, double y0, double y1, int count, unsigned seed);
void Podium(cairo_t* cr, double x, double y, double s);
// A board on two posts; the board is w x h with its lower edge at y + 0.35 h.
void Signboard(cairo_t* cr, double x, double y, double w, double h);
void Scaffold(cairo_t* cr, double x, double y, double w, double h);
void CloudBank(const Canvas& cv, double yLo, double yHi, bool below, unsigned seed);

// ---- water ---------------------------------------------------------------------------------------
// A pond or lake inside the current path: bank, water gradient, ripples and sparkles.
void Water(cairo_t* cr, const std::vector<Vec>& outline, Rgb deep, Rgb shallow, unsigned seed, Rgb bank = {0.97, 0.88, 0.66});
void LilyPad(cairo_t* cr, double x, double y, double r);
// A river along a centre line (fills and banks), painted in the given colours.
void River(cairo_t* cr, const std::vector<Vec>& centre, double width, Rgb body, Rgb light, Rgb bank);

// ---- placement -----------------------------------------------------------------------------------
struct Spot {
    double x, y, s;
    int kind;
    unsigned seed;
};
// Free places for props: inside the box, `clearance` beyond the path's edge and the buttons'
// room (reaching `rise` above the foot for tall things), and apart from spots already taken
// and from the keep-out circles. Deterministic.
struct KeepOut {
    double x, y, r;
};
class Placer {
public:
    Placer(const MapPath& path, std::vector<Vec> buttons, double height);
    void Keep(KeepOut k) { keep_.push_back(k); }
    // Tries `tries` candidate spots; each accepted spot gets `kind` and a scale in [smin, smax].
    void Scatter(std::vector<Spot>& out, int kind, int tries, double x0, double x1, double y0, double y1, double smin,
                 double smax, double radius, double rise, unsigned seed);
    bool Free(double x, double y, double radius, double rise) const;
    // Only the path, the buttons and the seam bands, not the other props.
    bool ClearOfPath(double x, double y, double radius, double rise) const;
    void Take(const Spot& s, double radius) { taken_.push_back({s.x, s.y, radius}); }

private:
    const MapPath& path_;
    std::vector<Vec> buttons_;
    double height_;
    std::vector<KeepOut> keep_;
    std::vector<KeepOut> taken_;
};
// Far things first: spots sorted by height, highest first.
void SortForDrawing(std::vector<Spot>& spots);

// ---- scenes --------------------------------------------------------------------------------------
// What a landscape needs beyond its layout: the path, the buttons and the props, placed once
// (the first time a tile of it is painted) and shared by all its tiles.
struct Scene {
    const Location* loc = nullptr;
    MapPath path;
    std::vector<Vec> buttons;
    std::vector<Spot> spots;
    std::vector<Spot> grass;
    std::vector<double> bridges;  // arc lengths of the path where a bridge carries it
    std::vector<Vec> twinkles;    // glints on snow or sand, clear of the path
};
Scene NewScene(const char* name);

// Props of the scatter, by kind.
enum Kind {
    kTree,
    kLolly,
    kGumdrop,
    kBush,
    kMushroom,
    kCane,
    kPebble,
    kCookie,
    kSweet,
    kPine,
    kPalm,
    kDonut,
    kFlowerBed,
    kCottage,
    kWindmill,
    kMushroomHouse,
    kCupcakeHouse,
    kSnowman,
    kLamp,
    kRock,
    kGiantLolly,
    kLighthouse,
    kScoop,
    kFlag,
    kFence,  // s is its length
};

// The colours a landscape gives its props.
struct Palette {
    Rgb trees[4];
    Rgb gumdrops[3];
    Rgb bushes[2];
    Rgb lollies[4][2];
    Rgb pebble{0.75, 0.72, 0.78};
};

void DrawSpot(cairo_t* cr, const Spot& s, const Palette& p);
void DrawSpots(const Canvas& cv, const Scene& sc, const Palette& p);
// A hand-placed prop; scattered ones keep clear of it.
void Feature(Scene& s, Placer& p, int kind, double x, double y, double scale, double radius, unsigned seed = 1);
// The seams of a location that has neighbours on both ends: the shared verge at the bottom and
// at the top.
void Verges(const Canvas& cv, const Scene& sc, Rgb ground);

// ---- the special locations (art_map_special.cpp) and the board backgrounds ---------------------------
void PaintStart(const Canvas& cv);
void PaintPrevStage(const Canvas& cv);
void PaintNextStage(const Canvas& cv);
void PaintChampion(const Canvas& cv);
void PaintComingSoon(const Canvas& cv);

}  // namespace Kestrel::Platform::MapArt
