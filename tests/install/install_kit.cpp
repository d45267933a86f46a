/*
 * Runs programs as child processes and captures what they print, installs the build tree into a
 * prefix that way, and lists the files that result. A run finds the program, writes its input to a
 * scratch directory, forks with files as standard streams, waits, and reads the output back. The
 * scratch directory is removed when the run returns, so results are held as strings.
 */
#include "install_kit.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace install_kit {
namespace fs = std::filesystem;

// mkdtemp replaces the X's in place, so it needs a writable string. If it fails, path_ stays empty
// and the destructor removes nothing.
TempDir::TempDir(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / (tag + "-XXXXXX")).string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failed removal without throwing a filesystem error
    // out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

// A name with a slash is returned unchecked. Otherwise the caller's own PATH is searched, not one
// set in the run options, and an empty entry means the current directory. Empty when nothing
// matches.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    RunResult r;
    const std::string program = argv.empty() ? std::string() : FindProgram(argv[0]);
    if (program.empty()) return r;
    // Files take the place of pipes, so a child that prints a lot can't block on a full pipe while
    // the parent waits for it.
    TempDir scratch("plumtide-run");
    const std::string outFile = scratch.path() + "/out", errFile = scratch.path() + "/err", inFile = scratch.path() + "/in";
    WriteFile(inFile, options.input);

    std::vector<std::string> env;
    // Inherited variables named in the options are left out first, so an override doesn't appear
    // twice. A name given without a value is thereby unset.
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (!options.env.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : options.env)
        if (value) env.push_back(name + "=" + *value);
    // execve takes null-terminated arrays of pointers. These point into argsCopy and env, so
    // neither may change before the fork.
    std::vector<char*> args, envp;
    std::vector<std::string> argsCopy = argv;
    for (std::string& a : argsCopy) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(inFile.c_str(), O_RDONLY);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The directory changes before execve, so a relative program path is resolved from the new
        // one. Exit code 126 means the change failed, 127 that the program couldn't be started.
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        ::execve(program.c_str(), args.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus its number, as shells do: signal 9 gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(outFile);
    r.err = ReadFile(errFile);
    return r;
}

// An empty component leaves the option out, so the install isn't limited to one component.
RunResult InstallInto(const std::string& prefix, const std::string& component) {
    // Stripped, as a package installs them: a sanitizer build's programs are hundreds of megabytes
    // each otherwise, and every case installs a tree of its own.
    std::vector<std::string> argv = {PLUMTIDE_CMAKE_COMMAND, "--install", PLUMTIDE_BUILD_DIR, "--prefix", prefix, "--strip"};
    if (!component.empty()) argv.insert(argv.end(), {"--component", component});
    return RunProgram(argv);
}

// Paths are relative to root and sorted, as directory order is unspecified. Directories aren't
// listed, and a missing root gives an empty list.
std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory(ec)) files.push_back(fs::relative(it->path(), root, ec).string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace install_kit
