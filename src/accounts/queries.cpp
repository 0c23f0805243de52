// Account queries: counts, indexes, the copy-out of record fields, marks and
// the account blocks.
#include <algorithm>
#include <cstring>

#include "accounts/accounts.h"
#include "accounts/internal.h"
#include "common/fields.h"
#include "common/texts.h"
#include "session/layout.h"

namespace trellis {

using accounts_detail::sameNumber;

// Copies min(size, N) bytes of the field of the matching record, trims them
// and returns the text length, which never counts past that bound.
template <size_t N>
int32_t Accounts::copyOut(const char* account, char (AccountRecord::*field)[N], char* out,
                          uint32_t size) const {
    // A null output buffer fails before the look-up. A null account also gives -1, because find()
    // returns null for it.
    if (out == nullptr) return -1;
    const AccountRecord* r = find(account);
    if (r == nullptr) return -1;
    // N is the field's full width, including its terminator, so the copy never reads past the
    // record's field.
    return getFixed(reinterpret_cast<const uint8_t*>(r->*field), static_cast<uint32_t>(N), out,
                    size);
}

int32_t Accounts::GetAccountCount() {
    // In HTS mode only the history list counts, which holds the accounts with use mark 1.
    // Otherwise every listed account counts.
    return static_cast<int32_t>(hts() ? history_.records.size() : accounts_.size());
}

int32_t Accounts::GetAccountCountTotal() { return static_cast<int32_t>(accounts_.size()); }

int32_t Accounts::GetAccountByIndex(int32_t index, char* out, int32_t size) {
    if (out == nullptr) return -1;
    // The index is bounded by the account list first, even in HTS mode.
    if (index < 0 || static_cast<size_t>(index) >= accounts_.size()) return -1;
    const AccountRecord* r;
    if (hts()) {
        // The history list can be shorter. With 5 accounts and 3 in use, index 4 passes the check
        // above and fails here with -1.
        if (static_cast<size_t>(index) >= history_.records.size()) return -1;
        r = history_.records[static_cast<size_t>(index)];
    } else {
        r = accounts_[static_cast<size_t>(index)].get();
    }
    // A negative size counts as large, as an unsigned count.
    return getFixed(reinterpret_cast<const uint8_t*>(r->accountNo), AccountRecord::kAccountNoSize,
                    out, static_cast<uint32_t>(size));
}

// Ignores HTS mode and always indexes the full account list.
int32_t Accounts::GetAccountByIndexTotal(int32_t index, char* out, uint32_t size) {
    if (out == nullptr) return -1;
    if (index < 0 || static_cast<size_t>(index) >= accounts_.size()) return -1;
    const AccountRecord* r = accounts_[static_cast<size_t>(index)].get();
    return getFixed(reinterpret_cast<const uint8_t*>(r->accountNo), AccountRecord::kAccountNoSize,
                    out, size);
}

// Each expansion defines one export that forwards a pointer to its field to copyOut.
#define TRELLIS_ACCOUNT_QUERY(name, field) \
    int32_t Accounts::name(const char* account, char* out, uint32_t size) { \
        return copyOut(account, &AccountRecord::field, out, size); \
    }
TRELLIS_ACCOUNT_FIELD_QUERIES(TRELLIS_ACCOUNT_QUERY)
#undef TRELLIS_ACCOUNT_QUERY

int32_t Accounts::GetAccProductName(const char* account, char* out, uint32_t size) {
    if (out == nullptr) return -1;
    const AccountRecord* r = find(account);
    if (r == nullptr) return -1;
    // Without the mark the product name is copied out as stored.
    if ((r->flags & TRELLIS_ACCOUNT_FLAG_MARK132) == 0)
        return getFixed(reinterpret_cast<const uint8_t*>(r->productName),
                        AccountRecord::kProductNameSize, out, size);
    // The prefix goes first, the name follows at byte 6; never past size.
    const uint32_t prefix = sizeof texts::kAccProductPrefix100 - 1;
    // When size is below the prefix length, only the first size bytes of the prefix are written
    // and the name is left out.
    std::memcpy(out, texts::kAccProductPrefix100, std::min(size, prefix));
    if (size > prefix)
        std::memcpy(out + prefix, r->productName,
                    std::min(size - prefix, AccountRecord::kProductNameSize));
    // The trim never runs past the prefix plus the name field. With size 100 that is 6 + 51 = 57
    // bytes.
    return trimRight(out, std::min(size, prefix + AccountRecord::kProductNameSize));
}

char Accounts::GetAccTotalTradeType(const char* account) {
    const AccountRecord* r = find(account);
    // 0 stands for no match, which reads the same as a record whose trade type is 0.
    return r == nullptr ? 0 : r->totalTradeType;
}

int32_t Accounts::IsTrustAccount(const char* account) {
    const AccountRecord* r = find(account);
    return r != nullptr && (r->flags & TRELLIS_ACCOUNT_FLAG_TRUST) != 0 ? 1 : 0;
}

int32_t Accounts::GetUseAccount(const char* account) {
    const AccountRecord* r = find(account);
    // Any nonzero use mark reads as 1.
    return r != nullptr && r->useAccount != 0 ? 1 : 0;
}

// Every record whose 12 bytes match is changed, not only the first one. The argument must supply
// 12 bytes.
void Accounts::SetUseAccount(const char* account, int32_t use) {
    if (account == nullptr) return;
    for (auto& r : accounts_)
        if (sameNumber(r->accountNo, account, AccountRecord::kAccountNoSize)) r->useAccount = use;
}

int32_t Accounts::SetAccountNickName(const char* account, const char* text, uint32_t size) {
    if (text == nullptr) return -1;
    // A null account gives no record, so it returns -1.
    AccountRecord* r = find(account);
    if (r == nullptr) return -1;
    // Over the old nickname without clearing it first; a text of 41 bytes or
    // more fills the field with no terminator.
    const uint32_t n = std::min(size, AccountRecord::kNickNameSize);
    std::memcpy(r->nickName, text, n);
    trimRight(r->nickName, n);
    // Returns the length of the caller's text within size, which can exceed what the field kept.
    return static_cast<int32_t>(boundedLength(text, size));
}

int32_t Accounts::MoveAccountToIndex(const char* account, int32_t index) {
    // The target index is checked before the account is looked up. An empty list always fails.
    if (accounts_.empty() || index < 0 || static_cast<size_t>(index) >= accounts_.size()) return -1;
    const int32_t from = indexOf(account);
    if (from < 0) return -1;
    // The fixed and history lists are not touched here. They follow the new order at the next
    // rebuild.
    moveTo(static_cast<size_t>(from), static_cast<size_t>(index));
    return 0;
}

int32_t Accounts::IsSupportedAgreementAccount(const char* account, uint32_t mask) {
    if (account == nullptr) return 0;
    // Only the history list is searched, so accounts not in use never qualify. Only the first 11
    // bytes are compared.
    for (const AccountRecord* r : history_.records)
        if (sameNumber(r->accountNo, account, 11) && (r->flags & mask) != 0) return 1;
    return 0;
}

int32_t Accounts::IsCellPhoneAccount(const char* account) {
    if (account == nullptr) return 0;
    for (const auto& r : accounts_)
        if (sameNumber(r->accountNo, account, AccountRecord::kAccountNoSize) &&
            r->cellPhoneMark == 'Y')
            return 1;
    return 0;
}

int32_t Accounts::HasCellPhoneAccount() {
    for (const auto& r : accounts_)
        if (r->cellPhoneMark == 'Y') return 1;
    return 0;
}

int32_t Accounts::HasOrbAccount() {
    // The answer comes from the session block, not from the records.
    const uint8_t* b = session_.field(layout::kOrbAccountFlag);
    return b != nullptr && *b == 'Y' ? 1 : 0;
}

int32_t Accounts::accountBlock(const char* name, const std::vector<AccountRecord*>& list,
                               bool skipTrust, char* out, int32_t size) {
    platform_.debugOutput(name);
    // Returns 0 and leaves out untouched for an empty list, a null buffer or a size below 1.
    if (list.empty() || out == nullptr || size < 1) return 0;
    // Unused bytes read as spaces, and the last byte stays NUL.
    std::memset(out, ' ', static_cast<size_t>(size));
    out[size - 1] = '\0';
    int64_t pos = 0;
    int32_t count = 0;
    for (const AccountRecord* r : list) {
        // Each entry needs 32 free bytes although it uses 31, which keeps the terminator free.
        // With size 64, entries start at 0 and 31, then pos 62 stops the loop, giving 2 entries.
        if (pos + 32 > size) break;
        // Null and skipped records take no space.
        if (r == nullptr) continue;
        if (skipTrust && (r->flags & TRELLIS_ACCOUNT_FLAG_TRUST) != 0) continue;
        // Both fields are copied as raw bytes, including any NULs inside their widths.
        std::memcpy(out + pos, r->accountNo, 11);
        std::memcpy(out + pos + 11, r->accountName, 20);
        pos += 31;
        ++count;
    }
    return count;
}

int32_t Accounts::GetAccounts(char* out, int32_t size) {
    // Trust accounts are left out. HTS mode uses the history order, and other modes use the full
    // account list.
    return accountBlock("GetAccounts", hts() ? history_.records : accountPointers(), true, out,
                        size);
}

int32_t Accounts::GetAccountsWithTrust(char* out, int32_t size) {
    // Always the history list, trust accounts included.
    return accountBlock("GetAccountsWithTrust", history_.records, false, out, size);
}

int32_t Accounts::GetAccountsAll(char* out, int32_t size) {
    // Every listed account, whatever its use mark.
    return accountBlock("GetAccountsAll", accountPointers(), false, out, size);
}

}  // namespace trellis
