// Account records: look-ups, list operations, the making of records from the
// login account entries and the account steps of start-up.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "accounts/accounts.h"
#include "accounts/internal.h"
#include "common/fields.h"
#include "common/texts.h"
#include "session/layout.h"

namespace trellis {

void copyText(char* field, uint32_t width, const char* text) {
    std::memset(field, 0, width);
    if (text != nullptr) std::memcpy(field, text, boundedLength(text, width - 1));
}

namespace accounts_detail {

bool sameNumber(const char* stored, const char* account, uint32_t n) {
    // Not memcmp, which may read all n bytes of both sides.
    for (uint32_t i = 0; i < n; ++i)
        if (stored[i] != account[i]) return false;
    return true;
}

// Product codes and trade kinds whose product name is a fixed literal rather
// than the name from the product name file. Registration with a product
// (AddAccountEx) knows every row but the gold rows.
const ProductRow kProductRows[] = {
    {"001", '1', texts::kAccProductJxCma, true},
    {"001", '8', texts::kAccProductGold, false},
    {"004", '1', texts::kAccProductJxCma, true},
    {"004", '2', texts::kAccProductBeneficiary, true},
    {"004", '3', texts::kAccProductTrust, true},
    {"004", '4', texts::kAccProductJxIsaTrust, true},
    {"004", '5', texts::kAccProductJxRobo, true},
    {"004", '8', texts::kAccProductGold, false},
    {"060", '9', texts::kAccProductSavings, true},
    {"100", '4', texts::kAccProductJxIsaDiscretionary, true},
};

const ProductRow* productRow(const char* productCode, char kind, bool registration) {
    for (const auto& row : kProductRows) {
        if (registration && !row.inRegistration) continue;
        if (row.kind == kind && std::strcmp(row.code, productCode) == 0) return &row;
    }
    return nullptr;
}

std::string keyOf(int32_t i) {
    // "%02d" without formatting: a leading zero below 10, plain decimal else.
    if (i >= 0 && i < 10) return std::string{'0', static_cast<char>('0' + i)};
    return std::to_string(i);
}

}  // namespace accounts_detail

using namespace accounts_detail;

// ---- paths

bool Accounts::runPathFile(install::File file, std::string& path) const {
    return install::path(file, session_.runPath(), path);
}

// ---- look-ups

int32_t Accounts::indexOf(const char* account) const {
    if (account == nullptr) return -1;
    // The match of sameNumber over 12 bytes, one record at a time in two
    // steps. First the argument's text and its NUL (all 12 bytes when the
    // number fills them), read up to that NUL only: as one 8-byte and one
    // 4-byte word under a mask. Then, for a record whose text is the same,
    // the bytes behind the NUL.
    constexpr uint32_t kSize = AccountRecord::kAccountNoSize;
    static_assert(kSize == 12, "a number is 8 + 4 bytes");
    const uint32_t known = std::min(boundedLength(account, kSize) + 1, kSize);
    char key[kSize] = {};
    unsigned char mask[kSize] = {};
    std::memcpy(key, account, known);
    std::memset(mask, 0xFF, known);
    uint64_t keyHead, maskHead;
    uint32_t keyTail, maskTail;
    std::memcpy(&keyHead, key, 8);
    std::memcpy(&keyTail, key + 8, 4);
    std::memcpy(&maskHead, mask, 8);
    std::memcpy(&maskTail, mask + 8, 4);
    const Number* numbers = numbers_.data();
    for (size_t i = 0; i < numbers_.size(); ++i) {
        uint64_t head;
        uint32_t tail;
        std::memcpy(&head, numbers[i].bytes, 8);
        std::memcpy(&tail, numbers[i].bytes + 8, 4);
        if ((((head ^ keyHead) & maskHead) | ((tail ^ keyTail) & maskTail)) != 0) continue;
        if (sameNumber(numbers[i].bytes + known, account + known, kSize - known))
            return static_cast<int32_t>(i);
    }
    return -1;
}

AccountRecord* Accounts::find(const char* account) const {
    const int32_t i = indexOf(account);
    return i < 0 ? nullptr : accounts_[static_cast<size_t>(i)].get();
}

int32_t Accounts::duplicateIndex(const char* account) const {
    if (account == nullptr) return -1;
    // The stored number ends within its 12 bytes, so the comparison never
    // reads more than 12 bytes of the argument.
    for (size_t i = 0; i < accounts_.size(); ++i)
        if (std::strcmp(accounts_[i]->accountNo, account) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t Accounts::prefixIndex(const char* prefix) const {
    const size_t len = std::strlen(prefix);
    for (size_t i = 0; i < accounts_.size(); ++i)
        if (std::strncmp(accounts_[i]->accountNo, prefix, len) == 0) return static_cast<int32_t>(i);
    return -1;
}

// ---- list operations

namespace {

template <class V>
void rotateTo(V& v, size_t from, size_t to) {
    auto b = v.begin();
    if (from < to)
        std::rotate(b + from, b + from + 1, b + to + 1);
    else if (from > to)
        std::rotate(b + to, b + from, b + from + 1);
}

}  // namespace

void Accounts::moveTo(size_t from, size_t to) {
    rotateTo(accounts_, from, to);
    rotateTo(numbers_, from, to);
}

void Accounts::insertFront(Owned record) {
    reserveOneMore();
    Number n;
    std::memcpy(n.bytes, record->accountNo, sizeof n.bytes);
    numbers_.insert(numbers_.begin(), n);
    accounts_.insert(accounts_.begin(), std::move(record));
}

void Accounts::append(Owned record) {
    reserveOneMore();
    Number n;
    std::memcpy(n.bytes, record->accountNo, sizeof n.bytes);
    numbers_.push_back(n);
    accounts_.push_back(std::move(record));
}

void Accounts::reserveOneMore() {
    // Whatever allocation may fail happens before either list changes; the
    // capacity still grows geometrically.
    const size_t want = accounts_.size() + 1;
    if (accounts_.capacity() < want)
        accounts_.reserve(std::max<size_t>(8, 2 * accounts_.capacity()));
    if (numbers_.capacity() < want) numbers_.reserve(std::max<size_t>(8, 2 * numbers_.capacity()));
}

void Accounts::eraseAt(size_t index) {
    AccountRecord* r = accounts_[index].get();
    for (TrellisAccountList* list : {&fixed_, &history_}) {
        auto& v = list->records;
        v.erase(std::remove(v.begin(), v.end(), r), v.end());
    }
    accounts_.erase(accounts_.begin() + static_cast<std::ptrdiff_t>(index));
    numbers_.erase(numbers_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<AccountRecord*> Accounts::accountPointers() const {
    std::vector<AccountRecord*> v;
    v.reserve(accounts_.size());
    for (const auto& r : accounts_) v.push_back(r.get());
    return v;
}

void Accounts::removeAll() {
    if (accounts_.empty()) return;
    fixed_.records.clear();
    history_.records.clear();
    accounts_.clear();
    numbers_.clear();
}

// ---- records

Accounts::Owned Accounts::makeRecord(const char* account, const char* password, const char* name) {
    auto r = std::make_unique<AccountRecord>();
    copyText(r->accountNo, sizeof r->accountNo, account);
    copyText(r->password, sizeof r->password, password);
    copyText(r->accountName, sizeof r->accountName, name);
    return r;
}

Accounts::NameFiles Accounts::nameFiles() const {
    // A file whose path is too long to open reads as a missing one.
    std::string products, branches;
    const bool productsNamed = runPathFile(install::File::kProductNames, products);
    const bool branchesNamed = runPathFile(install::File::kBranchNames, branches);
    return {platform_.iniRead(productsNamed ? products.c_str() : nullptr),
            platform_.iniRead(branchesNamed ? branches.c_str() : nullptr)};
}

void Accounts::lookUpNames(AccountRecord& r, const NameFiles& names) const {
    char value[260] = {};
    names.products->getString("PRODUCT_LIST", r.productCode, "", value, sizeof value);
    copyText(r.productName, sizeof r.productName, value);
    std::memset(value, 0, sizeof value);
    names.branches->getString("BRANCH_LIST", r.branchCode, "", value, sizeof value);
    copyText(r.branchName, sizeof r.branchName, value);
}

Accounts::Owned Accounts::recordFromEntry(const uint8_t* entry, int32_t cloud,
                                          const NameFiles& names) const {
    namespace e = layout::entry;
    auto r = std::make_unique<AccountRecord>();
    auto take = [entry](char* field, FieldSpec f) {
        std::memcpy(field, entry + f.offset, f.width);
    };
    take(r->accountNo, e::kAccountNo);
    take(r->password, e::kPassword);
    take(r->accountName, e::kName);
    take(r->nickName, e::kNickName);
    take(r->orbAccountNo, e::kOrbAccount);
    take(r->productCode, e::kProductCode);
    take(r->branchCode, e::kBranchCode);
    r->cellPhoneMark = static_cast<char>(entry[e::kCellPhone.offset]);

    // The history place counts only when the account order comes with the
    // login; its two bytes are read by atoi (white space, a sign, digits).
    if (cloud == 1) {
        char place[e::kHistoryPlace.width + 1] = {};
        std::memcpy(place, entry + e::kHistoryPlace.offset, e::kHistoryPlace.width);
        r->historyOrder = std::atoi(place);
    }
    if ((cloud == 1 || cloud == -1) && entry[e::kCloudUse.offset] == 'N') r->useAccount = 0;
    if (entry[e::kUseMark.offset] == '0') r->useAccount = 0;

    lookUpNames(*r, names);
    const char kind = static_cast<char>(entry[e::kTradeKind.offset]);
    if (const ProductRow* row = productRow(r->productCode, kind, false)) {
        copyText(r->productName, sizeof r->productName, row->name);
        r->totalTradeType = kind;
    }

    const uint8_t* m = entry + e::kMarks.offset;  // entry bytes 126..132
    if (m[0] == '1') r->flags |= TRELLIS_ACCOUNT_FLAG_MARK126;
    if (m[1] == '1') r->flags |= TRELLIS_ACCOUNT_FLAG_MARK127;
    if (m[2] == '1') r->flags |= TRELLIS_ACCOUNT_FLAG_MARK128_1;
    if (m[2] == '2') r->flags |= TRELLIS_ACCOUNT_FLAG_MARK128_2;
    if (m[3] == '1') r->flags |= TRELLIS_ACCOUNT_FLAG_MARK129_1;
    if (m[3] == '2') r->flags |= TRELLIS_ACCOUNT_FLAG_MARK129_2;
    if (m[4] == '1') r->flags |= TRELLIS_ACCOUNT_FLAG_TRADE_KIND_1;
    if (m[5] == '1') r->flags |= TRELLIS_ACCOUNT_FLAG_MARK131;
    if (m[6] == '1') r->flags |= TRELLIS_ACCOUNT_FLAG_MARK132;
    return r;
}

void Accounts::rebuildFromLogin() {
    if (!session_.hasBlock()) return;
    removeAll();

    uint32_t count = static_cast<uint32_t>(
        parseDigits(session_.field(layout::kAccountCount), layout::kAccountCount.width));
    if (count > layout::kMaxEntries) count = layout::kMaxEntries;

    // The account list file is read once for the whole start-up.
    std::unique_ptr<const IniFile> list;
    if (listPath_[0] != '\0') list = platform_.iniRead(listPath_);

    // A PC set aside from the account cloud loads its accounts like any
    // other mode but the cloud one.
    if (list && list->getInt("ACCOUNTINFO", "ExceptCloudThisPC", 0) == 1)
        session_.SetAccountCloud(-2);

    const int32_t cloud = session_.GetAccountCloud();
    const uint8_t* area = session_.field(layout::kAccountArea);
    const NameFiles names = nameFiles();
    for (uint32_t n = 0; n < count; ++n)
        append(recordFromEntry(area + layout::kEntrySize * n, cloud, names));

    if (cloud == 1)
        SaveUserAccounts();
    else
        listUserAccounts(list.get());
}

}  // namespace trellis
