#include "common/command_line.h"

namespace trellis {

std::string quoteArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double before a quote, which is escaped too.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows: the backslashes before it count double.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::string commandLine(const std::string& program, const std::vector<std::string>& args) {
    std::string line =
        program.find_first_of(" \t") == std::string::npos ? program : "\"" + program + "\"";
    for (const auto& a : args) line += " " + quoteArgument(a);
    return line;
}

}  // namespace trellis
