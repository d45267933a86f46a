/*
 * Turns values into text on writing and back on reading, over the one main key-value store. A
 * missing key gives the caller's default, while a number or flag that is present but unreadable
 * gives 0 or false, so a damaged value is not mistaken for a missing one. The class keeps no state
 * of its own.
 */
#include "game/profile/kestrel_prefs.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/key_value_store.h"
#include "game/profile/profile_text.h"

namespace Kestrel {
namespace {
Engine::KeyValueStore& Store() { return Engine::KeyValueStore::main(); }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
}  // namespace

void KestrelPrefs::SetInt(std::string_view key, int64_t value) { Store().SetString(key, std::to_string(value)); }

// " 12 " reads as 12, but "12a" reads as 0 even when the default is 5.
int64_t KestrelPrefs::GetInt(std::string_view key, int64_t defaultvalue) {
    if (!Store().HasKey(key)) return defaultvalue;
    int64_t v = 0;
    return ProfileText::ParseInt64(Store().GetString(key), v) ? v : 0;
}

double KestrelPrefs::GetFloat(std::string_view key, double defaultvalue) {
    if (!Store().HasKey(key)) return defaultvalue;
    std::string text = Store().GetString(key);
    // A view into `text`, which therefore has to be a named variable that outlives it.
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    // from_chars reads the same text whatever the C locale says a decimal point is, and takes
    // no hexadecimal forms.
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // The whole text must be used up and the number be finite: "1.5" gives 1.5, while "1,5",
    // "1.5x", "inf" and an empty text give 0.
    return ec == std::errc{} && p == t.data() + t.size() && !t.empty() && std::isfinite(v) ? v : 0;
}

void KestrelPrefs::SetBool(std::string_view key, bool value) { Store().SetString(key, value ? "True" : "False"); }

bool KestrelPrefs::GetBool(std::string_view key, bool defaultvalue) {
    if (!Store().HasKey(key)) return defaultvalue;
    // Copies the trimmed part within the same statement, because the text it views may be a
    // temporary. A stored "1" is not "true" and reads as false.
    std::string t(Trim(Store().GetString(key)));
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t == "true";
}

void KestrelPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
// String literals pick this overload. The null test is needed because a string_view must not be
// built from a null pointer.
void KestrelPrefs::SetString(std::string_view key, const char* value) {
    Store().SetString(key, value ? std::string_view(value) : std::string_view());
}

std::string KestrelPrefs::GetString(std::string_view key, std::string_view defaultvalue) {
    return Store().GetString(key, defaultvalue);
}

bool KestrelPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void KestrelPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void KestrelPrefs::DeleteAll() { Store().DeleteAll(); }
bool KestrelPrefs::Save() { return Store().Save(); }

}  // namespace Kestrel
