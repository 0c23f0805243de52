// The host program's few operating-system services, in one place: loading the
// library and finding its exports, the process environment, the program's own
// file, starting a child program, and the CP949 <-> UTF-8 conversion. Linux
// uses dlopen, setenv, /proc and iconv; Windows uses the Win32 calls that the
// trading client itself makes (LoadLibraryA, SetEnvironmentVariableA, ...).
#pragma once

#include <string>
#include <vector>

namespace trellis_host::os {

// File names that differ between the systems.
extern const char* const kLibraryName;        // "libtrellis.so" / "trellis.dll"
extern const char* const kHostProgramName;    // "trellis-host" / "trellis-host.exe"
extern const char* const kLedgerLibraryName;  // "CodeLedger.so" / "CodeLedger.dll"
// The build's own stand-in of the protection program, staged in place of the
// sample's shell script: "ZeradODE.exe" on Windows, null on Linux (where the
// script runs).
extern const char* const kBuiltProtectionProgram;
// Whether the staged copy of the host may be a hard link to the program's
// file. Not on Windows: it refuses to delete any link of a running program's
// file, so a later or parallel staging could not replace the staged copy.
extern const bool kStageProgramAsLink;

// Loads a library; null on failure, with the system's reason in error.
void* loadLibrary(const std::string& path, std::string& error);
// The address of an export, or null when the library has no such export.
void* findSymbol(void* library, const char* name);
void freeLibrary(void* library);

// Sets (or removes) a variable of the process environment, where the loaded
// library reads it.
void setEnv(const std::string& name, const std::string& value);
void unsetEnv(const std::string& name);

// The absolute path of the running program's own file.
std::string selfExecutable();

// True for a path that does not depend on the current folder: "/x" on both
// systems, and "C:\x", "C:/x" or "\x" on Windows.
bool isAbsolute(const std::string& path);

// The position of the last folder separator ('/', and on Windows also '\'),
// or std::string::npos.
size_t lastSeparator(const std::string& path);

// Runs the program args[0] with the arguments args[1..] in place of this one,
// with the same standard input, output and error. On Linux this process
// becomes it (execv) and the call returns only on failure. Windows has no
// such call: the program runs as a child (ending with this process), and its
// exit code is returned. -1 when it cannot be started, the reason in error.
int runInPlace(const std::vector<std::string>& args, std::string& error);

// Makes standard output and error write bytes as they are (no CR added
// before LF on Windows), so that output compares equal on both systems.
void useBinaryStdio();

// Whole-text code page conversions; false when the input is not valid in
// its code page or some character has no form in the other one.
bool utf8ToCp949(const std::string& in, std::string& out);
bool cp949ToUtf8(const std::string& in, std::string& out);

}  // namespace trellis_host::os
