// plumtide-levels: the level designer's tools (validate, pack, unpack, tune, report, generate).
#include <iostream>
#include <string>
#include <vector>

#include "tools/levels/level_tool.h"

int main(int argc, char** argv) {
    return Kestrel::Levels::RunLevelTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
