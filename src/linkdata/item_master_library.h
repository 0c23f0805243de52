// The wrapper of the client's item-master library ("CodeLedger.dll" in the
// client's common folder). A caller builds a wrapper on its stack for one
// question: the library is loaded with the wrapper and let go with it, so
// nothing stays loaded between requests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/library_handle.h"

namespace trellis {

// The item-master library: item types, stock existence and exchange codes.
// Each question looks its function up by name; a library that is missing,
// or lacks the function, answers 0.
class ItemMasterLibrary {
public:
    // The library's functions that Trellis calls.
    static constexpr const char* kGetItemType = "GetItemType";
    static constexpr const char* kIsExistStock = "IsExistStock";
    static constexpr const char* kGetExchangeCode = "GetExchangeCode";
    static constexpr const char* kFunctions[] = {kGetItemType, kIsExistStock, kGetExchangeCode};

    // Loads the library found from the host program's path (libraryPath).
    explicit ItemMasterLibrary(Platform& platform);

    // The library file for a host program path: the folder above the
    // program's folder, then "\Common\CodeLedger.dll". Both '\' and '/' count
    // as separators; a path without one is not cut. Empty when the path
    // would be too long to open (install::path): nothing is loaded then.
    static std::string libraryPath(const std::string& programPath);

    bool isLoaded() const { return library_.loaded(); }

    // The item type of a code (low byte of the library's answer).
    char getItemType(const char* code);
    // Non-zero when the stock code exists.
    int32_t isExistStock(const char* code);
    // Lets the library write the three-character exchange code of an
    // overseas item into out (4 bytes, zeroed by the caller); returns the
    // library's own result.
    int32_t getExchangeCode(const char* code, char* out);

private:
    LibraryHandle library_;
};

}  // namespace trellis
