#pragma once
// Text through pango: font fallback per character (Korean shows when a CJK font is installed),
// wrapping and alignment. Each distinct text and style is rendered once into a white texture
// and tinted when drawn; textures not drawn for a while are released.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/sdl/art_library.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace Kestrel::Platform {

struct TextStyle {
    float sizePx = 24;
    bool bold = false;
    std::string family;  // "" = the game's default family
    int wrapWidth = 0;   // pixels; 0 = one line per paragraph
    int align = 1;       // 0 left, 1 centre, 2 right (within wrapWidth)
    bool outline = false;  // dark outline and drop shadow, for text over busy pictures
    bool operator==(const TextStyle&) const = default;
};

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int pad = 0;  // pixels around the text's logical box (outline room)
    uint64_t id = 0;  // see TextureRegion::id
    // From GetFitted: draw the texture `shift` pixels right of where the raster of the box asked
    // for would go; that raster would be `boxW` pixels wide.
    int shift = 0;
    int boxW = 0;
    explicit operator bool() const { return texture != nullptr; }
};

// How a rendered text lies in its raster (pixels, in the layout's coordinates).
struct TextPlacement {
    bool oneLine = false;  // a single left-to-right line that fits the wrap width
    int lineWidth = 0;     // its logical width, pango units
    int logicalX0 = 0, logicalX1 = 0, inkX0 = 0, inkX1 = 0;
    int rasterX0 = 0;      // layout x of the raster's first column, plus the padding
};

// The families asked for, in order: the preferred one, the default, the language's fallback fonts
// (Engine::Fonts), then a CJK family by name (pango takes each character from the first family
// that has it).
std::string FontFamilies(std::string_view preferred);
// Whether the machine has a font of that family.
bool FontFamilyInstalled(std::string_view family);

class TextRenderer {
public:
    explicit TextRenderer(SDL_Renderer* renderer);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    TextTexture Get(std::string_view text, const TextStyle& style);
    // Like Get, but a text that stays on one line may come as the raster of the same text laid
    // out in a box of another width (see TextTexture::shift): in a box that only grows or shrinks
    // (a page popping up) the line is not rendered again for every width. The pixels drawn are
    // the same: the line only moves by whole pixels from one box width to another (not at all
    // when aligned left, by the whole change when aligned right, by half of it when centred and
    // the change is even).
    TextTexture GetFitted(std::string_view text, const TextStyle& style);
    // Off: GetFitted renders every box width (for comparisons).
    void SetReuseAcrossWidths(bool on) { reuseAcrossWidths_ = on; }
    // Releases textures that were not asked for during the last few hundred frames.
    void EndFrame();
    size_t cachedCount() const { return cache_.size(); }

    // White text in straight alpha (also used by the gallery for its labels).
    static Raster Render(std::string_view text, const TextStyle& style, int* pad = nullptr,
                         TextPlacement* placement = nullptr);
    // How many characters of `text` no font asked for has (drawn as boxes).
    static int UnknownGlyphs(std::string_view text, const TextStyle& style);
    // The lines `text` takes and their height in pixels, laid out as it would be drawn.
    struct Extent {
        int lines = 0;
        int height = 0;
    };
    static Extent Measure(std::string_view text, const TextStyle& style);

private:
    struct Entry {
        std::string text;
        TextStyle style;
        TextTexture tex;
        uint64_t lastUsed = 0;
    };
    // A one-line raster that serves other box widths of the same alignment phase.
    struct Line {
        uint64_t exactKey;  // its entry in cache_
        uint64_t textureId;
        int boxWidth;
        TextPlacement placement;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Entry> cache_;
    std::unordered_map<uint64_t, Line> lines_;
    TextPlacement lastPlacement_;  // of the last text Get rendered
    bool reuseAcrossWidths_ = true;
    uint64_t frame_ = 0;
    uint64_t fontsRevision_ = 0;
    // Drawn texts go when the fallback fonts changed: their characters may come from another font.
    void DropAllIfFontsChanged();
};

}  // namespace Kestrel::Platform
