#include "linkdata/special_keys.h"

#include <cstring>

#include "common/fields.h"

namespace trellis {
namespace {

constexpr uint32_t kFieldSize = TRELLIS_LINK_VALUE_SIZE;  // key and value width
constexpr uint32_t kDefaultCapacity = 32;

uint32_t valueLength(const TrellisLinkDataItem& item) { return boundedLength(item.value, kFieldSize); }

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

bool startsWith(const char* text, uint32_t length, const char* prefix) {
    uint32_t n = static_cast<uint32_t>(std::strlen(prefix));
    return length >= n && std::memcmp(text, prefix, n) == 0;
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
    bool endsWith000() const { return length >= 3 && std::memcmp(text + length - 3, "000", 3) == 0; }
    // The three-character product number at positions 1 to 3.
    bool productIn(const char* const* products, size_t count) const {
        for (size_t i = 0; i < count; ++i)
            if (length >= 4 && std::memcmp(text + 1, products[i], 3) == 0) return true;
        return false;
    }
};

// The stock derivatives option rule: "5..." -> "22" + last seven, "6..." ->
// "23" + last seven, anything else -> empty.
void stockOptionCode(Code& code, const char* value) {
    if (value[0] == '5')
        code.compose("22", value + 1, 7, "");
    else if (value[0] == '6')
        code.compose("23", value + 1, 7, "");
    else
        code.assign("", 0);
}

// The customer slots, in the order a release compares them.
const struct {
    const char* name;
    Slot slot;
} kCustomerSlots[] = {
    {"CTI_ACCOUNT", Slot::CtiAccount},       {"CTI_PASSWORD", Slot::CtiPassword},
    {"CTI_USER_LEVEL", Slot::CtiUserLevel},  {"CTI_CUST_IDENT", Slot::CtiCustIdent},
    {"CTI_CUST_NAME", Slot::CtiCustName},    {"CTI_JOB_GUBUN", Slot::CtiJobGubun},
    {"CTI_BRANCH_NO", Slot::CtiBranchNo},    {"CTI_CUST_PHONE_NUM", Slot::CtiCustPhoneNum},
};

// Which slots a code of each item type goes to (besides the index slot).
const struct {
    char type;
    Slot first;
    Slot second;
} kItemTypeSlots[] = {
    {'7', Slot::OCode, Slot::AllOptCode},         {'9', Slot::SoptOptionCode, Slot::None},
    {'H', Slot::FCode, Slot::AllOptCode},         {'I', Slot::FutSpCode, Slot::None},
    {'K', Slot::VkospiFCode, Slot::None},         {'M', Slot::VkospiSpCode, Slot::None},
    {'O', Slot::StarFutCode, Slot::None},         {'P', Slot::StarFutSpCode, Slot::None},
    {'R', Slot::SFutureCode, Slot::None},         {'S', Slot::SFutureSpCode, Slot::None},
    {'X', Slot::SectorFCode, Slot::None},         {'Y', Slot::SectorSpCode, Slot::None},
    {'a', Slot::KospiMFCode, Slot::AllMOptCode},  {'c', Slot::KospiMSpCode, Slot::None},
    {'d', Slot::KospiMOCode, Slot::AllMOptCode},  {'m', Slot::Krx300FCode, Slot::None},
    {'n', Slot::Krx300SpCode, Slot::None},        {'o', Slot::StarOptCode, Slot::None},
};

// The slot and name of a narrower key a family code is filed under.
struct Narrower {
    Slot slot;
    const char* name;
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

using K = SpecialKeys;

// The special keys in dispatch order. Plain slot keys share one handler.
const SpecialKeys::Entry SpecialKeys::kTable[SpecialKeys::kKeyCount] = {
    {"INDEX_ALL_FOCODE", &K::indexAllFoCode, Slot::Index},
    {"ITEM_CODE", &K::itemCode, Slot::ItemCode},
    {"ALL_OPTCODE", &K::allOptCode, Slot::AllOptCode},
    {"ALL_MOPTCODE", &K::allMOptCode, Slot::AllMOptCode},
    {"STAR_FUT_ALL_CODE", &K::starFutAllCode, Slot::StarFutAllCode},
    {"EURO_FUT_ALL_CODE", &K::euroFutAllCode, Slot::EuroFutAllCode},
    {"FCODE", &K::futuresOrOption, Slot::FCode},
    {"OCODE", &K::futuresOrOption, Slot::OCode},
    {"KCODE", &K::plainSlot, Slot::KCode},
    {"KCODE_KQ", &K::plainSlot, Slot::KCodeKq},
    {"ACCOUNT", &K::account, Slot::None},
    {"EMPLOYEE_NO", &K::sessionField<&Session::SetEmployeeNum, &Session::GetEmployeeNum>, Slot::None},
    {"USER_NO", &K::sessionField<&Session::SetEmployeeNum, &Session::GetEmployeeNum>, Slot::None},
    {"PASSWORD", &K::sessionField<&Session::SetUserPassword, &Session::GetUserPassword>, Slot::None},
    {"HASH_PASSWORD", &K::sessionReadOnly<&Session::GetHashUserPassword>, Slot::None},
    {"BRANCH_NAME", &K::sessionField<&Session::SetHostIP, &Session::GetHostIP>, Slot::None},
    {"USER_NAME", &K::sessionField<&Session::SetUserIDName, &Session::GetUserIDName>, Slot::None},
    {"ORDER_PASSWORD", &K::sessionField<&Session::SetOrderPassword, &Session::GetOrderPassword>, Slot::None},
    {"ORDER_HASH_PASSWORD", &K::sessionReadOnly<&Session::GetHashOrderPassword>, Slot::None},
    {"HTS_ID", &K::sessionField<&Session::SetHtsID, &Session::GetHtsID>, Slot::None},
    {"BRANCH_PROXY", &K::sessionField<&Session::SetOperTeamCode, &Session::GetOperTeamCode>, Slot::None},
    {"SAVE_PASS", &K::plainSlot, Slot::SavePass},
    {"BP_DATE", &K::sessionField<&Session::SetHostDate, &Session::GetHostDate>, Slot::None},
    {"BP_TIME", &K::plainSlot, Slot::BpTime},
    {"BP_TIME2", &K::sessionField<&Session::SetHostTime, &Session::GetHostTime>, Slot::None},
    {"PC_TIME", &K::plainSlot, Slot::PcTime},
    {"CTI_ACCOUNT", &K::plainSlot, Slot::CtiAccount},
    {"CTI_PASSWORD", &K::plainSlot, Slot::CtiPassword},
    {"BP_CURR_DATE", &K::sessionField<&Session::SetHostDate, &Session::GetHostDate>, Slot::None},
    {"BP_CURR_TIME", &K::currentHostTime, Slot::None},
    {"PC_CURR_DATE", &K::plainSlot, Slot::PcCurrDate},
    {"PC_CURR_TIME", &K::plainSlot, Slot::PcCurrTime},
    {"DEPT_CODE", &K::sessionField<&Session::SetTeamCode, &Session::GetTeamCode>, Slot::None},
    {"TERM_ID", &K::sessionField<&Session::SetTermID, &Session::GetTermID>, Slot::None},
    {"CO_NO", &K::plainSlot, Slot::CoNo},
    {"TR_BANK", &K::plainSlot, Slot::TrBank},
    {"USER_GROUP", &K::sessionField<&Session::SetUserGroup, &Session::GetUserGroup>, Slot::None},
    {"TERM_POSITION", &K::sessionField<&Session::SetTeamPosition, &Session::GetTeamPosition>, Slot::None},
    {"TERM_TEAM_CODE", &K::sessionField<&Session::SetTermTeamCode, &Session::GetTermTeamCode>, Slot::None},
    {"USER_TYPE", &K::notServed, Slot::None},
    {"AUTO_JUMUN", &K::notServed, Slot::None},
    {"JUMIN_NUM", &K::sessionField<&Session::SetJuminNum, &Session::GetJuminNum>, Slot::None},
    {"LOGIN_LAST_DATE", &K::sessionSizedField<&Session::SetLastLoginDate, &Session::GetLastLoginDate>, Slot::None},
    {"LOGIN_LAST_TIME", &K::sessionSizedField<&Session::SetLastLoginTime, &Session::GetLastLoginTime>, Slot::None},
    {"LOGIN_OVERSEA_STATUS", &K::overseaLoginStatus, Slot::None},
    {"IS_REGISTERED_PC", &K::registeredPc, Slot::None},
    {"ORDER_PRICE", &K::plainSlot, Slot::OrderPrice},
    {"ORDER_QUANTITY", &K::plainSlot, Slot::OrderQuantity},
    {"ORDER_TYPE", &K::plainSlot, Slot::OrderType},
    {"PRINT_CURR_PAGE", &K::plainSlot, Slot::PrintCurrPage},
    {"OTCBB_CODE", &K::plainSlot, Slot::OtcbbCode},
    {"KFCODE", &K::kfCode, Slot::KFCode},
    {"KOCODE", &K::koCode, Slot::KOCode},
    {"ALL_KOPTCODE", &K::allKOptCode, Slot::AllKOptCode},
    {"FUTSP_CODE", &K::plainSlot, Slot::FutSpCode},
    {"KFUTSP_CODE", &K::plainSlot, Slot::KFutSpCode},
    {"KOPTSP_CODE", &K::plainSlot, Slot::KOptSpCode},
    {"SOPT_OPTION_CODE", &K::plainSlot, Slot::SoptOptionCode},
    {"OVER_CODE", &K::plainSlot, Slot::OverCode},
    {"OVER_JISU", &K::plainSlot, Slot::OverJisu},
    {"OVER_DR", &K::plainSlot, Slot::OverDr},
    {"IS_HTS", &K::sessionFlag<&Session::SetHTS, &Session::IsHTS>, Slot::None},
    {"NAV_ITEM_NAME", &K::plainSlot, Slot::NavItemName},
    {"IS_SMART", &K::sessionFlag<&Session::SetSMART, &Session::IsSMART>, Slot::None},
    {"STAR_FUT_CODE", &K::starFutCode, Slot::StarFutCode},
    {"STAR_FUT_SP_CODE", &K::starFutSpCode, Slot::StarFutSpCode},
    {"STAR_OPT_CODE", &K::plainSlot, Slot::StarOptCode},
    {"EURO_FUT_CODE", &K::euroFutCode, Slot::EuroFutCode},
    {"EURO_FUT_SP_CODE", &K::euroFutSpCode, Slot::EuroFutSpCode},
    {"ELW_CODE", &K::elwCode, Slot::ElwCode},
    {"SFUTURE_CODE", &K::plainSlot, Slot::SFutureCode},
    {"SFUTURESP_CODE", &K::plainSlot, Slot::SFutureSpCode},
    {"ITEM_CODE_SFUTURE", &K::plainSlot, Slot::ItemCodeSFuture},
    {"CTI_USER_LEVEL", &K::plainSlot, Slot::CtiUserLevel},
    {"CTI_CUST_IDENT", &K::plainSlot, Slot::CtiCustIdent},
    {"CTI_CUST_NAME", &K::plainSlot, Slot::CtiCustName},
    {"CTI_JOB_GUBUN", &K::plainSlot, Slot::CtiJobGubun},
    {"CTI_BRANCH_NO", &K::plainSlot, Slot::CtiBranchNo},
    {"CTI_CUST_PHONE_NUM", &K::plainSlot, Slot::CtiCustPhoneNum},
    {"TX_FEE_TYPE", &K::plainSlot, Slot::TxFeeType},
    {"YRD_ITEM_CODE", &K::plainSlot, Slot::YrdItemCode},
    {"YRD_INDEX", &K::plainSlot, Slot::YrdIndex},
    {"YRD_ELW", &K::plainSlot, Slot::YrdElw},
    {"VKOSPI_FCODE", &K::plainSlot, Slot::VkospiFCode},
    {"VKOSPI_SPCODE", &K::plainSlot, Slot::VkospiSpCode},
    {"SECTOR_FCODE", &K::plainSlot, Slot::SectorFCode},
    {"SECTOR_SPCODE", &K::plainSlot, Slot::SectorSpCode},
    {"KRX300_FCODE", &K::plainSlot, Slot::Krx300FCode},
    {"KRX300_SPCODE", &K::plainSlot, Slot::Krx300SpCode},
    {"KOSPI_MFCODE", &K::plainSlot, Slot::KospiMFCode},
    {"KOSPI_MOCODE", &K::plainSlot, Slot::KospiMOCode},
    {"KOSPI_MSPCODE", &K::plainSlot, Slot::KospiMSpCode},
    {"KONEX_CODE", &K::plainSlot, Slot::KonexCode},
};

SpecialKeys::SpecialKeys(Platform& platform, Session& session, Accounts& accounts)
    : platform_(platform), session_(session), accounts_(accounts) {
    for (Slot s : {Slot::SavePass, Slot::OrderPrice, Slot::OrderQuantity, Slot::OrderType}) at(s).capacity = 16;
    at(Slot::TxFeeType).capacity = 2;
    at(Slot::NavItemName).capacity = CodeSlot::kMaxCapacity;
    at(Slot::NavItemName).hasStamp = false;
    std::memcpy(at(Slot::CoNo).text, "012", 3);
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
    const uint32_t length = nul != nullptr ? static_cast<uint32_t>(static_cast<const char*>(nul) - name) : window;
    if (length > index.longest) return nullptr;
    constexpr uint32_t mask = NameIndex<kKeyCount>::kBuckets - 1;
    for (uint32_t b = nameHash(name, length) & mask; index.bucket[b] != 0; b = (b + 1) & mask) {
        const uint32_t i = index.bucket[b] - 1u;
        if (index.length[i] == length && std::memcmp(kTable[i].name, name, length) == 0) return &kTable[i];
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
    uint32_t length = boundedLength(name, bound);
    for (const auto& c : kCustomerSlots) {
        if (std::strlen(c.name) == length && std::memcmp(c.name, name, length) == 0) {
            std::memset(at(c.slot).text, 0, at(c.slot).capacity);
            return true;
        }
    }
    return false;
}

// ---- slot helpers

void SpecialKeys::clear(Slot s) { std::memset(at(s).text, 0, CodeSlot::kMaxCapacity); }

void SpecialKeys::fill(Slot s, const char* text, uint32_t length, uint32_t stamp) {
    CodeSlot& slot = at(s);
    clear(s);
    if (length > slot.capacity - 1) length = slot.capacity - 1;
    std::memcpy(slot.text, text, length);
    if (slot.hasStamp) slot.stamp = stamp;
}

int32_t SpecialKeys::readSlot(Slot s, TrellisLinkDataItem& item) {
    const CodeSlot& slot = at(s);
    if (slot.hasStamp) item.stamp = slot.stamp;
    setValue(item, slot.text, boundedLength(slot.text, slot.capacity));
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

int32_t SpecialKeys::starFutCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    uint32_t n = valueLength(item);
    if (n != 9 || !startsWith(item.value, n, "K106")) return 0;
    return storeSlot(s, item);
}

int32_t SpecialKeys::starFutSpCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    // The stamp is renewed before the check: a refused store still renews it.
    uint32_t now = platform_.tickCount();
    at(s).stamp = now;
    uint32_t n = valueLength(item);
    if (n != 9 || !startsWith(item.value, n, "K406")) return 0;
    fill(s, item.value, n, now);
    return 1;
}

int32_t SpecialKeys::euroFutCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    if (valueLength(item) != 9 || item.value[1] != '1') return 0;
    return storeSlot(s, item);
}

int32_t SpecialKeys::euroFutSpCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    if (valueLength(item) != 9 || item.value[1] != '4') return 0;
    return storeSlot(s, item);
}

int32_t SpecialKeys::elwCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    // Read as a signed character: bytes of 0x80 and above are below "5".
    if (static_cast<signed char>(item.value[0]) < '5') return 0;
    return storeSlot(s, item);
}

// ---- futures and options

int32_t SpecialKeys::futuresOrOption(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    clear(s);
    clear(Slot::AllOptCode);
    uint32_t now = platform_.tickCount();

    uint32_t n = valueLength(item);
    if (n == 8) {
        Code code;
        code.compose("K", item.value, n, "");
        setValue(item, code.text, code.length);
        n = code.length;
    }
    bool accepted = n == 9 && (s == Slot::FCode ? startsWith(item.value, n, "K101")
                                                : startsWith(item.value, n, "K201") ||
                                                      startsWith(item.value, n, "K301"));
    if (!accepted) return 0;
    fill(s, item.value, n, now);
    fill(Slot::AllOptCode, item.value, n, now);
    fill(Slot::Index, item.value, n, now);
    return 1;
}

// The family codes: which products a family takes and where its codes go.
struct SpecialKeys::Family {
    const char* const* products;
    size_t productCount;
    bool eightGetsK;  // an eight-character value becomes "K" + value
    bool toIndex;     // the code also goes into the index slot
    Narrower (*narrower)(const Code& code);
};

namespace {

const char* const kAllOptProducts[] = {"101", "201", "301", "401"};
const char* const kAllMOptProducts[] = {"105", "205", "305", "405"};
const char* const kStarProducts[] = {"106", "206", "306", "406"};
const char* const kEuroProducts[] = {"107", "407"};

Narrower allOptNarrower(const Code& code) {
    return code.endsWith000() ? Narrower{Slot::FCode, "FCODE"} : Narrower{Slot::OCode, "OCODE"};
}
Narrower allMOptNarrower(const Code& code) {
    if (code.text[1] == '1') return {Slot::KospiMFCode, "KOSPI_MFCODE"};
    if (code.text[1] == '4') return {Slot::KospiMSpCode, "KOSPI_MSPCODE"};
    return {Slot::KospiMOCode, "KOSPI_MOCODE"};
}
Narrower starNarrower(const Code& code) {
    if (code.text[1] == '1') return {Slot::StarFutCode, "STAR_FUT_CODE"};
    if (code.text[1] == '4') return {Slot::StarFutSpCode, "STAR_FUT_SP_CODE"};
    return {Slot::None, nullptr};  // options of the family have no narrower key
}
Narrower euroNarrower(const Code& code) {
    if (code.text[1] == '1') return {Slot::EuroFutCode, "EURO_FUT_CODE"};
    return {Slot::EuroFutSpCode, "EURO_FUT_SP_CODE"};
}

}  // namespace

const SpecialKeys::Family SpecialKeys::kAllOpt{kAllOptProducts, 4, true, true, allOptNarrower};
const SpecialKeys::Family SpecialKeys::kAllMOpt{kAllMOptProducts, 4, false, true, allMOptNarrower};
const SpecialKeys::Family SpecialKeys::kStar{kStarProducts, 4, false, true, starNarrower};
const SpecialKeys::Family SpecialKeys::kEuro{kEuroProducts, 2, false, false, euroNarrower};

int32_t SpecialKeys::fileFamily(const Family& family, Slot own, TrellisLinkDataItem& item) {
    uint32_t n = valueLength(item);
    Code code;
    if (family.eightGetsK && n == 8)
        code.compose("K", item.value, n, "");
    else
        code.assign(item.value, n < kDefaultCapacity - 1 ? n : kDefaultCapacity - 1);
    if (code.length != 9 || !code.productIn(family.products, family.productCount)) return 0;

    uint32_t now = platform_.tickCount();
    Narrower narrower = family.narrower(code);
    if (narrower.name != nullptr) {
        fill(narrower.slot, code.text, code.length, now);
        setKey(item, narrower.name);
    }
    setValue(item, code.text, code.length);
    fill(own, code.text, code.length, now);
    if (family.toIndex) fill(Slot::Index, code.text, code.length, now);
    return 1;
}

int32_t SpecialKeys::allOptCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    return dir == KeyDirection::Store ? fileFamily(kAllOpt, s, item) : readSlot(s, item);
}

int32_t SpecialKeys::allMOptCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    return dir == KeyDirection::Store ? fileFamily(kAllMOpt, s, item) : readSlot(s, item);
}

int32_t SpecialKeys::starFutAllCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    return dir == KeyDirection::Store ? fileFamily(kStar, s, item) : readSlot(s, item);
}

int32_t SpecialKeys::euroFutAllCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    return dir == KeyDirection::Store ? fileFamily(kEuro, s, item) : readSlot(s, item);
}

// ---- stock derivatives

int32_t SpecialKeys::kfCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    clear(s);
    clear(Slot::AllKOptCode);
    uint32_t now = platform_.tickCount();

    uint32_t n = valueLength(item);
    if (n == 4) {
        Code code;
        code.compose("21", item.value, n, "000");
        setValue(item, code.text, code.length);
        n = code.length;
    }
    if (n != 9 || !startsWith(item.value, n, "21")) return 0;
    fill(s, item.value, n, now);
    fill(Slot::AllKOptCode, item.value, n, now);
    return 1;
}

int32_t SpecialKeys::koCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    clear(s);
    clear(Slot::AllKOptCode);
    uint32_t now = platform_.tickCount();

    uint32_t n = valueLength(item);
    if (n == 8) {
        Code code;
        stockOptionCode(code, item.value);
        setValue(item, code.text, code.length);
        n = code.length;
    }
    if (n != 9 || !(startsWith(item.value, n, "22") || startsWith(item.value, n, "23"))) return 0;
    fill(s, item.value, n, now);
    fill(Slot::AllKOptCode, item.value, n, now);
    return 1;
}

int32_t SpecialKeys::allKOptCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    uint32_t now = platform_.tickCount();

    uint32_t n = valueLength(item);
    Code code;
    if (n == 4) {
        if (item.value[0] == '2') code.compose("21", item.value, n, "000");
    } else if (n == 8) {
        stockOptionCode(code, item.value);
    } else {
        code.assign(item.value, n);
    }
    if (code.length != 9 || code.text[0] != '2') return 0;

    Narrower narrower = code.endsWith000() ? Narrower{Slot::KFCode, "KFCODE"} : Narrower{Slot::KOCode, "KOCODE"};
    fill(narrower.slot, code.text, code.length, now);
    setKey(item, narrower.name);
    setValue(item, code.text, code.length);
    fill(s, code.text, code.length, now);
    return 1;
}

// ---- any futures or options code, classified by the item master

int32_t SpecialKeys::indexAllFoCode(Slot s, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::LookUp) return readSlot(s, item);
    uint32_t now = platform_.tickCount();

    uint32_t n = valueLength(item);
    Code code;
    if (n == 8)
        code.compose("K", item.value, n, "");
    else
        code.assign(item.value, n < kDefaultCapacity - 1 ? n : kDefaultCapacity - 1);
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
