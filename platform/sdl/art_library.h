#pragma once
// The game's art: every sprite and skeleton name has a cairo painter. A painter runs once per
// name and size step; the result is un-premultiplied (SDL blends straight alpha) and packed into
// texture atlases, so frames only copy rectangles.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/math.h"
#include "engine/picture.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
struct SDL_Renderer;
struct SDL_Texture;

namespace Kestrel::Platform {

using ArtPainter = std::function<void(cairo_t* cr, int w, int h)>;

struct ArtInfo {
    std::string name;
    ArtPainter paint;
    Engine::Color glow{1.f, 0.95f, 0.7f, 1.f};  // halo colour when the piece glows or pulses
    bool additive = false;                     // light effects add to what lies below
    bool tile = false;                         // fills its whole rectangle: opaque to the edges
    bool solid = false;                        // opaque white everywhere: drawn as a tinted fill
    float slice = 0;                           // border of a sliced image, as a fraction of the side
    float aspect = 1;                          // natural width / height
    std::string group;                         // section in the gallery
};

// Every art name, registered once at start-up and read-only afterwards.
class ArtCatalog {
public:
    static const ArtCatalog& Get();
    const ArtInfo* Find(std::string_view name) const;
    const std::vector<std::string>& Names() const { return order_; }
    // The neutral glyph drawn for a name that has no art.
    const ArtInfo& placeholder() const { return placeholder_; }

    void Add(ArtInfo info);

private:
    ArtCatalog();
    std::map<std::string, ArtInfo, std::less<>> entries_;
    std::vector<std::string> order_;
    ArtInfo placeholder_;
};

// Registration of the painters, one function per family of art.
void RegisterPieceArt(ArtCatalog& catalog);
void RegisterBoardArt(ArtCatalog& catalog);
void RegisterEffectArt(ArtCatalog& catalog);
void RegisterInterfaceArt(ArtCatalog& catalog);
void RegisterHudArt(ArtCatalog& catalog);
void RegisterMapArt(ArtCatalog& catalog);
void RegisterMapPieceArt(ArtCatalog& catalog);
void RegisterMapBackgrounds(ArtCatalog& catalog);
void RegisterRewardArt(ArtCatalog& catalog);
void RegisterShopArt(ArtCatalog& catalog);
void RegisterTitleArt(ArtCatalog& catalog);
void RegisterSocialArt(ArtCatalog& catalog);
// The art of a downloaded picture (a friend's photo): drawn round, filling its square, scaled
// smoothly from the decoded pixels.
ArtInfo PictureArt(std::string name, std::shared_ptr<const Engine::Picture> picture);
void RegisterTutorialArt(ArtCatalog& catalog);
// The desktop icon of the game ("AppIcon").
void RegisterIconArt(ArtCatalog& catalog);

// The six chip colours as drawn (straight RGB, 0..1), by colour id.
Engine::Color ChipArtColor(int colorId);

// A painted image in straight (un-premultiplied) alpha, ARGB8888 words. Fully transparent
// pixels carry the colour of their nearest painted neighbour, so that filtering when the image
// is scaled does not pull dark fringes in from the transparent black around shapes.
struct Raster {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
};
// `quarter` turns the picture clockwise by that many quarter turns (the raster's sides swap for
// odd turns) after mirroring it top to bottom when `mirror` is set, so that drawing it needs no
// rotation at all.
Raster Rasterize(const ArtInfo& art, int w, int h, int quarter = 0, bool mirror = false);
// Converts a premultiplied cairo ARGB32 buffer in place and bleeds colour into its transparent
// border.
void UnpremultiplyAndBleed(uint32_t* pixels, int w, int h, int strideWords);
// The pixels of a painted (flushed) cairo ARGB32 image surface as a raster, converted as above
// (shared with text rendering).
Raster RasterFromSurface(cairo_surface_t* surface);

struct TextureRegion {
    SDL_Texture* texture = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // the painted area inside the texture
    int textureW = 0, textureH = 0;
    // Names the texture's pixels: never reused, unlike the pointer once a texture is released.
    // A page keeps its id while rasters are added to it (the pixels of those already there do
    // not change).
    uint64_t id = 0;
    explicit operator bool() const { return texture != nullptr; }
};

// A new texture identity (see TextureRegion::id).
uint64_t NewTextureId();

// Per-renderer texture cache of the catalogue's art.
class ArtLibrary {
public:
    explicit ArtLibrary(SDL_Renderer* renderer);
    ~ArtLibrary();
    ArtLibrary(const ArtLibrary&) = delete;
    ArtLibrary& operator=(const ArtLibrary&) = delete;

    // "<name>#<skin>" when the catalogue has it, else `name`; a picture's name (Engine::Pictures)
    // gives that picture; an unknown name gives the placeholder and is logged once.
    const ArtInfo& Resolve(std::string_view name, std::string_view skin = {});
    // The art at w x h pixels (its own axes), turned by `quarter` clockwise quarter turns after
    // an optional top-to-bottom mirror. A size asked for in several frames is painted at exactly
    // that size, so pieces at rest are copied pixel for pixel (the fast path of every
    // renderer); other sizes, and every size while `steady` is false (an animation scaling the
    // piece), use a raster of the next size step and are scaled (an existing raster up to twice
    // as large is reused, so shrinking animations do not paint again).
    TextureRegion Get(const ArtInfo& art, float w, float h, int quarter = 0, bool mirror = false, bool steady = true);
    // Once per frame: forgets stale size requests and releases exact rasters not drawn lately.
    void EndFrame();

    size_t rasterCount() const { return rasters_; }
    size_t pageCount() const { return pages_.size(); }
    size_t exactCount() const { return exact_.size(); }

private:
    struct Key {
        const ArtInfo* art;
        int shape;  // orientation and quantised aspect ratio
        int turn;   // quarter turns, plus 4 when mirrored
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.art) ^ (size_t(k.shape) * 0x9e3779b97f4a7c15ull) ^ (size_t(k.turn) << 40);
        }
    };
    struct ExactKey {
        const ArtInfo* art;
        int w, h, turn;
        bool operator==(const ExactKey&) const = default;
    };
    struct ExactHash {
        size_t operator()(const ExactKey& k) const {
            return std::hash<const void*>()(k.art) ^ (size_t(k.w) * 0x9e3779b97f4a7c15ull) ^ (size_t(k.h) * 0xc2b2ae3d27d4eb4full) ^
                   (size_t(k.turn) << 52);
        }
    };
    struct Exact {
        SDL_Texture* texture;
        int w, h;
        uint64_t lastUsed;
        uint64_t id;
    };
    struct Sized {
        int longSide;
        TextureRegion region;
    };
    struct Page {
        SDL_Texture* texture;
        uint64_t id;
        int shelfY = 0, shelfH = 0, cursorX = 0;
    };

    TextureRegion Upload(const Raster& raster, bool clampEdges);
    TextureRegion Stepped(const ArtInfo& art, float w, float h, int quarter, bool mirror);
    TextureRegion AddExact(const ExactKey& key, const Raster& raster);
    SDL_Texture* MakeTexture(int w, int h);

    SDL_Renderer* renderer_;
    std::unordered_map<Key, std::vector<Sized>, KeyHash> cache_;
    std::unordered_map<ExactKey, Exact, ExactHash> exact_;
    struct Asked {
        uint64_t lastFrame = ~0ull;
        int frames = 0;
    };
    std::unordered_map<ExactKey, Asked, ExactHash> asked_;  // sizes not (yet) painted exactly
    uint64_t frame_ = 0;
    int exactPaintsThisFrame_ = 0;
    size_t exactPixels_ = 0;
    std::vector<Page> pages_;
    std::vector<SDL_Texture*> loose_;  // rasters too big for a page
    std::unordered_set<std::string> reported_;
    // Art made for the pictures asked for by name, kept for as long as the library (a name is
    // never given to another picture).
    std::map<std::string, std::unique_ptr<ArtInfo>, std::less<>> pictures_;
    const ArtInfo* PictureArt(std::string_view name);
    std::string scratch_;
    size_t rasters_ = 0;
};

}  // namespace Kestrel::Platform
