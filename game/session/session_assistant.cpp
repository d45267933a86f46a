#include "game/session/session_assistant.h"

#include <algorithm>

#include "engine/json_full.h"
#include "game/board/level_profile.h"
#include "game/pieces/chip.h"

namespace Kestrel {
namespace {
using Engine::Json;

bool ReadRows(std::string_view text, Json& rows, std::string* error) {
    std::string parseError;
    if (!Engine::ParseJson(text, rows, &parseError)) {
        if (error) *error = parseError;
        return false;
    }
    if (!rows.is_array()) {
        if (error) *error = "expected a list of rows";
        return false;
    }
    return true;
}

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}
}  // namespace

void SessionAssistant::Awake() { main = this; }

void SessionAssistant::OnDestroy() {
    if (main == this) main = nullptr;
}

const SessionAssistant::ChipInfo* SessionAssistant::FindChipInfo(std::string_view name) const {
    for (const auto& info : chipInfos)
        if (info.name == name) return &info;
    return nullptr;
}

bool SessionAssistant::LoadChipInfos(std::string_view jsonText, std::string* error) {
    Json rows;
    if (!ReadRows(jsonText, rows, error)) return false;
    std::vector<ChipInfo> table;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json& r = rows[i];
        std::string where = "row " + std::to_string(i);
        if (!r.is_object() || !r.contains("name") || !r["name"].is_string())
            return Fail(error, where + ": needs a text \"name\"");
        ChipInfo info;
        info.name = r["name"].get<std::string>();
        info.contentName = info.name;
        if (r.contains("contentName")) {
            if (!r["contentName"].is_string()) return Fail(error, where + ": \"contentName\" must be a text");
            info.contentName = r["contentName"].get<std::string>();
        }
        if (r.contains("color")) {
            if (!r["color"].is_boolean()) return Fail(error, where + ": \"color\" must be true or false");
            info.color = r["color"].get<bool>();
        }
        if (r.contains("shirtName") && r["shirtName"].is_string()) info.shirtName = r["shirtName"].get<std::string>();
        table.push_back(std::move(info));
    }
    chipInfos = std::move(table);
    return true;
}

bool SessionAssistant::LoadCombinations(std::string_view jsonText, std::string* error) {
    Json rows;
    if (!ReadRows(jsonText, rows, error)) return false;
    std::vector<Combinations> table;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json& r = rows[i];
        std::string where = "row " + std::to_string(i);
        if (!r.is_object() || !r.contains("chip") || !r["chip"].is_string())
            return Fail(error, where + ": needs a text \"chip\"");
        Combinations c;
        c.chip = r["chip"].get<std::string>();
        auto readInt = [&](const char* key, int32_t& field) {
            if (!r.contains(key)) return true;
            if (!r[key].is_number_integer()) return false;
            field = r[key].get<int32_t>();
            return true;
        };
        auto readBool = [&](const char* key, bool& field) {
            if (!r.contains(key)) return true;
            if (!r[key].is_boolean()) return false;
            field = r[key].get<bool>();
            return true;
        };
        if (!readInt("priority", c.priority) || !readInt("minCount", c.minCount))
            return Fail(error, where + ": \"priority\" and \"minCount\" must be integers");
        if (!readBool("horizontal", c.horizontal) || !readBool("vertical", c.vertical) || !readBool("square", c.square))
            return Fail(error, where + ": \"horizontal\", \"vertical\" and \"square\" must be true or false");
        table.push_back(std::move(c));
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const Combinations& a, const Combinations& b) { return a.priority < b.priority; });
    combinations = std::move(table);
    return true;
}

bool SessionAssistant::CanIWait() const { return isPlaying && Chip::busyList.empty(); }

float SessionAssistant::GetResource() const {
    const LevelProfile* level = LevelProfile::main.get();
    if (!level || level->limit == 0) return 1;
    if (level->limitation == Limitation::Time) return timeLeft / static_cast<float>(level->limit);
    if (level->limitation == Limitation::Moves) return static_cast<float>(movesCount) / static_cast<float>(level->limit);
    return 1;
}

std::array<int32_t, 6> SessionAssistant::ColorMaskFor(int32_t level) {
    std::array<int32_t, 6> mask{};
    for (int32_t i = 0; i < 6; ++i) {
        // A negative level number from a file must still give board colours 0..5.
        int64_t v = (static_cast<int64_t>(level) + i) % 6;
        mask[static_cast<size_t>(i)] = static_cast<int32_t>(v < 0 ? v + 6 : v);
    }
    return mask;
}

void SessionAssistant::RegenColorMask() {
    const LevelProfile* level = LevelProfile::main.get();
    colorMask = ColorMaskFor(level ? level->level : 0);
}

int32_t SessionAssistant::GetRestoreColorMask(int32_t id) const {
    for (size_t i = 0; i < colorMask.size(); ++i)
        if (colorMask[i] == id) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace Kestrel
