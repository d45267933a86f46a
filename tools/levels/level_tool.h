#pragma once
// The plumtide-levels command line: validate, pack, unpack, tune, report, generate.
#include <iosfwd>
#include <string>
#include <vector>

namespace Kestrel::Levels {

constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;  // a check failed, a file could not be read or written
constexpr int kExitUsage = 2;     // the command line is wrong

std::string ToolUsage();
// Runs the command `args` (without the program name) names.
int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Kestrel::Levels
