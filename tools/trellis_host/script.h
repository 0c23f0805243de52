// Scripts of export calls: what a script is, as the parser (script_parse.h)
// makes it and the runner (script_run.h) carries it out.
//
// A script line is one of:
//   # comment                    ignored
//   ## text                      narration, printed as it stands
//   Name arg arg ...             one call of the export Name
//   show PATH                    prints a text file (CP949 shown as UTF-8;
//                                backslashes in PATH count as slashes)
//   write PATH "text"            writes a file (CP949; for settings a test needs)
//   env NAME=VALUE               sets an environment variable of the process
//   sleep MS                     waits MS milliseconds
// Arguments, matched against the kinds of the export's parameters
// (exports_table.h):
//   42  -1  0x10                 an integer (int, uint, size, isize, char)
//   "text"  'c'                  a text (UTF-8 in the script, CP949 for the
//                                library; escapes \\ \" \n \r \t \0 \xNN)
//   buf(N)  buf(N, "text")       a zero-filled N-byte buffer (optionally
//                                starting with the text, as a filter)
//   item(key="&OCODE", value="", tag=0, mode=0)   a link data item
//   login("file")                a login record built from a description
//   file("path")                 a record read from a file as it is
//   out                          an integer the export writes
//   null                         a null pointer
//   last                         the text the previous call left in its
//                                buffer (a SEED token for its round trip)
// ${NAME} in a line is replaced by the value of a script variable (RUN: the
// run path of the installation, SCRIPT_DIR, EXAMPLES, ...). Relative file
// names are taken from the script's folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace trellis_host {

struct ArgSpec {
    enum class Type { Integer, Text, Buffer, Item, Record, Out, Null, Last };
    Type type = Type::Null;
    int64_t integer = 0;
    std::string bytes;  // text, buffer start, record bytes, item key
    size_t bufferSize = 0;
    std::string itemValue;
    int32_t itemTag = 0;
    int32_t itemMode = 0;
    std::string source;  // the argument as written
};

struct Statement {
    enum class Type { Narration, Call, Show, Write, Env, Sleep };
    Type type = Type::Call;
    int line = 0;
    std::string text;  // narration text, export name, path, NAME=VALUE
    std::vector<ArgSpec> args;
    std::string source;  // the line as written, variables replaced
    int64_t number = 0;
};

using Variables = std::map<std::string, std::string>;

}  // namespace trellis_host
