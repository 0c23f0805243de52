/*
 * Copies the item-master libraries and the item master file, from the paths the
 * TRELLIS_CODELEDGER_ macros name, into the installation's Common folder, overwriting what is
 * there, and asks whether the installed library is loaded in this process.
 */
#include "support/codeledger_fixture.h"

#include <algorithm>
#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace fs = std::filesystem;

namespace trellis::test {

namespace {
void copyInto(const TempDir& install, const char* from, const char* name) {
    install.makeDir("Common");
    fs::copy_file(from, install.at(std::string("Common/") + name),
                  fs::copy_options::overwrite_existing);
}
}  // namespace

void installCodeLedger(const TempDir& install) {
    copyInto(install, TRELLIS_CODELEDGER_LIBRARY, kCodeLedgerFile);
    copyInto(install, TRELLIS_CODELEDGER_MASTER, "itemmaster.txt");
}

void installPartialCodeLedger(const TempDir& install) {
    copyInto(install, TRELLIS_CODELEDGER_PARTIAL, kCodeLedgerFile);
}

void writeItemMaster(const TempDir& install, const std::string& lines) {
    install.write("Common/itemmaster.txt", lines);
}

bool codeLedgerLoaded(const TempDir& install) {
    std::string path = install.at(std::string("Common/") + kCodeLedgerFile);
#if defined(_WIN32)
    // GetModuleHandleA neither loads the library nor counts a reference.
    std::replace(path.begin(), path.end(), '/', '\\');
    return ::GetModuleHandleA(path.c_str()) != nullptr;
#else
    // RTLD_NOLOAD gives a handle only when the library is already loaded and never loads it; the
    // dlclose drops the reference that handle added, so asking leaves the count as it was.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h != nullptr) dlclose(h);
    return h != nullptr;
#endif
}

}  // namespace trellis::test
