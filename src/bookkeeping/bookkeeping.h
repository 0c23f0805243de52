// Screen bookkeeping: open form list, TR call counter, overseas online check.
// All three are module-wide state used from the screens' user-interface
// thread, one call at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "session/session.h"

namespace trellis {

class Bookkeeping {
public:
    // Screen numbers are exactly this many bytes.
    static constexpr uint32_t kScreenNumberSize = 8;
    // One entry of the packed open form list: screen number + three digits.
    static constexpr int32_t kOpenFormEntrySize = 11;
    // The online list holds at most this many characters.
    static constexpr uint32_t kOnlineListMax = 299;
    // The online check looks at no more than this many characters of a code.
    static constexpr uint32_t kItemCodeMax = 259;

    Bookkeeping(Platform& platform, Session& session) : platform_(platform), session_(session) {}

    // ---- open form list
    // A screen was opened: counts the open and (re)starts its open stamp.
    void AddOpenFormScreenList(const char* screen);
    // A screen was closed: adds the seconds it was open, plus 1.
    void SetCloseOpenForm(const char* screen);
    int32_t GetOpenFormListCount();
    // Copies the 8-byte screen number (no terminator), the open count and
    // the open seconds of record `index`; does nothing on a bad argument.
    void GetOpenFormInfoByIndex(int32_t index, char* screen, int32_t* count, int32_t* seconds);
    // Packs "screen number + 3-digit open count" entries of 11 bytes while a
    // further entry leaves at least one byte of the buffer unused; writes no
    // terminator.
    void GetOpenFormScreenList(char* buffer, int32_t size);
    void ClearOpenFormList();

    // ---- TR call counter
    // Counts one request of a TR code by a screen; the pair's new count.
    uint32_t IncTrCallCount(const char* trCode, const char* screen);
    // Copies up to `size` bytes of the sorted report (no terminator) and
    // returns the full report length.
    int32_t GetTrCallCount(int32_t unused, char* buffer, int32_t size);

    // ---- overseas service online check
    // Upper-cases the caller's text in place and stores its first 299
    // characters as the online list; the number stored.
    int32_t SetYRDOnline(char* list);
    // Copies the first min(count, length) characters of the list and a
    // terminator; the number copied.
    int32_t GetYRDOnline(char* buffer, int32_t count);
    // 1 when the market of an overseas item code is online, else 0.
    int32_t CheckYRDOnline(const char* itemCode);

private:
    struct OpenForm {
        char screen[kScreenNumberSize];
        int32_t openCount;
        uint32_t openStamp;  // tick of the last open; 0 while not open
        int32_t openSeconds;
    };

    OpenForm* findOpenForm(const char* screen);
    // Whole seconds since an open stamp, in 32-bit tick arithmetic.
    int32_t elapsedSeconds(uint32_t stamp, uint32_t now) const;
    // Whether the Vietnamese market `entry` is the exchange of `code`,
    // asking the item-master library.
    bool isVietnameseExchange(const char* code, const char* entry);

    Platform& platform_;
    Session& session_;
    std::vector<OpenForm> openForms_;
    // Count key (TR code and screen number, 14 bytes) to count. The keys all
    // have the same width, so the map's byte order is the report's order.
    std::map<std::string, uint32_t> trCounts_;
    std::string onlineList_;
};

}  // namespace trellis
