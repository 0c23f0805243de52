#include "support/codeledger_fixture.h"

#include <filesystem>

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
    copyInto(install, TRELLIS_CODELEDGER_LIBRARY, "CodeLedger.so");
    copyInto(install, TRELLIS_CODELEDGER_MASTER, "itemmaster.txt");
}

void installPartialCodeLedger(const TempDir& install) {
    copyInto(install, TRELLIS_CODELEDGER_PARTIAL, "CodeLedger.so");
}

void writeItemMaster(const TempDir& install, const std::string& lines) {
    install.write("Common/itemmaster.txt", lines);
}

}  // namespace trellis::test
