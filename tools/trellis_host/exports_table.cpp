#include "exports_table.h"

#include <sstream>

namespace trellis_host {

const std::vector<ExportSignature>& exportSignatures() {
    static const std::vector<ExportSignature> table = {
        // Login intake
        {"SetSharedMemData", "record->int"},
        {"SetSharedMemDataV2", "record->int"},
        // Profile accessors and flags
        {"GetEmployeeNum", "buf,size->int"},
        {"SetEmployeeNum", "text->int"},
        {"GetHtsID", "buf,size->int"},
        {"SetHtsID", "text->int"},
        {"GetTeamCode", "buf,size->int"},
        {"SetTeamCode", "text->int"},
        {"GetTermID", "buf,size->int"},
        {"SetTermID", "text->int"},
        {"GetUserGroup", "buf,size->int"},
        {"SetUserGroup", "text->int"},
        {"GetTeamPosition", "buf,size->int"},
        {"SetTeamPosition", "text->int"},
        {"GetTermTeamCode", "buf,size->int"},
        {"SetTermTeamCode", "text->int"},
        {"GetOperTeamCode", "buf,size->int"},
        {"SetOperTeamCode", "text->int"},
        {"GetMomTeamCode", "buf,size->int"},
        {"SetMomTeamCode", "text->int"},
        {"GetHostIP", "buf,size->int"},
        {"SetHostIP", "text->int"},
        {"GetServerName", "buf->int"},
        {"GetUserType", "->int"},
        {"SetUserType", "int->int"},
        {"GetClientGrade", "->int"},
        {"GetUserGrade", "->int"},
        {"SetUserGrade", "int->int"},
        {"GetBankType", "->int"},
        {"SetBankType", "int->int"},
        {"IsAutoJumun", "->int"},
        {"SetAutoJumun", "int->int"},
        {"IsPinPadTerm", "->int"},
        {"SetPinPadTerm", "int->void"},
        {"IsMandateAccount", "->int"},
        {"IsThreeOutAccount", "->int"},
        {"IsCorporation", "->int"},
        {"IsRegisteredPC", "->int"},
        {"GetUserOverseaLoginStatus", "->char"},
        {"SetUserOverseaLoginStatus", "char->void"},
        {"GetLoginEtcInfo", "buf,int->void"},
        {"GetAccountCloud", "->int"},
        {"SetAccountCloud", "int->void"},
        {"GetMyStockCloud", "->int"},
        {"SetMyStockCloud", "int->void"},
        {"IsHTS", "->int"},
        {"SetHTS", "int->void"},
        {"IsSMART", "->int"},
        {"SetSMART", "int->void"},
        {"GetSystemType", "->int"},
        {"SetSystemType", "int->void"},
        {"IsInModalState", "->int"},
        {"SetModalState", "int->void"},
        {"GetPbprState", "->int"},
        {"SetPbprState", "int->void"},
        {"IsStaffUser", "->int"},
        {"IsAgreementSmitOrder", "->int"},
        {"SetAgreementSmitOrder", "int->void"},
        {"IsCtiSystem", "->int"},
        {"SetCtiSystemFlag", "int->void"},
        {"GetIsMoto", "->int"},
        {"SetIsMoto", "int->void"},
        {"GetIsLikeSearch", "->int"},
        {"SetIsLikeSearch", "int->void"},
        {"SetRunPath", "text->int"},
        {"GetRunPath", "buf,size->int"},
        {"SetCommonPath", "text->int"},
        {"GetCommonPath", "buf,size->int"},
        {"SetOverseaSiseInq", "text->int"},
        {"GetOverseaSiseInq", "buf,size->int"},
        // Credentials
        {"GetUserPassword", "buf,size->int"},
        {"SetUserPassword", "text->int"},
        {"GetOrderPassword", "buf,size->int"},
        {"SetOrderPassword", "text->int"},
        {"GetUserIDName", "buf,size->int"},
        {"SetUserIDName", "text->int"},
        {"GetJuminNum", "buf,size->int"},
        {"GetJuminNumForInquiry", "buf,size->int"},
        {"SetJuminNum", "text->int"},
        {"GetCertPassword", "buf,size->int"},
        {"GetCertDnInfo", "buf->void"},
        {"GetHashUserPassword", "buf,size->int"},
        {"SetUserHashPassword", "text->int"},
        {"GetHashOrderPassword", "buf,size->int"},
        {"GetOrderPasswordLen", "->int"},
        {"SetOnlyForInquiry", "int->void"},
        // Host clock
        {"GetHostDate", "buf,size->int"},
        {"SetHostDate", "text->int"},
        {"GetHostTime", "buf,size->int"},
        {"SetHostTime", "text->int"},
        {"GetLastLoginDate", "buf,size->void"},
        {"GetLastLoginTime", "buf,size->void"},
        {"SetLastLoginDate", "text,size->void"},
        {"SetLastLoginTime", "text,size->void"},
        // Link data
        {"SetLinkDataItem", "item->int"},
        {"GetLinkDataItem", "item->int"},
        {"GetLinkDataList", "buf,size->int"},
        {"ReleaseLinkDataItem", "item->int"},
        {"ReleaseLinkDataItem2", "item->int"},
        {"ClearCtiLinkData", "->void"},
        // Accounts: queries
        {"GetAccountName", "text,buf,size->int"},
        {"GetAccountPassword", "text,buf,size->int"},
        {"GetAccProductCode", "text,buf,size->int"},
        {"GetAccProductName", "text,buf,size->int"},
        {"GetAccBranchCode", "text,buf,size->int"},
        {"GetAccBranchName", "text,buf,size->int"},
        {"GetAccountNickName", "text,buf,size->int"},
        {"GetOrbAccount", "text,buf,size->int"},
        {"GetAccountCount", "->int"},
        {"GetAccountByIndex", "int,buf,isize->int"},
        {"GetAccountCountTotal", "->int"},
        {"GetAccountByIndexTotal", "int,buf,size->int"},
        {"GetAccTotalTradeType", "text->char"},
        {"IsTrustAccount", "text->int"},
        {"GetUseAccount", "text->int"},
        {"SetUseAccount", "text,int->void"},
        {"SetAccountNickName", "text,text,size->int"},
        {"MoveAccountToIndex", "text,int->int"},
        {"IsSupportedAgreementAccount", "text,uint->int"},
        {"IsCellPhoneAccount", "text->int"},
        {"HasCellPhoneAccount", "->int"},
        {"HasOrbAccount", "->int"},
        {"GetAccounts", "buf,isize->int"},
        {"GetAccountsWithTrust", "buf,isize->int"},
        {"GetAccountsAll", "buf,isize->int"},
        // Accounts: registration
        {"AddAccount", "text,text->int"},
        {"AddAccountEmpl", "text,text,text,text,text,text->int"},
        {"AddAccountWithName", "text,text,text->int"},
        {"AddAccountEx", "text,text,text,text,text,int->int"},
        {"AddTrustAccount", "text,text,text->int"},
        {"AddTrustAccount2", "text,text,text->int"},
        {"AddTrustAccount3", "text,text,text,text,text,int->int"},
        {"DeleteAccount", "text->int"},
        {"RemoveAllAccount", "->int"},
        {"AddIntAccount", "text->void"},
        {"GetIntAccountInfo", "buf->int"},
        // Accounts: persistence
        {"SetAccountListInfoPath", "text->void"},
        {"SaveUserAccounts", "->void"},
        {"ListingUserAccounts", "->void"},
        {"SortAccountHistoryOrder", "ptr->void"},
        {"SaveCurrentAccountsList", "->void"},
        {"GetFixedAccountList", "buf,isize->int"},
        // Security services
        {"Encrypt_KisaSeed", "text,buf->int"},
        {"Decrypt_KisaSeed", "text,buf->int"},
        {"IsProdServer", "->int"},
        {"SecureErase", "text->int"},
        {"CheckRemoteControlProcess", "->int"},
        {"EncryptDRM", "text->int"},
        {"GetOrderPwdLockCount", "->int"},
        {"SetOrderPwdLockCount", "int->void"},
        {"GetMaxLockCount", "->int"},
        {"SaveLogFile", "text,size->void"},
        {"IsIniCheck", "text->int"},
        // Screen bookkeeping
        {"AddOpenFormScreenList", "text->void"},
        {"SetCloseOpenForm", "text->void"},
        {"GetOpenFormListCount", "->int"},
        {"GetOpenFormInfoByIndex", "int,buf,intout,intout->void"},
        {"GetOpenFormScreenList", "buf,isize->void"},
        {"ClearOpenFormList", "->void"},
        {"IncTrCallCount", "text,text->uint"},
        {"GetTrCallCount", "int,buf,isize->int"},
        {"SetYRDOnline", "mtext->int"},
        {"GetYRDOnline", "buf,isize->int"},
        {"CheckYRDOnline", "text->int"},
    };
    return table;
}

const ExportSignature* findExport(const std::string& name) {
    for (const auto& e : exportSignatures())
        if (name == e.name) return &e;
    return nullptr;
}

std::vector<std::string> argumentKinds(const std::string& signature) {
    std::vector<std::string> kinds;
    std::string args = signature.substr(0, signature.find("->"));
    std::stringstream in(args);
    std::string kind;
    while (std::getline(in, kind, ','))
        if (!kind.empty()) kinds.push_back(kind);
    return kinds;
}

std::string resultKind(const std::string& signature) {
    size_t arrow = signature.find("->");
    return arrow == std::string::npos ? std::string() : signature.substr(arrow + 2);
}

}  // namespace trellis_host
