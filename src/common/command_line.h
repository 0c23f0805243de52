// Windows command lines: how a program name and its arguments are joined
// into the one line that CreateProcessA takes, so that the started program's
// C runtime (and CommandLineToArgvW) splits it back into exactly those
// parts. The library starts the protection program with it, the host program
// its child; it is plain text work, built and tested on every system.
#pragma once

#include <string>
#include <vector>

namespace trellis {

// One argument as it stands in a command line: as it is when it holds no
// blank, tab or double quote and is not empty; else in double quotes, with
// each double quote inside escaped by a backslash and the backslashes before
// a double quote or the closing quote doubled. Other characters (a line
// break, a vertical tab) split no argument and are left as they are.
std::string quoteArgument(const std::string& argument);

// The command line that starts program with args: the program name, in
// plain double quotes when it holds a blank or a tab (a program name is
// split by quotes only, with no escapes, and a file name holds no double
// quote), then each argument quoted as above, joined by blanks. No text
// inside a part can add or take away an argument, and a command line that
// needs no quotes is left byte for byte.
std::string commandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace trellis
