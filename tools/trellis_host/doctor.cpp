/*
 * Checks a client installation and reports what would stop or change the library's behaviour
 * there, as a list of findings with a status, a fault name, a detail and an action. Doctor::run
 * calls the checks in a fixed order, and each one appends findings through add. checkIni reads
 * each settings file into ini_, and the later checks for accounts, SEED keys, keywords, integer
 * settings and leftover temporary files read their text from that map. All reads go through a
 * DoctorPlatform, so a value reads as the library itself would read it. command parses the
 * arguments, examine runs one Doctor, printText or printJson writes the findings, and exitStatus
 * turns any problem into exit code 1.
 */
#include "doctor.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "accounts/internal.h"
#include "common/cp949.h"
#include "common/install_files.h"
#include "doctor_system.h"
#include "linkdata/item_master_library.h"
#include "os.h"
#include "platform/ini_file.h"
#include "platform/native_platform.h"
#include "security/seed.h"
#include "text.h"

#ifndef TRELLIS_HOST_VERSION
// A build that sets no version reports 0.0.0, and releaseOf turns that into "0.0.0" when it is
// compared with trellis.dll's version.
#define TRELLIS_HOST_VERSION "0.0.0"
#endif

namespace trellis_host::doctor {

using trellis::install::File;
using trellis::install::Folder;
using trellis::install::Use;

namespace {

// ---- texts -------------------------------------------------------------------

#ifndef _WIN32
// Whether the bytes are UTF-8: each lead byte followed by as many
// continuation bytes as it announces (overlong forms are not looked for).
bool validUtf8(const std::string& s) {
    // Walks the string one encoded character at a time, so i always stands on a lead byte.
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the number of continuation bytes: 0xxxxxxx none, 110xxxxx
        // one, 1110xxxx two, 11110xxx three. A stray continuation byte (10xxxxxx) or a byte from
        // F8 up gets SIZE_MAX. For example, 0xC3 gives 1 and 0xE4 gives 2.
        const size_t more = c < 0x80             ? 0
                            : (c & 0xE0) == 0xC0 ? 1
                            : (c & 0xF0) == 0xE0 ? 2
                            : (c & 0xF8) == 0xF0 ? 3
                                                 : SIZE_MAX;
        // Refuses a byte that cannot lead, the leads C0 and C1, and a sequence cut off by the end
        // of the string. For example, "\xE4\xBD" has more = 2 and only 2 bytes left, so it is
        // false. The inner test keeps a plain ASCII byte from being refused.
        if (more == SIZE_MAX || (more == 1 && c < 0xC2) || more >= s.size() - i) {
            if (more != 0) return false;
        }
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        // Skips the lead byte and its continuation bytes together.
        i += more + 1;
    }
    return true;
}
#endif

// True for the empty string, because all_of finds no byte at or above 0x80.
bool ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bytes as they are printed: UTF-8. Paths are the system's (UTF-8 on Linux,
// the ANSI code page on Windows); INI values are CP949.
std::string shown(const std::string& bytes) {
    // ASCII bytes read the same in every encoding concerned, so they are returned unchanged.
    if (ascii(bytes)) return bytes;
#ifdef _WIN32
    std::string utf8;
    // On Windows the bytes are converted from CP949. When the conversion fails, they fall through
    // to renderLine.
    if (os::cp949ToUtf8(bytes, utf8)) return utf8;
#else
    // Elsewhere, bytes that already form valid UTF-8 are printed as they are.
    if (validUtf8(bytes)) return bytes;
#endif
    return renderLine(bytes);
}

// A file or folder of the library in a message: as the system names it.
std::string where(const std::string& path) { return shown(systemPath(path)); }

// A setting's value in a message: quoted, shown.
std::string quoted(const std::string& bytes) { return "\"" + shown(bytes) + "\""; }

// Upper-cases with CP949's rules, so that map keys treat [Seed] and [SEED] as the same name, as
// sameName does.
std::string upperName(const std::string& name) {
    std::string out = name;
    trellis::cp949::toUpper(out.data(), out.size());
    return out;
}

// Compares without regard to case under CP949's rules, against a C string whose length comes from
// strlen.
bool sameName(const std::string& a, const char* b) {
    return trellis::cp949::equalsIgnoreCase(a.data(), a.size(), b, std::strlen(b));
}

// Major, minor and patch of a version: "1.0.0" of "1.0.0", "1.0.0.42" or
// "1.0.0+42".
std::string releaseOf(const std::string& version) {
    std::string out;
    int dots = 0;
    for (char c : version) {
        if ((c == '.' && ++dots == 3) || (c != '.' && !std::isdigit(static_cast<unsigned char>(c))))
            break;
        out += c;
    }
    return out;
}

// For example, plural(1, "key", "keys") gives "1 key", and plural(0, ...) gives "0 keys".
std::string plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// ---- the installation's files as the doctor describes them -------------------

// What the absence of a file means, and whether it is fine.
struct Absence {
    // True when a missing file is reported as ok rather than as a problem.
    bool fine;
    // What the library does without the file. It is appended to the finding's detail.
    const char* means;
    const char* action;  // for a file that should be there
};

// Maps each installation file to the consequence of its absence. Both spellings of the user
// settings file share one answer.
Absence absence(File file) {
    switch (file) {
        case File::kUserSettings:
        case File::kUserSettingsLikeSearch:
            return {true,
                    "the trace flag stays -1 (off) and the account history is not kept until the "
                    "library writes the file",
                    ""};
        case File::kAccountList:
            return {true, "the accounts keep the order of the login record, all in use", ""};
        case File::kAppData:
            return {false,
                    "the SEED tokens use the built-in keys and every feature switched per server "
                    "is off",
                    "restore system\\appdata.ini from the client's installation"};
        case File::kProductNames:
            return {false, "the accounts' product names come out empty",
                    "restore system\\productName.ini from the client's installation"};
        case File::kBranchNames:
            return {false, "the accounts' branch names come out empty",
                    "restore system\\BranchName.ini from the client's installation"};
        case File::kCommData:
            return {true, "USE_PC_TIME is 0: the host's date and time are used", ""};
        case File::kLockLog:
            return {true, "the library makes it with the first line it logs", ""};
        case File::kProtectionProgram:
            return {false, "EncryptDRM cannot start the protection program",
                    "restore ZeradODE.exe from the client's installation"};
        case File::kItemMasterLibrary:
            return {false,
                    "item codes are not classified and stock codes of 5 to 8 characters are "
                    "refused",
                    "copy the client's CodeLedger.dll into the Common folder"};
    }
    // A File value that the switch does not list counts as fine, with no text.
    return {true, "", ""};
}

// The name of a table file below its folder, without the leading backslash.
std::string relativeName(File file) { return trellis::install::info(file).name + 1; }

// A platform over the machine's own backend that answers for the client's
// program (the folder of --exe-dir) and keeps the library's debug lines.
class DoctorPlatform : public trellis::NativePlatform {
public:
    // The program path stands for the client's executable inside the --exe-dir folder, so every
    // path derived from modulePath lands there.
    explicit DoctorPlatform(std::string program) : program_(std::move(program)) {
        // With no cached files, a read never returns a value parsed before the file changed.
        setIniCacheFiles(0);  // every read sees the file as it is
    }
    // Library and settings paths are derived from this, instead of from the doctor's own
    // executable.
    std::string modulePath() override { return program_; }
    // Keeps the debug lines in memory rather than sending them to the system's debug output.
    void debugOutput(const std::string& message) override { debugLines.push_back(message); }

    std::vector<std::string> debugLines;

private:
    // The full path of the client's program, set once at construction.
    std::string program_;
};

// ---- integer settings and keyword lists ----------------------------------------

bool digitOf(char c, int base) {
    // Base 16 takes any hex digit in either case. Other bases take '0' up to base - 1, so base 8
    // takes 0–7 and base 2 takes 0–1.
    if (base == 16) return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    return c >= '0' && c < '0' + base;
}

}  // namespace

// A text counts as a plain integer when it has an optional sign, an optional prefix 0x, 0X, 0o or
// 0b, at least one digit of that base and nothing after. For example, "-0x1F" and "08" are plain
// (08 is read in base 10), while "0x", "+", "" and "1 " are not.
bool plainInteger(const std::string& text) {
    if (text.size() > 29) return false;  // only the first 29 bytes count
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int base = 10;
    // A prefix needs at least two characters after the sign, so a lone "0" stays in base 10 and
    // counts as one digit.
    if (i + 1 < text.size() && text[i] == '0') {
        const char p = text[i + 1];
        base = (p == 'x' || p == 'X') ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    // Marks where the digits start, so that a prefix with no digits after it is refused.
    const size_t digits = i;
    while (i < text.size() && digitOf(text[i], base)) ++i;
    return i > digits && i == text.size();
}

KeywordList keywordItems(const std::string& value) {
    // As IsIniCheck: "all" wherever the rest of the list is exactly that;
    // an item runs to the first comma, and a comma in first place makes the
    // whole rest one last item.
    KeywordList list;
    std::string remaining = value;
    while (!remaining.empty()) {
        // Only the exact lower-case rest "all" sets the flag, and it ends the list even when items
        // came before it.
        if (remaining == "all") {
            list.all = true;
            break;
        }
        const size_t comma = remaining.find(',');
        // A comma at position 0 is not a separator here, so the else branch takes the whole rest
        // as one item.
        if (comma != std::string::npos && comma > 0) {
            list.items.push_back(remaining.substr(0, comma));
            remaining.erase(0, comma + 1);
        } else {
            list.items.push_back(remaining);
            remaining.clear();
        }
    }
    return list;
}

bool isHostAddress(const std::string& item) {
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        const size_t start = i;
        unsigned value = 0;
        // The i - start < 3 test stops a part after three digits, so value can never exceed 999
        // before the 255 check.
        while (i < item.size() && item[i] >= '0' && item[i] <= '9' && i - start < 3)
            value = value * 10 + static_cast<unsigned>(item[i++] - '0');
        if (i == start || value > 255) return false;
        ++parts;
        if (parts == 4) break;
        if (i >= item.size() || item[i] != '.') return false;
        ++i;
    }
    // Anything after the fourth part, such as a port or a fifth part, makes the item no host
    // address.
    return i == item.size();
}

std::string jsonText(const std::string& bytes) {
    const std::string text = shown(bytes);
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

namespace {

// ---- the checks -----------------------------------------------------------------

// At most this many lines of one fault in one file; the rest are counted.
constexpr size_t kLinesPerFault = 5;

// Holds the state of one examination. run fills findings_ and moves the findings out at the end,
// and examine builds a new Doctor for each call.
class Doctor {
public:
    explicit Doctor(const Options& options);
    // Runs every check that applies and returns the findings in the order they were added.
    std::vector<Finding> run();

private:
    // An INI file as read for the checks.
    struct IniText {
        // subject names the file in messages, and path is where it was read from.
        std::string subject, path;
        bool present = false;   // there and readable
        // False when a byte-order mark stopped checkIniText. Checks that read sections skip a file
        // that is not readable.
        bool readable = false;  // its sections can be read (no byte-order mark)
        // The file's raw bytes, as they are given to the INI parser.
        std::string bytes;
        // The parsed lines, with kind, name, value, number and whether an '=' was present.
        std::vector<trellis::ini::Line> lines;
    };

    // Appends one finding and returns it. For an ok status the fault name is dropped.
    Finding& add(Status status, const char* check, const char* fault, std::string subject,
                 std::string detail, std::string action = {}, std::string path = {},
                 size_t line = 0);

    // Returns whether files below the run path can be read, and so whether the checks that read
    // them are run.
    bool checkRunPath();
    // Returns whether the program folder exists and its derived paths fit, which gates
    // CommData.ini, the item-master library and trellis.dll.
    bool checkProgramFolder();
    // Records the file in ini_ and reports its absence or its read failure. Otherwise it passes
    // the bytes to checkIniText.
    void checkIni(File file, const std::string& path, const std::string& subject);
    void checkIniText(IniText& ini);
    void checkAccountList();
    void checkAccountSection(const IniText& ini, const char* section);
    void checkSeedKeys();
    void checkKeywords();
    // meaning turns a value into the sentence that describes its effect. It is given both the
    // default and the value as read.
    void checkIntegerSetting(const IniText* ini, const char* check, const char* section,
                             const char* key, int32_t def,
                             const std::function<std::string(int32_t)>& meaning);
    void checkItemMaster();
    void checkWritable(const std::string& folder, const std::string& use);
    void checkLeftovers();
    void checkProtectionProgram();
    void checkWindows();

    // The line of key in the first matching section, where a look-up finds
    // its value (the first line of the name, which must have a '='); null
    // when a look-up finds none.
    const trellis::ini::Line* entry(const IniText& ini, const char* section, const char* key) const;
    // The path of an installation file below the run path, as trellis::install::path builds it.
    std::string runFile(File file) const;
    // The part before the last slash or backslash, or "." when there is none. For example,
    // "C:\\run\\EnvSet.ini" gives "C:\\run".
    static std::string folderOf(const std::string& path);

    Options options_;
    // runPath_ and exeDir_ are absolute. accountList_ is either the --account-list file or the
    // account list below the run path, and accountListSubject_ is its name in messages.
    std::string runPath_, exeDir_, accountList_, accountListSubject_;
    // Set at the start of run and read by every later step to decide which checks apply.
    bool runUsable_ = false, programUsable_ = false;
    std::unique_ptr<DoctorPlatform> platform_;
    // One entry per settings file looked at, present or not. It is a std::map, so checkLeftovers
    // goes through the files in File order.
    std::map<File, IniText> ini_;
    std::vector<Finding> findings_;
};

Doctor::Doctor(const Options& options) : options_(options) {
    // An empty run path means the current folder.
    runPath_ = absoluteFolder(options.runPath.empty() ? std::string(".") : options.runPath);
    // Without --exe-dir the program is taken to live in the bin folder of the run path.
    exeDir_ =
        options.exeDir.empty() ? runPath_ + separator() + "bin" : absoluteFolder(options.exeDir);
    // The executable's file name is appended, so that modulePath names a file inside exeDir_.
    platform_ = std::make_unique<DoctorPlatform>(exeDir_ + separator() + os::kHostProgramName);
}

Finding& Doctor::add(Status status, const char* check, const char* fault, std::string subject,
                     std::string detail, std::string action, std::string path, size_t line) {
    Finding f;
    f.status = status;
    f.check = check;
    // An ok finding has an empty fault, and printJson then writes "fault": "".
    f.fault = status == Status::kOk ? "" : fault;
    f.subject = std::move(subject);
    f.detail = std::move(detail);
    f.action = std::move(action);
    // The path is stored in the system's spelling, and an empty path stays empty.
    f.path = path.empty() ? path : systemPath(path);
    f.line = line;
    findings_.push_back(std::move(f));
    // The reference is valid only until the next add, because push_back may reallocate.
    return findings_.back();
}

std::string Doctor::runFile(File file) const {
    std::string path;
    trellis::install::path(file, runPath_, path);
    return path;
}

// Both separators are searched, so paths built with a backslash and paths from the system both
// work.
std::string Doctor::folderOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

// Scans only the first section with the name. A later section of the same name is never searched,
// which matches "the first one wins" in checkIniText.
const trellis::ini::Line* Doctor::entry(const IniText& ini, const char* section,
                                        const char* key) const {
    // The first section of the name, and the first key of the name in it.
    bool inSection = false, seen = false;
    for (const auto& line : ini.lines) {
        if (line.kind == trellis::ini::Line::Kind::kSection) {
            // The next section header ends the matching section.
            if (inSection) return nullptr;
            // seen keeps a second section of the same name from being entered again.
            inSection = !seen && sameName(line.name, section);
            seen = seen || inSection;
        } else if (inSection && line.kind == trellis::ini::Line::Kind::kEntry &&
                   sameName(line.name, key)) {
            // A first line of the key without '=' hides every later line of that key, because the
            // search ends there.
            return line.hasValue ? &line : nullptr;
        }
    }
    return nullptr;
}

// ---- run path and program folder ----------------------------------------------------

bool Doctor::checkRunPath() {
    // The run path's length is checked first, so an overly long but existing path is reported as
    // too long and not as a usable folder.
    const std::string subject = "run path";
    // The paths of the library's files below it, first the longest.
    size_t longest = 0;
    // The name of the file that gives the longest path, kept with its leading separator.
    std::string longestName;
    for (const auto& f : trellis::install::files()) {
        if (f.folder != Folder::kRunPath) continue;
        // The name includes its leading backslash, so n already counts the separator between
        // folder and file.
        const size_t n = runPath_.size() + std::strlen(f.name);
        if (n > longest) {
            longest = n;
            longestName = f.name;
        }
    }
    // Suppose the limit is 259, the run path has 200 characters and the longest name has 70. Then
    // longest is 270, and the advice allows 259 + 200 - 270 = 189 characters.
    if (longest > trellis::install::kMaxPathLength) {
        add(Status::kProblem, "run-path", "too-long", subject,
            where(runPath_) + " has " + std::to_string(runPath_.size()) +
                " characters: the library's paths below it pass 259 characters (" +
                shown(longestName.substr(1)) + " makes " + std::to_string(longest) +
                "), and it neither reads nor writes a file whose path is that long",
            "install the client in a folder whose path has at most " +
                std::to_string(trellis::install::kMaxPathLength + runPath_.size() - longest) +
                " characters",
            runPath_);
        // Nothing below the run path can be read, so run skips every check that reads there.
        return false;
    }
    switch (pathKind(runPath_)) {
        case PathKind::kMissing:
            add(Status::kProblem, "run-path", "missing", subject,
                where(runPath_) + " does not exist",
                "name the client's run directory, the folder that SetRunPath is given", runPath_);
            return false;
        case PathKind::kFolder:
            break;
        // Any kind other than missing or folder, such as a plain file, is not a run path.
        default:
            add(Status::kProblem, "run-path", "not-a-folder", subject,
                where(runPath_) + " is not a folder",
                "name the client's run directory, the folder that SetRunPath is given", runPath_);
            return false;
    }
    // A settings file is written through a temporary file beside it, whose
    // longer name must fit as well where the system takes whole paths.
    size_t longestWrite = 0;
    std::string writeName;
    for (const auto& f : trellis::install::files()) {
        // The account list below the run path is written only when no --account-list moves it
        // elsewhere.
        const bool written =
            f.use == Use::kIniWritten || (f.use == Use::kHostsFile && options_.accountList.empty());
        if (f.folder != Folder::kRunPath || !written) continue;
        const size_t n =
            runPath_.size() + std::strlen(f.name) + trellis::NativePlatform::kWriteRoom;
        if (n > longestWrite) {
            longestWrite = n;
            writeName = f.name;
        }
    }
    if (longestWrite > trellis::install::kMaxPathLength) {
        add(Status::kProblem, "run-path", "too-long-for-writes", subject,
            where(runPath_) + " has " + std::to_string(runPath_.size()) + " characters: " +
                shown(writeName.substr(1)) + " is written through a temporary file beside it, " +
                "whose path would have " + std::to_string(longestWrite) +
                " characters, more than the system takes: the write fails",
            "install the client in a folder whose path has at most " +
                std::to_string(trellis::install::kMaxPathLength + runPath_.size() - longestWrite) +
                " characters",
            runPath_);
        // Reads still work, so the run path stays usable for the other checks even though a
        // problem is reported.
        return true;  // every file can still be read
    }
    // The larger of the two lengths is reported, because a temporary file's path can be longer
    // than every file's own path.
    add(Status::kOk, "run-path", "", subject,
        where(runPath_) + " is a folder; the longest path the library makes below it has " +
            std::to_string(std::max(longest, longestWrite)) + " characters (at most 259)",
        "", runPath_);
    return true;
}

bool Doctor::checkProgramFolder() {
    const std::string subject = "program folder";
    // exeDir_ plus the program name, as set in the constructor.
    const std::string program = platform_->modulePath();
    std::string commData;
    // commFits is false when CommData.ini's path beside the program would not fit.
    const bool commFits = trellis::install::path(File::kCommData, exeDir_, commData);
    // An empty path is taken below to mean that the library's path would be too long.
    const std::string ledger = trellis::ItemMasterLibrary::libraryPath(program);
    const std::string action =
        "name the folder of the client's program with --exe-dir; it must exist, with a path "
        "short enough";
    // Length is checked before existence, so an existing folder with an overly long path still
    // counts as unusable.
    if (!commFits || ledger.empty()) {
        add(Status::kProblem, "program-folder", "too-long", subject,
            where(exeDir_) + " has " + std::to_string(exeDir_.size()) + " characters: " +
                (!commFits ? "User\\CommData.ini beside the program"
                           : "Common\\CodeLedger.dll above it") +
                " would pass 259 characters, and the library reads nothing there",
            "install the client's program in a folder with a shorter path", exeDir_);
        return false;
    }
    const PathKind kind = pathKind(exeDir_);
    if (kind != PathKind::kFolder) {
        add(Status::kProblem, "program-folder",
            kind == PathKind::kMissing ? "missing" : "not-a-folder", subject,
            where(exeDir_) + (kind == PathKind::kMissing ? " does not exist" : " is not a folder"),
            action, exeDir_);
        return false;
    }
    add(Status::kOk, "program-folder", "", subject,
        where(exeDir_) + " is a folder; the library's paths from it have " +
            std::to_string(std::max(commData.size(), ledger.size())) +
            " characters at most (at most 259)",
        "", exeDir_);
    return true;
}

// ---- INI files ---------------------------------------------------------------------

void Doctor::checkIni(File file, const std::string& path, const std::string& subject) {
    // operator[] creates the entry before anything is known. A missing or unreadable file
    // therefore still has an entry with present and readable false, and checkLeftovers looks
    // beside it for temporary files.
    IniText& ini = ini_[file];
    ini.subject = subject;
    ini.path = path;
    const Absence missing = absence(file);
    const PathKind kind = pathKind(path);
    if (kind == PathKind::kMissing) {
        // Whether a missing file is fine comes from absence. For example, a missing EnvSet.ini is
        // ok, while a missing appdata.ini is a problem.
        if (missing.fine)
            add(Status::kOk, "ini", "", subject,
                std::string("not there, which is fine: ") + missing.means, "", path);
        else
            add(Status::kProblem, "ini", "missing", subject,
                std::string("is missing: ") + missing.means, missing.action, path);
        return;
    }
    // A folder or another object with the file's name reads like a missing file, so the text of
    // absence applies to it.
    if (kind != PathKind::kFile) {
        add(Status::kProblem, "ini", "unreadable", subject,
            "is not a file: no read sees it, and " + std::string(missing.means),
            "replace it with the client's " + relativeName(file) + " file", path);
        return;
    }
    // The failure is cleared first, so that lastFailure reports only this read.
    platform_->clearFailure();
    if (!platform_->readFile(path.c_str(), ini.bytes)) {
        const std::string why = platform_->lastFailure().text();
        add(Status::kProblem, "ini", "unreadable", subject,
            "cannot be read" + (why.empty() ? std::string() : " (" + why + ")") +
                ": every read gives its default",
            "let the client's users read the file", path);
        return;
    }
    ini.present = true;
    checkIniText(ini);
}

void Doctor::checkIniText(IniText& ini) {
    const std::string& bytes = ini.bytes;
    // findings_.size() is saved so that the closing ok is added only when this file added no
    // finding of any kind.
    const size_t before = findings_.size();
    const auto problem = [&](const char* fault, std::string detail, std::string action,
                             size_t line = 0) {
        add(Status::kProblem, "ini", fault, ini.subject, std::move(detail), std::move(action),
            ini.path, line);
    };
    const auto warning = [&](const char* fault, std::string detail, std::string action,
                             size_t line = 0) {
        add(Status::kWarning, "ini", fault, ini.subject, std::move(detail), std::move(action),
            ini.path, line);
    };

    // A byte-order mark or UTF-16: the reads take the file as CP949 bytes.
    const std::string save = "save it as CP949 (ANSI) text without a byte-order mark";
    // FF FE and FE FF are the UTF-16 byte-order marks. The function returns before parsing, so
    // lines stays empty and readable stays false.
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                              (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        problem("utf-16",
                "line 1: a UTF-16 byte-order mark: the file is UTF-16 text, and the library, which "
                "reads CP949 bytes, finds no section in it",
                save, 1);
        return;
    }
    // The lines are parsed before the UTF-8 test. readable still stays false when a UTF-8 mark is
    // found.
    ini.lines = trellis::ini::lines(bytes);
    // With a UTF-8 mark, the first header line starts with the mark's bytes. To name that section
    // in the message, the text after the mark is parsed.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        std::string first;
        for (const auto& line : trellis::ini::lines(bytes.substr(3)))
            if (line.kind == trellis::ini::Line::Kind::kSection) {
                first = line.name;
                break;
            }
        problem("byte-order-mark",
                "line 1: a UTF-8 byte-order mark before the text: its first section" +
                    (first.empty() ? std::string() : " [" + shown(first) + "]") +
                    " reads as missing",
                save, 1);
        return;
    }
    // From here on, the text can be read section by section, and the sections and keys are
    // checked.
    ini.readable = true;

    // Only the first NUL is reported, because one is enough to show that the file is not plain
    // text.
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
        const size_t at = static_cast<size_t>(static_cast<const char*>(nul) - bytes.data());
        // The line of the byte: as many lines as the reads split up to it.
        const size_t line = trellis::ini::lines(bytes.substr(0, at) + "x").size();
        problem("nul-byte",
                "line " + std::to_string(line) +
                    " holds a NUL byte: the file is no plain text, and a program that reads it "
                    "as text stops there",
                "remove the NUL bytes (the file is text)", line);
    }
    // A file larger than the cache limit is still read, but it is parsed again on every read.
    if (bytes.size() > trellis::IniPlatform::kLargestCachedFile) {
        problem("too-large",
                "has " + std::to_string(bytes.size()) + " bytes, more than the " +
                    std::to_string(trellis::IniPlatform::kLargestCachedFile) +
                    " that the library keeps parsed: every read parses the whole file again",
                "remove what the client no longer needs from the file");
    }

    // Sections and keys: duplicates (the first wins) and lines no read sees.
    std::map<std::string, size_t> sections;  // upper-cased name -> line
    // Cleared at each section header, so a duplicate key is reported only within one section.
    std::map<std::string, size_t> keys;      // in the current section
    // firstOfName is false inside a repeated section. Its keys are then neither counted nor
    // checked, because no read sees them.
    bool inSection = false, firstOfName = false;
    // Counts every occurrence of each fault, including those beyond the lines shown, for the
    // summary lines after the loop.
    std::map<std::string, size_t> shownPerFault;
    // True for the first kLinesPerFault occurrences of a fault name in this file. The count keeps
    // rising after that.
    const auto counted = [&](const char* fault) {
        return ++shownPerFault[fault] <= kLinesPerFault;
    };
    size_t sectionCount = 0, keyCount = 0;
    for (const auto& line : ini.lines) {
        using Kind = trellis::ini::Line::Kind;
        if (line.kind == Kind::kSection) {
            // Section names are compared upper-cased, so [Seed] after [SEED] is a duplicate.
            const std::string name = upperName(line.name);
            inSection = true;
            keys.clear();
            const auto it = sections.find(name);
            firstOfName = it == sections.end();
            if (firstOfName) {
                sections[name] = line.number;
                ++sectionCount;
            } else if (counted("duplicate-section")) {
                problem("duplicate-section",
                        "line " + std::to_string(line.number) + ": section [" + shown(line.name) +
                            "] again (first at line " + std::to_string(it->second) +
                            "): the first one wins, no read sees the keys of this one",
                        "merge the two sections into one", line.number);
            }
            continue;
        }
        // Lines that are neither sections nor entries, and entries whose name starts with ';', are
        // comments and are skipped.
        if (line.kind != Kind::kEntry || (!line.name.empty() && line.name[0] == ';')) continue;
        if (!inSection) {
            if (counted("outside-section"))
                warning("outside-section",
                        "line " + std::to_string(line.number) + ": " + quoted(line.name) +
                            " comes before the first section: no read sees it",
                        "put it under its section or remove it", line.number);
            continue;
        }
        if (!line.hasValue) {
            if (counted("stray-line"))
                warning("stray-line",
                        "line " + std::to_string(line.number) + ": " + quoted(line.name) +
                            " is no key=value line: no read sees it",
                        "write it as key=value, or begin it with ';' as a comment", line.number);
            continue;
        }
        // Keys of a repeated section are covered by the duplicate-section finding and get no
        // finding of their own.
        if (!firstOfName) continue;  // reported with its section
        // Counts every key line with '=' in the first section of each name, including duplicate
        // keys.
        ++keyCount;
        const std::string name = upperName(line.name);
        const auto it = keys.find(name);
        if (it == keys.end()) {
            keys[name] = line.number;
        } else if (counted("duplicate-key")) {
            problem("duplicate-key",
                    "line " + std::to_string(line.number) + ": key " + quoted(line.name) +
                        " again in its section (first at line " + std::to_string(it->second) +
                        "): the first one wins, this value is never read",
                    "keep one of the two lines", line.number);
        }
    }
    // For example, 8 duplicate keys show 5 lines, then one finding "3 more lines like the ones
    // above".
    for (const auto& [fault, count] : shownPerFault) {
        if (count <= kLinesPerFault) continue;
        // outside-section and stray-line stay warnings, as their own lines were.
        const bool isProblem = fault != "outside-section" && fault != "stray-line";
        add(isProblem ? Status::kProblem : Status::kWarning, "ini", fault.c_str(), ini.subject,
            std::to_string(count - kLinesPerFault) + " more lines like the ones above",
            "see the lines above", ini.path);
    }
    // Any warning also keeps the ok line out.
    if (findings_.size() == before)
        add(Status::kOk, "ini", "", ini.subject,
            plural(sectionCount, "section", "sections") + ", " + plural(keyCount, "key", "keys") +
                ", " + plural(bytes.size(), "byte", "bytes") +
                ", no byte-order mark, no duplicates",
            "", ini.path);
}

// ---- the account list file -----------------------------------------------------------

void Doctor::checkAccountSection(const IniText& ini, const char* section) {
    using Kind = trellis::ini::Line::Kind;
    // Findings are grouped under the file's subject followed by the section's name.
    const std::string subject = ini.subject + " [" + section + "]";
    const auto problem = [&](const char* fault, std::string detail, std::string action,
                             size_t line) {
        add(Status::kProblem, "accounts", fault, subject, std::move(detail), std::move(action),
            ini.path, line);
    };
    // The first section of the name: its numbered keys and COUNT.
    bool inSection = false, seen = false;
    // The numbered keys as a read finds them, first occurrences only.
    std::vector<const trellis::ini::Line*> numbered;
    // The first COUNT line of the section, or null when there is none.
    const trellis::ini::Line* count = nullptr;
    std::set<std::string> names;
    for (const auto& line : ini.lines) {
        if (line.kind == Kind::kSection) {
            // Only the first section of this name is read, as entry reads it.
            if (inSection) break;
            inSection = !seen && sameName(line.name, section);
            seen = seen || inSection;
            continue;
        }
        if (!inSection || line.kind != Kind::kEntry || !line.hasValue || line.name.empty() ||
            line.name[0] == ';')
            continue;
        // Names are compared upper-cased, and only the first line of a name is checked, COUNT
        // included.
        if (!names.insert(upperName(line.name)).second) continue;  // a duplicate is never read
        if (sameName(line.name, "COUNT")) {
            count = &line;
            continue;
        }
        const bool digits = std::all_of(line.name.begin(), line.name.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
        // Accepts only names of at most five digits that equal keyOf of their own number, the
        // spelling a read asks for. The length test also keeps stoi within int.
        if (!digits || line.name.size() > 5 ||
            trellis::accounts_detail::keyOf(std::stoi(line.name)) != line.name) {
            problem("key-name",
                    "line " + std::to_string(line.number) + ": key " + quoted(line.name) +
                        " is never read: positions are read as 00, 01, ..., 99, 100 and on",
                    "number the keys 00, 01, 02, ... without gaps", line.number);
            continue;
        }
        numbered.push_back(&line);
        // The number as a read gives it (quotes removed); trailing blanks
        // of a set-aside account are cut before it is compared.
        std::string value = trellis::ini::unquote(line.value);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        // After unquoting and cutting trailing blanks, the value must be exactly 11 ASCII digits.
        // "12345678901  " passes and "1234-5678901" does not.
        const bool eleven =
            value.size() == 11 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!eleven)
            problem("account-number",
                    "line " + std::to_string(line.number) + ": " + line.name + "=" +
                        quoted(line.value) + " is not an account number of 11 digits",
                    "write the 11 digits of the account, or remove the key", line.number);
    }
    // COUNT, where the section has one (set-aside accounts are read only up
    // to it), says how many numbered keys there are: 00 to COUNT - 1.
    const bool needsCount = std::strcmp(section, "UNUSED_ACCOUNT_LIST") == 0;
    // The key numbers in ascending order, for the check that they run 0, 1, … without gaps.
    std::vector<int> positions;
    for (const auto* line : numbered) positions.push_back(std::stoi(line->name));
    std::sort(positions.begin(), positions.end());
    // Without COUNT, only UNUSED_ACCOUNT_LIST has a problem, because its keys are read up to
    // COUNT.
    if (count == nullptr) {
        if (needsCount && !numbered.empty())
            problem("count",
                    "has " + plural(numbered.size(), "numbered key", "numbered keys") +
                        " but no COUNT: they are read up to COUNT, so none of them is",
                    "add COUNT=" + std::to_string(numbered.size()), 0);
        return;
    }
    // COUNT is read with the library's integer parser after its quotes are removed.
    const int32_t n = trellis::ini::parseInt(trellis::ini::unquote(count->value));
    // For example, keys 00, 01, 03 with COUNT=3: the sizes agree, but positions[2] is 3 and not 2,
    // so the message adds "(00 to 03)".
    bool matches = n >= 0 && static_cast<size_t>(n) == positions.size();
    for (size_t i = 0; matches && i < positions.size(); ++i)
        matches = positions[i] == static_cast<int>(i);
    if (!matches)
        problem("count",
                "line " + std::to_string(count->number) + ": COUNT=" + quoted(count->value) +
                    " but the section has " +
                    plural(numbered.size(), "numbered key", "numbered keys") +
                    (positions.empty() || matches
                         ? std::string()
                         : " (" + trellis::accounts_detail::keyOf(positions.front()) + " to " +
                               trellis::accounts_detail::keyOf(positions.back()) + ")") +
                    (needsCount ? ": keys from COUNT on are never read" : ""),
                "set COUNT to the number of keys, numbered from 00 without gaps", count->number);
}

void Doctor::checkAccountList() {
    const auto it = ini_.find(File::kAccountList);
    // A missing or unreadable file was already reported by checkIni.
    if (it == ini_.end() || !it->second.readable) return;
    const IniText& ini = it->second;
    const size_t before = findings_.size();
    // Each section gets its own findings and its own subject.
    for (const char* section : {"ACCOUNT_LIST", "ACCOUNT_FIXED_LIST", "UNUSED_ACCOUNT_LIST"})
        checkAccountSection(ini, section);

    // SaveAccountHistory: 1 orders by the use history, anything else by the
    // fixed list; the library writes 0.
    std::string order = "SaveAccountHistory not set: ordered by ACCOUNT_FIXED_LIST";
    // The raw text decides whether the value is well formed. iniGetInt gives the number that the
    // library acts on.
    if (const auto* line = entry(ini, "ACCOUNTINFO", "SaveAccountHistory")) {
        const std::string value = trellis::ini::unquote(line->value);
        const int32_t h =
            platform_->iniGetInt("ACCOUNTINFO", "SaveAccountHistory", 0, ini.path.c_str());
        const std::string means =
            h == 1 ? "ordered by the use history (ACCOUNT_LIST)" : "ordered by ACCOUNT_FIXED_LIST";
        // Anything but exactly 0 or 1 is a problem, even when it reads as one of them.
        if (value != "0" && value != "1")
            add(Status::kProblem, "accounts", "save-account-history",
                ini.subject + " [ACCOUNTINFO]",
                "line " + std::to_string(line->number) +
                    ": SaveAccountHistory=" + quoted(line->value) +
                    " is neither 0 nor 1; it reads as " + std::to_string(h) + ": " + means,
                "write 1 to order the accounts by the use history, 0 by the fixed list", ini.path,
                line->number);
        order = "SaveAccountHistory=" + shown(value) + ": " + means;
    }
    if (const auto* line = entry(ini, "ACCOUNTINFO", "AccountNotation")) {
        const std::string value = trellis::ini::unquote(line->value);
        // The value must be a single character from 0 to 3 after unquoting.
        if (value.size() != 1 || value[0] < '0' || value[0] > '3')
            add(Status::kProblem, "accounts", "account-notation", ini.subject + " [ACCOUNTINFO]",
                "line " + std::to_string(line->number) +
                    ": AccountNotation=" + quoted(line->value) + " is none of 0, 1, 2 and 3",
                "write 0, 1, 2 or 3 (the library writes the login record's notation there)",
                ini.path, line->number);
    }
    // The ok line appears only when none of the three sections nor ACCOUNTINFO added a finding.
    if (findings_.size() == before)
        add(Status::kOk, "accounts", "", ini.subject,
            "every listed account number has 11 digits, COUNT matches its keys; " + order, "",
            ini.path);
}

// ---- settings ---------------------------------------------------------------------------

void Doctor::checkSeedKeys() {
    const auto it = ini_.find(File::kAppData);
    // Null when appdata.ini is missing or could not be read section by section. Both keys then
    // report the built-in key.
    const IniText* ini = it != ini_.end() && it->second.readable ? &it->second : nullptr;
    const std::string subject = relativeName(File::kAppData) + " [SEED]";
    std::string notes;
    const size_t before = findings_.size();
    // Each key is looked up on its own, and each note or problem names it.
    for (const char* name : {"PROD_KEY", "DEV_KEY"}) {
        const auto* line = ini != nullptr ? entry(*ini, "SEED", name) : nullptr;
        if (line == nullptr) {
            notes += std::string(notes.empty() ? "" : "; ") + name +
                     " not set: the built-in key is used";
            continue;
        }
        // Read as the SEED exports read it: into 64 bytes, a key when 16.
        char value[64] = {};
        // n is the number of bytes that iniGetString copied into the 64-byte buffer, the length
        // that the SEED exports see.
        const uint32_t n =
            platform_->iniGetString("SEED", name, "", value, sizeof value, ini->path.c_str());
        // Only the length is used. The key's bytes are zeroed before the buffer goes out of scope.
        std::memset(value, 0, sizeof value);
        if (n == trellis::seed::kKeySize) {
            notes += std::string(notes.empty() ? "" : "; ") + name + " has 16 bytes, a key";
            continue;
        }
        // The length shown is that of the unquoted text on the line, which can exceed what a
        // 64-byte read returns.
        add(Status::kProblem, "seed", "key-length", subject,
            "line " + std::to_string(line->number) + ": " + name + " has " +
                std::to_string(trellis::ini::unquote(line->value).size()) +
                " bytes, not 16: ignored, the built-in key is used",
            std::string("set ") + name + " to the server's 16-character key, or remove it",
            ini->path, line->number);
    }
    if (findings_.size() == before)
        add(Status::kOk, "seed", "", subject, notes, "", ini != nullptr ? ini->path : "");
}

void Doctor::checkKeywords() {
    const auto it = ini_.find(File::kAppData);
    const IniText* ini = it != ini_.end() && it->second.readable ? &it->second : nullptr;
    const std::string subject = relativeName(File::kAppData) + " [CHECK_KEYWORD]";
    // Without a readable appdata.ini, the ok finding carries no path.
    if (ini == nullptr) {
        add(Status::kOk, "keywords", "", subject, "no keyword list: every switched feature is off");
        return;
    }
    const size_t before = findings_.size();
    std::string summary;
    size_t keywords = 0;
    // The parsed file gives the keys of CHECK_KEYWORD in file order and answers getString as the
    // library's reads do.
    const auto list = platform_->iniRead(ini->path.c_str());
    std::set<std::string> seen;
    for (const std::string& keyword : list->keys("CHECK_KEYWORD")) {
        // A keyword repeated with another case is skipped, because the first spelling is the one a
        // read finds.
        if (!seen.insert(upperName(keyword)).second) continue;  // the first one counts
        const auto* line = entry(*ini, "CHECK_KEYWORD", keyword.c_str());
        // The line number is 0 when entry finds no line for the key.
        const size_t number = line != nullptr ? line->number : 0;
        // Read as IsIniCheck reads it: into 260 bytes.
        char value[260] = {};
        // The value is cut to 259 bytes plus its terminator, as IsIniCheck reads it.
        list->getString("CHECK_KEYWORD", keyword.c_str(), "", value, sizeof value);
        ++keywords;
        // The length test uses the whole text of the line, because the buffer can never hold more
        // than 259 bytes.
        const std::string full = line != nullptr ? trellis::ini::unquote(line->value) : value;
        if (full.size() > sizeof value - 1) {
            add(Status::kProblem, "keywords", "too-long", subject,
                "line " + std::to_string(number) + ": " + shown(keyword) + " has " +
                    std::to_string(full.size()) +
                    " characters; the library reads the first 259 and cuts the rest",
                "list fewer host IPs, or \"all\"", ini->path, number);
            continue;
        }
        // The cut value is split, so the items are exactly those a read would see.
        const KeywordList items = keywordItems(value);
        std::string bad;
        for (const std::string& item : items.items)
            if (!isHostAddress(item)) {
                bad = item;
                break;
            }
        if (!bad.empty()) {
            add(Status::kProblem, "keywords", "keyword-list", subject,
                "line " + std::to_string(number) + ": " + shown(keyword) + "=" + quoted(value) +
                    ": the item " + quoted(bad) + " is no host IP and never matches" +
                    (upperName(bad) == "ALL" ? " (only \"all\" in small letters means every server)"
                                             : ""),
                "write \"all\", or host IPs joined by commas without blanks", ini->path, number);
            continue;
        }
        summary += (summary.empty() ? "" : "; ") + shown(keyword) + " on ";
        // "all" alone means every server. No items and no flag come from an empty value. Items
        // followed by "all" match their hosts first and then every server.
        if (items.all && items.items.empty())
            summary += "every server";
        else if (items.items.empty())
            summary += "no server";
        else
            summary += plural(items.items.size(), "host IP", "host IPs") +
                       (items.all ? " and then every server" : "");
    }
    if (findings_.size() == before)
        add(Status::kOk, "keywords", "", subject,
            keywords == 0 ? "no keywords: every switched feature is off"
                          : plural(keywords, "keyword", "keywords") + ": " + summary,
            "", ini->path);
}

void Doctor::checkIntegerSetting(const IniText* ini, const char* check, const char* section,
                                 const char* key, int32_t def,
                                 const std::function<std::string(int32_t)>& meaning) {
    // For example, "EnvSet.ini [LINKDATA] TRACE" when the file has a subject, or "[LINKDATA]
    // TRACE" without one.
    const std::string subject =
        (ini != nullptr ? ini->subject + " " : std::string()) + "[" + section + "] " + key;
    // A missing or unreadable file is treated like an unset key, and the default applies.
    const auto* line = ini != nullptr && ini->readable ? entry(*ini, section, key) : nullptr;
    // An empty value after unquoting also counts as unset.
    if (line == nullptr || trellis::ini::unquote(line->value).empty()) {
        add(Status::kOk, check, "", subject,
            "not set, so " + std::to_string(def) + ": " + meaning(def), "",
            ini != nullptr ? ini->path : "");
        return;
    }
    // Read as the library reads it.
    const int32_t v = platform_->iniGetInt(section, key, def, ini->path.c_str());
    // The unquoted text is what plainInteger judges.
    const std::string text = trellis::ini::unquote(line->value);
    // The meaning is that of the value the library reads, not of the text.
    const std::string means = meaning(v);
    // Text that is not a plain integer is a problem. The finding still shows the value it reads
    // as, and that value's meaning.
    if (!plainInteger(text)) {
        add(Status::kProblem, check, "not-a-number", subject,
            "line " + std::to_string(line->number) + ": " + key + "=" + quoted(line->value) +
                " is no number; it reads as " + std::to_string(v) + ": " + means,
            "write a number: 1 or 0", ini->path, line->number);
        return;
    }
    // A plain integer is always ok. Its meaning says what that value does.
    add(Status::kOk, check, "", subject, std::string(key) + "=" + shown(text) + ": " + means, "",
        ini->path, line->number);
}

// ---- the item-master library --------------------------------------------------------------

void Doctor::checkItemMaster() {
    // The path comes from the program's path, so the library is looked for where the client's
    // program would load it.
    const std::string path = trellis::ItemMasterLibrary::libraryPath(platform_->modulePath());
    const std::string subject = "item-master library";
    const Absence missing = absence(File::kItemMasterLibrary);
    // On Linux a missing ".dll" is looked for as ".so", as the library does.
    std::string found = path;
    // When checks are not for Windows, the last four characters (".dll") are replaced:
    // ".../Common/CodeLedger.dll" becomes ".../Common/CodeLedger.so".
    if (pathKind(found) != PathKind::kFile && !windowsChecks())
        found = path.substr(0, path.size() - 4) + ".so";
    // The missing message names the .dll path, with "(or .so)" added outside Windows.
    if (pathKind(found) != PathKind::kFile) {
        add(Status::kProblem, "item-master", "missing", subject,
            where(path) + (windowsChecks() ? "" : " (or .so)") + " is missing: " + missing.means,
            std::string(missing.action) + " (" + where(folderOf(path)) + ")", path);
        return;
    }
    platform_->clearFailure();
    // The handle loads the library through the platform. Its failure text is read right after,
    // which is why the failure was cleared first.
    trellis::LibraryHandle library(*platform_, path);
    // A file that exists but does not load is reported with the system's reason when one is given.
    if (!library.loaded()) {
        const std::string why = platform_->lastFailure().text();
        add(Status::kProblem, "item-master", "load", subject,
            where(found) + " does not load" + (why.empty() ? "" : " (" + shown(why) + ")") + ": " +
                missing.means,
            "replace it with the client's own CodeLedger.dll for this system (32-bit on Windows)",
            found);
        return;
    }
    std::string lacking;
    // Every name in kFunctions is resolved. The missing ones are joined with commas.
    for (const char* name : trellis::ItemMasterLibrary::kFunctions)
        if (library.function<void*>(name) == nullptr)
            lacking += std::string(lacking.empty() ? "" : ", ") + name;
    if (!lacking.empty()) {
        add(Status::kProblem, "item-master", "function", subject,
            where(found) + " lacks " + lacking + ": the library's questions to it answer 0",
            "replace it with a CodeLedger.dll that has GetItemType, IsExistStock and "
            "GetExchangeCode",
            found);
        return;
    }
    // One harmless question, through the library's own wrapper.
    const char* code = "005930";
    // The answer is reported whatever it is: 0 or 1 both give ok, since the check shows only that
    // the call goes through.
    const int32_t answer = trellis::ItemMasterLibrary(*platform_).isExistStock(code);
    // The ok finding names the library's file as found, .dll or .so.
    add(Status::kOk, "item-master", "", subject,
        where(found) +
            " loads, has GetItemType, IsExistStock and GetExchangeCode, and answers "
            "IsExistStock(\"" +
            code + "\") with " + std::to_string(answer),
        "", found);
}

// ---- writable folders and leftovers ---------------------------------------------------------

void Doctor::checkWritable(const std::string& folder, const std::string& use) {
    // The subject names the folder itself, so several uses of one folder share one finding.
    const std::string subject = "folder " + where(folder);
    const PathKind kind = pathKind(folder);
    // The folder must already exist, and a missing one is reported with the files that could not
    // be written there.
    if (kind != PathKind::kFolder) {
        add(Status::kProblem, "writable", kind == PathKind::kMissing ? "missing" : "not-a-folder",
            subject,
            std::string(kind == PathKind::kMissing ? "does not exist" : "is not a folder") + ": " +
                use + " cannot be written (the library never makes a folder)",
            "make the folder " + where(folder) + " and let the client's users write in it", folder);
        return;
    }
    // The probe: a file of a name nobody else uses, made the way the library
    // appends its log, then removed.
    static unsigned serial = 0;
    char name[96];
    // The process id and a serial that rises with each probe make the names differ between probes
    // and between doctors running at once. An example is "trellis-doctor.1234.1.probe".
    std::snprintf(name, sizeof name, "trellis-doctor.%u.%u.probe",
                  static_cast<unsigned>(processId()), ++serial);
    const std::string probe = folder + "\\" + name;
    platform_->clearFailure();
    // Appending nothing creates the file the same way the library appends to its log.
    if (!platform_->appendToFile(probe.c_str(), "")) {
        const std::string why = platform_->lastFailure().text();
        add(Status::kProblem, "writable", "not-writable", subject,
            "no file can be made in it" + (why.empty() ? "" : " (" + shown(why) + ")") + ": " +
                use + " cannot be written",
            "let the client's users write in " + where(folder), folder);
        return;
    }
    // A file that could be made but not deleted is only a warning, because writes do work. The
    // leftover is named so it can be removed.
    if (!platform_->deleteFile(probe.c_str())) {
        add(Status::kWarning, "writable", "probe-left", subject,
            std::string("a file could be made in it but not removed: ") + name + " is left there",
            std::string("delete ") + name, folder);
        return;
    }
    add(Status::kOk, "writable", "", subject,
        "a file was made in it and removed: " + use + " can be written", "", folder);
}

void Doctor::checkLeftovers() {
    size_t files = 0, live = 0;
    const size_t before = findings_.size();
    // Every entry made by checkIni is visited, including files that are missing, because a
    // cut-short write can leave a temporary file beside a missing file.
    for (const auto& [file, ini] : ini_) {
        ++files;
        // The settings file under both of its spellings: a writer that made
        // the missing file named it as its setter spells it.
        std::vector<trellis::NativePlatform::IniTemporaryFile> temporary =
            platform_->iniTemporaryFiles(ini.path.c_str());
        // For the user settings, the temporary files of the other spelling are added too, unless
        // one of the same name is already listed.
        if (file == File::kUserSettings) {
            for (const auto& t :
                 platform_->iniTemporaryFiles(runFile(File::kUserSettingsLikeSearch).c_str()))
                if (std::none_of(temporary.begin(), temporary.end(),
                                 [&](const auto& known) { return known.name == t.name; }))
                    temporary.push_back(t);
        }
        for (const auto& t : temporary) {
            const std::string where = folderOf(ini.path);
            // A temporary file whose writer still runs is a write in progress. It is only counted.
            if (!t.writerGone) {
                ++live;
                continue;
            }
            // Each orphaned temporary file gets its own finding, with its full path in the run
            // path's spelling.
            add(Status::kProblem, "leftovers", "killed-writer", ini.subject,
                shown(t.name) + ": its writer, process " + std::to_string(t.writer) +
                    ", is gone: a write of the file was cut short, and the file holds what it had "
                    "before",
                "delete " + shown(t.name) + " (the next write of the file removes it too)",
                where + "\\" + t.name);
        }
    }
    // The ok line mentions writes in progress without counting them as faults.
    if (findings_.size() == before)
        add(Status::kOk, "leftovers", "", "temporary files",
            "no temporary file of a killed writer beside the " +
                plural(files, "settings file", "settings files") +
                (live > 0 ? "; " + plural(live, "write is", "writes are") + " in progress" : ""));
}

void Doctor::checkProtectionProgram() {
    const std::string path = runFile(File::kProtectionProgram);
    const std::string subject = relativeName(File::kProtectionProgram);
    const PathKind kind = pathKind(path);
    // Only a regular file counts. A folder of that name is reported as not a file.
    if (kind == PathKind::kFile) {
        add(Status::kOk, "protection-program", "", subject,
            where(path) + " is there for EncryptDRM", "", path);
        return;
    }
    const Absence missing = absence(File::kProtectionProgram);
    add(Status::kProblem, "protection-program",
        kind == PathKind::kMissing ? "missing" : "not-a-file", subject,
        where(path) + (kind == PathKind::kMissing ? " is missing: " : " is not a file: ") +
            missing.means,
        missing.action, path);
}

// ---- Windows ---------------------------------------------------------------------------------

void Doctor::checkWindows() {
    // The ANSI code page decides how the CP949 settings and texts are read. Only 949 is ok.
    const unsigned cp = ansiCodePage();
    if (cp == 949)
        add(Status::kOk, "code-page", "", "code page", "the ANSI code page is 949 (Korean)");
    else
        add(Status::kProblem, "code-page", "not-949", "code page",
            "the ANSI code page is " + std::to_string(cp) +
                ", not 949: every Korean text of the library and of the settings files is mangled",
            "set the language for non-Unicode programs to Korean (Region settings, "
            "Administrative) and restart");

    // The oldest Windows the DLL's header states, as the build sets it.
    constexpr unsigned kMajor = TRELLIS_WINDOWS_MIN_MAJOR, kMinor = TRELLIS_WINDOWS_MIN_MINOR;
    // The numbers come from the build's settings, and the name in front of them is fixed text.
    const std::string oldest =
        "Windows 7 (" + std::to_string(kMajor) + "." + std::to_string(kMinor) + ")";
    unsigned major = 0, minor = 0, build = 0;
    // A version that cannot be read is only a warning. Otherwise major is compared first, then
    // minor.
    if (!windowsVersion(major, minor, build))
        add(Status::kWarning, "windows-version", "unknown", "Windows version",
            "the version of Windows cannot be had", "run the client on " + oldest + " or later");
    else if (major < kMajor || (major == kMajor && minor < kMinor))
        add(Status::kProblem, "windows-version", "unsupported", "Windows version",
            "Windows " + std::to_string(major) + "." + std::to_string(minor) + " (build " +
                std::to_string(build) + "): trellis.dll needs " + oldest + " or later",
            "run the client on " + oldest + " or later");
    else
        add(Status::kOk, "windows-version", "", "Windows version",
            "Windows " + std::to_string(major) + "." + std::to_string(minor) + " (build " +
                std::to_string(build) + "), which trellis.dll supports (" + std::to_string(kMajor) +
                "." + std::to_string(kMinor) + " and later)");
}

std::vector<Finding> Doctor::run() {
    // The run path is checked first, because its result decides which of the checks below run.
    runUsable_ = checkRunPath();
    // The program's folder is checked when it was named, or when it lies in
    // a run path that can be used.
    programUsable_ = (!options_.exeDir.empty() || runUsable_) && checkProgramFolder();

    // With --account-list the file is checked wherever it is, even when the run path is unusable.
    if (options_.accountList.empty()) {
        accountList_ = runFile(File::kAccountList);
        accountListSubject_ = relativeName(File::kAccountList);
    } else {
        accountList_ = options_.accountList;
        accountListSubject_ = shown(accountList_);
    }

    // These four files are looked for only below a usable run path.
    if (runUsable_)
        for (File file :
             {File::kUserSettings, File::kAppData, File::kProductNames, File::kBranchNames})
            checkIni(file, runFile(file), relativeName(file));
    if (runUsable_ || !options_.accountList.empty())
        checkIni(File::kAccountList, accountList_, accountListSubject_);
    // CommData.ini lives beside the program, so it depends on the program folder and not on the
    // run path.
    if (programUsable_) {
        std::string commData;
        trellis::install::path(File::kCommData, exeDir_, commData);
        checkIni(File::kCommData, commData, relativeName(File::kCommData) + " beside the program");
    }

    // This runs whenever the account list was read. It returns at once when the list is not in
    // ini_ or is not readable.
    checkAccountList();
    if (runUsable_) {
        checkSeedKeys();
        checkKeywords();
        const auto settings = ini_.find(File::kUserSettings);
        // TRACE defaults to -1. Only the value 1 turns tracing on.
        checkIntegerSetting(settings != ini_.end() ? &settings->second : nullptr, "trace",
                            "LINKDATA", "TRACE", -1, [](int32_t v) {
                                return std::string(v == 1 ? "every SetLinkDataItem is traced to "
                                                            "the debug output"
                                                          : "link data stores are not traced "
                                                            "(only 1 traces them)");
                            });
    }
    if (programUsable_) {
        const auto comm = ini_.find(File::kCommData);
        checkIntegerSetting(comm != ini_.end() ? &comm->second : nullptr, "use-pc-time", "OPTION",
                            "USE_PC_TIME", 0, [](int32_t v) {
                                // USE_PC_TIME defaults to 0, and every value other than 0 takes
                                // the time from this PC's clock.
                                return std::string(v != 0 ? "the host date and the current host "
                                                            "time come from this PC's clock"
                                                          : "the host date and the current host "
                                                            "time come from the login record and "
                                                            "the host's clock");
                            });
        // The item-master check needs the program folder, since the library's path is derived from
        // the program's path.
        checkItemMaster();
    }

    // The folders the library writes to, each probed once.
    std::vector<std::pair<std::string, std::string>> writable;  // folder, what is written
    // Folders are merged with samePath, so each one is probed once. For example, when the account
    // list lies beside EnvSet.ini, a single probe reports "the account list file and the user's
    // settings (EnvSet.ini)".
    const auto writes = [&](const std::string& folder, const std::string& what) {
        for (auto& [known, uses] : writable)
            if (samePath(known, folder)) {
                uses += " and " + what;
                return;
            }
        writable.emplace_back(folder, what);
    };
    if (runUsable_) writes(folderOf(runFile(File::kLockLog)), "the lock log (LockLog.dat)");
    if (runUsable_ || !options_.accountList.empty())
        writes(folderOf(accountList_), "the account list file");
    if (runUsable_)
        writes(folderOf(runFile(File::kUserSettings)), "the user's settings (EnvSet.ini)");
    // The probes run in the order the folders were first named.
    for (const auto& [folder, what] : writable) checkWritable(folder, what);
    // Leftovers are looked for only when at least one settings file was examined.
    if (!ini_.empty()) checkLeftovers();
    if (runUsable_) checkProtectionProgram();

    // Windows-only checks: the code page, the Windows version and trellis.dll beside the program.
    if (windowsChecks()) {
        checkWindows();
        if (programUsable_) {
            // The trellis.dll that the client's program loads from its folder.
            const std::string dll = exeDir_ + "\\trellis.dll";
            VersionResource v;
            const std::string host = TRELLIS_HOST_VERSION;
            // Major, minor and patch, whatever build number either has.
            const std::string release = releaseOf(host);
            // A trellis.dll without a readable version resource, or a missing one, is reported as
            // missing.
            if (!versionResource(dll, v)) {
                add(Status::kProblem, "trellis-dll", "missing", "trellis.dll",
                    where(dll) +
                        " is missing: the client's programs would load another one, or none",
                    "copy trellis.dll of this build (" + host + ") into " + where(exeDir_), dll);
            } else {
                const std::string found = std::to_string(v.number[0]) + "." +
                                          std::to_string(v.number[1]) + "." +
                                          std::to_string(v.number[2]);
                // A version resource whose product name is not Trellis means another DLL of the
                // same name.
                if (!v.present || v.productName != "Trellis")
                    add(Status::kProblem, "trellis-dll", "not-trellis", "trellis.dll",
                        where(dll) + " has no version resource of Trellis",
                        "copy trellis.dll of this build (" + host + ") into " + where(exeDir_),
                        dll);
                else if (found != release)
                    add(Status::kProblem, "trellis-dll", "other-version", "trellis.dll",
                        where(dll) + " is version " + shown(v.fileVersion) + ", this build is " +
                            host,
                        "copy trellis.dll of this build (" + host + ") into " + where(exeDir_),
                        dll);
                else
                    add(Status::kOk, "trellis-dll", "", "trellis.dll",
                        where(dll) + " is version " + shown(v.fileVersion) + ", this build's", "",
                        dll);
            }
        }
    }
    // The findings are moved out. The Doctor is not used again after run.
    return std::move(findings_);
}

const char* statusName(Status s) {
    // The same names appear in the text report and in the JSON "status" field.
    return s == Status::kOk ? "ok" : s == Status::kWarning ? "warning" : "problem";
}

struct Counts {
    size_t ok = 0, warnings = 0, problems = 0;
};

// Counts the findings by status for both reports and for the exit status.
Counts count(const std::vector<Finding>& findings) {
    Counts c;
    for (const auto& f : findings)
        (f.status == Status::kOk ? c.ok : f.status == Status::kWarning ? c.warnings : c.problems)++;
    return c;
}

}  // namespace

// A new Doctor for each call, so no findings carry over from an earlier examination.
std::vector<Finding> examine(const Options& options) { return Doctor(options).run(); }

void printText(const std::vector<Finding>& findings, std::ostream& out) {
    for (const auto& f : findings) {
        char status[16];
        // The status is padded to 8 columns, so that subjects line up: "ok      ", "warning ",
        // "problem ".
        std::snprintf(status, sizeof status, "%-8s", statusName(f.status));
        out << status << shown(f.subject) << ": " << f.detail;
        // The action is shown only for warnings and problems.
        if (f.status != Status::kOk && !f.action.empty()) out << ". To do: " << f.action;
        out << "\n";
    }
    const Counts c = count(findings);
    // The closing line says whether any problem was found. Warnings alone still give "nothing
    // stops the library here".
    out << "summary: " << plural(findings.size(), "finding", "findings") << ": " << c.ok << " ok, "
        << plural(c.warnings, "warning", "warnings") << ", "
        << plural(c.problems, "problem", "problems")
        << (c.problems == 0 ? ": nothing stops the library here" : ": see the lines marked problem")
        << "\n";
}

void printJson(const std::vector<Finding>& findings, std::ostream& out) {
    out << "{\n  \"findings\": [";
    for (size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // A comma comes before every object but the first, so the array holds no trailing comma.
        out << (i == 0 ? "\n" : ",\n") << "    {\"status\": \"" << statusName(f.status)
            << "\", \"check\": " << jsonText(f.check) << ", \"fault\": " << jsonText(f.fault)
            << ", \"subject\": " << jsonText(f.subject) << ", \"path\": " << jsonText(f.path)
            << ", \"line\": " << f.line << ", \"detail\": " << jsonText(f.detail)
            << ", \"action\": " << jsonText(f.action) << "}";
    }
    const Counts c = count(findings);
    // The summary repeats the counts that printText prints in words.
    out << "\n  ],\n  \"summary\": {\"findings\": " << findings.size() << ", \"ok\": " << c.ok
        << ", \"warnings\": " << c.warnings << ", \"problems\": " << c.problems << "}\n}\n";
}

int exitStatus(const std::vector<Finding>& findings) {
    // Warnings alone give exit status 0, and any problem gives 1.
    return count(findings).problems > 0 ? 1 : 0;
}

const char* usageText() {
    return "  trellis-host doctor [RUN-PATH] [options]   says what is wrong with a client "
           "installation\n";
}

int command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const char kSynopsis[] =
        "usage: trellis-host doctor [RUN-PATH] [--exe-dir DIR] [--account-list FILE] [--json]\n";
    Options o;
    // Only the first argument without a leading dash is taken as the run path. A second one is an
    // unexpected argument.
    bool runPathGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and advances i past it. A missing or empty
        // value is refused.
        const auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return !into.empty();
        };
        if (a == "--json") {
            o.json = true;
        } else if (a == "--exe-dir" || a == "--account-list") {
            // The same lambda fills exeDir or accountList, depending on the option.
            if (!value(a == "--exe-dir" ? o.exeDir : o.accountList)) {
                err << "trellis-host: " << a << " needs a value\n" << kSynopsis;
                return 2;
            }
        } else if (!runPathGiven && !a.empty() && a[0] != '-') {
            o.runPath = a;
            runPathGiven = true;
        } else {
            // Usage errors give exit status 2, apart from the 0 and 1 that the findings give.
            err << "trellis-host: unexpected argument " << a << "\n" << kSynopsis;
            return 2;
        }
    }
    const std::vector<Finding> findings = examine(o);
    if (o.json)
        printJson(findings, out);
    else
        printText(findings, out);
    // The exit code is 1 when any finding is a problem, and 0 otherwise.
    return exitStatus(findings);
}

}  // namespace trellis_host::doctor
