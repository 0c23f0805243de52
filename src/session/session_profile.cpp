// Profile accessors: fixed-width text fields, one-character fields, flag
// groups, process-wide flags, paths and the overseas quote text.
#include <cstring>
#include <string>

#include "common/install_files.h"
#include "session/session.h"

namespace trellis {

namespace L = layout;

namespace {

// The character of a one-character field as a signed number minus '0', as the
// host reads its digit fields (a NUL byte gives -48).
int32_t digitOf(char c) { return static_cast<int32_t>(static_cast<int8_t>(c)) - '0'; }

// Stores a path or text of at most `max` bytes in a buffer of max + 1 bytes;
// 1, or 0 and nothing stored for a null text.
int32_t storeText(char* dst, uint32_t max, const char* text) {
    if (text == nullptr) return 0;
    std::memset(dst, 0, max + 1);
    std::memcpy(dst, text, boundedLength(text, max));
    return 1;
}

// Copies a stored text into a caller buffer: all size bytes are set to zero
// first, then at most size - 1 bytes of the text follow, so the text is
// always ended and a caller that passes the whole buffer on finds its tail
// zero. Nothing at all is written for size 0. The size is the caller's
// promise about its buffer: every one of those bytes is written.
int32_t copyOut(const char* stored, uint32_t storedMax, char* buf, uint32_t size) {
    if (buf == nullptr || size == 0) return 0;
    std::memset(buf, 0, size);
    uint32_t n = boundedLength(stored, size - 1 < storedMax ? size - 1 : storedMax);
    std::memcpy(buf, stored, n);
    return static_cast<int32_t>(n);
}

}  // namespace

// ---- text fields ------------------------------------------------------------

// The text fields of the accessor table; its flags are defined inline.
#define TRELLIS_SESSION_TEXT(get, set, field) \
    int32_t Session::get(char* buf, uint32_t size) { return getText(L::field, buf, size); } \
    int32_t Session::set(const char* value) { return setText(L::field, value); }
#define TRELLIS_SESSION_FLAG(get, set, member)
#define TRELLIS_SESSION_DEFINE(kind, get, set, where) TRELLIS_SESSION_##kind(get, set, where)
TRELLIS_SESSION_ACCESSORS(TRELLIS_SESSION_DEFINE)
#undef TRELLIS_SESSION_DEFINE
#undef TRELLIS_SESSION_FLAG
#undef TRELLIS_SESSION_TEXT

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
    return static_cast<char>(
        static_cast<uint8_t>(static_cast<uint32_t>('0') + static_cast<uint32_t>(n)));
}
}  // namespace

int32_t Session::GetUserType() { return hasBlock() ? digitOf(byteOf(L::kUserType)) : 0; }

int32_t Session::SetUserType(int32_t type) { return setByte(L::kUserType, digitByte(type)); }

int32_t Session::GetClientGrade() { return GetUserType(); }

int32_t Session::GetUserGrade() { return hasBlock() ? digitOf(byteOf(L::kUserGrade)) : 0; }

int32_t Session::SetUserGrade(int32_t grade) { return setByte(L::kUserGrade, digitByte(grade)); }

int32_t Session::GetBankType() { return byteOf(L::kBankType) == 'Y' ? 1 : 0; }

int32_t Session::SetBankType(int32_t yes) { return setByte(L::kBankType, yes != 0 ? 'Y' : 'N'); }

int32_t Session::IsAutoJumun() { return hasBlock() && byteOf(L::kAutoJumun) != '0' ? 1 : 0; }

int32_t Session::SetAutoJumun(int32_t on) { return setByte(L::kAutoJumun, on == 1 ? '1' : '0'); }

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

namespace {
// The modes of a cloud byte and the byte each is stored as. Any other byte
// (NUL in a block that never received one) reads as the mode the getter
// names; any other mode is stored as '0'.
struct CloudCode {
    int32_t mode;
    char byte;
};
constexpr CloudCode kAccountCloudCodes[] = {{1, '1'}, {0, '0'}, {-1, '_'}, {-2, 'E'}};
constexpr CloudCode kMyStockCloudCodes[] = {{1, '1'}, {0, '0'}, {-1, '_'}};

template <size_t N>
int32_t cloudMode(const CloudCode (&codes)[N], char byte, int32_t other) {
    for (const CloudCode& c : codes)
        if (c.byte == byte) return c.mode;
    return other;
}

template <size_t N>
char cloudByte(const CloudCode (&codes)[N], int32_t mode) {
    for (const CloudCode& c : codes)
        if (c.mode == mode) return c.byte;
    return '0';
}
}  // namespace

// Before intake both read 0.
int32_t Session::GetAccountCloud() {
    return hasBlock() ? cloudMode(kAccountCloudCodes, byteOf(L::kAccountCloud), -3) : 0;
}

void Session::SetAccountCloud(int32_t mode) {
    setByte(L::kAccountCloud, cloudByte(kAccountCloudCodes, mode));
}

int32_t Session::GetMyStockCloud() {
    return hasBlock() ? cloudMode(kMyStockCloudCodes, byteOf(L::kMyStockCloud), -2) : 0;
}

void Session::SetMyStockCloud(int32_t mode) {
    setByte(L::kMyStockCloud, cloudByte(kMyStockCloudCodes, mode));
}

// ---- process-wide flags ---------------------------------------------------

void Session::SetIsLikeSearch(int32_t v) {
    flags_.likeSearch = v;
    // The setter names the file "Envset.ini", and makes it under that name
    // when it is missing; a path too long to open is not written.
    std::string file;
    if (install::path(install::File::kUserSettingsLikeSearch, runPath_, file))
        platform_.iniWriteString("ITEMCODE", "LIKESEARCH", v == 1 ? "1" : "0", file.c_str());
}

// ---- paths and the overseas quote text ------------------------------------

int32_t Session::SetRunPath(const char* path) { return storeText(runPath_, kPathSize - 1, path); }
int32_t Session::GetRunPath(char* buf, uint32_t size) {
    return copyOut(runPath_, kPathSize - 1, buf, size);
}

int32_t Session::SetCommonPath(const char* path) {
    return storeText(commonPath_, kPathSize - 1, path);
}
int32_t Session::GetCommonPath(char* buf, uint32_t size) {
    return copyOut(commonPath_, kPathSize - 1, buf, size);
}

int32_t Session::SetOverseaSiseInq(const char* text) {
    return storeText(overseaSiseInq_, kOverseaSiseInqMax, text);
}
int32_t Session::GetOverseaSiseInq(char* buf, uint32_t size) {
    return copyOut(overseaSiseInq_, kOverseaSiseInqMax, buf, size);
}

}  // namespace trellis
