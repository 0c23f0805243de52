// Puts an item-master library into the "Common" folder of a temporary client
// installation, where the library wrapper looks for it (the folder above the
// host program's folder).
#pragma once

#include <string>

#include "support/temp_dir.h"

namespace trellis::test {

// Copies the reference item-master library and its item master file to
// <install>/Common (as CodeLedger.so and itemmaster.txt).
void installCodeLedger(const TempDir& install);

// Copies the fixture library that lacks GetExchangeCode to
// <install>/Common/CodeLedger.so.
void installPartialCodeLedger(const TempDir& install);

// Replaces the item master file beside an installed reference library.
void writeItemMaster(const TempDir& install, const std::string& lines);

}  // namespace trellis::test
