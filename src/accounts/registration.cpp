// Account registration: bringing accounts to the front, registering new ones,
// deleting them, and the session's internal-account list.
//
// A null pointer argument of an add export does nothing and gives 0.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "accounts/accounts.h"
#include "accounts/internal.h"
#include "common/fields.h"
#include "session/layout.h"

namespace trellis {

using accounts_detail::ProductRow;
using accounts_detail::productRow;
using accounts_detail::sameNumber;

namespace {
// An add export does nothing for a null argument.
bool anyNull(std::initializer_list<const char*> arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const char* a) { return a == nullptr; });
}
}  // namespace

// Outside HTS mode an account already listed, matched by its whole text, moves to the front with
// its stored fields and the others keep their order; a new one goes in at the front with an empty
// name. Both give 1.
int32_t Accounts::AddAccount(const char* account, const char* password) {
    if (anyNull({account, password})) return 0;
    if (!hts()) {
        const int32_t i = duplicateIndex(account);
        if (i >= 0)
            moveTo(static_cast<size_t>(i), 0);
        else
            insertFront(makeRecord(account, password, nullptr));
        return 1;
    }
    // In HTS mode only an account already listed is brought forward: in the
    // account list when the user keeps a fixed order, else in the history.
    std::string settings;
    if (runPathFile(install::File::kUserSettings, settings) &&
        platform_.iniGetInt("CONFIGINFO", "IsFixedOrder", 0, settings.c_str()) == 1) {
        const int32_t i = duplicateIndex(account);
        if (i >= 0) moveTo(static_cast<size_t>(i), 0);
        return 1;
    }
    // In the history, only the records' order changes. The account list stays as it is, and an
    // account absent from the history changes nothing but still gives 1.
    auto& h = history_.records;
    for (size_t i = 0; i < h.size(); ++i) {
        if (std::strcmp(h[i]->accountNo, account) == 0) {
            // This brings record i to the front and shifts those before it back by one: [A,B,C,D]
            // with i = 2 becomes [C,A,B,D].
            std::rotate(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(i),
                        h.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
    return 1;
}

int32_t Accounts::AddAccountEmpl(const char* account, const char* name, const char* productCode,
                                 const char* productName, const char* branchCode,
                                 const char* branchName) {
    if (anyNull({account, name, productCode, productName, branchCode, branchName})) return 0;
    // HTS mode gives 1 and changes nothing.
    if (hts()) return 1;
    const int32_t i = duplicateIndex(account);
    // An existing record is erased, which also drops it from the fixed and history lists. It is
    // then replaced by a new one at the front, so its password and other fields are not kept.
    if (i >= 0) eraseAt(static_cast<size_t>(i));
    auto r = makeRecord(account, nullptr, name);
    copyText(r->productCode, sizeof r->productCode, productCode);
    copyText(r->productName, sizeof r->productName, productName);
    copyText(r->branchCode, sizeof r->branchCode, branchCode);
    copyText(r->branchName, sizeof r->branchName, branchName);
    insertFront(std::move(r));
    return 1;
}

int32_t Accounts::AddAccountWithName(const char* account, const char* password, const char* name) {
    if (anyNull({account, password, name})) return 0;
    const int32_t i = duplicateIndex(account);
    // An account already listed keeps its stored password and name; only its place changes.
    if (i >= 0)
        moveTo(static_cast<size_t>(i), 0);
    else
        insertFront(makeRecord(account, password, name));
    ListingUserAccounts();
    return 1;
}

int32_t Accounts::AddAccountEx(const char* account, const char* password, const char* name,
                               const char* productCode, const char* branchCode, int32_t kind) {
    if (anyNull({account, password, name, productCode, branchCode})) return 0;
    const int32_t i = duplicateIndex(account);
    if (i >= 0) {
        moveTo(static_cast<size_t>(i), 0);
    } else {
        auto r = makeRecord(account, password, name);
        copyText(r->productCode, sizeof r->productCode, productCode);
        copyText(r->branchCode, sizeof r->branchCode, branchCode);
        // Only the low byte is the trade kind: kind 0x131 gives 0x31, '1'.
        const char k = static_cast<char>(kind & 0xFF);
        // The trade kind is stored even when no product row matches.
        r->totalTradeType = k;
        lookUpNames(*r);
        // Registration skips the gold rows, so ("001", '8') finds no row and keeps the name from
        // the product name file.
        if (const ProductRow* row = productRow(r->productCode, k, true))
            copyText(r->productName, sizeof r->productName, row->name);
        insertFront(std::move(r));
    }
    ListingUserAccounts();
    return 1;
}

// An account already listed only gains the trust flag; its place and fields stay, and the caller
// then gives 1 without listing the accounts again.
bool Accounts::markListedAsTrust(const char* account) {
    const int32_t i = duplicateIndex(account);
    if (i < 0) return false;
    accounts_[static_cast<size_t>(i)]->flags |= TRELLIS_ACCOUNT_FLAG_TRUST;
    return true;
}

int32_t Accounts::AddTrustAccount(const char* account, const char* password, const char* name) {
    if (anyNull({account, password, name})) return 0;
    if (markListedAsTrust(account)) return 1;
    auto r = makeRecord(account, password, name);
    r->flags |= TRELLIS_ACCOUNT_FLAG_TRUST;
    // New trust accounts go to the end, not the front.
    append(std::move(r));
    ListingUserAccounts();
    return 1;
}

int32_t Accounts::AddTrustAccount2(const char* account, const char* password, const char* name) {
    return AddTrustAccount(account, password, name);
}

int32_t Accounts::AddTrustAccount3(const char* account, const char* password, const char* name,
                                   const char* productCode, const char* branchAccount,
                                   int32_t kind) {
    if (anyNull({account, password, name, productCode, branchAccount})) return 0;
    if (markListedAsTrust(account)) return 1;
    auto r = makeRecord(account, password, name);
    copyText(r->productCode, sizeof r->productCode, productCode);
    // The branch account carries the branch code in its first 4 bytes and
    // the Orb account number in its first 11.
    copyText(r->branchCode, sizeof r->branchCode, branchAccount);
    copyText(r->orbAccountNo, sizeof r->orbAccountNo, branchAccount);
    r->flags |= TRELLIS_ACCOUNT_FLAG_TRUST;
    lookUpNames(*r);
    const char k = static_cast<char>(kind & 0xFF);
    // Gold rows match here as well, but TRELLIS_ACCOUNT_FLAG_TRADE_KIND_1 is only set for kind
    // '1'.
    if (const ProductRow* row = productRow(r->productCode, k, false)) {
        copyText(r->productName, sizeof r->productName, row->name);
        r->totalTradeType = k;
        if (k == '1') r->flags |= TRELLIS_ACCOUNT_FLAG_TRADE_KIND_1;  // the two "JX CMA" rows
    }
    append(std::move(r));
    ListingUserAccounts();
    return 1;
}

int32_t Accounts::DeleteAccount(const char* account) {
    // The match is found through the packed numbers of indexOf, not by strcmp. A null or unlisted
    // account gives 0.
    const int32_t i = indexOf(account);
    if (i < 0) return 0;
    eraseAt(static_cast<size_t>(i));
    ListingUserAccounts();
    return 1;
}

int32_t Accounts::RemoveAllAccount() {
    // Always 1, an empty list included.
    removeAll();
    return 1;
}

uint32_t Accounts::intAccountCount() const {
    const uint8_t* count = session_.field(layout::kIntAccountCount);
    if (count == nullptr) return 0;
    // The area holds five numbers; a larger count is taken as five.
    const uint32_t n = static_cast<uint32_t>(parseDigits(count, layout::kIntAccountCount.width));
    // Each number takes 11 bytes, so the width divided by 11 is the number of places. A stored
    // count of 7 is read as 5.
    return std::min<uint32_t>(n, layout::kIntAccounts.width / 11);
}

void Accounts::AddIntAccount(const char* account) {
    uint8_t* area = session_.field(layout::kIntAccounts);
    if (account == nullptr || area == nullptr) return;
    uint8_t* count = session_.field(layout::kIntAccountCount);
    const uint32_t n = intAccountCount();
    // The kept entries are gathered apart, because the area itself is cleared and rewritten below.
    uint8_t kept[layout::kIntAccounts.width] = {};
    uint32_t k = 0;
    // Entries whose first 11 bytes equal the account are dropped and the rest keep their order.
    // With three entries X, Y, Z and account Y, k becomes 2 and the area holds X, Z, then zeros.
    if (n >= 2) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* entry = area + 11 * i;
            if (sameNumber(reinterpret_cast<const char*>(entry), account, 11)) continue;
            std::memcpy(kept + 11 * k, entry, 11);
            ++k;
        }
    }
    // One entry or none: the list is emptied whatever it held.
    char digits[8];
    // k is at most five here, so the text is always three digits, such as "002".
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(k));
    std::memcpy(count, digits, layout::kIntAccountCount.width);
    std::memset(area, 0, layout::kIntAccounts.width);
    std::memcpy(area, kept, 11 * k);
    ListingUserAccounts();
}

int32_t Accounts::GetIntAccountInfo(char* out) {
    const uint8_t* area = session_.field(layout::kIntAccounts);
    if (out == nullptr || area == nullptr) return 0;
    const uint32_t n = intAccountCount();
    // out must hold 11 bytes per number, up to 55. No terminator is written, and the number count
    // is returned.
    std::memcpy(out, area, 11 * n);
    return static_cast<int32_t>(n);
}

}  // namespace trellis
