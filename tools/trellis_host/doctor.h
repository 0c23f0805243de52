// trellis-host doctor: looks at a client installation with the library's own
// rules (its INI engine, its path mapping, its table of installation files)
// and says, one line per check, what is wrong and what to do about it.
//
//   trellis-host doctor [RUN-PATH] [--exe-dir DIR] [--account-list FILE] [--json]
//
// RUN-PATH is the client's run directory (default: the current folder);
// --exe-dir the folder of the client's program (default RUN-PATH\bin), from
// which the item-master library is looked for in ..\Common and CommData.ini
// in User; --account-list the account list file, which the client names
// (default RUN-PATH\user\AccountList.ini).
//
// It changes nothing, except for a write probe in each folder the library
// writes to: a uniquely named file, made and removed. Exit status: 0 with no
// problem (warnings allowed), 1 with problems, 2 for a usage error.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace trellis_host::doctor {

enum class Status { kOk, kWarning, kProblem };

// What one check found.
struct Finding {
    Status status = Status::kOk;
    std::string check;    // which check: "run-path", "ini", "seed", ...
    std::string fault;    // a warning's or problem's short name: "byte-order-mark", ...
    std::string subject;  // what it looked at: a file of the installation, a setting
    std::string path;     // the file or folder, where there is one
    size_t line = 0;      // the line of that file, where one is meant (from 1)
    std::string detail;   // what it found
    std::string action;   // what to do about it (warnings and problems)
};

struct Options {
    std::string runPath;      // empty: the current folder
    std::string exeDir;       // empty: RUN-PATH\bin
    std::string accountList;  // empty: RUN-PATH\user\AccountList.ini
    bool json = false;
};

// Runs every check over the installation.
std::vector<Finding> examine(const Options& options);

// One line per finding, then the summary line.
void printText(const std::vector<Finding>& findings, std::ostream& out);
// {"findings": [one object per finding], "summary": {...}}.
void printJson(const std::vector<Finding>& findings, std::ostream& out);
// 0 without problems, 1 with.
int exitStatus(const std::vector<Finding>& findings);

// The command: args are the words after "doctor". Prints to out (usage
// errors to err) and returns the exit status.
int command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The usage lines of the command.
const char* usageText();

// ---- pieces of the checks ----------------------------------------------------

// Whether an integer setting's text says what the library reads from it:
// a sign and digits, or a "0x"/"0o"/"0b" number, and nothing else, within
// the 29 bytes that count. "on" or "1 # yes" read as something else.
bool plainInteger(const std::string& text);

// A keyword's value as IsIniCheck walks it: "all" (where the walk reaches
// it), or the items it compares with the host IP.
struct KeywordList {
    bool all = false;
    std::vector<std::string> items;  // the items compared before "all" or the end
};
KeywordList keywordItems(const std::string& value);

// Whether an item can be a host IP: four decimal numbers 0 to 255 joined by
// dots, nothing else.
bool isHostAddress(const std::string& item);

// The text as a JSON string, quotes included, as the text output shows it:
// UTF-8 (CP949 bytes converted, other bytes as \xNN), control characters
// escaped.
std::string jsonText(const std::string& bytes);

}  // namespace trellis_host::doctor
