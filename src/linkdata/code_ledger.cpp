/*
 * Loads the item-master library from a path built from the host program's path, and calls three of
 * its functions through pointers looked up by name and kept in a cache with one place per entry.
 * load must succeed before any question finds a function: resolve looks nothing up while no handle
 * is held, and each question then answers 0. release, which the destructor also runs, frees the
 * handle and clears the cache, so a pointer from an old load is never reused after the next load.
 */
#include "linkdata/code_ledger.h"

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

template <class Fn>
Fn asFunction(void* address) {
    return reinterpret_cast<Fn>(address);
}
}  // namespace

IRefDllBase::~IRefDllBase() { freeHandle(); }

void IRefDllBase::freeHandle() {
    if (handle_ != nullptr) platform_.freeLibrary(handle_);
    // Nulled after freeing, so a later release or the destructor does not free the same handle
    // twice.
    handle_ = nullptr;
}

ICodeLedger::ICodeLedger(Platform& platform) : IRefDllBase(platform) {
    size_ = static_cast<uint32_t>(sizeof(ICodeLedger));
    clearCache();
}

ICodeLedger::~ICodeLedger() { release(); }

std::string ICodeLedger::libraryPath(const std::string& programPath) {
    // The program's folder, then the folder above it: the client's common
    // folder sits beside the program's folder.
    std::string common = cutAtLastSeparator(cutAtLastSeparator(programPath));
    // For example "X\App\Bin\prog.exe" is cut to "X\App\Bin", then to "X\App", giving
    // "X\App\Common\CodeLedger.dll".
    return common + "\\Common" + "\\CodeLedger.dll";
}

int32_t ICodeLedger::load() {
    // A second load keeps the held library and its cached functions, and returns 0 just as a
    // failed load does.
    if (handle_ != nullptr) return 0;
    clearCache();
    handle_ = platform_.loadLibrary(libraryPath(platform_.modulePath()).c_str());
    return handle_ != nullptr ? 1 : 0;
}

void* ICodeLedger::resolve(Entry entry, const char* name) {
    // A name is looked up at most once while it is found; a failed lookup leaves null, so the next
    // call tries again.
    if (cache_[entry] == nullptr && handle_ != nullptr)
        cache_[entry] = platform_.libraryFunction(handle_, name);
    return cache_[entry];
}

char ICodeLedger::getItemType(const char* code) {
    void* fn = resolve(kGetItemType, "GetItemType");
    if (fn == nullptr || code == nullptr) return 0;
    int answer = asFunction<GetItemTypeFn>(fn)(code);
    // Only the low byte is kept: an answer of 0x141 gives 0x41.
    return static_cast<char>(answer & 0xFF);
}

int32_t ICodeLedger::isExistStock(const char* code) {
    void* fn = resolve(kIsExistStock, "IsExistStock");
    if (fn == nullptr || code == nullptr) return 0;
    return asFunction<IsExistStockFn>(fn)(code);
}

int32_t ICodeLedger::getExchangeCode(const char* code, char* out) {
    void* fn = resolve(kGetExchangeCode, "GetExchangeCode");
    if (fn == nullptr || code == nullptr || out == nullptr) return 0;
    return asFunction<GetExchangeCodeFn>(fn)(code, out);
}

void ICodeLedger::release() {
    freeHandle();
    clearCache();
}

}  // namespace trellis
