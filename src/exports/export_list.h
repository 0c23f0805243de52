// Every export of the library, once: the one list from which the export
// layer's forwarders, the linker's version script, the Windows module-
// definition file and the host program's call table are made. The public
// header stays written by hand; the build checks it against this list.
//
//   TRELLIS_EXPORT_FN(part, result, name, neutral, (kinds...))
//
// part     the Module member the export forwards to, by the export's own name
// result   Int (int32_t), UInt (uint32_t), Char (char) or Void
// neutral  what the export answers when it cannot run (empty for Void)
// kinds    the parameters in order, by what they carry:
//            Text    const char*           a NUL-ended text (account numbers too)
//            MText   char*                 a text the export may change in place
//            Buf     char*                 an output buffer
//            Size    uint32_t              a buffer size
//            ISize   int32_t               a buffer size passed as a signed count
//            Int     int32_t               UInt  uint32_t         Char  char
//            Item    TrellisLinkDataItem*  a 276-byte link data item
//            Record  const void*           a login record
//            IntOut  int32_t*              an integer the export writes
//            List    TrellisAccountList*   an account list the export sorts
//
// The entries stand in the order of the header's sections. One entry per
// line: the build reads the names with a regular expression. No include
// guard: each includer defines TRELLIS_EXPORT_FN first.
//
// An entry's place is its export's ordinal in trellis.def (1 for the first).
// Released entries never move: a new export goes at the end of the list and
// of the header, taking the next number; tests/fixtures/released_exports.txt
// holds the released order.

// ---- Login intake
TRELLIS_EXPORT_FN(intake, Int, SetSharedMemData, 0, (Record))
TRELLIS_EXPORT_FN(intake, Int, SetSharedMemDataV2, 0, (Record))

// ---- Profile accessors and flags
TRELLIS_EXPORT_FN(session, Int, GetEmployeeNum, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetEmployeeNum, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetHtsID, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetHtsID, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetTeamCode, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetTeamCode, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetTermID, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetTermID, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetUserGroup, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetUserGroup, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetTeamPosition, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetTeamPosition, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetTermTeamCode, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetTermTeamCode, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetOperTeamCode, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetOperTeamCode, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetMomTeamCode, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetMomTeamCode, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetHostIP, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetHostIP, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetServerName, 0, (Buf))
TRELLIS_EXPORT_FN(session, Int, GetUserType, 0, ())
TRELLIS_EXPORT_FN(session, Int, SetUserType, 0, (Int))
TRELLIS_EXPORT_FN(session, Int, GetClientGrade, 0, ())
TRELLIS_EXPORT_FN(session, Int, GetUserGrade, 0, ())
TRELLIS_EXPORT_FN(session, Int, SetUserGrade, 0, (Int))
TRELLIS_EXPORT_FN(session, Int, GetBankType, 0, ())
TRELLIS_EXPORT_FN(session, Int, SetBankType, 0, (Int))
TRELLIS_EXPORT_FN(session, Int, IsAutoJumun, 0, ())
TRELLIS_EXPORT_FN(session, Int, SetAutoJumun, 0, (Int))
TRELLIS_EXPORT_FN(session, Int, IsPinPadTerm, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetPinPadTerm, , (Int))
TRELLIS_EXPORT_FN(session, Int, IsMandateAccount, 0, ())
TRELLIS_EXPORT_FN(session, Int, IsThreeOutAccount, 0, ())
TRELLIS_EXPORT_FN(session, Int, IsCorporation, 0, ())
TRELLIS_EXPORT_FN(session, Int, IsRegisteredPC, 0, ())
TRELLIS_EXPORT_FN(session, Char, GetUserOverseaLoginStatus, '\0', ())
TRELLIS_EXPORT_FN(session, Void, SetUserOverseaLoginStatus, , (Char))
TRELLIS_EXPORT_FN(session, Void, GetLoginEtcInfo, , (Buf, Int))
TRELLIS_EXPORT_FN(session, Int, GetAccountCloud, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetAccountCloud, , (Int))
TRELLIS_EXPORT_FN(session, Int, GetMyStockCloud, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetMyStockCloud, , (Int))
TRELLIS_EXPORT_FN(session, Int, IsHTS, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetHTS, , (Int))
TRELLIS_EXPORT_FN(session, Int, IsSMART, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetSMART, , (Int))
TRELLIS_EXPORT_FN(session, Int, GetSystemType, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetSystemType, , (Int))
TRELLIS_EXPORT_FN(session, Int, IsInModalState, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetModalState, , (Int))
TRELLIS_EXPORT_FN(session, Int, GetPbprState, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetPbprState, , (Int))
TRELLIS_EXPORT_FN(session, Int, IsStaffUser, 0, ())
TRELLIS_EXPORT_FN(session, Int, IsAgreementSmitOrder, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetAgreementSmitOrder, , (Int))
TRELLIS_EXPORT_FN(session, Int, IsCtiSystem, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetCtiSystemFlag, , (Int))
TRELLIS_EXPORT_FN(session, Int, GetIsMoto, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetIsMoto, , (Int))
TRELLIS_EXPORT_FN(session, Int, GetIsLikeSearch, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetIsLikeSearch, , (Int))
TRELLIS_EXPORT_FN(session, Int, SetRunPath, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetRunPath, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetCommonPath, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetCommonPath, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetOverseaSiseInq, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetOverseaSiseInq, 0, (Buf, Size))

// ---- Credentials
TRELLIS_EXPORT_FN(session, Int, GetUserPassword, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetUserPassword, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetOrderPassword, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetOrderPassword, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetJuminNum, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetJuminNum, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetJuminNumForInquiry, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, GetUserIDName, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetUserIDName, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetCertPassword, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Void, GetCertDnInfo, , (Buf))
TRELLIS_EXPORT_FN(session, Int, GetHashUserPassword, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetUserHashPassword, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetHashOrderPassword, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, GetOrderPasswordLen, 0, ())
TRELLIS_EXPORT_FN(session, Void, SetOnlyForInquiry, , (Int))

// ---- Host clock
TRELLIS_EXPORT_FN(session, Int, GetHostDate, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetHostDate, 0, (Text))
TRELLIS_EXPORT_FN(session, Int, GetHostTime, 0, (Buf, Size))
TRELLIS_EXPORT_FN(session, Int, SetHostTime, 0, (Text))
TRELLIS_EXPORT_FN(session, Void, GetLastLoginDate, , (Buf, Size))
TRELLIS_EXPORT_FN(session, Void, GetLastLoginTime, , (Buf, Size))
TRELLIS_EXPORT_FN(session, Void, SetLastLoginDate, , (Text, Size))
TRELLIS_EXPORT_FN(session, Void, SetLastLoginTime, , (Text, Size))

// ---- Link data
TRELLIS_EXPORT_FN(linkData, Int, SetLinkDataItem, -1, (Item))
TRELLIS_EXPORT_FN(linkData, Int, GetLinkDataItem, -1, (Item))
TRELLIS_EXPORT_FN(linkData, Int, GetLinkDataList, 0, (Buf, Size))
TRELLIS_EXPORT_FN(linkData, Int, ReleaseLinkDataItem, -1, (Item))
TRELLIS_EXPORT_FN(linkData, Int, ReleaseLinkDataItem2, 0, (Item))
TRELLIS_EXPORT_FN(linkData, Void, ClearCtiLinkData, , ())

// ---- Accounts
TRELLIS_EXPORT_FN(accounts, Int, GetAccountCount, 0, ())
TRELLIS_EXPORT_FN(accounts, Int, GetAccountCountTotal, 0, ())
TRELLIS_EXPORT_FN(accounts, Int, GetAccountByIndex, -1, (Int, Buf, ISize))
TRELLIS_EXPORT_FN(accounts, Int, GetAccountByIndexTotal, -1, (Int, Buf, Size))
TRELLIS_EXPORT_FN(accounts, Int, GetAccountName, -1, (Text, Buf, Size))
TRELLIS_EXPORT_FN(accounts, Int, GetAccountPassword, -1, (Text, Buf, Size))
TRELLIS_EXPORT_FN(accounts, Int, GetAccProductCode, -1, (Text, Buf, Size))
TRELLIS_EXPORT_FN(accounts, Int, GetAccProductName, -1, (Text, Buf, Size))
TRELLIS_EXPORT_FN(accounts, Int, GetAccBranchCode, -1, (Text, Buf, Size))
TRELLIS_EXPORT_FN(accounts, Int, GetAccBranchName, -1, (Text, Buf, Size))
TRELLIS_EXPORT_FN(accounts, Int, GetAccountNickName, -1, (Text, Buf, Size))
TRELLIS_EXPORT_FN(accounts, Int, GetOrbAccount, -1, (Text, Buf, Size))
TRELLIS_EXPORT_FN(accounts, Char, GetAccTotalTradeType, 0, (Text))
TRELLIS_EXPORT_FN(accounts, Int, IsTrustAccount, 0, (Text))
TRELLIS_EXPORT_FN(accounts, Int, GetUseAccount, 0, (Text))
TRELLIS_EXPORT_FN(accounts, Void, SetUseAccount, , (Text, Int))
TRELLIS_EXPORT_FN(accounts, Int, SetAccountNickName, -1, (Text, Text, Size))
TRELLIS_EXPORT_FN(accounts, Int, MoveAccountToIndex, -1, (Text, Int))
TRELLIS_EXPORT_FN(accounts, Int, IsSupportedAgreementAccount, 0, (Text, UInt))
TRELLIS_EXPORT_FN(accounts, Int, IsCellPhoneAccount, 0, (Text))
TRELLIS_EXPORT_FN(accounts, Int, HasCellPhoneAccount, 0, ())
TRELLIS_EXPORT_FN(accounts, Int, HasOrbAccount, 0, ())
TRELLIS_EXPORT_FN(accounts, Int, GetAccounts, 0, (Buf, ISize))
TRELLIS_EXPORT_FN(accounts, Int, GetAccountsWithTrust, 0, (Buf, ISize))
TRELLIS_EXPORT_FN(accounts, Int, GetAccountsAll, 0, (Buf, ISize))
TRELLIS_EXPORT_FN(accounts, Int, AddAccount, 0, (Text, Text))
TRELLIS_EXPORT_FN(accounts, Int, AddAccountEmpl, 0, (Text, Text, Text, Text, Text, Text))
TRELLIS_EXPORT_FN(accounts, Int, AddAccountWithName, 0, (Text, Text, Text))
TRELLIS_EXPORT_FN(accounts, Int, AddAccountEx, 0, (Text, Text, Text, Text, Text, Int))
TRELLIS_EXPORT_FN(accounts, Int, AddTrustAccount, 0, (Text, Text, Text))
TRELLIS_EXPORT_FN(accounts, Int, AddTrustAccount2, 0, (Text, Text, Text))
TRELLIS_EXPORT_FN(accounts, Int, AddTrustAccount3, 0, (Text, Text, Text, Text, Text, Int))
TRELLIS_EXPORT_FN(accounts, Int, DeleteAccount, 0, (Text))
TRELLIS_EXPORT_FN(accounts, Int, RemoveAllAccount, 0, ())
TRELLIS_EXPORT_FN(accounts, Void, AddIntAccount, , (Text))
TRELLIS_EXPORT_FN(accounts, Int, GetIntAccountInfo, 0, (Buf))
TRELLIS_EXPORT_FN(accounts, Void, SetAccountListInfoPath, , (Text))
TRELLIS_EXPORT_FN(accounts, Void, SaveUserAccounts, , ())
TRELLIS_EXPORT_FN(accounts, Void, ListingUserAccounts, , ())
TRELLIS_EXPORT_FN(accounts, Void, SortAccountHistoryOrder, , (List))
TRELLIS_EXPORT_FN(accounts, Void, SaveCurrentAccountsList, , ())
TRELLIS_EXPORT_FN(accounts, Int, GetFixedAccountList, 0, (Buf, ISize))

// ---- Security services
TRELLIS_EXPORT_FN(security, Int, Encrypt_KisaSeed, -1, (Text, Buf))
TRELLIS_EXPORT_FN(security, Int, Decrypt_KisaSeed, -1, (Text, Buf))
TRELLIS_EXPORT_FN(security, Int, IsProdServer, 0, ())
TRELLIS_EXPORT_FN(security, Int, SecureErase, 0, (Text))
TRELLIS_EXPORT_FN(security, Int, CheckRemoteControlProcess, 0, ())
TRELLIS_EXPORT_FN(security, Int, EncryptDRM, 0, (Text))
TRELLIS_EXPORT_FN(security, Int, GetOrderPwdLockCount, 0, ())
TRELLIS_EXPORT_FN(security, Void, SetOrderPwdLockCount, , (Int))
TRELLIS_EXPORT_FN(security, Int, GetMaxLockCount, 0, ())
TRELLIS_EXPORT_FN(security, Void, SaveLogFile, , (Text, Size))
TRELLIS_EXPORT_FN(security, Int, IsIniCheck, 0, (Text))

// ---- Screen bookkeeping
TRELLIS_EXPORT_FN(bookkeeping, Void, AddOpenFormScreenList, , (Text))
TRELLIS_EXPORT_FN(bookkeeping, Void, SetCloseOpenForm, , (Text))
TRELLIS_EXPORT_FN(bookkeeping, Int, GetOpenFormListCount, 0, ())
TRELLIS_EXPORT_FN(bookkeeping, Void, GetOpenFormInfoByIndex, , (Int, Buf, IntOut, IntOut))
TRELLIS_EXPORT_FN(bookkeeping, Void, GetOpenFormScreenList, , (Buf, ISize))
TRELLIS_EXPORT_FN(bookkeeping, Void, ClearOpenFormList, , ())
TRELLIS_EXPORT_FN(bookkeeping, UInt, IncTrCallCount, 0, (Text, Text))
TRELLIS_EXPORT_FN(bookkeeping, Int, GetTrCallCount, 0, (Int, Buf, ISize))
TRELLIS_EXPORT_FN(bookkeeping, Int, SetYRDOnline, 0, (MText))
TRELLIS_EXPORT_FN(bookkeeping, Int, GetYRDOnline, 0, (Buf, ISize))
TRELLIS_EXPORT_FN(bookkeeping, Int, CheckYRDOnline, 0, (Text))
