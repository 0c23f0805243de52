// Credential fields: held scrambled in the block and unscrambled only in the
// caller's buffer; hashed passwords are kept as received.
#include <cstring>

#include "session/session.h"

namespace trellis {

namespace L = layout;

int32_t Session::GetUserPassword(char* b, uint32_t n) {
    return getScrambled(L::kUserPassword, b, n);
}
int32_t Session::SetUserPassword(const char* v) { return setWhileEmpty(L::kUserPassword, v, true); }
int32_t Session::GetOrderPassword(char* b, uint32_t n) {
    return getScrambled(L::kOrderPassword, b, n);
}
int32_t Session::SetOrderPassword(const char* v) {
    return setWhileEmpty(L::kOrderPassword, v, true);
}

int32_t Session::GetJuminNum(char* b, uint32_t n) {
    if (flags_.onlyForInquiry == 1) return 0;  // hidden: buffer left untouched
    return getScrambled(L::kJuminNum, b, n);
}

int32_t Session::GetJuminNumForInquiry(char* b, uint32_t n) {
    return getScrambled(L::kJuminNum, b, n);
}

int32_t Session::SetJuminNum(const char* v) {
    if (setText(L::kJuminNum, v) == 0) return 0;
    scramble(field(L::kJuminNum), L::kJuminNum.width);
    return 1;
}

int32_t Session::GetUserIDName(char* b, uint32_t n) { return getScrambled(L::kUserIdName, b, n); }

int32_t Session::SetUserIDName(const char* v) {
    if (setText(L::kUserIdName, v) == 0) return 0;
    scramble(field(L::kUserIdName), L::kUserIdName.width);
    return 1;
}

// At most min(size, 32) bytes are copied, unscrambled and trimmed, so a
// small buffer is never written or read past its size.
int32_t Session::GetCertPassword(char* b, uint32_t n) {
    return getScrambled(L::kCertPassword, b, n);
}

void Session::GetCertDnInfo(char* buf) {
    const uint8_t* src = field(L::kCertDn);
    if (buf == nullptr || src == nullptr) return;
    std::memcpy(buf, src, L::kCertDn.width);
    scramble(buf, L::kCertDn.width);
}

// The hashed user password is kept plain, as the login record brings it, so
// the setter stores it plain and the getter hands it out as stored.
int32_t Session::GetHashUserPassword(char* b, uint32_t n) {
    return getText(L::kHashUserPassword, b, n);
}
int32_t Session::SetUserHashPassword(const char* v) {
    return setWhileEmpty(L::kHashUserPassword, v, false);
}

int32_t Session::GetHashOrderPassword(char* buf, uint32_t size) {
    if (buf == nullptr) return 0;
    // All size bytes are cleared first, so that a hash shorter than the
    // buffer is ended and the tail a caller passes on is zero.
    std::memset(buf, 0, size);
    return getText(L::kHashOrderPassword, buf, size);
}

int32_t Session::GetOrderPasswordLen() {
    if (!hasBlock()) return 0;
    return static_cast<int32_t>(static_cast<int8_t>(byteOf(L::kOrderPasswordLen))) - '0';
}

void Session::scrambleCredentials() {
    // Whole width each, in this order.
    static constexpr FieldSpec kFields[] = {L::kJuminNum,     L::kUserIdName, L::kOrderPassword,
                                            L::kUserPassword, L::kCertDn,     L::kCertPassword};
    if (!hasBlock()) return;
    for (const FieldSpec& f : kFields) scramble(field(f), f.width);
}

}  // namespace trellis
