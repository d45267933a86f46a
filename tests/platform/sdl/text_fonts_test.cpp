// The text renderer's fonts: the language's fallback font comes right after the game's own, a
// character no font has is counted (the check the language files are held to), and Korean and
// Japanese come out in real glyphs.
#include <gtest/gtest.h>

#include <string>

#include "engine/fonts.h"
#include "platform/sdl/text_renderer.h"

using namespace Kestrel;

namespace {

TEST(TextFonts, TheLanguagesFallbackFontComesAfterTheGamesOwn) {
    Engine::Fonts::ClearFallbackFonts();
    EXPECT_EQ(Platform::FontFamilies(""), "DejaVu Sans,Noto Sans CJK KR,Noto Sans");
    Engine::Fonts::AddFallbackFont("Noto Sans CJK JP");
    EXPECT_EQ(Platform::FontFamilies("Serif"), "Serif,DejaVu Sans,Noto Sans CJK JP,Noto Sans CJK KR,Noto Sans");
    Engine::Fonts::ClearFallbackFonts();
}

TEST(TextFonts, CjkTextHasRealGlyphsAndAMissingOneIsCounted) {
    if (!Platform::FontFamilyInstalled("Noto Sans CJK KR") || !Platform::FontFamilyInstalled("Noto Sans CJK JP"))
        GTEST_SKIP() << "no CJK font installed";
    struct Case {
        const char* font;
        const char* text;
        int unknown;
    } cases[] = {
        {"Noto Sans CJK KR", "설정 — 음악, 효과음", 0},
        {"Noto Sans CJK JP", "設定：音楽とサウンド", 0},
        {"", "Einstellungen · Réglages · Música", 0},
        {"", "\xF4\x8F\xBF\xBD", 1},  // the last private-use character: no font draws it
    };
    for (const Case& c : cases) {
        Engine::Fonts::ClearFallbackFonts();
        Engine::Fonts::AddFallbackFont(c.font);
        EXPECT_EQ(Platform::TextRenderer::UnknownGlyphs(c.text, {}), c.unknown) << c.text;
    }
    Engine::Fonts::ClearFallbackFonts();
}

}  // namespace
