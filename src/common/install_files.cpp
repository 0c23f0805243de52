/*
 * Keeps one constant table of the installation's files, indexed by the File value, and builds a
 * file's path by appending its name to a caller's folder. The static_assert ties the table order
 * to the enum, so info finds an entry without a search. path checks the joined length against
 * kMaxPathLength and writes out only when the path fits.
 */
#include "common/install_files.h"

namespace trellis::install {
namespace {

// Both spellings of the user settings file have kUserSettings as their sameAs, so code that must
// treat them as one file compares sameAs, not file.
constexpr std::array<FileInfo, kFileCount> kFiles = {{
    {File::kUserSettings, Folder::kRunPath, "\\User\\EnvSet.ini", Use::kIniWritten,
     File::kUserSettings},
    {File::kUserSettingsLikeSearch, Folder::kRunPath, "\\User\\Envset.ini", Use::kIniWritten,
     File::kUserSettings},
    {File::kProductNames, Folder::kRunPath, "\\system\\productName.ini", Use::kIniRead,
     File::kProductNames},
    {File::kBranchNames, Folder::kRunPath, "\\system\\BranchName.ini", Use::kIniRead,
     File::kBranchNames},
    {File::kAppData, Folder::kRunPath, "\\system\\appdata.ini", Use::kIniRead, File::kAppData},
    {File::kLockLog, Folder::kRunPath, "\\Errors\\LockLog.dat", Use::kLog, File::kLockLog},
    {File::kProtectionProgram, Folder::kRunPath, "\\ZeradODE.exe", Use::kProgram,
     File::kProtectionProgram},
    {File::kCommData, Folder::kProgramFolder, "\\User\\CommData.ini", Use::kIniRead,
     File::kCommData},
    {File::kItemMasterLibrary, Folder::kAboveProgram, "\\Common\\CodeLedger.dll", Use::kLibrary,
     File::kItemMasterLibrary},
    {File::kAccountList, Folder::kRunPath, "\\user\\AccountList.ini", Use::kHostsFile,
     File::kAccountList},
}};

// The table is in the order of File, so that a file is its own index.
constexpr bool inOrder() {
    // Runs at compile time: any entry whose File value differs from its position, for instance two
    // rows swapped, stops the build.
    for (size_t i = 0; i < kFileCount; ++i)
        if (static_cast<size_t>(kFiles[i].file) != i) return false;
    return true;
}
static_assert(inOrder(), "install::kFiles must list the files in the order of File");

}  // namespace

const std::array<FileInfo, kFileCount>& files() { return kFiles; }

// Indexing by the enum value finds the right row because inOrder is checked at compile time.
const FileInfo& info(File file) { return kFiles[static_cast<size_t>(file)]; }

bool path(File file, const std::string& folder, std::string& out) {
    const char* name = info(file).name;
    std::string joined;
    // The path is built in a local string and swapped into out only on success, so a refused path
    // leaves out unchanged. Example: a 250-character folder plus "\Errors\LockLog.dat" (19
    // characters) gives 269, which is over 259, so the result is false.
    joined.reserve(folder.size() + std::char_traits<char>::length(name));
    joined = folder;
    joined += name;
    if (joined.size() > kMaxPathLength) return false;
    out.swap(joined);
    return true;
}

}  // namespace trellis::install
