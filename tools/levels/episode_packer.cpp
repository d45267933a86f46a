#include "tools/levels/episode_packer.h"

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
    // Compact: a third less text for the game to decompress and parse on every stage load. The
    // game reads a compressed episode as ASCII; other characters travel as JSON escapes.
    const std::string text = file.doc.dump(-1, ' ', true);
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
    // Laid out as the packaged episodes are, one member a line.
    out.name = EpisodeKey(*number) + ".json";
    out.text = file.doc.dump(1, ' ', true) + "\n";
    return true;
}

}  // namespace Kestrel::Levels
