// The runner of parsed scripts: calls each export of the loaded library with
// the arguments the script gives and prints the call, its result and what
// it wrote (buffers, items, changed texts, integers) readably.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "script.h"

namespace trellis_host {

struct RunSummary {
    int calls = 0;
    int missing = 0;  // calls of exports the loaded library lacks
};

// Runs parsed statements against a loaded library (os::loadLibrary). Debug
// lines that the library appends to debugFile (when not empty) are shown
// after the call that made them.
RunSummary runStatements(const std::vector<Statement>& statements, void* library,
                         const std::string& debugFile, std::ostream& out);

}  // namespace trellis_host
