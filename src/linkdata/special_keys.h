// The special-key handler: link data keys that begin with "&" name a fixed
// set of well-known values. Most are code slots owned here (fixed text with
// the tick count of its last store); some codes are brought to their full
// nine-character form and filed under a narrower key as well; the rest reach
// session fields and the account list through their accessors.
#pragma once

#include <cstdint>

#include "accounts/accounts.h"
#include "platform/platform.h"
#include "session/session.h"
#include "trellis/trellis.h"

namespace trellis {

// Direction of a special-key request.
enum class KeyDirection : int32_t { LookUp = 0, Store = 1 };

// Every code slot. Each slot key has a slot of its own; Index is the slot of
// the last normalised futures or options code, read by "INDEX_ALL_FOCODE".
enum class Slot : uint8_t {
    None,
    Index,
    ItemCode,
    AllOptCode,
    AllMOptCode,
    StarFutAllCode,
    EuroFutAllCode,
    FCode,
    OCode,
    KCode,
    KCodeKq,
    SavePass,
    BpTime,
    PcTime,
    CtiAccount,
    CtiPassword,
    PcCurrDate,
    PcCurrTime,
    CoNo,
    TrBank,
    OrderPrice,
    OrderQuantity,
    OrderType,
    PrintCurrPage,
    OtcbbCode,
    KFCode,
    KOCode,
    AllKOptCode,
    FutSpCode,
    KFutSpCode,
    KOptSpCode,
    SoptOptionCode,
    OverCode,
    OverJisu,
    OverDr,
    NavItemName,
    StarFutCode,
    StarFutSpCode,
    StarOptCode,
    EuroFutCode,
    EuroFutSpCode,
    ElwCode,
    SFutureCode,
    SFutureSpCode,
    ItemCodeSFuture,
    CtiUserLevel,
    CtiCustIdent,
    CtiCustName,
    CtiJobGubun,
    CtiBranchNo,
    CtiCustPhoneNum,
    TxFeeType,
    YrdItemCode,
    YrdIndex,
    YrdElw,
    VkospiFCode,
    VkospiSpCode,
    SectorFCode,
    SectorSpCode,
    Krx300FCode,
    Krx300SpCode,
    KospiMFCode,
    KospiMOCode,
    KospiMSpCode,
    KonexCode,
    Count
};

// A fixed text slot: a NUL-terminated text of at most capacity - 1 bytes and
// the tick count of its last store (0 until then).
struct CodeSlot {
    static constexpr uint32_t kMaxCapacity = 101;
    char text[kMaxCapacity] = {};
    uint32_t capacity = 32;
    uint32_t stamp = 0;
    bool hasStamp = true;
};

class SpecialKeys {
public:
    using Handler = int32_t (SpecialKeys::*)(Slot slot, TrellisLinkDataItem& item, KeyDirection dir);

    // One entry of the dispatch table.
    struct Entry {
        const char* name;
        Handler handler;
        Slot slot;
    };

    SpecialKeys(Platform& platform, Session& session, Accounts& accounts);

    // Serves a key beginning with "&": 1 when the name is served and the
    // request done; 0 for a name that is no key, a recognised key that is not
    // served, or a refused store. Works on the caller's own record, whose key
    // and value some stores rewrite.
    int32_t handle(TrellisLinkDataItem& item, KeyDirection dir);

    // Zeroes the text of the customer slot named (exactly) by name; its stamp
    // stays. Returns false when name is no customer slot.
    bool releaseCustomerSlot(const char* name, uint32_t bound);

    // The dispatch table in dispatch order, and its length.
    static const Entry* table(uint32_t& count);
    // The entry whose name equals the text in name (up to its NUL, at most
    // bound bytes), or null. A hash look-up: no comparison with the other
    // names.
    static const Entry* find(const char* name, uint32_t bound);

    // Read access to a slot, for the owner and for tests.
    const CodeSlot& slot(Slot s) const { return slots_[static_cast<size_t>(s)]; }

private:
    static constexpr uint32_t kKeyCount = 93;
    static const Entry kTable[kKeyCount];

    CodeSlot& at(Slot s) { return slots_[static_cast<size_t>(s)]; }

    // Slot helpers.
    void fill(Slot s, const char* text, uint32_t length, uint32_t stamp);
    void clear(Slot s);
    int32_t readSlot(Slot s, TrellisLinkDataItem& item);
    int32_t storeSlot(Slot s, const TrellisLinkDataItem& item);

    // Item-master library questions; each loads and lets go of the library.
    char itemType(const char* code);
    bool stockExists(const char* code);

    // Handlers: plain slot keys, checked slot keys and families.
    int32_t plainSlot(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t notServed(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t itemCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t starFutCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t starFutSpCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t euroFutCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t euroFutSpCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t elwCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t futuresOrOption(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t allOptCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t allMOptCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t starFutAllCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t euroFutAllCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t kfCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t koCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t allKOptCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t indexAllFoCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);

    struct Family;
    static const Family kAllOpt, kAllMOpt, kStar, kEuro;
    int32_t fileFamily(const Family& family, Slot own, TrellisLinkDataItem& item);

    // Session-bound keys: forwarded to the session and account accessors.
    // A store calls Set with the caller's value, a look-up calls Get with the
    // caller's value as a 128-byte buffer; the result is 1 either way.
    template <auto Set, auto Get>
    int32_t sessionField(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    // As sessionField, for fields that cannot be stored through link data.
    template <auto Get>
    int32_t sessionReadOnly(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    // As sessionField, for setters that take the value's size too.
    template <auto Set, auto Get>
    int32_t sessionSizedField(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    // A module-wide flag: stored from a decimal number, read as "1" or "0".
    template <auto Set, auto Is>
    int32_t sessionFlag(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t account(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t currentHostTime(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t overseaLoginStatus(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t registeredPc(Slot s, TrellisLinkDataItem& item, KeyDirection dir);

    Platform& platform_;
    Session& session_;
    Accounts& accounts_;
    CodeSlot slots_[static_cast<size_t>(Slot::Count)];
};

}  // namespace trellis
