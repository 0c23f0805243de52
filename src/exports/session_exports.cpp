// Exports of the session context: login intake, profile accessors and
// flags, credentials and the host clock. Each forwards to the module.
#include "export_support.h"

using namespace trellis::exports;

// The login record comes in untyped and reaches the intake part, not the session, as bytes. The
// cast here is the one pass() makes for the Record kind.
TRELLIS_API int32_t TRELLIS_CALL SetSharedMemData(const void* record) { return guard<int32_t>(0, [&] { return module().intake.SetSharedMemData(static_cast<const uint8_t*>(record)); }); }
// The V2 record follows the same path as SetSharedMemData into a separate intake member.
TRELLIS_API int32_t TRELLIS_CALL SetSharedMemDataV2(const void* record) { return guard<int32_t>(0, [&] { return module().intake.SetSharedMemDataV2(static_cast<const uint8_t*>(record)); }); }
// Each Get/Set pair of the profile section has the same shape: the getter takes an output buffer
// with an unsigned size, and the setter takes a NUL-ended text. Both answer 0 when they cannot
// run.
TRELLIS_API int32_t TRELLIS_CALL GetEmployeeNum(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetEmployeeNum(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetEmployeeNum(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetEmployeeNum(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetHtsID(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetHtsID(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetHtsID(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetHtsID(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetTeamCode(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetTeamCode(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetTeamCode(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetTeamCode(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetTermID(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetTermID(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetTermID(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetTermID(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetUserGroup(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetUserGroup(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetUserGroup(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetUserGroup(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetTeamPosition(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetTeamPosition(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetTeamPosition(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetTeamPosition(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetTermTeamCode(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetTermTeamCode(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetTermTeamCode(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetTermTeamCode(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetOperTeamCode(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetOperTeamCode(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetOperTeamCode(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetOperTeamCode(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetMomTeamCode(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetMomTeamCode(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetMomTeamCode(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetMomTeamCode(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetHostIP(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetHostIP(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetHostIP(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetHostIP(value); }); }
// Unlike the other profile getters, GetServerName gets no buffer size; its export-list kinds are
// just (Buf).
TRELLIS_API int32_t TRELLIS_CALL GetServerName(char* buf) { return guard<int32_t>(0, [&] { return module().session.GetServerName(buf); }); }
// Getters with no parameters return the session's value directly as int32_t, with 0 as the neutral
// result.
TRELLIS_API int32_t TRELLIS_CALL GetUserType(void) { return guard<int32_t>(0, [&] { return module().session.GetUserType(); }); }
// SetUserType, SetUserGrade, SetBankType and SetAutoJumun return an int32_t. SetPinPadTerm and the
// flag setters after it return nothing, matching Int versus Void in the export list.
TRELLIS_API int32_t TRELLIS_CALL SetUserType(int32_t type) { return guard<int32_t>(0, [&] { return module().session.SetUserType(type); }); }
TRELLIS_API int32_t TRELLIS_CALL GetClientGrade(void) { return guard<int32_t>(0, [&] { return module().session.GetClientGrade(); }); }
TRELLIS_API int32_t TRELLIS_CALL GetUserGrade(void) { return guard<int32_t>(0, [&] { return module().session.GetUserGrade(); }); }
TRELLIS_API int32_t TRELLIS_CALL SetUserGrade(int32_t grade) { return guard<int32_t>(0, [&] { return module().session.SetUserGrade(grade); }); }
TRELLIS_API int32_t TRELLIS_CALL GetBankType(void) { return guard<int32_t>(0, [&] { return module().session.GetBankType(); }); }
// The parameter name does not change what is forwarded: the int32_t goes to SetBankType as it is.
TRELLIS_API int32_t TRELLIS_CALL SetBankType(int32_t yes) { return guard<int32_t>(0, [&] { return module().session.SetBankType(yes); }); }
TRELLIS_API int32_t TRELLIS_CALL IsAutoJumun(void) { return guard<int32_t>(0, [&] { return module().session.IsAutoJumun(); }); }
TRELLIS_API int32_t TRELLIS_CALL SetAutoJumun(int32_t on) { return guard<int32_t>(0, [&] { return module().session.SetAutoJumun(on); }); }
TRELLIS_API int32_t TRELLIS_CALL IsPinPadTerm(void) { return guard<int32_t>(0, [&] { return module().session.IsPinPadTerm(); }); }
// This is the first void setter in the section; a call that cannot run has no result to report.
TRELLIS_API void TRELLIS_CALL SetPinPadTerm(int32_t on) { guardVoid([&] { module().session.SetPinPadTerm(on); }); }
TRELLIS_API int32_t TRELLIS_CALL IsMandateAccount(void) { return guard<int32_t>(0, [&] { return module().session.IsMandateAccount(); }); }
TRELLIS_API int32_t TRELLIS_CALL IsThreeOutAccount(void) { return guard<int32_t>(0, [&] { return module().session.IsThreeOutAccount(); }); }
TRELLIS_API int32_t TRELLIS_CALL IsCorporation(void) { return guard<int32_t>(0, [&] { return module().session.IsCorporation(); }); }
TRELLIS_API int32_t TRELLIS_CALL IsRegisteredPC(void) { return guard<int32_t>(0, [&] { return module().session.IsRegisteredPC(); }); }
// This is the one Char result among the session exports. '\0' is its neutral value.
TRELLIS_API char TRELLIS_CALL GetUserOverseaLoginStatus(void) { return guard<char>('\0', [&] { return module().session.GetUserOverseaLoginStatus(); }); }
// The status is a single char, passed on unchanged.
TRELLIS_API void TRELLIS_CALL SetUserOverseaLoginStatus(char status) { guardVoid([&] { module().session.SetUserOverseaLoginStatus(status); }); }
// The second argument here is a signed int32_t kind, not a buffer size; the list gives (Buf, Int).
// This export returns nothing.
TRELLIS_API void TRELLIS_CALL GetLoginEtcInfo(char* buf, int32_t kind) { guardVoid([&] { module().session.GetLoginEtcInfo(buf, kind); }); }
// From here on, the session flags come in pairs: an int32_t getter with neutral 0, and a void
// setter taking one int32_t.
TRELLIS_API int32_t TRELLIS_CALL GetAccountCloud(void) { return guard<int32_t>(0, [&] { return module().session.GetAccountCloud(); }); }
TRELLIS_API void TRELLIS_CALL SetAccountCloud(int32_t mode) { guardVoid([&] { module().session.SetAccountCloud(mode); }); }
TRELLIS_API int32_t TRELLIS_CALL GetMyStockCloud(void) { return guard<int32_t>(0, [&] { return module().session.GetMyStockCloud(); }); }
TRELLIS_API void TRELLIS_CALL SetMyStockCloud(int32_t mode) { guardVoid([&] { module().session.SetMyStockCloud(mode); }); }
TRELLIS_API int32_t TRELLIS_CALL IsHTS(void) { return guard<int32_t>(0, [&] { return module().session.IsHTS(); }); }
TRELLIS_API void TRELLIS_CALL SetHTS(int32_t v) { guardVoid([&] { module().session.SetHTS(v); }); }
TRELLIS_API int32_t TRELLIS_CALL IsSMART(void) { return guard<int32_t>(0, [&] { return module().session.IsSMART(); }); }
TRELLIS_API void TRELLIS_CALL SetSMART(int32_t v) { guardVoid([&] { module().session.SetSMART(v); }); }
TRELLIS_API int32_t TRELLIS_CALL GetSystemType(void) { return guard<int32_t>(0, [&] { return module().session.GetSystemType(); }); }
TRELLIS_API void TRELLIS_CALL SetSystemType(int32_t v) { guardVoid([&] { module().session.SetSystemType(v); }); }
TRELLIS_API int32_t TRELLIS_CALL IsInModalState(void) { return guard<int32_t>(0, [&] { return module().session.IsInModalState(); }); }
TRELLIS_API void TRELLIS_CALL SetModalState(int32_t v) { guardVoid([&] { module().session.SetModalState(v); }); }
TRELLIS_API int32_t TRELLIS_CALL GetPbprState(void) { return guard<int32_t>(0, [&] { return module().session.GetPbprState(); }); }
TRELLIS_API void TRELLIS_CALL SetPbprState(int32_t v) { guardVoid([&] { module().session.SetPbprState(v); }); }
// IsStaffUser has no matching setter in the export list.
TRELLIS_API int32_t TRELLIS_CALL IsStaffUser(void) { return guard<int32_t>(0, [&] { return module().session.IsStaffUser(); }); }
TRELLIS_API int32_t TRELLIS_CALL IsAgreementSmitOrder(void) { return guard<int32_t>(0, [&] { return module().session.IsAgreementSmitOrder(); }); }
TRELLIS_API void TRELLIS_CALL SetAgreementSmitOrder(int32_t v) { guardVoid([&] { module().session.SetAgreementSmitOrder(v); }); }
// The setter of this flag is named SetCtiSystemFlag, not SetCtiSystem. Callers must use the name
// as listed.
TRELLIS_API int32_t TRELLIS_CALL IsCtiSystem(void) { return guard<int32_t>(0, [&] { return module().session.IsCtiSystem(); }); }
TRELLIS_API void TRELLIS_CALL SetCtiSystemFlag(int32_t v) { guardVoid([&] { module().session.SetCtiSystemFlag(v); }); }
TRELLIS_API int32_t TRELLIS_CALL GetIsMoto(void) { return guard<int32_t>(0, [&] { return module().session.GetIsMoto(); }); }
TRELLIS_API void TRELLIS_CALL SetIsMoto(int32_t v) { guardVoid([&] { module().session.SetIsMoto(v); }); }
TRELLIS_API int32_t TRELLIS_CALL GetIsLikeSearch(void) { return guard<int32_t>(0, [&] { return module().session.GetIsLikeSearch(); }); }
TRELLIS_API void TRELLIS_CALL SetIsLikeSearch(int32_t v) { guardVoid([&] { module().session.SetIsLikeSearch(v); }); }
// The path exports put the setter first, as the export list does. Each setter takes a NUL-ended
// text; each getter takes a buffer with an unsigned size.
TRELLIS_API int32_t TRELLIS_CALL SetRunPath(const char* path) { return guard<int32_t>(0, [&] { return module().session.SetRunPath(path); }); }
TRELLIS_API int32_t TRELLIS_CALL GetRunPath(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetRunPath(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetCommonPath(const char* path) { return guard<int32_t>(0, [&] { return module().session.SetCommonPath(path); }); }
TRELLIS_API int32_t TRELLIS_CALL GetCommonPath(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetCommonPath(buf, size); }); }
// SetOverseaSiseInq and GetOverseaSiseInq follow the same text and buffer shape as the path
// exports.
TRELLIS_API int32_t TRELLIS_CALL SetOverseaSiseInq(const char* text) { return guard<int32_t>(0, [&] { return module().session.SetOverseaSiseInq(text); }); }
TRELLIS_API int32_t TRELLIS_CALL GetOverseaSiseInq(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetOverseaSiseInq(buf, size); }); }
// The credentials section begins here, in the export list's order. The getters fill the caller's
// buffer through the session member; neutral 0.
TRELLIS_API int32_t TRELLIS_CALL GetUserPassword(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetUserPassword(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetUserPassword(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetUserPassword(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetOrderPassword(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetOrderPassword(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetOrderPassword(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetOrderPassword(value); }); }
// GetJuminNum and SetJuminNum form a normal pair. GetJuminNumForInquiry, next, is a getter with no
// setter.
TRELLIS_API int32_t TRELLIS_CALL GetJuminNum(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetJuminNum(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetJuminNum(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetJuminNum(value); }); }
TRELLIS_API int32_t TRELLIS_CALL GetJuminNumForInquiry(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetJuminNumForInquiry(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL GetUserIDName(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetUserIDName(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetUserIDName(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetUserIDName(value); }); }
// GetCertPassword has no setter in this section.
TRELLIS_API int32_t TRELLIS_CALL GetCertPassword(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetCertPassword(buf, size); }); }
// GetCertDnInfo takes no buffer size and returns nothing; its kinds are (Buf) with result Void.
TRELLIS_API void TRELLIS_CALL GetCertDnInfo(char* buf) { guardVoid([&] { module().session.GetCertDnInfo(buf); }); }
TRELLIS_API int32_t TRELLIS_CALL GetHashUserPassword(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetHashUserPassword(buf, size); }); }
// The setter is named SetUserHashPassword while the getter is GetHashUserPassword. Both names are
// exported as they stand.
TRELLIS_API int32_t TRELLIS_CALL SetUserHashPassword(const char* value) { return guard<int32_t>(0, [&] { return module().session.SetUserHashPassword(value); }); }
// GetHashOrderPassword has no setter here.
TRELLIS_API int32_t TRELLIS_CALL GetHashOrderPassword(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetHashOrderPassword(buf, size); }); }
// This returns a count directly rather than filling a buffer; 0 is its neutral result.
TRELLIS_API int32_t TRELLIS_CALL GetOrderPasswordLen(void) { return guard<int32_t>(0, [&] { return module().session.GetOrderPasswordLen(); }); }
// SetOnlyForInquiry takes an int32_t and returns nothing.
TRELLIS_API void TRELLIS_CALL SetOnlyForInquiry(int32_t v) { guardVoid([&] { module().session.SetOnlyForInquiry(v); }); }
// The host clock section begins here. Date and time are exchanged as texts, each getter with an
// unsigned buffer size and neutral result 0.
TRELLIS_API int32_t TRELLIS_CALL GetHostDate(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetHostDate(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetHostDate(const char* text) { return guard<int32_t>(0, [&] { return module().session.SetHostDate(text); }); }
TRELLIS_API int32_t TRELLIS_CALL GetHostTime(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().session.GetHostTime(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL SetHostTime(const char* text) { return guard<int32_t>(0, [&] { return module().session.SetHostTime(text); }); }
// The last-login getters return nothing, though they take a sized buffer like GetHostDate. A
// failed call cannot be seen in a result.
TRELLIS_API void TRELLIS_CALL GetLastLoginDate(char* buf, uint32_t size) { guardVoid([&] { module().session.GetLastLoginDate(buf, size); }); }
TRELLIS_API void TRELLIS_CALL GetLastLoginTime(char* buf, uint32_t size) { guardVoid([&] { module().session.GetLastLoginTime(buf, size); }); }
// The second parameter is named unused, but it is still forwarded to the session member as the
// list's Size kind. Callers must pass some value.
TRELLIS_API void TRELLIS_CALL SetLastLoginDate(const char* text, uint32_t unused) { guardVoid([&] { module().session.SetLastLoginDate(text, unused); }); }
// This mirrors SetLastLoginDate. It is the last entry of the session section, in the export list's
// order.
TRELLIS_API void TRELLIS_CALL SetLastLoginTime(const char* text, uint32_t unused) { guardVoid([&] { module().session.SetLastLoginTime(text, unused); }); }
