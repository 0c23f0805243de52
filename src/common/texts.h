// The CP949 texts of the library (debug messages, names, table entries), as
// escaped bytes. Each list names a text, gives its CP949 bytes and, for
// readers and for the test that checks the bytes against an encoder, the same
// text in UTF-8. Each subsystem that has texts keeps its own list (a
// subsystem's first text starts its list and adds it to TRELLIS_TEXTS_ALL).
//
//   X(name, "cp949 bytes", "readable UTF-8")
#pragma once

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
#define TRELLIS_TEXTS_SECURITY(X) \
    X(kSeedEncryptEmpty, \
      "Encrypt_KisaSeed:Seed \xBE\xCF\xC8\xA3\xC8\xAD \xC0\xD4\xB7\xC2 \xB0\xAA\xC0\xCC null \xC0\xD4\xB4\xCF\xB4\xD9.", \
      "Encrypt_KisaSeed:Seed 암호화 입력 값이 null 입니다.") \
    X(kSeedEncryptTooLong, \
      "Encrypt_KisaSeed:Seed \xBE\xCF\xC8\xA3\xC8\xAD \xC0\xD4\xB7\xC2 \xB0\xAA\xC0\xBA 16\xC0\xDA\xB8\xAE\xB8\xA6 \xC3\xCA\xB0\xFA\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.", \
      "Encrypt_KisaSeed:Seed 암호화 입력 값은 16자리를 초과할 수 없습니다.") \
    X(kSeedDecryptEmpty, \
      "Decrypt_KisaSeed:Seed \xBE\xCF\xC8\xA3\xC8\xAD \xC0\xD4\xB7\xC2 \xB0\xAA\xC0\xCC null \xC0\xD4\xB4\xCF\xB4\xD9.", \
      "Decrypt_KisaSeed:Seed 암호화 입력 값이 null 입니다.") \
    X(kSeedDecryptTooLong, \
      "Decrypt_KisaSeed:Seed \xBA\xB9\xC8\xA3\xC8\xAD \xC0\xD4\xB7\xC2 \xB0\xAA\xC0\xBA 32\xC0\xDA\xB8\xAE\xB8\xA6 \xC3\xCA\xB0\xFA\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.", \
      "Decrypt_KisaSeed:Seed 복호화 입력 값은 32자리를 초과할 수 없습니다.") \
    X(kSeedKeyDefault, \
      "KisaSeed:appdata.ini\xC0\xC7 SEED \xC5\xB0\xB0\xA1 \xBE\xF8\xB0\xC5\xB3\xAA 16\xC0\xDA\xB8\xAE\xB0\xA1 \xBE\xC6\xB4\xCF\xBE\xEE\xBC\xAD \xB1\xE2\xBA\xBB \xC5\xB0\xB8\xA6 \xBB\xE7\xBF\xEB\xC7\xD5\xB4\xCF\xB4\xD9. \xC5\xB0 \xC0\xCC\xB8\xA7: ", \
      "KisaSeed:appdata.ini의 SEED 키가 없거나 16자리가 아니어서 기본 키를 사용합니다. 키 이름: ") \
    X(kEraseOpenFailed, \
      "SecureErase::\xC6\xC4\xC0\xCF\xC0\xCC Open\xB5\xC7\xC1\xF6 \xBE\xCA\xC0\xBD. \xC6\xC4\xC0\xCF\xC0\xCC \xBE\xF8\xB0\xC5\xB3\xAA ReadOnly \xC6\xC4\xC0\xCF access", \
      "SecureErase::파일이 Open되지 않음. 파일이 없거나 ReadOnly 파일 access") \
    X(kEraseEmptyFile, \
      "SecureErase::\xC6\xC4\xC0\xCF\xC5\xA9\xB1\xE2\xB0\xA1 0\xC0\xCC\xB6\xF3 \xBB\xE8\xC1\xA6 \xC3\xEB\xBC\xD2\xB5\xCA", \
      "SecureErase::파일크기가 0이라 삭제 취소됨") \
    X(kEraseOverwriteFailed, \
      "SecureErase::\xC6\xC4\xC0\xCF \xB5\xA4\xBE\xEE\xBE\xB2\xB1\xE2 \xBD\xC7\xC6\xD0. \xC6\xC4\xC0\xCF\xC0\xCC \xC0\xCF\xBA\xCE\xB8\xB8 \xC1\xF6\xBF\xF6\xC1\xB3\xC0\xBB \xBC\xF6 \xC0\xD6\xC0\xBD", \
      "SecureErase::파일 덮어쓰기 실패. 파일이 일부만 지워졌을 수 있음") \
    X(kEraseDone, "SecureErase::DoD 5220-22.M \xB9\xE6\xBD\xC4\xC0\xB8\xB7\xCE \xBF\xCF\xB7\xE1", \
      "SecureErase::DoD 5220-22.M 방식으로 완료") \
    X(kEraseDeleteFailed, "SecureErase::\xC6\xC4\xC0\xCF \xBB\xE8\xC1\xA6 \xBA\xD2\xB0\xA1", \
      "SecureErase::파일 삭제 불가")

#define TRELLIS_TEXTS_ALL(X) \
    TRELLIS_TEXTS_ACCOUNTS(X) \
    TRELLIS_TEXTS_SECURITY(X)

namespace trellis::texts {
#define TRELLIS_DEFINE_TEXT(name, bytes, readable) inline constexpr char name[] = bytes;
TRELLIS_TEXTS_ALL(TRELLIS_DEFINE_TEXT)
#undef TRELLIS_DEFINE_TEXT
}  // namespace trellis::texts
