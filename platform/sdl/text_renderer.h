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
    explicit operator bool() const { return texture != nullptr; }
};

// The families asked for, in order: the default first, then a CJK family by name (pango takes
// each character from the first family that has it).
std::string FontFamilies(std::string_view preferred);

class TextRenderer {
public:
    explicit TextRenderer(SDL_Renderer* renderer);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    TextTexture Get(std::string_view text, const TextStyle& style);
    // Releases textures that were not asked for during the last few hundred frames.
    void EndFrame();
    size_t cachedCount() const { return cache_.size(); }

    // White text in straight alpha (also used by the gallery for its labels).
    static Raster Render(std::string_view text, const TextStyle& style, int* pad = nullptr);

private:
    struct Entry {
        std::string text;
        TextStyle style;
        TextTexture tex;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Entry> cache_;
    uint64_t frame_ = 0;
};

}  // namespace Kestrel::Platform
