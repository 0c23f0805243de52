// The account registry: account records, the account, fixed and history lists,
// queries, registration and persistence.
//
// The account list owns the records and holds every account in the order the
// user sees them. The fixed list (accounts in use, in account-list order) and
// the history list (the same, sorted by history place) only point into it and
// follow the account list at each rebuild (ListingUserAccounts).
//
// Each public member named like an export is that export: same name, same C
// parameter types; null checks and size rules live here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "accounts/account_record.h"
#include "common/install_files.h"
#include "platform/platform.h"
#include "session/session.h"

namespace trellis {

// The copy-out queries by account number, each the export of its name:
// X(export name, field of AccountRecord). Each copies the field of the
// matching record by the copy-out rule and returns the text length, or -1
// when no record matches.
#define TRELLIS_ACCOUNT_FIELD_QUERIES(X) \
    X(GetAccountName, accountName) \
    X(GetAccountPassword, password) \
    X(GetAccProductCode, productCode) \
    X(GetAccBranchCode, branchCode) \
    X(GetAccBranchName, branchName) \
    X(GetAccountNickName, nickName) \
    X(GetOrbAccount, orbAccountNo)

class Accounts {
public:
    static constexpr uint32_t kPathSize = 260;

    Accounts(Platform& platform, Session& session) : platform_(platform), session_(session) {}
    Accounts(const Accounts&) = delete;
    Accounts& operator=(const Accounts&) = delete;

    // Start-up's account steps: empties the lists, makes a record from each
    // login account entry and orders them from the account list file.
    void rebuildFromLogin();
    // Frees every account record and empties the three lists.
    void removeAll();

    // ---- queries
    int32_t GetAccountCount();
    int32_t GetAccountCountTotal();
    int32_t GetAccountByIndex(int32_t index, char* out, int32_t size);
    int32_t GetAccountByIndexTotal(int32_t index, char* out, uint32_t size);
#define TRELLIS_ACCOUNT_QUERY(name, field) \
    int32_t name(const char* account, char* out, uint32_t size);
    TRELLIS_ACCOUNT_FIELD_QUERIES(TRELLIS_ACCOUNT_QUERY)
#undef TRELLIS_ACCOUNT_QUERY
    // The product name, behind a prefix for the accounts that carry one.
    int32_t GetAccProductName(const char* account, char* out, uint32_t size);
    char GetAccTotalTradeType(const char* account);
    int32_t IsTrustAccount(const char* account);
    int32_t GetUseAccount(const char* account);
    void SetUseAccount(const char* account, int32_t use);
    int32_t SetAccountNickName(const char* account, const char* text, uint32_t size);
    int32_t MoveAccountToIndex(const char* account, int32_t index);
    int32_t IsSupportedAgreementAccount(const char* account, uint32_t mask);
    int32_t IsCellPhoneAccount(const char* account);
    int32_t HasCellPhoneAccount();
    int32_t HasOrbAccount();
    int32_t GetAccounts(char* out, int32_t size);
    int32_t GetAccountsWithTrust(char* out, int32_t size);
    int32_t GetAccountsAll(char* out, int32_t size);

    // ---- registration
    int32_t AddAccount(const char* account, const char* password);
    int32_t AddAccountEmpl(const char* account, const char* name, const char* productCode,
                           const char* productName, const char* branchCode, const char* branchName);
    int32_t AddAccountWithName(const char* account, const char* password, const char* name);
    int32_t AddAccountEx(const char* account, const char* password, const char* name,
                         const char* productCode, const char* branchCode, int32_t kind);
    int32_t AddTrustAccount(const char* account, const char* password, const char* name);
    int32_t AddTrustAccount2(const char* account, const char* password, const char* name);
    int32_t AddTrustAccount3(const char* account, const char* password, const char* name,
                             const char* productCode, const char* branchAccount, int32_t kind);
    int32_t DeleteAccount(const char* account);
    int32_t RemoveAllAccount();
    void AddIntAccount(const char* account);
    int32_t GetIntAccountInfo(char* out);

    // ---- persistence
    void SetAccountListInfoPath(const char* path);
    void SaveUserAccounts();
    void ListingUserAccounts();
    void SortAccountHistoryOrder(TrellisAccountList* list);
    void SaveCurrentAccountsList();
    int32_t GetFixedAccountList(char* out, int32_t size);

    // Read-only views for the other subsystems' diagnostics and for tests.
    const std::vector<std::unique_ptr<AccountRecord>>& accountList() const { return accounts_; }
    const TrellisAccountList& fixedList() const { return fixed_; }
    const TrellisAccountList& historyList() const { return history_; }
    const char* accountListPath() const { return listPath_; }

private:
    using Owned = std::unique_ptr<AccountRecord>;

    bool hts() const { return session_.flags().hts != 0; }
    // The path of an installation file below the run path; false when it
    // would be too long to open (install::path).
    bool runPathFile(install::File file, std::string& path) const;

    // Look-ups. indexOf() and find() compare the first 12 bytes of the
    // argument with the stored number and its NULs, byte for byte (as
    // accounts_detail::sameNumber); duplicateIndex() compares the whole
    // argument as a string. All give -1 or null for a null argument.
    int32_t indexOf(const char* account) const;
    AccountRecord* find(const char* account) const;
    int32_t duplicateIndex(const char* account) const;
    // Index of a record whose number begins with the bytes of prefix.
    int32_t prefixIndex(const char* prefix) const;
    // Marks the duplicate of account (duplicateIndex) as a trust account,
    // where the list has one; it keeps its place.
    bool markListedAsTrust(const char* account);

    // List operations on the account list; removal also drops the record
    // from the fixed and history lists before it is freed.
    void moveTo(size_t from, size_t to);
    void insertFront(Owned record);
    void append(Owned record);
    void eraseAt(size_t index);
    void reserveOneMore();
    std::vector<AccountRecord*> accountPointers() const;

    // Records. The product and branch name files, read once for all the
    // records of one login.
    struct NameFiles {
        std::unique_ptr<const IniFile> products, branches;
    };
    NameFiles nameFiles() const;
    // ListingUserAccounts over the account list file as read already (null:
    // read it now).
    void listUserAccounts(const IniFile* list);
    Owned recordFromEntry(const uint8_t* entry, int32_t cloud, const NameFiles& names) const;
    void lookUpNames(AccountRecord& record, const NameFiles& names) const;
    void lookUpNames(AccountRecord& record) const { lookUpNames(record, nameFiles()); }
    static Owned makeRecord(const char* account, const char* password, const char* name);

    // Copy-out of one field of the record matching account.
    template <size_t N>
    int32_t copyOut(const char* account, char (AccountRecord::*field)[N], char* out,
                    uint32_t size) const;
    // The account block of 31-byte entries (number and name).
    int32_t accountBlock(const char* name, const std::vector<AccountRecord*>& list, bool skipTrust,
                         char* out, int32_t size);

    // Internal-account list in the session block: count (at most 5) and entries.
    uint32_t intAccountCount() const;
    // Fills fixed and history lists from the account list (use mark 1 and,
    // when elevenOnly, an 11-byte number) and sorts the history list.
    void fillLists(bool elevenOnly);

    Platform& platform_;
    Session& session_;
    std::vector<Owned> accounts_;
    // The 12-byte numbers of accounts_, in the same order, side by side so
    // that a look-up by number scans one small array. Kept in step by the
    // list operations above, the only code that changes accounts_; a
    // record's number does not change once it is listed.
    struct Number {
        char bytes[AccountRecord::kAccountNoSize];
    };
    std::vector<Number> numbers_;
    TrellisAccountList fixed_;
    TrellisAccountList history_;
    char listPath_[kPathSize] = {};
};

}  // namespace trellis
