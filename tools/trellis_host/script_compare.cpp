/*
 * Checks a run's output against the expected text line by line. compareOutput splits both texts
 * into lines and passes each pair to globMatch, which treats "{*}" in an expected line as a
 * wildcard. The first pair that fails, or a line that only one side has, stops the comparison with
 * a report.
 */
#include "script_compare.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace trellis_host {
namespace {
bool globMatch(const std::string& pattern, const std::string& text) {
    // Split the pattern at "{*}" and match the pieces in order.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t star = pattern.find("{*}", start);
        if (star == std::string::npos) {
            parts.push_back(pattern.substr(start));
            break;
        }
        parts.push_back(pattern.substr(start, star - start));
        start = star + 3;
    }
    // With no "{*}" only exact equality counts. For example, "t={*}s" splits into "t=" and "s", so
    // "t=12s" matches by its prefix and its suffix.
    if (parts.size() == 1) return pattern == text;
    if (text.compare(0, parts.front().size(), parts.front()) != 0) return false;
    size_t pos = parts.front().size();
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        size_t found = text.find(parts[i], pos);
        if (found == std::string::npos) return false;
        pos = found + parts[i].size();
    }
    const std::string& last = parts.back();
    // The suffix must begin at or after pos, so it can't reuse characters that the earlier pieces
    // already took.
    return text.size() >= pos + last.size() &&
           text.compare(text.size() - last.size(), last.size(), last) == 0;
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}
}  // namespace

std::string compareOutput(const std::string& expected, const std::string& actual) {
    std::vector<std::string> e = splitLines(expected), a = splitLines(actual);
    size_t n = std::max(e.size(), a.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string* el = i < e.size() ? &e[i] : nullptr;
        const std::string* al = i < a.size() ? &a[i] : nullptr;
        if (el && al && globMatch(*el, *al)) continue;
        std::ostringstream o;
        o << "line " << (i + 1) << " differs\n  expected: " << (el ? *el : "(end of output)")
          << "\n  actual:   " << (al ? *al : "(end of output)");
        return o.str();
    }
    return {};
}

}  // namespace trellis_host
