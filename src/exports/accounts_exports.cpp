// The account registry exports: each forwards to the Accounts member of the same name.
#include "export_support.h"

using namespace trellis::exports;

// Each export here hands its arguments to the member unchanged, through a lambda that captures
// them by reference, and returns to the caller what guard returns. The first value given to guard
// has the export's own return type. GetAccountCount and GetAccountCountTotal give it 0.
TRELLIS_API int32_t TRELLIS_CALL GetAccountCount() { return guard<int32_t>(0, [&] { return module().accounts.GetAccountCount(); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccountCountTotal() { return guard<int32_t>(0, [&] { return module().accounts.GetAccountCountTotal(); }); }
// GetAccountByIndex takes its size as int32_t, while GetAccountByIndexTotal takes uint32_t. Each
// passes its size to the member in the type it has, so a negative size reaches GetAccountByIndex
// as it is. Both give guard -1.
TRELLIS_API int32_t TRELLIS_CALL GetAccountByIndex(int32_t index, char* out, int32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetAccountByIndex(index, out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccountByIndexTotal(int32_t index, char* out, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetAccountByIndexTotal(index, out, size); }); }
// The eight lookups by account, from GetAccountName to GetOrbAccount, share one shape: account
// text in, a caller buffer and its uint32_t size out, and -1 given to guard. The account pointer
// and the buffer reach the member exactly as the caller passed them, null included, so any check
// on them is the member's.
TRELLIS_API int32_t TRELLIS_CALL GetAccountName(const char* account, char* out, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetAccountName(account, out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccountPassword(const char* account, char* out, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetAccountPassword(account, out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccProductCode(const char* account, char* out, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetAccProductCode(account, out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccProductName(const char* account, char* out, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetAccProductName(account, out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccBranchCode(const char* account, char* out, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetAccBranchCode(account, out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccBranchName(const char* account, char* out, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetAccBranchName(account, out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccountNickName(const char* account, char* out, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetAccountNickName(account, out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetOrbAccount(const char* account, char* out, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.GetOrbAccount(account, out, size); }); }
// GetAccTotalTradeType returns a single char, and guard<char> is given 0, the NUL character.
TRELLIS_API char TRELLIS_CALL GetAccTotalTradeType(const char* account) { return guard<char>(0, [&] { return module().accounts.GetAccTotalTradeType(account); }); }
// IsTrustAccount, GetUseAccount, IsSupportedAgreementAccount, IsCellPhoneAccount,
// HasCellPhoneAccount and HasOrbAccount all give guard 0.
TRELLIS_API int32_t TRELLIS_CALL IsTrustAccount(const char* account) { return guard<int32_t>(0, [&] { return module().accounts.IsTrustAccount(account); }); }
TRELLIS_API int32_t TRELLIS_CALL GetUseAccount(const char* account) { return guard<int32_t>(0, [&] { return module().accounts.GetUseAccount(account); }); }
// SetUseAccount has no result: it goes through guardVoid, so its caller gets no status back.
TRELLIS_API void TRELLIS_CALL SetUseAccount(const char* account, int32_t use) { guardVoid([&] { module().accounts.SetUseAccount(account, use); }); }
// SetAccountNickName passes the text together with its separate size, and gives guard -1, as does
// MoveAccountToIndex below.
TRELLIS_API int32_t TRELLIS_CALL SetAccountNickName(const char* account, const char* text, uint32_t size) { return guard<int32_t>(-1, [&] { return module().accounts.SetAccountNickName(account, text, size); }); }
// The target index is passed on as the signed int32_t the caller gave.
TRELLIS_API int32_t TRELLIS_CALL MoveAccountToIndex(const char* account, int32_t index) { return guard<int32_t>(-1, [&] { return module().accounts.MoveAccountToIndex(account, index); }); }
TRELLIS_API int32_t TRELLIS_CALL IsSupportedAgreementAccount(const char* account, uint32_t mask) { return guard<int32_t>(0, [&] { return module().accounts.IsSupportedAgreementAccount(account, mask); }); }
TRELLIS_API int32_t TRELLIS_CALL IsCellPhoneAccount(const char* account) { return guard<int32_t>(0, [&] { return module().accounts.IsCellPhoneAccount(account); }); }
TRELLIS_API int32_t TRELLIS_CALL HasCellPhoneAccount() { return guard<int32_t>(0, [&] { return module().accounts.HasCellPhoneAccount(); }); }
TRELLIS_API int32_t TRELLIS_CALL HasOrbAccount() { return guard<int32_t>(0, [&] { return module().accounts.HasOrbAccount(); }); }
// GetAccounts, GetAccountsWithTrust and GetAccountsAll fill a caller buffer whose size is a signed
// int32_t, as GetFixedAccountList at the end does. These four give guard 0, not the -1 of the
// single-account lookups.
TRELLIS_API int32_t TRELLIS_CALL GetAccounts(char* out, int32_t size) { return guard<int32_t>(0, [&] { return module().accounts.GetAccounts(out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccountsWithTrust(char* out, int32_t size) { return guard<int32_t>(0, [&] { return module().accounts.GetAccountsWithTrust(out, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetAccountsAll(char* out, int32_t size) { return guard<int32_t>(0, [&] { return module().accounts.GetAccountsAll(out, size); }); }
// The add exports from AddAccount to AddTrustAccount3, DeleteAccount and RemoveAllAccount all give
// guard 0. Their text arguments go to the member in the order of the export's parameters, so an
// export and its member must keep the same order.
TRELLIS_API int32_t TRELLIS_CALL AddAccount(const char* account, const char* password) { return guard<int32_t>(0, [&] { return module().accounts.AddAccount(account, password); }); }
TRELLIS_API int32_t TRELLIS_CALL AddAccountEmpl(const char* account, const char* name, const char* productCode, const char* productName, const char* branchCode, const char* branchName) { return guard<int32_t>(0, [&] { return module().accounts.AddAccountEmpl(account, name, productCode, productName, branchCode, branchName); }); }
TRELLIS_API int32_t TRELLIS_CALL AddAccountWithName(const char* account, const char* password, const char* name) { return guard<int32_t>(0, [&] { return module().accounts.AddAccountWithName(account, password, name); }); }
// AddAccountEx and AddTrustAccount3 both end with an int32_t kind. Where AddAccountEx takes a
// branch code, AddTrustAccount3 takes a branchAccount; each goes through as it is.
TRELLIS_API int32_t TRELLIS_CALL AddAccountEx(const char* account, const char* password, const char* name, const char* productCode, const char* branchCode, int32_t kind) { return guard<int32_t>(0, [&] { return module().accounts.AddAccountEx(account, password, name, productCode, branchCode, kind); }); }
TRELLIS_API int32_t TRELLIS_CALL AddTrustAccount(const char* account, const char* password, const char* name) { return guard<int32_t>(0, [&] { return module().accounts.AddTrustAccount(account, password, name); }); }
TRELLIS_API int32_t TRELLIS_CALL AddTrustAccount2(const char* account, const char* password, const char* name) { return guard<int32_t>(0, [&] { return module().accounts.AddTrustAccount2(account, password, name); }); }
TRELLIS_API int32_t TRELLIS_CALL AddTrustAccount3(const char* account, const char* password, const char* name, const char* productCode, const char* branchAccount, int32_t kind) { return guard<int32_t>(0, [&] { return module().accounts.AddTrustAccount3(account, password, name, productCode, branchAccount, kind); }); }
TRELLIS_API int32_t TRELLIS_CALL DeleteAccount(const char* account) { return guard<int32_t>(0, [&] { return module().accounts.DeleteAccount(account); }); }
TRELLIS_API int32_t TRELLIS_CALL RemoveAllAccount() { return guard<int32_t>(0, [&] { return module().accounts.RemoveAllAccount(); }); }
// AddIntAccount returns nothing. GetIntAccountInfo takes an output buffer with no size, so only
// the member sets how much it writes.
TRELLIS_API void TRELLIS_CALL AddIntAccount(const char* account) { guardVoid([&] { module().accounts.AddIntAccount(account); }); }
TRELLIS_API int32_t TRELLIS_CALL GetIntAccountInfo(char* out) { return guard<int32_t>(0, [&] { return module().accounts.GetIntAccountInfo(out); }); }
TRELLIS_API void TRELLIS_CALL SetAccountListInfoPath(const char* path) { guardVoid([&] { module().accounts.SetAccountListInfoPath(path); }); }
// The caller gets no result from SaveUserAccounts, ListingUserAccounts, SortAccountHistoryOrder or
// SaveCurrentAccountsList, since all four go through guardVoid.
TRELLIS_API void TRELLIS_CALL SaveUserAccounts() { guardVoid([&] { module().accounts.SaveUserAccounts(); }); }
TRELLIS_API void TRELLIS_CALL ListingUserAccounts() { guardVoid([&] { module().accounts.ListingUserAccounts(); }); }
// The caller's TrellisAccountList pointer is passed straight on, and the export makes no copy of
// the list.
TRELLIS_API void TRELLIS_CALL SortAccountHistoryOrder(TrellisAccountList* list) { guardVoid([&] { module().accounts.SortAccountHistoryOrder(list); }); }
TRELLIS_API void TRELLIS_CALL SaveCurrentAccountsList() { guardVoid([&] { module().accounts.SaveCurrentAccountsList(); }); }
// GetFixedAccountList gives guard 0.
TRELLIS_API int32_t TRELLIS_CALL GetFixedAccountList(char* out, int32_t size) { return guard<int32_t>(0, [&] { return module().accounts.GetFixedAccountList(out, size); }); }
