#pragma once
// Every text the player reads, by key, in the language in use. The phrases of a language are one
// JSON object of texts, content/languages/<Language>.json (the English file holds the English
// texts). Each start begins in the device's language (or the configured default) when the game
// offers it, else in English; the choice is written under "Language" for whoever reads the store
// but never read back. Texts shown by key look again whenever `revision` moves.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/application.h"
#include "engine/component.h"

namespace Kestrel {

class LocalizationAssistant : public Engine::Component {
public:
    using SystemLanguage = Engine::SystemLanguage;
    using Phrases = std::map<std::string, std::string, std::less<>>;

    // An extra font for the languages whose name its own name contains ("NotoSansCJK-Korean").
    struct FontAsset {
        std::string name;
        std::string family;  // what the text renderer asks for
    };

    // config/languages.json:
    //   {"languages": ["English", "Korean", ...], "default_language": "English",
    //    "use_system_language_by_default": true,
    //    "language_assets": [{"name": "NotoSansCJK-Korean", "family": "Noto Sans CJK KR"}],
    //    "captions": {"Korean": "한국어", ...}}        each language in its own words, for the picker
    struct Settings {
        std::vector<SystemLanguage> languages;
        SystemLanguage default_language = SystemLanguage::English;
        bool use_system_language_by_default = true;
        std::vector<FontAsset> language_assets;
        std::map<SystemLanguage, std::string> captions;
        // False with the reason when the text is not such an object (nothing is applied then).
        bool Read(const std::string& text, std::string* error);
    };

    static inline LocalizationAssistant* main = nullptr;
    // Where the phrase tables are, "{0}" standing for the language's name.
    static constexpr std::string_view filepath = "languages/{0}.json";
    static constexpr std::string_view keyLanguage = "Language";

    std::vector<SystemLanguage> languages;
    SystemLanguage current_language = SystemLanguage::English;
    SystemLanguage default_language = SystemLanguage::English;
    bool use_system_language_by_default = true;
    std::vector<FontAsset> language_assets;
    std::map<SystemLanguage, std::string> captions;
    Phrases phrases;

    void Awake() override;
    void OnDestroy() override;

    // Takes the settings and starts: the device's language (or the default), English when the
    // game does not offer it.
    void Configure(const Settings& settings);

    // The phrase of `key`; a missing key joins the table as its own text, so it shows as itself.
    const std::string& operator[](std::string_view key);
    void Set(std::string_view key, std::string text);

    // Makes `language` the one in use: its name stored under "Language", its phrases loaded, its
    // fallback font chosen.
    void LearnLanguage(SystemLanguage language);
    // The phrases of a language file; none for a file that is missing, empty or unreadable.
    static Phrases Load(SystemLanguage language);
    // The language in its own words ("한국어"), its name when none is configured.
    std::string Caption(SystemLanguage language) const;

    // Through the main instance; without one a key stands for itself.
    static std::string Text(std::string_view key);
    // The phrase of `key` when the language has one, else `fallback` (for texts that may come
    // from outside, such as a network's advert, rather than from the game's own content).
    static std::string TextOr(std::string_view key, std::string_view fallback);
    // The phrase of `key` with "{0}" standing for `value`.
    static std::string Format(std::string_view key, std::string_view value);
    static std::string Format(std::string_view key, long long value) { return Format(key, std::to_string(value)); }
    // Every "{0}" in `pattern` replaced by `value`.
    static std::string Replace(std::string pattern, std::string_view value);
    // Moves whenever the language or a phrase changes.
    static uint64_t revision() { return revision_; }

private:
    void ChooseFallbackFont();
    static inline uint64_t revision_ = 0;
};

}  // namespace Kestrel
