// The files of a client installation that Trellis reads, writes or starts,
// each named once: the folder it lies in and its name below that folder,
// spelt as the library names it. Other programs of the client open the
// files that Trellis creates, so a file the library makes is made with
// exactly that name. Every path to one of them is made by path() below,
// which keeps to the 259 characters a Windows path may have.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace trellis::install {

// The most characters a path may have: a 260-byte buffer with its NUL.
constexpr size_t kMaxPathLength = 259;

// The folder a file's name is relative to.
enum class Folder : uint8_t {
    kRunPath,        // the client's run directory (SetRunPath)
    kProgramFolder,  // the folder of the host program's own file
    kAboveProgram,   // the folder above the program's folder
};

// What the library does with a file.
enum class Use : uint8_t {
    kIniRead,     // read as an INI file
    kIniWritten,  // read and written as an INI file; a missing file is made
    kLog,         // appended to; a missing file is made
    kProgram,     // started
    kLibrary,     // loaded
    kHostsFile,   // named by the host (SetAccountListInfoPath): its usual place
};

enum class File : uint8_t {
    // "User\EnvSet.ini": trace flag, account history, fixed-order flag.
    kUserSettings,
    // The same file as SetIsLikeSearch names it ("User\Envset.ini"), which
    // is the name it gets when that setter makes it.
    kUserSettingsLikeSearch,
    kProductNames,       // "system\productName.ini"
    kBranchNames,        // "system\BranchName.ini"
    kAppData,            // "system\appdata.ini": SEED keys, keyword switches
    kLockLog,            // "Errors\LockLog.dat"
    kProtectionProgram,  // "ZeradODE.exe"
    kCommData,           // "User\CommData.ini" beside the program: USE_PC_TIME
    kItemMasterLibrary,  // "Common\CodeLedger.dll" beside the program's folder
    kAccountList,        // "user\AccountList.ini": where the client keeps it
};
constexpr size_t kFileCount = static_cast<size_t>(File::kAccountList) + 1;

struct FileInfo {
    File file;
    Folder folder;
    // The name below the folder, beginning with a backslash.
    const char* name;
    Use use;
    // For a second spelling of a file: the file it names; else the file itself.
    File sameAs;
};

// Every file, in the order of File.
const std::array<FileInfo, kFileCount>& files();
const FileInfo& info(File file);

// The path of file below folder (folder, then the file's name): true, or
// false when it would pass kMaxPathLength characters, which the system's
// calls refuse; out is left as it was then. The folder is used as given
// (an empty one gives the file's name alone, as a path from the root of
// the current drive).
bool path(File file, const std::string& folder, std::string& out);

}  // namespace trellis::install
