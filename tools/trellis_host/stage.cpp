#include "stage.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace trellis_host {

std::string selfExecutable() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot find the host program's own file");
    return p.string();
}

std::string parentDir(const std::string& path) {
    return fs::path(path).parent_path().string();
}

std::string absolutePath(const std::string& path) {
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

std::string stageInstallation(const StagePlan& plan) {
    std::string notes;
    fs::path root(plan.stageDir);
    fs::remove_all(root);
    fs::create_directories(root);
    if (!fs::is_directory(plan.clientDir))
        throw std::runtime_error("no sample installation at " + plan.clientDir);
    fs::copy(plan.clientDir, root, fs::copy_options::recursive);

    // The host program runs from <root>/bin, so that the library finds the
    // item-master library in <root>/Common. A hard link is cheapest; a copy
    // does as well where links are not possible.
    fs::create_directories(root / "bin");
    fs::path host = root / "bin" / "trellis-host";
    std::error_code ec;
    fs::create_hard_link(plan.hostExe, host, ec);
    if (ec) fs::copy_file(plan.hostExe, host, fs::copy_options::overwrite_existing);

    fs::create_directories(root / "Common");
    for (const char* name : {"CodeLedger.so", "itemmaster.txt"}) {
        fs::path from = fs::path(plan.ledgerDir) / name;
        if (fs::exists(from)) {
            fs::copy_file(from, root / "Common" / name, fs::copy_options::overwrite_existing);
        } else {
            notes += std::string("note: no ") + name + " in " + plan.ledgerDir +
                     "; item codes are not classified\n";
        }
    }
    return notes;
}

}  // namespace trellis_host
