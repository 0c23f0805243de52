// What the doctor asks of the operating system besides the library's own
// platform: what lies at a path, a folder's absolute form, and on Windows
// the code page, the system's version and a DLL's version resource. Paths
// are the library's (Windows-style; on Linux mapped onto the file system as
// the library maps them).
#pragma once

#include <cstdint>
#include <string>

namespace trellis_host::doctor {

enum class PathKind { kMissing, kFile, kFolder, kOther };

// What is at a path, following links as the library's opens do.
PathKind pathKind(const std::string& path);

// A path of the library as the system names the file: on Linux mapped as
// the library maps it, on Windows as it is.
std::string systemPath(const std::string& path);

// Whether two paths of the library lead to one file or folder as the
// library finds it: on Windows names ignore case; on Linux the mapped paths
// are the same, or, for one that does not exist, differ in case only.
bool samePath(const std::string& a, const std::string& b);

// The absolute form of a folder given on the command line, without a
// trailing separator (a root keeps its own).
std::string absoluteFolder(const std::string& path);

// The separator of the system's own paths.
char separator();

// This process's id, for names no other process makes.
uint32_t processId();

// ---- Windows only; elsewhere every answer is "not asked" --------------------

// True on Windows, where the checks below mean something.
bool windowsChecks();

// The ANSI code page (GetACP).
unsigned ansiCodePage();

// The running Windows version as the kernel gives it (RtlGetVersion, which
// no compatibility manifest changes); false when it cannot be had.
bool windowsVersion(unsigned& major, unsigned& minor, unsigned& build);

// A file's version resource.
struct VersionResource {
    bool present = false;     // the file has one
    unsigned number[4] = {};  // FILEVERSION, major to build
    std::string fileVersion;  // the "FileVersion" string
    std::string productName;  // the "ProductName" string
};
// False when the file cannot be read; else true with what resource it has.
bool versionResource(const std::string& path, VersionResource& out);

}  // namespace trellis_host::doctor
