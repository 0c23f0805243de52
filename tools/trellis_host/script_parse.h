// The parser of scripts (script.h): every line is read and every call's
// arguments are checked against the export's parameter kinds before anything
// runs, so that a bad script is refused with its file and line. Login
// descriptions named by login("file") are built into records here too.
#pragma once

#include <string>
#include <vector>

#include "script.h"

namespace trellis_host {

// Parses a whole script; throws SyntaxError "FILE:LINE: message". Relative
// file names of the script are taken from baseDir.
std::vector<Statement> parseScript(const std::string& text, const std::string& fileName,
                                   const Variables& vars, const std::string& baseDir);

// Reads and parses a script file, with SCRIPT_DIR set to its folder; throws
// std::runtime_error "cannot read PATH: REASON" when the file cannot be read.
std::vector<Statement> parseScriptFile(const std::string& path, const Variables& vars);

}  // namespace trellis_host
