/*
 * Holds the key to text table for the rewards. Load swaps in a whole new table, and Format looks a
 * key up through Get and hands the text to Replace.
 */
#include "game/rewards/reward_texts.h"

#include "engine/json_full.h"

namespace Kestrel {

bool RewardTexts::Load(const std::string& text, std::string* error) {
    Engine::Json j;
    std::string reason;
    if (!Engine::ParseJson(text, j, &reason) || !j.is_object() || !j.contains("texts") || !j["texts"].is_object()) {
        if (error) *error = reason.empty() ? "expected an object with a \"texts\" object" : reason;
        return false;
    }
    // Filled aside and moved in at the end, so one bad entry cannot leave a mixed table.
    std::map<std::string, std::string, std::less<>> read;
    for (auto it = j["texts"].begin(); it != j["texts"].end(); ++it) {
        if (!it.value().is_string()) {
            if (error) *error = "the text of \"" + it.key() + "\" is not a text";
            return false;
        }
        read[it.key()] = it.value().get<std::string>();
    }
    texts_ = std::move(read);
    return true;
}

std::string RewardTexts::Get(std::string_view key) {
    auto it = texts_.find(key);
    return it == texts_.end() ? std::string(key) : it->second;
}

std::string RewardTexts::Replace(std::string pattern, std::string_view value) {
    // The search resumes behind the inserted value, so a value that itself contains "{0}" does not
    // loop forever. "{0}/{0}" with "12" becomes "12/{0}", then "12/12".
    for (size_t at = pattern.find("{0}"); at != std::string::npos; at = pattern.find("{0}", at + value.size()))
        pattern.replace(at, 3, value);
    return pattern;
}

std::string RewardTexts::Format(std::string_view key, std::string_view value) { return Replace(Get(key), value); }

}  // namespace Kestrel
