// The CP949 texts of the library (debug messages, names, table entries), as
// escaped bytes. Each list names a text, gives its CP949 bytes and, for
// readers and for the test that checks the bytes against an encoder, the same
// text in UTF-8. Each subsystem keeps its own list.
//
//   X(name, "cp949 bytes", "readable UTF-8")
#pragma once

// ---- session ----
#define TRELLIS_TEXTS_SESSION(X)

// ---- link data ----
#define TRELLIS_TEXTS_LINKDATA(X)

// ---- accounts ----
#define TRELLIS_TEXTS_ACCOUNTS(X) \
    X(kAccProductJxCma, "JX CMA", "JX CMA") \
    X(kAccProductGold, "\xB1\xDD\xC7\xF6\xB9\xB0", "금현물") \
    X(kAccProductBeneficiary, "\xBC\xF6\xC0\xCD\xC1\xF5\xB1\xC7", "수익증권") \
    X(kAccProductTrust, "\xBD\xC5\xC5\xB9", "신탁") \
    X(kAccProductJxIsaTrust, "JX ISA\xBD\xC5\xC5\xB9\xC7\xFC", "JX ISA신탁형") \
    X(kAccProductJxRobo, "JX \xB7\xCE\xBA\xB8", "JX 로보") \
    X(kAccProductSavings, "\xC0\xE7\xC7\xFC\xC0\xFA\xC3\xE0", "재형저축") \
    X(kAccProductJxIsaDiscretionary, "JX ISA\xC0\xCF\xC0\xD3\xC7\xFC", "JX ISA일임형") \
    X(kAccProductPrefix100, "100\xBC\xBC ", "100세 ") \
    X(kAccFixedListMisuse, \
      "GetFixedAccountList :: \xC0\xDF\xB8\xF8\xBB\xE7\xBF\xEB\xB5\xC8 \xC7\xD4\xBC\xF6\xC0\xD4\xB4\xCF\xB4\xD9. " \
      "\xB0\xFC\xB8\xAE\xC0\xDA\xBF\xA1\xB0\xD4 \xB9\xAE\xC0\xC7\xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4.", \
      "GetFixedAccountList :: 잘못사용된 함수입니다. 관리자에게 문의해주세요.")

// ---- security ----
#define TRELLIS_TEXTS_SECURITY(X)

// ---- bookkeeping ----
#define TRELLIS_TEXTS_BOOKKEEPING(X)

#define TRELLIS_TEXTS_ALL(X) \
    TRELLIS_TEXTS_SESSION(X) \
    TRELLIS_TEXTS_LINKDATA(X) \
    TRELLIS_TEXTS_ACCOUNTS(X) \
    TRELLIS_TEXTS_SECURITY(X) \
    TRELLIS_TEXTS_BOOKKEEPING(X)

namespace trellis::texts {
#define TRELLIS_DEFINE_TEXT(name, bytes, readable) inline constexpr char name[] = bytes;
TRELLIS_TEXTS_ALL(TRELLIS_DEFINE_TEXT)
#undef TRELLIS_DEFINE_TEXT
}  // namespace trellis::texts
