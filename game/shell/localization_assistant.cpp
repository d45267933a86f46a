/*
 * Turns the language settings into a chosen language and its table of phrases, then answers
 * lookups from that table. Configure picks the language and passes it to LearnLanguage, which
 * loads the phrases, sets the fallback font and moves the revision that texts on screen compare
 * against. The static lookups go through `main`, set in Awake, and return the key or the given
 * fallback while there is no instance.
 */
#include "game/shell/localization_assistant.h"

#include <algorithm>

#include "engine/fonts.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/profile/kestrel_prefs.h"

namespace Kestrel {
using Engine::Json;
using Engine::SystemLanguage;

namespace {
bool ReadLanguage(const Json& v, SystemLanguage& out, std::string* error) {
    if (v.is_string() && Engine::ParseSystemLanguage(v.get<std::string>(), out)) return true;
    if (error) *error = "unknown language " + v.dump();
    return false;
}
}  // namespace

// Parses into a fresh Settings and moves it over this one at the very end, so a failure halfway
// leaves the current values alone. Keys absent from the text get the defaults of Settings, not the
// values held before the call.
bool LocalizationAssistant::Settings::Read(const std::string& text, std::string* error) {
    Json j;
    std::string reason;
    if (!Engine::ParseJson(text, j, &reason) || !j.is_object()) {
        // Text that parses but is not an object leaves the parser with no reason to give, hence
        // the message supplied here.
        if (error) *error = reason.empty() ? "expected an object" : reason;
        return false;
    }
    Settings read;
    if (j.contains("languages")) {
        if (!j["languages"].is_array()) {
            if (error) *error = "\"languages\" must be a list of language names";
            return false;
        }
        for (const Json& l : j["languages"]) {
            SystemLanguage language;
            // One unknown name rejects the whole text; ReadLanguage has already filled in the
            // error.
            if (!ReadLanguage(l, language, error)) return false;
            read.languages.push_back(language);
        }
    }
    if (j.contains("default_language") && !ReadLanguage(j["default_language"], read.default_language, error)) return false;
    if (j.contains("use_system_language_by_default")) {
        if (!j["use_system_language_by_default"].is_boolean()) {
            if (error) *error = "\"use_system_language_by_default\" must be true or false";
            return false;
        }
        read.use_system_language_by_default = j["use_system_language_by_default"].get<bool>();
    }
    if (j.contains("language_assets")) {
        if (!j["language_assets"].is_array()) {
            if (error) *error = "\"language_assets\" must be a list";
            return false;
        }
        for (const Json& a : j["language_assets"]) {
            if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("family") ||
                !a["family"].is_string()) {
                if (error) *error = "a language asset is {\"name\": ..., \"family\": ...}";
                return false;
            }
            read.language_assets.push_back({a["name"].get<std::string>(), a["family"].get<std::string>()});
        }
    }
    if (j.contains("captions")) {
        if (!j["captions"].is_object()) {
            if (error) *error = "\"captions\" must be an object";
            return false;
        }
        for (auto it = j["captions"].begin(); it != j["captions"].end(); ++it) {
            SystemLanguage language;
            if (!ReadLanguage(it.key(), language, error)) return false;
            if (!it.value().is_string()) {
                if (error) *error = "the caption of " + it.key() + " must be a text";
                return false;
            }
            // If two keys parse to the same language, the later caption replaces the earlier one.
            read.captions[language] = it.value().get<std::string>();
        }
    }
    *this = std::move(read);
    return true;
}

void LocalizationAssistant::Awake() { main = this; }

void LocalizationAssistant::OnDestroy() {
    // Another instance may have taken over `main` in its own Awake; destroying this one must not
    // clear that pointer.
    if (main == this) main = nullptr;
}

void LocalizationAssistant::Configure(const Settings& settings) {
    languages = settings.languages;
    default_language = settings.default_language;
    use_system_language_by_default = settings.use_system_language_by_default;
    language_assets = settings.language_assets;
    captions = settings.captions;
    SystemLanguage language = use_system_language_by_default ? Engine::Application::systemLanguage : default_language;
    // With a list of English and Korean, a device set to some third language starts in English,
    // even if default_language is Korean: the default is looked at only when the system language
    // is not used. An empty list also ends in English.
    if (std::find(languages.begin(), languages.end(), language) == languages.end()) language = SystemLanguage::English;
    LearnLanguage(language);
}

// The lookup takes a string_view without building a string; one is built only to insert a missing
// key. The reference survives later insertions, as map nodes do not move, but not LearnLanguage,
// which replaces the table.
const std::string& LocalizationAssistant::operator[](std::string_view key) {
    auto it = phrases.find(key);
    if (it == phrases.end()) it = phrases.emplace(std::string(key), std::string(key)).first;
    return it->second;
}

void LocalizationAssistant::Set(std::string_view key, std::string text) {
    auto it = phrases.find(key);
    if (it == phrases.end())
        phrases.emplace(std::string(key), std::move(text));
    else
        it->second = std::move(text);
    // Makes each LocalizedText on screen look its phrase up again.
    ++revision_;
}

void LocalizationAssistant::LearnLanguage(SystemLanguage language) {
    // Set before ChooseFallbackFont runs, because that reads current_language.
    current_language = language;
    KestrelPrefs::SetString(keyLanguage, Engine::SystemLanguageName(language));
    // Replaces the whole table, so phrases given through Set for the previous language are gone.
    phrases = Load(language);
    ChooseFallbackFont();
    ++revision_;
}

LocalizationAssistant::Phrases LocalizationAssistant::Load(SystemLanguage language) {
    const std::string path = Replace(std::string(filepath), Engine::SystemLanguageName(language));
    Phrases out;
    std::string text;
    // A missing file is not fatal: the empty table makes operator[] answer with the keys.
    if (!Engine::Application::ReadResource(path, text) || text.empty()) {
        Engine::Log::Warning(path + " is missing: its texts show their keys");
        return out;
    }
    Json j;
    std::string error;
    if (!Engine::ParseJson(text, j, &error) || !j.is_object()) {
        Engine::Log::Error(path + " is unreadable (" + (error.empty() ? "not an object" : error) + "): its texts show their keys");
        return out;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A value of another type costs only its own phrase; the rest of the file is still used.
        if (it.value().is_string())
            out[it.key()] = it.value().get<std::string>();
        else
            Engine::Log::Warning(path + ": the phrase \"" + it.key() + "\" is not a text; skipped");
    }
    return out;
}

void LocalizationAssistant::ChooseFallbackFont() {
    // Cleared first, so the font of the previous language does not linger when the new one is
    // English or matches no asset.
    Engine::Fonts::ClearFallbackFonts();
    if (current_language == SystemLanguage::English) return;
    const std::string_view name = Engine::SystemLanguageName(current_language);
    // The first match in the configured order wins: "NotoSansCJK-Korean" contains "Korean", so its
    // family is added and the search ends.
    for (const FontAsset& asset : language_assets)
        if (asset.name.find(name) != std::string::npos) {
            Engine::Fonts::AddFallbackFont(asset.family);
            return;
        }
}

std::string LocalizationAssistant::Caption(SystemLanguage language) const {
    auto it = captions.find(language);
    return it != captions.end() ? it->second : std::string(Engine::SystemLanguageName(language));
}

std::string LocalizationAssistant::Text(std::string_view key) {
    if (!main) return std::string(key);
    return (*main)[key];
}

std::string LocalizationAssistant::TextOr(std::string_view key, std::string_view fallback) {
    if (!main) return std::string(fallback);
    auto it = main->phrases.find(key);
    return it != main->phrases.end() ? it->second : std::string(fallback);
}

std::string LocalizationAssistant::Replace(std::string pattern, std::string_view value) {
    // The search goes on behind the inserted value, so a value that itself holds "{0}" is not
    // expanded again and the loop ends. "{0}/{0}" with "12" becomes "12/{0}", then the search from
    // position 2 finds the second mark and gives "12/12".
    for (size_t at = pattern.find("{0}"); at != std::string::npos; at = pattern.find("{0}", at + value.size()))
        pattern.replace(at, 3, value);
    return pattern;
}

std::string LocalizationAssistant::Format(std::string_view key, std::string_view value) { return Replace(Text(key), value); }

}  // namespace Kestrel
