#pragma once
// The facade through which every persisted value of the game reaches the local key-value store,
// always as text.
#include <cstdint>
#include <string>
#include <string_view>

namespace Kestrel {

class KestrelPrefs {
public:
    static void SetInt(std::string_view key, int64_t value);
    // Missing key: the default; present: the decimal text, or 0 when it does not parse.
    static int64_t GetInt(std::string_view key, int64_t defaultvalue = 0);
    static double GetFloat(std::string_view key, double defaultvalue = 0.0);
    static void SetBool(std::string_view key, bool value);
    // Missing key: the default; present: "True"/"False" in any letter case, else false.
    static bool GetBool(std::string_view key, bool defaultvalue = true);
    static void SetString(std::string_view key, std::string_view value);
    // A null text is stored as the empty text.
    static void SetString(std::string_view key, const char* value);
    static std::string GetString(std::string_view key, std::string_view defaultvalue = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Flushes pending writes to the device.
    static bool Save();
};

}  // namespace Kestrel
