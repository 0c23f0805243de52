// The wrapper of the client's item-master library ("CodeLedger.dll" in the
// client's common folder). A caller constructs a wrapper on its stack, loads
// the library, asks one question and releases it again: nothing stays loaded
// between requests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace trellis {

// The base of a wrapper around one run-time loaded library: the size of the
// whole wrapper object (set by the derived class) and the library handle.
class IRefDllBase {
public:
    explicit IRefDllBase(Platform& platform) : platform_(platform) {}
    // Lets go of the library if one is still loaded.
    virtual ~IRefDllBase();

    IRefDllBase(const IRefDllBase&) = delete;
    IRefDllBase& operator=(const IRefDllBase&) = delete;

    uint32_t objectSize() const { return size_; }
    bool isLoaded() const { return handle_ != nullptr; }

protected:
    // Frees the library (if loaded) and empties the handle.
    void freeHandle();

    Platform& platform_;
    uint32_t size_ = 0;        // size of the whole wrapper object in bytes
    void* handle_ = nullptr;   // loaded library, null when none
};

// The item-master library: item types, stock existence and exchange codes.
class ICodeLedger : public IRefDllBase {
public:
    // Room for every function of the library; three entries are used.
    static constexpr size_t kCacheSize = 121;
    enum Entry : size_t { kGetItemType = 0, kIsExistStock = 1, kGetExchangeCode = 2 };

    explicit ICodeLedger(Platform& platform);
    ~ICodeLedger() override;

    // The library file for a host program path: the folder above the
    // program's folder, then "\Common\CodeLedger.dll". Both '\' and '/' count
    // as separators; a path without one is not cut.
    static std::string libraryPath(const std::string& programPath);

    // Loads the library when no handle is held yet (clearing the cache
    // first). 1 when the library is now loaded, 0 when loading failed or a
    // library was already loaded.
    int32_t load();

    // The item type of a code (low byte of the library's answer); 0 when the
    // library or the function is not available.
    char getItemType(const char* code);
    // Non-zero when the stock code exists; 0 when not or when unavailable.
    int32_t isExistStock(const char* code);
    // Lets the library write the three-character exchange code of an
    // overseas item into out (4 bytes, zeroed by the caller); returns the
    // library's own result, 0 when unavailable.
    int32_t getExchangeCode(const char* code, char* out);

    // Frees the library, empties the handle and clears the cache.
    void release();

    // The cached address of a function entry (null while unresolved).
    void* cachedEntry(Entry entry) const { return cache_[entry]; }

private:
    // The entry's address, looking it up by name on first use; null when no
    // library is loaded or the library lacks the function.
    void* resolve(Entry entry, const char* name);
    void clearCache() { cache_.fill(nullptr); }

    std::array<void*, kCacheSize> cache_{};
};

}  // namespace trellis
