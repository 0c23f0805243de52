/*
 * Answers the doctor's questions to the operating system in two builds chosen by _WIN32. The
 * Windows branch asks the Win32 file, path and version APIs directly. The Linux branch maps each
 * library path through trellis::mapPath before asking the file system, and answers the
 * Windows-only questions with "not asked". pathKind is the base the others lean on: samePath on
 * Linux uses it to allow a case-only match, and versionResource refuses anything it does not call
 * a file. No state is kept between calls.
 */
#include "doctor_system.h"

#include "common/cp949.h"

#ifdef _WIN32
#include <windows.h>
#include <winver.h>

#include <vector>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/native_platform.h"
#endif

namespace trellis_host::doctor {

#ifdef _WIN32

PathKind pathKind(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
    // A path the system reports as a device counts as kOther, and this is tested before the folder
    // bit.
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return PathKind::kOther;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kFile;
}

std::string systemPath(const std::string& path) { return path; }

bool samePath(const std::string& a, const std::string& b) {
    std::string x = a, y = b;
    for (std::string* s : {&x, &y})
        for (char& c : *s)
            if (c == '/') c = '\\';
    // Once every '/' has become '\\', the two paths are compared ignoring case with the library's
    // CP949 comparison, so mixed separators and letter case alone do not make two paths differ.
    return trellis::cp949::equalsIgnoreCase(x.c_str(), y.c_str());
}

std::string absoluteFolder(const std::string& path) {
    std::string full(MAX_PATH, '\0');
    // When the buffer is too small, GetFullPathNameA returns the size it needs with the terminator
    // included, so the second attempt uses that size. A result below the buffer size is the length
    // without the terminator. A failure (zero) hands back the path unchanged.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n =
            ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return path;
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.assign(n + 1, '\0');
    }
    // "C:\" and "\\server\share\" keep their last separator.
    while (full.size() > 3 && (full.back() == '\\' || full.back() == '/')) full.pop_back();
    return full;
}

char separator() { return '\\'; }

uint32_t processId() { return ::GetCurrentProcessId(); }

bool windowsChecks() { return true; }

unsigned ansiCodePage() { return ::GetACP(); }

bool windowsVersion(unsigned& major, unsigned& minor, unsigned& build) {
    // GetVersionEx answers what the program's manifest allows; the kernel's
    // own call does not.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    auto rtlGetVersion =
        ntdll != nullptr ? reinterpret_cast<RtlGetVersionFn>(
                               reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                         : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // RtlGetVersion returns a status that is zero on success; a missing export or a nonzero status
    // gives false and leaves the three outputs untouched.
    if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) return false;
    major = info.dwMajorVersion;
    minor = info.dwMinorVersion;
    build = info.dwBuildNumber;
    return true;
}

namespace {

// A string of the resource's first translation, or of US English in Unicode.
std::string versionString(const std::vector<char>& data, const char* name) {
    struct Translation {
        WORD language, codePage;
    };
    Translation* translations = nullptr;
    UINT size = 0;
    char block[64];
    // The translation table holds language and code-page pairs, and only the first pair is used:
    // language 0x0409 with code page 0x04b0 makes the block "\\StringFileInfo\\040904b0\\".
    if (::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                         reinterpret_cast<void**>(&translations), &size) &&
        size >= sizeof(Translation)) {
        wsprintfA(block, "\\StringFileInfo\\%04x%04x\\", translations[0].language,
                  translations[0].codePage);
    } else {
        lstrcpyA(block, "\\StringFileInfo\\040904b0\\");
    }
    const std::string query = std::string(block) + name;
    char* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
        value == nullptr)
        return {};
    // The length returned can count a terminating NUL, so trailing NULs are dropped from the copy.
    std::string text(value, length);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace

bool versionResource(const std::string& path, VersionResource& out) {
    // out is reset first, so every early return leaves present false and empty strings.
    out = VersionResource{};
    if (pathKind(path) != PathKind::kFile) return false;
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &handle);
    // A size of zero, or a later failed query, still returns true: the file is there but has no
    // usable resource.
    if (size == 0) return true;  // readable, without a version resource
    std::vector<char> data(size);
    if (!::GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return true;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query must give a full VS_FIXEDFILEINFO carrying its fixed signature before any
    // number in it is trusted.
    if (!::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
        fixed == nullptr || length < sizeof *fixed || fixed->dwSignature != 0xFEEF04BD)
        return true;
    out.present = true;
    // Each 32-bit half holds two 16-bit parts: an MS of 0x00050002 with an LS of 0x00030004 gives
    // 5.2.3.4.
    out.number[0] = HIWORD(fixed->dwFileVersionMS);
    out.number[1] = LOWORD(fixed->dwFileVersionMS);
    out.number[2] = HIWORD(fixed->dwFileVersionLS);
    out.number[3] = LOWORD(fixed->dwFileVersionLS);
    out.fileVersion = versionString(data, "FileVersion");
    out.productName = versionString(data, "ProductName");
    return true;
}

#else  // Linux

PathKind pathKind(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, and it is given the mapped path, not the library's
    // Windows-style one.
    if (::stat(trellis::mapPath(path).c_str(), &st) != 0) return PathKind::kMissing;
    if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
    return S_ISREG(st.st_mode) ? PathKind::kFile : PathKind::kOther;
}

std::string systemPath(const std::string& path) { return trellis::mapPath(path); }

bool samePath(const std::string& a, const std::string& b) {
    const std::string x = systemPath(a), y = systemPath(b);
    if (x == y) return true;
    // Only the first path's existence is asked; when it exists, only the exact mapped match
    // counts.
    return pathKind(a) == PathKind::kMissing &&
           trellis::cp949::equalsIgnoreCase(x.c_str(), y.c_str());
}

std::string absoluteFolder(const std::string& path) {
    std::error_code ec;
    // If absolute fails, the given path is normalised as it is; lexically_normal removes "." and
    // ".." parts.
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) p = path;
    std::string out = p.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

char separator() { return '/'; }

uint32_t processId() { return static_cast<uint32_t>(::getpid()); }

bool windowsChecks() { return false; }
unsigned ansiCodePage() { return 0; }
bool windowsVersion(unsigned&, unsigned&, unsigned&) { return false; }
bool versionResource(const std::string&, VersionResource& out) {
    out = VersionResource{};
    // Returns false on Linux, and out is still reset to the empty resource.
    return false;
}

#endif

}  // namespace trellis_host::doctor
