#pragma once
// Helpers of the install and package tests: temporary folders, running a program and keeping what
// it printed, and installing the build tree into a prefix.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace install_kit {

// A temporary folder removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& tag = "plumtide-install");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct RunResult {
    int status = -1;  // exit status, 128 + signal, 127 when the program could not be run
    std::string out, err;
};

struct RunOptions {
    std::string cwd;                                // "" keeps the test's
    std::map<std::string, std::optional<std::string>> env;  // set (value) or remove (none)
    std::string input;
};

// Runs argv[0] (searched in PATH when it has no slash) and waits for it.
RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});
// The program's full path from PATH, or "".
std::string FindProgram(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// `cmake --install --strip` of this build tree into `prefix` (every component, or the one named).
RunResult InstallInto(const std::string& prefix, const std::string& component = "");

// The files under `root`, relative to it, sorted ("bin/plumtide" ...).
std::vector<std::string> FilesUnder(const std::string& root);

}  // namespace install_kit
