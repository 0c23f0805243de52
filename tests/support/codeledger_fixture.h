// Puts an item-master library into the "Common" folder of a temporary client
// installation, where the library wrapper looks for it (the folder above the
// host program's folder).
#pragma once

#include <string>

#include "support/temp_dir.h"

namespace trellis::test {

// The file name the installed library gets: the wrapper asks for
// "CodeLedger.dll", which on Linux the platform maps to "CodeLedger.so".
#if defined(_WIN32)
inline constexpr const char* kCodeLedgerFile = "CodeLedger.dll";
#else
inline constexpr const char* kCodeLedgerFile = "CodeLedger.so";
#endif

// Copies the reference item-master library and its item master file to
// <install>/Common (as kCodeLedgerFile and itemmaster.txt).
void installCodeLedger(const TempDir& install);

// Copies the fixture library that lacks GetExchangeCode to
// <install>/Common/kCodeLedgerFile.
void installPartialCodeLedger(const TempDir& install);

// Replaces the item master file beside an installed reference library.
void writeItemMaster(const TempDir& install, const std::string& lines);

// True while the item-master library installed in <install>/Common is
// loaded in this process (asked without loading it or holding it).
bool codeLedgerLoaded(const TempDir& install);

}  // namespace trellis::test
