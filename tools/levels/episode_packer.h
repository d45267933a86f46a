#pragma once
// `pack` and `unpack`: an episode's plain JSON text and its compressed form (Base64 of the
// length-prefixed bzip2 stream), under the names the content server and the package use.
#include <string>

namespace Kestrel::Levels {

struct LevelFile;

struct PackedFile {
    std::string name;  // "ep_0001_v04.ep" when packed, "ep_0001.json" when unpacked
    std::string text;
};

// The compressed form of a plain episode whose levels all read (its JSON made compact), named
// after its episode number (`episode` > 0 overrides the one of its file name or levels) and its
// "version".
bool PackEpisode(const LevelFile& file, int episode, PackedFile& out, std::string* error);
// The plain text of a compressed episode, one member a line with a blank of indentation per
// level, as the packaged episodes are laid out.
bool UnpackEpisode(const LevelFile& file, int episode, PackedFile& out, std::string* error);

}  // namespace Kestrel::Levels
