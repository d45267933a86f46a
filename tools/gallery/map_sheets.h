#pragma once
// The level map for review by eye: locations as the map shows them, and paint times.
#include <string>

namespace Kestrel::Gallery {

// Writes the map's review pictures into `dir` (created if missing) and prints paint times;
// 0 on success.
int MapSheets(const std::string& dir);

}  // namespace Kestrel::Gallery
