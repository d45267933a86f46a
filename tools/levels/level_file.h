#pragma once
// A file of levels as the level tools read and write it: one level object, or an episode (plain
// or compressed) of many. Written back in the form it was read in.
#include <optional>
#include <string>
#include <vector>

#include "engine/json_full.h"

namespace Kestrel::Levels {

struct LevelFile {
    std::string path;
    bool episode = false;     // an object with "levels"
    bool compressed = false;  // Base64 of the length-prefixed bzip2 stream
    int indent = 1;           // of the JSON text as read; -1 for a text on one line
    Engine::Json doc;

    // False, with the reason, when the file cannot be read or holds neither a level object nor an
    // episode.
    static bool Read(const std::string& path, LevelFile& out, std::string* error);

    // The level objects: the document itself, or the entries of "levels".
    std::vector<Engine::Json*> Levels();
    // The level object whose "number" reads as `number`, or none.
    Engine::Json* FindLevel(int number);
    // The episode number: from the file name (ep_0001...), else from its first level's number.
    std::optional<int> EpisodeNumber() const;

    // The plain JSON text, indented as it was read.
    std::string JsonText() const;
    // Writes the file back (atomically), compressed again when it was read compressed.
    bool Write(std::string* error) const;
};

// The "number" of a level object as the game reads it, or none.
std::optional<int> LevelNumber(const Engine::Json& level);

}  // namespace Kestrel::Levels
