#include "tools/levels/episode_packer.h"

#include <algorithm>
#include <optional>

#include "game/board/episode_levels.h"
#include "game/board/episode_text.h"
#include "game/board/field_assistant.h"
#include "tools/levels/level_file.h"

namespace Kestrel::Levels {
namespace {
std::optional<int> NumberFor(const LevelFile& file, int episode, std::string* error) {
    if (episode > 0) return episode;
    if (const std::optional<int> n = file.EpisodeNumber()) return n;
    if (error) *error = file.path + ": no episode number in its name or its levels; give one with --episode N";
    return std::nullopt;
}
}  // namespace

bool PackEpisode(const LevelFile& file, int episode, PackedFile& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.path + ": " + why;
        return false;
    };
    if (!file.episode) return fail("not an episode (a JSON object with \"levels\")");
    if (file.compressed) return fail("already compressed");
    // The game reads a compressed episode as ASCII; other characters travel as JSON escapes.
    const bool ascii = std::all_of(file.plainText.begin(), file.plainText.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
    const std::string text = ascii ? file.plainText : file.JsonText();
    EpisodeLevels levels;
    std::string why;
    if (!EpisodeLevels::Read(text, levels, &why)) return fail("cannot be used as an episode: " + why);
    if (!levels.version) return fail("has no \"version\" that reads as an integer");
    if (text.size() > kMaxEpisodeTextBytes) return fail("is larger than the game reads (" + std::to_string(text.size()) + " bytes)");
    const std::optional<int> number = NumberFor(file, episode, error);
    if (!number) return false;
    out.name = EpisodeFileName(*number, *levels.version);
    out.text = CompressEpisodeText(text);
    return true;
}

bool UnpackEpisode(const LevelFile& file, int episode, PackedFile& out, std::string* error) {
    if (!file.compressed) {
        if (error) *error = file.path + ": not a compressed episode";
        return false;
    }
    const std::optional<int> number = NumberFor(file, episode, error);
    if (!number) return false;
    out.name = EpisodeKey(*number) + ".json";
    out.text = file.plainText;
    return true;
}

}  // namespace Kestrel::Levels
