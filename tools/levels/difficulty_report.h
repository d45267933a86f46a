#pragma once
// `report`: the difficulty curve of episodes, as a table and as a PNG plot of the win rate and
// the moves used per level, Hard levels marked.
#include <string>
#include <vector>

#include "tools/levels/level_tuner.h"

namespace Kestrel::Levels {

struct CurveRow {
    int level = 0;
    bool hard = false;
    std::string difficulty;  // "Easy", "Normal", "Hard"
    std::string goals;       // "Score,Biscuit"
    int limit = 0;
    bool timed = false;
    TuneStats stats;
};

std::string FormatCurveTable(const std::vector<CurveRow>& rows);
// Draws the curve into a PNG file; false, with the reason, when it cannot be written.
bool DrawCurvePng(const std::vector<CurveRow>& rows, const std::string& title, const std::string& path, std::string* error);

}  // namespace Kestrel::Levels
