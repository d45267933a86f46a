#pragma once
// The English texts of the localization keys the rewards show (achievement titles and
// descriptions, notification texts, day labels), read from config/reward_texts.json. A key
// without a text shows as the key itself.
#include <map>
#include <string>
#include <string_view>

namespace Kestrel {

class RewardTexts {
public:
    // Replaces the table with the "texts" object of the file; false with the reason when it is
    // not one, leaving the table as it was.
    static bool Load(const std::string& text, std::string* error);
    static std::string Get(std::string_view key);
    // The text of `key` with "{0}" standing for `value`.
    static std::string Format(std::string_view key, std::string_view value);
    static std::string Format(std::string_view key, long long value) { return Format(key, std::to_string(value)); }
    // "{0}" in `pattern` replaced by `value` (every occurrence).
    static std::string Replace(std::string pattern, std::string_view value);

private:
    static inline std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace Kestrel
