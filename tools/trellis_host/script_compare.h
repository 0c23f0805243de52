// The comparison of a run's output with its expected text, for end-to-end
// tests: line by line, with "{*}" in an expected line matching any run of
// characters (time stamps, paths of the machine).
#pragma once

#include <string>

namespace trellis_host {

// Returns an empty string on a match, else a description of the first
// difference.
std::string compareOutput(const std::string& expected, const std::string& actual);

}  // namespace trellis_host
