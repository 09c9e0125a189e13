#pragma once

#include <cstdio>
#include <string>

namespace smartcar::test {

// A record line in the logger's layout: speed, N, 50 centre slots (row i holds
// centreBase + i), p, b, k, then N + 1 widths (row i holds widthBase + i).
inline std::string MakeLine(int speed, int lastRow, int centreBase, int p, int b, int k,
                            int widthBase) {
    char field[16];
    std::string line;
    std::snprintf(field, sizeof field, "%4d", speed);
    line += field;
    std::snprintf(field, sizeof field, "%4d", lastRow);
    line += field;
    for (int i = 0; i < 50; ++i) {
        std::snprintf(field, sizeof field, "%5d", i <= lastRow ? centreBase + i : 0);
        line += field;
    }
    for (int value : {p, b, k}) {
        std::snprintf(field, sizeof field, "%8d", value);
        line += field;
    }
    for (int i = 0; i <= lastRow; ++i) {
        std::snprintf(field, sizeof field, "%5d", widthBase + i);
        line += field;
    }
    return line;
}

}  // namespace smartcar::test
