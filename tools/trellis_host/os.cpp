/*
 * Implements os.h twice, chosen by _WIN32: once on the Win32 API and once on POSIX calls, each
 * defining the same constants and functions. The Windows code page conversion goes through UTF-16
 * with MultiByteToWideChar and WideCharToMultiByte, and the Linux one through iconv. runInPlace
 * differs most: Windows starts a suspended child inside a job that kills it when closed and waits
 * for it, while Linux replaces the process with execv. Both flush every stream first, so buffered
 * output is neither lost nor written twice.
 */
#include "os.h"

#include "common/command_line.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#endif

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace trellis_host::os {

#ifdef _WIN32

const char* const kLibraryName = "trellis.dll";
const char* const kHostProgramName = "trellis-host.exe";
const char* const kLedgerLibraryName = "CodeLedger.dll";
const char* const kBuiltProtectionProgram = "ZeradODE.exe";
const bool kStageProgramAsLink = false;

namespace {

// The error code is read first, before other calls can change it. Trailing CR, LF and blanks are
// stripped and the code is appended, giving "TEXT (error N)", or "(error N)" when the system has
// no text.
std::string lastErrorText() {
    const DWORD code = ::GetLastError();
    char* text = nullptr;
    const DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message + (message.empty() ? "" : " ") + "(error " + std::to_string(code) + ")";
}

// Converts through UTF-16; false for input invalid in its code page or with
// characters the target code page lacks.
bool convert(UINT from, UINT to, const std::string& in, std::string& out) {
    out.clear();
    if (in.empty()) return true;
    const int inSize = static_cast<int>(in.size());
    const int wide =
        ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), inSize, nullptr, 0);
    if (wide <= 0) return false;
    std::wstring w(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), inSize, w.data(), wide);
    // UTF-8 takes neither a default character nor best-fit mappings.
    const bool utf8 = to == CP_UTF8;
    // For a code page target, WC_NO_BEST_FIT_CHARS together with usedDefault detects characters
    // the code page lacks. A UTF-8 target needs a null usedDefault pointer and these flags
    // instead.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int size =
        ::WideCharToMultiByte(to, flags, w.data(), wide, nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault) return false;
    out.assign(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(to, flags, w.data(), wide, out.data(), size, nullptr, usedDefaultOut);
    return !usedDefault;
}

}  // namespace

void* loadLibrary(const std::string& path, std::string& error) {
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (module == nullptr) error = lastErrorText();
    return reinterpret_cast<void*>(module);
}

void* findSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void freeLibrary(void* library) { ::FreeLibrary(static_cast<HMODULE>(library)); }

void setEnv(const std::string& name, const std::string& value) {
    ::SetEnvironmentVariableA(name.c_str(), value.c_str());
}

void unsetEnv(const std::string& name) { ::SetEnvironmentVariableA(name.c_str(), nullptr); }

std::string selfExecutable() {
    // GetModuleFileNameA truncates when the buffer is too small and then returns its full size, so
    // the room doubles from MAX_PATH up to 65536. A return of 0 is a failure.
    for (DWORD room = MAX_PATH; room <= 65536; room *= 2) {
        std::string buf(room, '\0');
        const DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), room);
        if (n == 0) break;
        if (n < room) return buf.substr(0, n);
    }
    throw std::runtime_error("cannot find the host program's own file");
}

// A leading '/' or '\' counts as absolute, meaning the root of the current drive. "C:x", which is
// relative to the drive's current folder, does not.
bool isAbsolute(const std::string& path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    return path.size() >= 3 &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The standard handles are made inheritable and passed with bInheritHandles TRUE. The child is
// created suspended so that it is in the job before it runs. If the job cannot be made, the child
// still runs, just not tied to this process. The exit code stays 1 when GetExitCodeProcess fails.
int runInPlace(const std::vector<std::string>& args, std::string& error) {
    std::string commandLine =
        trellis::commandLine(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);

    // The child writes to this program's own output and error, whatever they
    // are (console, pipe or file).
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (h != nullptr && h != INVALID_HANDLE_VALUE)
            ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    // The child ends with this program (a killed test run leaves nothing
    // behind): it runs in a job that is closed when this process ends.
    HANDLE job = ::CreateJobObjectA(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(args[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
        error = lastErrorText();
        if (job != nullptr) ::CloseHandle(job);
        return -1;
    }
    if (job != nullptr) ::AssignProcessToJobObject(job, process.hProcess);
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    if (job != nullptr) ::CloseHandle(job);
    return static_cast<int>(code);
}

// _O_BINARY stops the C runtime from writing CR before each LF.
void useBinaryStdio() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool utf8ToCp949(const std::string& in, std::string& out) { return convert(CP_UTF8, 949, in, out); }
bool cp949ToUtf8(const std::string& in, std::string& out) { return convert(949, CP_UTF8, in, out); }

#else  // Linux

const char* const kLibraryName = "libtrellis.so";
const char* const kHostProgramName = "trellis-host";
const char* const kLedgerLibraryName = "CodeLedger.so";
const char* const kBuiltProtectionProgram = nullptr;
const bool kStageProgramAsLink = true;

namespace {

// One iconv conversion of a whole text.
bool convert(const char* to, const char* from, const std::string& in, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string inBuf = in;
    std::string outBuf(in.size() * 4 + 16, '\0');
    char* inPtr = inBuf.data();
    size_t inLeft = inBuf.size();
    char* outPtr = outBuf.data();
    size_t outLeft = outBuf.size();
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0) return false;
    out.assign(outBuf.data(), outBuf.size() - outLeft);
    return true;
}

}  // namespace

// RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not at the first
// call. RTLD_LOCAL keeps the library's symbols out of later loads.
void* loadLibrary(const std::string& path, std::string& error) {
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) error = ::dlerror();
    return library;
}

void* findSymbol(void* library, const char* name) { return ::dlsym(library, name); }

void freeLibrary(void* library) { ::dlclose(library); }

void setEnv(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }

// /proc/self/exe is a link to the running program's file.
std::string selfExecutable() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot find the host program's own file");
    return p.string();
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

size_t lastSeparator(const std::string& path) { return path.rfind('/'); }

// argv points into args' strings, which is enough because execv does not return on success. There
// is no PATH search, so args[0] must be a path.
int runInPlace(const std::vector<std::string>& args, std::string& error) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::execv(argv[0], argv.data());
    error = std::strerror(errno);
    return -1;
}

// Nothing to do: Linux streams do no newline translation.
void useBinaryStdio() {}

bool utf8ToCp949(const std::string& in, std::string& out) {
    return convert("CP949", "UTF-8", in, out);
}
bool cp949ToUtf8(const std::string& in, std::string& out) {
    return convert("UTF-8", "CP949", in, out);
}

#endif

}  // namespace trellis_host::os
