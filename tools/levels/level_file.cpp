/*
 * Loads a JSON file that holds one level or an episode of levels, plain or compressed, lets
 * callers edit the levels in place, and writes the result back to the same path in the form it
 * came in. Read comes first: it records the path, compression, indentation and kind of file that
 * the later steps go by.
 */
#include "tools/levels/level_file.h"

#include "engine/key_value_store.h"
#include "game/board/episode_levels.h"
#include "game/board/episode_text.h"
#include "game/board/field_assistant.h"

namespace Kestrel::Levels {
namespace {
constexpr size_t kMaxFileBytes = 16u << 20;

// The indentation of a JSON text: the blanks that begin its second line, or -1 on one line.
int IndentOf(const std::string& text) {
    const size_t newline = text.find('\n');
    if (newline == std::string::npos) return -1;
    size_t blanks = 0;
    while (newline + 1 + blanks < text.size() && text[newline + 1 + blanks] == ' ') ++blanks;
    // A second line without blanks still means a text laid out over lines, so 1 keeps it from
    // being written back as one line.
    return blanks == 0 ? 1 : static_cast<int>(blanks);
}
}  // namespace

std::optional<int> LevelNumber(const Engine::Json& level) {
    int32_t number = 0;
    // The checks run in this order so that the key is read only from an object that has it.
    if (!level.is_object() || !level.contains("number") || !FieldAssistant::JsonToInteger(level["number"], number))
        return std::nullopt;
    return number;
}

bool LevelFile::Read(const std::string& path, LevelFile& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    out = {};
    out.path = path;
    std::string raw, reason;
    if (!Engine::ReadWholeFile(path, raw, kMaxFileBytes, &reason)) {
        if (error) *error = reason;
        return false;
    }
    // An empty result counts as "not compressed", and the raw text is parsed instead. The
    // indentation is later taken from whichever text was parsed.
    const std::string plain = DecompressEpisodeText(raw);
    out.compressed = !plain.empty();
    const std::string& text = out.compressed ? plain : raw;
    if (!Engine::ParseJson(text, out.doc, &reason)) return fail("not JSON: " + reason);
    if (!out.doc.is_object()) return fail("not a level object or an episode (expected a JSON object)");
    out.indent = IndentOf(text);
    out.episode = out.doc.contains("levels");
    if (out.episode && !out.doc["levels"].is_array()) return fail("\"levels\" is not a list of level objects");
    return true;
}

// The pointers lead into doc, so edits through them reach Write; they go stale once doc is
// replaced or its list grows.
std::vector<Engine::Json*> LevelFile::Levels() {
    std::vector<Engine::Json*> levels;
    if (!episode) {
        levels.push_back(&doc);
        return levels;
    }
    for (Engine::Json& level : doc["levels"]) levels.push_back(&level);
    return levels;
}

Engine::Json* LevelFile::FindLevel(int number) {
    // The first match wins when numbers repeat; a level without a number matches none.
    for (Engine::Json* level : Levels())
        if (LevelNumber(*level) == number) return level;
    return nullptr;
}

std::optional<int> LevelFile::EpisodeNumber() const {
    if (const std::optional<int> named = EpisodeNumberOfName(path)) return named;
    if (!episode) return std::nullopt;
    // The first level with a positive number decides: 1 to countLevelsPerEpisode give episode 1,
    // the next number gives 2.
    for (const Engine::Json& level : doc["levels"])
        if (const std::optional<int> number = LevelNumber(level); number && *number > 0)
            return (*number - 1) / FieldAssistant::countLevelsPerEpisode + 1;
    return std::nullopt;
}

std::string LevelFile::JsonText() const {
    std::string text = doc.dump(indent, ' ', true);
    // Only a text laid out over lines ends in a newline; a compact one stays a single line.
    if (indent >= 0) text += '\n';
    return text;
}

bool LevelFile::Write(std::string* error) const {
    const std::string text = JsonText();
    return Engine::WriteFileAtomically(path, compressed ? CompressEpisodeText(text) : text, error);
}

}  // namespace Kestrel::Levels
