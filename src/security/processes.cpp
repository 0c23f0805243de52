// The remote-control program check and the hand-over of a document to the
// client's protection program.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/cp949.h"
#include "common/fields.h"
#include "common/module_lock.h"
#include "security/security.h"

namespace trellis {
namespace {

// Remote-control programs, in the order they are checked.
constexpr const char* kRemoteControlPrograms[] = {"TEAMVIEWER.EXE", "WINVNC.EXE", "RVAGENT.EXE"};

// The longest executable name looked at, as the process snapshot holds it.
constexpr size_t kMaxNameLength = 259;

}  // namespace

int32_t Security::CheckRemoteControlProcess() {
    for (const std::string& process : platform_.processNames()) {
        std::string name = process.substr(0, std::min(process.size(), kMaxNameLength));
        name.resize(boundedLength(name.c_str(), static_cast<uint32_t>(name.size())));
        // An empty name would be the beginning of every listed name.
        if (name.empty()) continue;
        cp949::toUpper(name.data(), name.size());
        // A process matches when a listed name begins with its name: equal
        // names match, and so does a shortened name such as "RVAGENT"; a
        // longer name ("TEAMVIEWER.EXE.BAK") does not.
        for (const char* listed : kRemoteControlPrograms) {
            const size_t listedLength = std::strlen(listed);
            if (name.size() <= listedLength &&
                cp949::equalsIgnoreCase(name.data(), name.size(), listed, name.size()))
                return 1;
        }
    }
    return 0;
}

int32_t Security::EncryptDRM(const char* document) {
    if (document == nullptr) return 0;
    // Without a run path there is no installation to take the program from.
    std::string program;
    if (!installPath(install::File::kProtectionProgram, program)) return 0;

    // Team code as its getter gives it into a 5-byte buffer (4 characters),
    // employee number into a 6-byte buffer (its first 6 characters).
    const std::string team = sessionText(&Session::GetTeamCode, 5);
    const std::string employee = sessionText(&Session::GetEmployeeNum, 6);
    std::string argument = "E?";
    argument += document;
    argument += '?';
    argument += team;
    argument += '?';
    argument += employee;

    // One argument, handed over as it is: no shell and no command-line
    // splitting, so spaces or quotes in the run path or the document cannot
    // start another program or add arguments. A program still running after
    // the wait is left to run and reaped by a later call.
    const int64_t handle = platform_.startProcess(program, {argument});
    // The wait touches no module state: other threads may call in meanwhile.
    if (handle > 0) outsideModuleLock([&] { platform_.waitProcess(handle, drmWaitMs_); });
    return 0;
}

}  // namespace trellis
