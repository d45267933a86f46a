#pragma once
// The player's pictures folder, found the way the desktop's own tools find it, and writing a
// new file there without ever replacing one.
#include <string>
#include <string_view>

namespace Kestrel::Platform {

struct UserFolders {
    std::string home;         // $HOME
    std::string configHome;   // $XDG_CONFIG_HOME, "" for ~/.config
    std::string picturesDir;  // $XDG_PICTURES_DIR, "" when not set
    static UserFolders FromEnvironment();
};

// $XDG_PICTURES_DIR, else XDG_PICTURES_DIR of user-dirs.dirs in the configuration folder,
// else ~/Pictures. Values that are not absolute paths are passed by.
std::string PicturesFolder(const UserFolders& folders);

// The XDG_PICTURES_DIR entry of a user-dirs.dirs text ("$HOME/..." or an absolute path, in
// double quotes, with backslash escapes); "" when it has none that is usable.
std::string PicturesDirFromUserDirs(std::string_view text, const std::string& home);

// Writes `bytes` to folder/stem.ext, or stem-2.ext, stem-3.ext ... when that name is taken,
// creating the folder when needed. A name that exists is never opened for writing. Returns the
// path, or "" with the reason.
std::string SaveNewFile(const std::string& folder, const std::string& stem, const std::string& ext, std::string_view bytes,
                        std::string* error = nullptr);

}  // namespace Kestrel::Platform
