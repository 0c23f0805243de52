// The staged client installation that demo and run work in: a copy of the
// sample installation with the host program in its bin folder and the
// item-master library in its Common folder, where the library looks for it
// (the folder above the host program's own, then "Common").
#pragma once

#include <string>

namespace trellis_host {

struct StagePlan {
    std::string stageDir;   // the installation root, also the run path
    std::string clientDir;  // the sample installation to copy (examples/client)
    std::string hostExe;    // this program
    std::string ledgerDir;  // the build's folder: CodeLedger.so (.dll), itemmaster.txt
                            // and, on Windows, ZeradODE.exe
    std::string library;    // the Trellis library; on Windows staged beside the host, as
                            // the client's programs have trellis.dll in their folder
};

// Builds the installation afresh (an existing stageDir is removed first).
// Returns notes for the user (for instance a missing item-master library).
std::string stageInstallation(const StagePlan& plan);

std::string parentDir(const std::string& path);
// Absolute and normalised, with the system's own separators.
std::string absolutePath(const std::string& path);
// dir and name joined with the system's separator.
std::string joinPath(const std::string& dir, const std::string& name);
// The staged copy of the host program: <stageDir>/bin/trellis-host(.exe).
std::string stagedHost(const std::string& stageDir);

}  // namespace trellis_host
