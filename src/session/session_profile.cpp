// Profile accessors: fixed-width text fields, one-character fields, flag
// groups, process-wide flags, paths and the overseas quote text.
#include <cstring>
#include <string>

#include "session/session.h"

namespace trellis {

namespace L = layout;

namespace {

// The character of a one-character field as a signed number minus '0', as the
// host reads its digit fields (a NUL byte gives -48).
int32_t digitOf(char c) { return static_cast<int32_t>(static_cast<int8_t>(c)) - '0'; }

// Stores a path or text of at most `max` bytes in a buffer of max + 1 bytes.
void storeText(char* dst, uint32_t max, const char* text) {
    std::memset(dst, 0, max + 1);
    std::memcpy(dst, text, boundedLength(text, max));
}

// Copies a stored text into a caller buffer: at most size - 1 bytes and a
// terminator, nothing at all for size 0. Only bytes the text and its
// terminator occupy are written, so a huge size never runs past the buffer
// the text needs.
int32_t copyOut(const char* stored, uint32_t storedMax, char* buf, uint32_t size) {
    if (buf == nullptr || size == 0) return 0;
    uint32_t clear = size < storedMax + 1 ? size : storedMax + 1;
    std::memset(buf, 0, clear);
    uint32_t n = boundedLength(stored, size - 1);
    std::memcpy(buf, stored, n);
    return static_cast<int32_t>(n);
}

}  // namespace

// ---- fixed-width text fields ----------------------------------------------

int32_t Session::GetEmployeeNum(char* b, uint32_t n) { return getText(L::kEmployeeNum, b, n); }
int32_t Session::SetEmployeeNum(const char* v) { return setText(L::kEmployeeNum, v); }
int32_t Session::GetHtsID(char* b, uint32_t n) { return getText(L::kHtsId, b, n); }
int32_t Session::SetHtsID(const char* v) { return setText(L::kHtsId, v); }
int32_t Session::GetTeamCode(char* b, uint32_t n) { return getText(L::kTeamCode, b, n); }
int32_t Session::SetTeamCode(const char* v) { return setText(L::kTeamCode, v); }
int32_t Session::GetTermID(char* b, uint32_t n) { return getText(L::kTermId, b, n); }
int32_t Session::SetTermID(const char* v) { return setText(L::kTermId, v); }
int32_t Session::GetUserGroup(char* b, uint32_t n) { return getText(L::kUserGroup, b, n); }
int32_t Session::SetUserGroup(const char* v) { return setText(L::kUserGroup, v); }
int32_t Session::GetTeamPosition(char* b, uint32_t n) { return getText(L::kTeamPosition, b, n); }
int32_t Session::SetTeamPosition(const char* v) { return setText(L::kTeamPosition, v); }
int32_t Session::GetTermTeamCode(char* b, uint32_t n) { return getText(L::kTermTeamCode, b, n); }
int32_t Session::SetTermTeamCode(const char* v) { return setText(L::kTermTeamCode, v); }
int32_t Session::GetOperTeamCode(char* b, uint32_t n) { return getText(L::kOperTeamCode, b, n); }
int32_t Session::SetOperTeamCode(const char* v) { return setText(L::kOperTeamCode, v); }
int32_t Session::GetMomTeamCode(char* b, uint32_t n) { return getText(L::kMomTeamCode, b, n); }
int32_t Session::SetMomTeamCode(const char* v) { return setText(L::kMomTeamCode, v); }
int32_t Session::GetHostIP(char* b, uint32_t n) { return getText(L::kHostIp, b, n); }
int32_t Session::SetHostIP(const char* v) { return setText(L::kHostIp, v); }

int32_t Session::GetServerName(char* buf) {
    const uint8_t* src = field(L::kHostIp);
    if (buf == nullptr || src == nullptr) return 0;
    std::memcpy(buf, src, L::kHostIp.width);
    return 1;
}

// ---- one-character fields and flag groups ---------------------------------

namespace {
// '0' + n as the stored byte: the sum taken modulo 256 in unsigned arithmetic,
// so that any n gives the low byte of the sum without a signed overflow.
char digitByte(int32_t n) {
    return static_cast<char>(static_cast<uint8_t>(static_cast<uint32_t>('0') + static_cast<uint32_t>(n)));
}
}  // namespace

int32_t Session::GetUserType() { return hasBlock() ? digitOf(byteOf(L::kUserType)) : 0; }

int32_t Session::SetUserType(int32_t type) {
    if (!hasBlock()) return 0;
    setByte(L::kUserType, digitByte(type));
    return 1;
}

int32_t Session::GetClientGrade() { return GetUserType(); }

int32_t Session::GetUserGrade() { return hasBlock() ? digitOf(byteOf(L::kUserGrade)) : 0; }

int32_t Session::SetUserGrade(int32_t grade) {
    if (!hasBlock()) return 0;
    setByte(L::kUserGrade, digitByte(grade));
    return 1;
}

int32_t Session::GetBankType() { return byteOf(L::kBankType) == 'Y' ? 1 : 0; }

int32_t Session::SetBankType(int32_t yes) {
    if (!hasBlock()) return 0;
    setByte(L::kBankType, yes != 0 ? 'Y' : 'N');
    return 1;
}

int32_t Session::IsAutoJumun() { return hasBlock() && byteOf(L::kAutoJumun) != '0' ? 1 : 0; }

int32_t Session::SetAutoJumun(int32_t on) {
    if (!hasBlock()) return 0;
    setByte(L::kAutoJumun, on == 1 ? '1' : '0');
    return 1;
}

int32_t Session::IsPinPadTerm() { return byteOf(L::kPinPadTerm) == 'Y' ? 1 : 0; }
void Session::SetPinPadTerm(int32_t on) { setByte(L::kPinPadTerm, on == 1 ? 'Y' : 'N'); }
int32_t Session::IsMandateAccount() { return byteOf(L::kMandateAccount) == 'Y' ? 1 : 0; }
int32_t Session::IsThreeOutAccount() { return byteOf(L::kThreeOutAccount) == 'Y' ? 1 : 0; }
int32_t Session::IsCorporation() { return byteOf(L::kCorporationFlag) == '1' ? 1 : 0; }
int32_t Session::IsRegisteredPC() { return byteOf(L::kRegisteredPcFlag) == '1' ? 1 : 0; }
char Session::GetUserOverseaLoginStatus() { return byteOf(L::kOverseaLoginStatus); }
void Session::SetUserOverseaLoginStatus(char status) { setByte(L::kOverseaLoginStatus, status); }

void Session::GetLoginEtcInfo(char* buf, int32_t kind) {
    static constexpr FieldSpec kBlocks[] = {L::kEtcInfo1, L::kEtcInfo2, L::kEtcInfo3, L::kEtcInfo4};
    if (buf == nullptr || !hasBlock() || kind < 1 || kind > 4) return;
    const FieldSpec f = kBlocks[kind - 1];
    std::memcpy(buf, field(f), f.width);
}

int32_t Session::GetAccountCloud() {
    if (!hasBlock()) return 0;
    switch (byteOf(L::kAccountCloud)) {
        case '1': return 1;
        case '0': return 0;
        case '_': return -1;
        case 'E': return -2;
        default: return -3;  // a block that never received this byte
    }
}

void Session::SetAccountCloud(int32_t mode) {
    setByte(L::kAccountCloud, mode == 1 ? '1' : mode == -1 ? '_' : mode == -2 ? 'E' : '0');
}

int32_t Session::GetMyStockCloud() {
    if (!hasBlock()) return 0;
    switch (byteOf(L::kMyStockCloud)) {
        case '1': return 1;
        case '0': return 0;
        case '_': return -1;
        default: return -2;
    }
}

void Session::SetMyStockCloud(int32_t mode) {
    setByte(L::kMyStockCloud, mode == 1 ? '1' : mode == -1 ? '_' : '0');
}

// ---- process-wide flags ---------------------------------------------------

void Session::SetIsLikeSearch(int32_t v) {
    flags_.likeSearch = v;
    const std::string file = std::string(runPath_) + "\\User\\Envset.ini";
    platform_.iniWriteString("ITEMCODE", "LIKESEARCH", v == 1 ? "1" : "0", file.c_str());
}

// ---- paths and the overseas quote text ------------------------------------

int32_t Session::SetRunPath(const char* path) {
    if (path == nullptr) return 0;
    storeText(runPath_, kPathSize - 1, path);
    return 1;
}

int32_t Session::GetRunPath(char* buf, uint32_t size) { return copyOut(runPath_, kPathSize - 1, buf, size); }

int32_t Session::SetCommonPath(const char* path) {
    if (path == nullptr) return 0;
    storeText(commonPath_, kPathSize - 1, path);
    return 1;
}

int32_t Session::GetCommonPath(char* buf, uint32_t size) {
    return copyOut(commonPath_, kPathSize - 1, buf, size);
}

int32_t Session::SetOverseaSiseInq(const char* text) {
    if (text == nullptr) return 0;
    storeText(overseaSiseInq_, kOverseaSiseInqMax, text);
    return 1;
}

int32_t Session::GetOverseaSiseInq(char* buf, uint32_t size) {
    return copyOut(overseaSiseInq_, kOverseaSiseInqMax, buf, size);
}

}  // namespace trellis
