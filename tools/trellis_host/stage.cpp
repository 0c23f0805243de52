#include "stage.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "os.h"

namespace fs = std::filesystem;

namespace trellis_host {
namespace {

// Copies a file over whatever is at `to`. MinGW's std::filesystem refuses to
// overwrite an existing file even when told to, so the old one goes first.
void copyOver(const fs::path& from, const fs::path& to) {
    fs::remove(to);
    fs::copy_file(from, to);
}

}  // namespace

std::string parentDir(const std::string& path) { return fs::path(path).parent_path().string(); }

std::string absolutePath(const std::string& path) {
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

std::string joinPath(const std::string& dir, const std::string& name) {
    return (fs::path(dir) / name).string();
}

std::string stagedHost(const std::string& stageDir) {
    return joinPath(joinPath(stageDir, "bin"), os::kHostProgramName);
}

std::string stageInstallation(const StagePlan& plan) {
    std::string notes;
    if (!fs::is_directory(plan.clientDir))
        throw std::runtime_error("no sample installation at " + plan.clientDir);
    fs::path root(plan.stageDir);
    fs::remove_all(root);
    fs::create_directories(root);
    // Folder by folder and file by file: MinGW's recursive
    // std::filesystem::copy into the new folder fails with "File exists".
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(plan.clientDir)) {
        fs::path to = root / fs::relative(e.path(), plan.clientDir);
        if (e.is_directory())
            fs::create_directories(to);
        else
            copyOver(e.path(), to);
    }

    // The host program runs from <root>/bin, so that the library finds the
    // item-master library in <root>/Common. A hard link is cheapest; a copy
    // does as well where links are not possible or not wanted (Windows).
    fs::create_directories(root / "bin");
    fs::path host = stagedHost(plan.stageDir);
    std::error_code ec;
    if (os::kStageProgramAsLink) fs::create_hard_link(plan.hostExe, host, ec);
    if (!os::kStageProgramAsLink || ec) copyOver(plan.hostExe, host);

#ifdef _WIN32
    // The client's programs load trellis.dll from their own folder; the
    // host itself is always told which library to load.
    if (!plan.library.empty() && fs::exists(plan.library))
        copyOver(plan.library, root / "bin" / os::kLibraryName);
#endif

    fs::create_directories(root / "Common");
    for (const char* name : {os::kLedgerLibraryName, "itemmaster.txt"}) {
        fs::path from = fs::path(plan.ledgerDir) / name;
        if (fs::exists(from)) {
            copyOver(from, root / "Common" / name);
        } else {
            notes += std::string("note: no ") + name + " in " + plan.ledgerDir +
                     "; item codes are not classified\n";
        }
    }
    if (os::kBuiltProtectionProgram != nullptr) {
        fs::path from = fs::path(plan.ledgerDir) / os::kBuiltProtectionProgram;
        if (fs::exists(from)) {
            copyOver(from, root / os::kBuiltProtectionProgram);
        } else {
            notes += std::string("note: no ") + os::kBuiltProtectionProgram + " in " +
                     plan.ledgerDir + "; the protection program cannot start\n";
        }
    }
    return notes;
}

}  // namespace trellis_host
