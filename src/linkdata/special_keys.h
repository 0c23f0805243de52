// The special-key handler: link data keys that begin with "&" name a fixed
// set of well-known values. Most are code slots owned here (fixed text with
// the tick count of its last store); some codes are brought to their full
// nine-character form and filed under a narrower key as well; the rest reach
// session fields and the account list through their accessors.
#pragma once

#include <algorithm>
#include <cstdint>

#include "accounts/accounts.h"
#include "platform/platform.h"
#include "session/session.h"
#include "trellis/trellis.h"

namespace trellis {

// Direction of a special-key request.
enum class KeyDirection : int32_t { LookUp = 0, Store = 1 };

// Every code slot: one for each SLOT_KEY of special_keys.def, in dispatch
// order. Index is the slot of "INDEX_ALL_FOCODE", which also holds the last
// normalised futures or options code of the keys that file there.
enum class Slot : uint8_t {
    None,
#define SLOT_KEY(name, slot, ...) slot,
#define FIELD_KEY(...)
#include "linkdata/special_keys.def"
    Count
};

// How a code slot behaves besides holding its text.
enum class SlotKind : uint8_t { Stamped, Unstamped, Customer };

// A code slot's text (NUL-terminated, at most its capacity - 1 bytes; room
// for the largest capacity of the list) and the tick count of its last store
// (0 until then).
struct CodeSlot {
    static constexpr uint32_t kMaxCapacity = std::max({
#define SLOT_KEY(name, slot, handler, capacity, ...) uint32_t{capacity},
#define FIELD_KEY(...)
#include "linkdata/special_keys.def"
    });
    char text[kMaxCapacity] = {};
    uint32_t stamp = 0;
};

class SpecialKeys {
public:
    using Handler = int32_t (SpecialKeys::*)(Slot slot, TrellisLinkDataItem& item,
                                             KeyDirection dir);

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
    static constexpr uint32_t kKeyCount = 0
#define SLOT_KEY(...) +1
#define FIELD_KEY(...) +1
#include "linkdata/special_keys.def"
        ;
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

    // Handlers of the code slots.
    int32_t plainSlot(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t notServed(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t itemCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t elwCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    // A nine-character code that must begin in a given way.
    int32_t checkedCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    // A futures, options or stock derivatives code, kept with its family
    // slot (and the index slot).
    int32_t narrowCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    // A code of a family, filed under the narrower key it belongs to.
    int32_t familyCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);
    int32_t indexAllFoCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir);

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
