// The staged client installation that demo and run work in: a copy of the
// sample installation with the host program in its bin folder and the
// item-master library in its Common folder, where the library looks for it
// (the folder above the host program's own, then "Common").
#pragma once

#include <string>

namespace trellis_host {

struct StagePlan {
    std::string stageDir;     // the installation root, also the run path
    std::string clientDir;    // the sample installation to copy (examples/client)
    std::string hostExe;      // this program
    std::string ledgerDir;    // folder with CodeLedger.so and itemmaster.txt
};

// Builds the installation afresh (an existing stageDir is removed first).
// Returns notes for the user (for instance a missing item-master library).
std::string stageInstallation(const StagePlan& plan);

// The absolute path of the running program.
std::string selfExecutable();

std::string parentDir(const std::string& path);
std::string absolutePath(const std::string& path);

}  // namespace trellis_host
