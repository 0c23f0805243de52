#include "linkdata/special_keys.h"

#include <cstring>
#include <iterator>

#include "common/fields.h"

namespace trellis {
namespace {

constexpr uint32_t kFieldSize = TRELLIS_LINK_VALUE_SIZE;  // key and value width
constexpr uint32_t kCodeLength = 9;                       // every normalised code
constexpr uint32_t kLongestCode = 31;  // what a family or index key keeps of a value

uint32_t valueLength(const TrellisLinkDataItem& item) {
    return boundedLength(item.value, kFieldSize);
}

// Replaces the caller's value by text (at most 127 bytes), zero-filled.
void setValue(TrellisLinkDataItem& item, const char* text, uint32_t length) {
    std::memset(item.value, 0, kFieldSize);
    if (length > kFieldSize - 1) length = kFieldSize - 1;
    std::memcpy(item.value, text, length);
}

// Replaces the caller's key by "&" and the name, zero-filled.
void setKey(TrellisLinkDataItem& item, const char* name) {
    std::memset(item.key, 0, kFieldSize);
    item.key[0] = '&';
    std::memcpy(item.key + 1, name, boundedLength(name, kFieldSize - 2));
}

// Whether text begins as pattern says: "?" stands for any one character,
// every other character for itself.
bool beginsWith(const char* text, uint32_t length, const char* pattern) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(pattern));
    if (length < n) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (pattern[i] != '?' && pattern[i] != text[i]) return false;
    return true;
}

// Whether text begins as one of the patterns says (a null ends the list).
template <size_t N>
bool beginsWithAny(const char* text, uint32_t length, const char* const (&patterns)[N]) {
    for (const char* pattern : patterns)
        if (pattern != nullptr && beginsWith(text, length, pattern)) return true;
    return false;
}

// Whether text read as a decimal integer (leading blanks, a sign, digits up
// to the first other character) is non-zero.
bool decimalIsNonZero(const char* text, uint32_t bound) {
    uint32_t i = 0;
    while (i < bound && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < bound && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < bound && text[i] >= '0' && text[i] <= '9'; ++i)
        if (text[i] != '0') return true;
    return false;
}

// A code under construction: at most 511 bytes and a NUL.
struct Code {
    char text[512] = {};
    uint32_t length = 0;

    void assign(const char* src, uint32_t n) {
        if (n > sizeof(text) - 1) n = sizeof(text) - 1;
        std::memset(text, 0, sizeof(text));
        std::memcpy(text, src, n);
        length = n;
    }
    // prefix + body + suffix, the form of every normalised code.
    void compose(const char* prefix, const char* body, uint32_t bodyLength, const char* suffix) {
        std::memset(text, 0, sizeof(text));
        length = 0;
        append(prefix, static_cast<uint32_t>(std::strlen(prefix)));
        append(body, bodyLength);
        append(suffix, static_cast<uint32_t>(std::strlen(suffix)));
    }
    void append(const char* src, uint32_t n) {
        if (n > sizeof(text) - 1 - length) n = sizeof(text) - 1 - length;
        std::memcpy(text + length, src, n);
        length += n;
    }
    bool endsWith000() const {
        return length >= 3 && std::memcmp(text + length - 3, "000", 3) == 0;
    }
};

// ---- short forms of codes

// A short form: a value of exactly `length` characters is widened to a code.
struct ShortForm {
    uint32_t length;
    void (*widen)(Code& code, const char* value, uint32_t length);
};

// Index futures and options: "K" + value.
void indexCode(Code& code, const char* value, uint32_t length) {
    code.compose("K", value, length, "");
}

// Stock futures: "21" + value + "000".
void stockFutureCode(Code& code, const char* value, uint32_t length) {
    code.compose("21", value, length, "000");
}

// As stockFutureCode for a value that begins with "2"; any other stays empty.
void stockFamilyFutureCode(Code& code, const char* value, uint32_t length) {
    if (value[0] == '2') stockFutureCode(code, value, length);
}

// Stock options: "5..." -> "22" + last seven, "6..." -> "23" + last seven,
// anything else -> empty.
void stockOptionCode(Code& code, const char* value, uint32_t) {
    if (value[0] == '5')
        code.compose("22", value + 1, 7, "");
    else if (value[0] == '6')
        code.compose("23", value + 1, 7, "");
    else
        code.assign("", 0);
}

// The short form among forms (empty ones unused) that a value of this
// length has, or null.
template <size_t N>
const ShortForm* shortFormOf(const ShortForm (&forms)[N], uint32_t length) {
    for (const ShortForm& form : forms)
        if (form.widen != nullptr && form.length == length) return &form;
    return nullptr;
}

// A family or index code: the value widened when it has a short form, else
// the value as it is, cut to 31 characters.
template <size_t N>
void formCode(Code& code, const TrellisLinkDataItem& item, const ShortForm (&forms)[N]) {
    const uint32_t n = valueLength(item);
    if (const ShortForm* form = shortFormOf(forms, n))
        form->widen(code, item.value, n);
    else
        code.assign(item.value, n < kLongestCode ? n : kLongestCode);
}

// ---- the slots, made from the key list

struct SlotInfo {
    const char* name;  // the key's name
    uint32_t capacity;
    SlotKind kind;
    const char* initial;
};

constexpr SlotInfo kSlots[] = {
    {"", 1, SlotKind::Stamped, ""},  // Slot::None, never filled
#define SLOT_KEY(name, slot, handler, capacity, kind, initial) \
    {name, capacity, SlotKind::kind, initial},
#define FIELD_KEY(...)
#include "linkdata/special_keys.def"
};
static_assert(std::size(kSlots) == static_cast<size_t>(Slot::Count), "one slot for each SLOT key");

const SlotInfo& info(Slot s) { return kSlots[static_cast<size_t>(s)]; }
bool stamped(Slot s) { return info(s).kind != SlotKind::Unstamped; }

// ---- what sets the code keys apart

// The rule among rules that belongs to the slot, or null.
template <typename Rule, size_t N>
const Rule* ruleOf(const Rule (&rules)[N], Slot s) {
    for (const Rule& rule : rules)
        if (rule.slot == s) return &rule;
    return nullptr;
}

// Checked code keys: a store is taken for a nine-character value that begins
// as the pattern says; "STAR_FUT_SP_CODE" renews its stamp before the check,
// so a refused store renews it too.
struct CheckedCode {
    Slot slot;
    const char* pattern;
    bool stampFirst;
};
const CheckedCode kCheckedCodes[] = {
    {Slot::StarFutCode, "K106", false},
    {Slot::StarFutSpCode, "K406", true},
    {Slot::EuroFutCode, "?1", false},
    {Slot::EuroFutSpCode, "?4", false},
};

// Narrow code keys: a store empties the key's slot and its family slot, puts
// the code of a short form in the caller's value, and takes a nine-character
// value that begins with one of the prefixes into both slots (and the index
// slot).
struct NarrowCode {
    Slot slot;
    Slot family;
    bool toIndex;
    ShortForm shortForm;
    const char* prefixes[2];
};
const NarrowCode kNarrowCodes[] = {
    {Slot::FCode, Slot::AllOptCode, true, {8, indexCode}, {"K101"}},
    {Slot::OCode, Slot::AllOptCode, true, {8, indexCode}, {"K201", "K301"}},
    {Slot::KFCode, Slot::AllKOptCode, false, {4, stockFutureCode}, {"21"}},
    {Slot::KOCode, Slot::AllKOptCode, false, {8, stockOptionCode}, {"22", "23"}},
};

// Family keys: a nine-character code that begins as one of the family's
// patterns says is filed under its narrower key, then in the family key's
// own slot (and the index slot). The narrower key goes by the ending "000"
// (futures, else others) or by the second character ("1" futures, "4"
// spreads, else others); None files under no narrower key.
struct Family {
    Slot slot;
    ShortForm shortForms[2];
    const char* patterns[4];
    bool toIndex;
    bool byEnding;
    Slot futures;
    Slot spreads;
    Slot others;
};
const Family kFamilies[] = {
    {Slot::AllOptCode,
     {{8, indexCode}},
     {"?101", "?201", "?301", "?401"},
     true,
     true,
     Slot::FCode,
     Slot::None,
     Slot::OCode},
    {Slot::AllMOptCode,
     {},
     {"?105", "?205", "?305", "?405"},
     true,
     false,
     Slot::KospiMFCode,
     Slot::KospiMSpCode,
     Slot::KospiMOCode},
    {Slot::StarFutAllCode,
     {},
     {"?106", "?206", "?306", "?406"},
     true,
     false,
     Slot::StarFutCode,
     Slot::StarFutSpCode,
     Slot::None},
    {Slot::EuroFutAllCode,
     {},
     {"?107", "?407"},
     false,
     false,
     Slot::EuroFutCode,
     Slot::EuroFutSpCode,
     Slot::None},
    {Slot::AllKOptCode,
     {{4, stockFamilyFutureCode}, {8, stockOptionCode}},
     {"2"},
     false,
     true,
     Slot::KFCode,
     Slot::None,
     Slot::KOCode},
};

Slot narrowerOf(const Family& family, const Code& code) {
    if (family.byEnding) return code.endsWith000() ? family.futures : family.others;
    if (code.text[1] == '1') return family.futures;
    if (code.text[1] == '4') return family.spreads;
    return family.others;
}

// "INDEX_ALL_FOCODE" takes the index futures and options short form.
const ShortForm kIndexShortForms[] = {{8, indexCode}};

// Which slots a code of each item type goes to (besides the index slot).
const struct {
    char type;
    Slot first;
    Slot second;
} kItemTypeSlots[] = {
    {'7', Slot::OCode, Slot::AllOptCode},        {'9', Slot::SoptOptionCode, Slot::None},
    {'H', Slot::FCode, Slot::AllOptCode},        {'I', Slot::FutSpCode, Slot::None},
    {'K', Slot::VkospiFCode, Slot::None},        {'M', Slot::VkospiSpCode, Slot::None},
    {'O', Slot::StarFutCode, Slot::None},        {'P', Slot::StarFutSpCode, Slot::None},
    {'R', Slot::SFutureCode, Slot::None},        {'S', Slot::SFutureSpCode, Slot::None},
    {'X', Slot::SectorFCode, Slot::None},        {'Y', Slot::SectorSpCode, Slot::None},
    {'a', Slot::KospiMFCode, Slot::AllMOptCode}, {'c', Slot::KospiMSpCode, Slot::None},
    {'d', Slot::KospiMOCode, Slot::AllMOptCode}, {'m', Slot::Krx300FCode, Slot::None},
    {'n', Slot::Krx300SpCode, Slot::None},       {'o', Slot::StarOptCode, Slot::None},
};

}  // namespace

// ---- session-bound keys forwarded by accessor

template <auto Set, auto Get>
int32_t SpecialKeys::sessionField(Slot, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::Store)
        (session_.*Set)(item.value);
    else
        (session_.*Get)(item.value, kFieldSize);
    return 1;
}

template <auto Get>
int32_t SpecialKeys::sessionReadOnly(Slot, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) (session_.*Get)(item.value, kFieldSize);
    return 1;
}

template <auto Set, auto Get>
int32_t SpecialKeys::sessionSizedField(Slot, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::Store)
        (session_.*Set)(item.value, kFieldSize);
    else
        (session_.*Get)(item.value, kFieldSize);
    return 1;
}

template <auto Set, auto Is>
int32_t SpecialKeys::sessionFlag(Slot, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::Store) {
        (session_.*Set)(decimalIsNonZero(item.value, kFieldSize) ? 1 : 0);
    } else {
        std::memset(item.value, 0, kFieldSize);
        item.value[0] = (session_.*Is)() ? '1' : '0';
    }
    return 1;
}

// ---- the dispatch table, made from the key list

const SpecialKeys::Entry SpecialKeys::kTable[SpecialKeys::kKeyCount] = {
#define SLOT_KEY(name, slot, handler, ...) {name, &SpecialKeys::handler, Slot::slot},
#define FIELD_KEY(name, ...) {name, &SpecialKeys::__VA_ARGS__, Slot::None},
#include "linkdata/special_keys.def"
};

SpecialKeys::SpecialKeys(Platform& platform, Session& session, Accounts& accounts)
    : platform_(platform), session_(session), accounts_(accounts) {
    for (size_t i = 0; i < std::size(kSlots); ++i)
        std::memcpy(slots_[i].text, kSlots[i].initial, std::strlen(kSlots[i].initial));
}

const SpecialKeys::Entry* SpecialKeys::table(uint32_t& count) {
    count = kKeyCount;
    return kTable;
}

namespace {

// FNV-1a over the bytes of a name.
uint32_t nameHash(const char* p, uint32_t n) {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < n; ++i) h = (h ^ static_cast<uint8_t>(p[i])) * 16777619u;
    return h;
}

// The dispatch table's names by hash: an open-addressing table (linear
// probing, at most a quarter full) of positions in the dispatch table, made
// once from it. Names are inserted in dispatch order, so of two equal names
// the earlier would be found first.
template <size_t N>
struct NameIndex {
    static constexpr uint32_t kBuckets = 512;
    static_assert(4 * N <= kBuckets, "the index stays at most a quarter full");
    uint8_t length[N] = {};
    uint8_t bucket[kBuckets] = {};  // position + 1; 0 = empty
    uint32_t longest = 0;

    explicit NameIndex(const SpecialKeys::Entry (&table)[N]) {
        for (size_t i = 0; i < N; ++i) {
            const uint32_t n = static_cast<uint32_t>(std::strlen(table[i].name));
            length[i] = static_cast<uint8_t>(n);
            if (n > longest) longest = n;
            uint32_t b = nameHash(table[i].name, n) & (kBuckets - 1);
            while (bucket[b] != 0) b = (b + 1) & (kBuckets - 1);
            bucket[b] = static_cast<uint8_t>(i + 1);
        }
    }
};

}  // namespace

const SpecialKeys::Entry* SpecialKeys::find(const char* name, uint32_t bound) {
    static const NameIndex<kKeyCount> index(kTable);
    // A name longer than every key is no key: look no further than that.
    const uint32_t window = index.longest + 1 < bound ? index.longest + 1 : bound;
    const void* nul = std::memchr(name, '\0', window);
    const uint32_t length =
        nul != nullptr ? static_cast<uint32_t>(static_cast<const char*>(nul) - name) : window;
    if (length > index.longest) return nullptr;
    constexpr uint32_t mask = NameIndex<kKeyCount>::kBuckets - 1;
    for (uint32_t b = nameHash(name, length) & mask; index.bucket[b] != 0; b = (b + 1) & mask) {
        const uint32_t i = index.bucket[b] - 1u;
        if (index.length[i] == length && std::memcmp(kTable[i].name, name, length) == 0)
            return &kTable[i];
    }
    return nullptr;
}

int32_t SpecialKeys::handle(TrellisLinkDataItem& item, KeyDirection dir) {
    // The name after the "&" selects its entry only when it equals the key
    // name as a whole.
    const Entry* e = find(item.key + 1, kFieldSize - 1);
    return e != nullptr ? (this->*e->handler)(e->slot, item, dir) : 0;
}

bool SpecialKeys::releaseCustomerSlot(const char* name, uint32_t bound) {
    const Entry* e = find(name, bound);
    if (e == nullptr || info(e->slot).kind != SlotKind::Customer) return false;
    std::memset(at(e->slot).text, 0, info(e->slot).capacity);
    return true;
}

// ---- slot helpers

void SpecialKeys::clear(Slot s) { std::memset(at(s).text, 0, CodeSlot::kMaxCapacity); }

void SpecialKeys::fill(Slot s, const char* text, uint32_t length, uint32_t stamp) {
    clear(s);
    const uint32_t capacity = info(s).capacity;
    if (length > capacity - 1) length = capacity - 1;
    std::memcpy(at(s).text, text, length);
    if (stamped(s)) at(s).stamp = stamp;
}

int32_t SpecialKeys::readSlot(Slot s, TrellisLinkDataItem& item) {
    const CodeSlot& slot = at(s);
    if (stamped(s)) item.stamp = slot.stamp;
    setValue(item, slot.text, boundedLength(slot.text, info(s).capacity));
    return 1;
}

int32_t SpecialKeys::storeSlot(Slot s, const TrellisLinkDataItem& item) {
    fill(s, item.value, valueLength(item), platform_.tickCount());
    return 1;
}

// ---- plain and checked slot keys

int32_t SpecialKeys::plainSlot(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    return dir == KeyDirection::Store ? storeSlot(s, item) : readSlot(s, item);
}

int32_t SpecialKeys::notServed(Slot, TrellisLinkDataItem&, KeyDirection) { return 0; }

int32_t SpecialKeys::itemCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    // Stock codes of the derivative-linked ranges must exist in the item master.
    char first = item.value[0];
    if (first >= '5' && first <= '8') {
        // The library reads a NUL-terminated text: at most 127 bytes of the
        // value, even when the caller's value has no terminator.
        char code[kFieldSize] = {};
        uint32_t n = valueLength(item);
        std::memcpy(code, item.value, n < kFieldSize - 1 ? n : kFieldSize - 1);
        if (!stockExists(code)) return 0;
    }
    return storeSlot(s, item);
}

int32_t SpecialKeys::elwCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    // Read as a signed character: bytes of 0x80 and above are below "5".
    if (static_cast<signed char>(item.value[0]) < '5') return 0;
    return storeSlot(s, item);
}

int32_t SpecialKeys::checkedCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    const CheckedCode* rule = ruleOf(kCheckedCodes, s);
    if (rule == nullptr) return 0;
    const uint32_t now = platform_.tickCount();
    if (rule->stampFirst) at(s).stamp = now;
    const uint32_t n = valueLength(item);
    if (n != kCodeLength || !beginsWith(item.value, n, rule->pattern)) return 0;
    fill(s, item.value, n, now);
    return 1;
}

// ---- futures, options and stock derivatives codes

int32_t SpecialKeys::narrowCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    const NarrowCode* rule = ruleOf(kNarrowCodes, s);
    if (rule == nullptr) return 0;
    clear(s);
    clear(rule->family);
    const uint32_t now = platform_.tickCount();

    uint32_t n = valueLength(item);
    if (n == rule->shortForm.length) {
        Code code;
        rule->shortForm.widen(code, item.value, n);
        setValue(item, code.text, code.length);
        n = code.length;
    }
    if (n != kCodeLength || !beginsWithAny(item.value, n, rule->prefixes)) return 0;
    fill(s, item.value, n, now);
    fill(rule->family, item.value, n, now);
    if (rule->toIndex) fill(Slot::Index, item.value, n, now);
    return 1;
}

int32_t SpecialKeys::familyCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    const Family* family = ruleOf(kFamilies, s);
    if (family == nullptr) return 0;
    Code code;
    formCode(code, item, family->shortForms);
    if (code.length != kCodeLength || !beginsWithAny(code.text, code.length, family->patterns))
        return 0;

    const uint32_t now = platform_.tickCount();
    const Slot narrower = narrowerOf(*family, code);
    if (narrower != Slot::None) {
        fill(narrower, code.text, code.length, now);
        setKey(item, info(narrower).name);
    }
    setValue(item, code.text, code.length);
    fill(s, code.text, code.length, now);
    if (family->toIndex) fill(Slot::Index, code.text, code.length, now);
    return 1;
}

// ---- any futures or options code, classified by the item master

int32_t SpecialKeys::indexAllFoCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    const uint32_t now = platform_.tickCount();

    Code code;
    formCode(code, item, kIndexShortForms);
    setValue(item, code.text, code.length);
    fill(s, code.text, code.length, now);

    char type = itemType(code.text);
    for (const auto& t : kItemTypeSlots) {
        if (t.type != type) continue;
        fill(t.first, code.text, code.length, now);
        if (t.second != Slot::None) fill(t.second, code.text, code.length, now);
        break;
    }
    return 1;
}

}  // namespace trellis
