// The texts of a benchmark table's row, shared by the benchmark programs of
// both systems: a time per operation, a row's goal and its verdict.
#pragma once

#include <cstdio>
#include <string>

namespace trellis::bench {

// SECONDS as the table shows a time, in the unit that suits it, with "/UNIT"
// after it when UNIT is given.
inline std::string humanTime(double seconds, const std::string& unit = "") {
    char buf[64];
    const char* per = unit.empty() ? "" : "/";
    if (seconds >= 1.0)
        std::snprintf(buf, sizeof buf, "%.2f s%s%s", seconds, per, unit.c_str());
    else if (seconds >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.2f ms%s%s", seconds * 1e3, per, unit.c_str());
    else if (seconds >= 1e-6)
        std::snprintf(buf, sizeof buf, "%.2f us%s%s", seconds * 1e6, per, unit.c_str());
    else
        std::snprintf(buf, sizeof buf, "%.1f ns%s%s", seconds * 1e9, per, unit.c_str());
    return buf;
}

// A row's goal, the largest acceptable ratio, or "-" when the row only informs
// (GOAL 0).
inline std::string goalText(double goal) {
    char buf[16] = "-";
    if (goal > 0) std::snprintf(buf, sizeof buf, "<= %.1f", goal);
    return buf;
}

// Whether RATIO meets GOAL; a row without a goal only informs.
inline const char* verdict(double ratio, double goal) {
    if (goal <= 0) return "info";
    return ratio <= goal ? "meets goal" : "MISSES GOAL";
}

}  // namespace trellis::bench
