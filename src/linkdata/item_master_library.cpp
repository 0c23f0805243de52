#include "linkdata/item_master_library.h"

#include "common/install_files.h"

namespace trellis {

#if defined(_WIN32)
#define TRELLIS_LEDGER_CALL __cdecl
#else
#define TRELLIS_LEDGER_CALL
#endif

namespace {
// The library's functions, caller-cleans-the-stack convention.
using GetItemTypeFn = int(TRELLIS_LEDGER_CALL*)(const char*);
using IsExistStockFn = int(TRELLIS_LEDGER_CALL*)(const char*);
using GetExchangeCodeFn = int(TRELLIS_LEDGER_CALL*)(const char*, char*);

// Cuts a path at its last separator, leaving the folder; a path without a
// separator stays as it is.
std::string cutAtLastSeparator(const std::string& path) {
    size_t pos = path.find_last_of("\\/");
    return pos == std::string::npos ? path : path.substr(0, pos);
}
}  // namespace

ItemMasterLibrary::ItemMasterLibrary(Platform& platform)
    : library_(platform, libraryPath(platform.modulePath())) {}

std::string ItemMasterLibrary::libraryPath(const std::string& programPath) {
    // The program's folder, then the folder above it: the client's common
    // folder sits beside the program's folder.
    std::string path;
    install::path(install::File::kItemMasterLibrary,
                  cutAtLastSeparator(cutAtLastSeparator(programPath)), path);
    return path;
}

char ItemMasterLibrary::getItemType(const char* code) {
    auto fn = library_.function<GetItemTypeFn>(kGetItemType);
    if (fn == nullptr || code == nullptr) return 0;
    return static_cast<char>(fn(code) & 0xFF);
}

int32_t ItemMasterLibrary::isExistStock(const char* code) {
    auto fn = library_.function<IsExistStockFn>(kIsExistStock);
    if (fn == nullptr || code == nullptr) return 0;
    return fn(code);
}

int32_t ItemMasterLibrary::getExchangeCode(const char* code, char* out) {
    auto fn = library_.function<GetExchangeCodeFn>(kGetExchangeCode);
    if (fn == nullptr || code == nullptr || out == nullptr) return 0;
    return fn(code, out);
}

}  // namespace trellis
