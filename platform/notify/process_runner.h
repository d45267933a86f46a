#pragma once
// Running another program: always from an argument vector, never through a shell, so no text
// handed to it can turn into another command, a redirection or an option of the shell.
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Platform {

struct ProcessResult {
    bool started = false;
    int exitCode = -1;      // 128 + signal when the program was killed by one
    bool timedOut = false;  // killed because it ran past the time-out
    std::string output;     // what it wrote to stdout and stderr (each kept up to a cap)
    std::string errors;
    std::string failure;    // why it could not be started
    bool ok() const { return started && !timedOut && exitCode == 0; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // argv[0] is the program's absolute path; the rest are its arguments, passed as they are.
    virtual ProcessResult Run(const std::vector<std::string>& argv) = 0;
};

// posix_spawn with stdin from /dev/null and stdout/stderr captured; a program that runs past
// the time-out is killed.
class SpawnProcessRunner final : public ProcessRunner {
public:
    explicit SpawnProcessRunner(double timeoutSeconds = 10, size_t outputCap = 64 * 1024);
    ProcessResult Run(const std::vector<std::string>& argv) override;

private:
    double timeoutSeconds_;
    size_t outputCap_;
};

// The absolute path of an executable file named `name` on $PATH (or `name` itself when it is an
// absolute path to one); "" when there is none.
std::string FindExecutable(std::string_view name);

}  // namespace Kestrel::Platform
