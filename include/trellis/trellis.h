/*
 * Trellis: the shared session library of the trading client.
 *
 * Every screen of the client loads this library and calls these plain C
 * functions to share the logged-in session. Records cross the boundary as
 * fixed-layout CP949 byte strings; all integers are 32 bits.
 *
 * Buffers: a getter takes a caller buffer and its size, copies at most the
 * smaller of the size and the field width, cuts trailing spaces and NULs
 * without writing at or past that count, and returns the length of the text.
 * Pass zero-filled buffers at least one byte longer than the field.
 */
#ifndef TRELLIS_TRELLIS_H
#define TRELLIS_TRELLIS_H

#include <stddef.h>
#include <stdint.h>

/* clang-format off */
#if defined(_WIN32)
#  define TRELLIS_CALL __cdecl
#  if defined(TRELLIS_BUILDING_LIBRARY)
     /* The library's module-definition file names the exports. */
#    define TRELLIS_EXPORT
#  else
#    define TRELLIS_EXPORT __declspec(dllimport)
#  endif
#else
#  define TRELLIS_CALL
#  if defined(TRELLIS_BUILDING_LIBRARY)
#    define TRELLIS_EXPORT __attribute__((visibility("default")))
#  else
#    define TRELLIS_EXPORT
#  endif
#endif

#ifdef __cplusplus
#  define TRELLIS_API extern "C" TRELLIS_EXPORT
#else
#  define TRELLIS_API extern TRELLIS_EXPORT
#endif

#if defined(__cplusplus)
#  define TRELLIS_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#  define TRELLIS_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
/* clang-format on */

/* ---- Record sizes -------------------------------------------------------- */

/* The session block and the full login record (SetSharedMemDataV2). */
#define TRELLIS_SESSION_BLOCK_SIZE 9165
/* The part of a login record that the older intake (SetSharedMemData) takes. */
#define TRELLIS_LOGIN_RECORD_V1_SIZE 1502
/* One login account entry of the account area, and how many there are. */
#define TRELLIS_LOGIN_ACCOUNT_ENTRY_SIZE 149
#define TRELLIS_LOGIN_ACCOUNT_MAX 50

/* ---- Link data item ------------------------------------------------------ */

#define TRELLIS_LINK_KEY_SIZE 128
#define TRELLIS_LINK_VALUE_SIZE 128
#define TRELLIS_LINK_ITEM_SIZE 276

/* The record of every link data export: 276 bytes, little-endian, no padding.
 * A key that begins with '&' is a special key with a fixed meaning. */
typedef struct TrellisLinkDataItem {
    int32_t tag;                         /* caller's tag, stored and listed */
    int32_t mode;                        /* look-up: 2 = take; release: bit 0 = remove */
    uint32_t stamp;                      /* tick count of the last store */
    uint8_t reserved[8];                 /* carried, never interpreted */
    char key[TRELLIS_LINK_KEY_SIZE];     /* NUL-terminated key name */
    char value[TRELLIS_LINK_VALUE_SIZE]; /* NUL-terminated value text */
} TrellisLinkDataItem;

TRELLIS_STATIC_ASSERT(sizeof(TrellisLinkDataItem) == TRELLIS_LINK_ITEM_SIZE,
                      "link data item is 276 bytes");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, tag) == 0, "tag at 0");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, mode) == 4, "mode at 4");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, stamp) == 8, "stamp at 8");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, reserved) == 12, "reserved at 12");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, key) == 20, "key at 20");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, value) == 148, "value at 148");

/* ==== Login intake ========================================================= */
/* (section: intake) */

/* Takes the older login record (its first 1502 bytes and its account arrays),
 * then runs start-up. Returns 1 (0 for a null record). */
TRELLIS_API int32_t TRELLIS_CALL SetSharedMemData(const void* record);
/* Takes the full 9165-byte login record, then runs start-up. Returns 1 (0 for a null record). */
TRELLIS_API int32_t TRELLIS_CALL SetSharedMemDataV2(const void* record);

/* ==== Profile accessors and flags ========================================== */
/* (section: profile) */

/* Fixed-width fields: a getter copies at most min(size, width) bytes, cuts
 * trailing spaces and NULs and returns the text length; a setter clears the
 * field, copies at most its width and returns 1. */
/* Employee number (8). */
TRELLIS_API int32_t TRELLIS_CALL GetEmployeeNum(char* buf, uint32_t size);
/* Sets the employee number (8); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetEmployeeNum(const char* value);
/* HTS user id (8). */
TRELLIS_API int32_t TRELLIS_CALL GetHtsID(char* buf, uint32_t size);
/* Sets the HTS user id (8); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetHtsID(const char* value);
/* Team code (4). */
TRELLIS_API int32_t TRELLIS_CALL GetTeamCode(char* buf, uint32_t size);
/* Sets the team code (4); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetTeamCode(const char* value);
/* Terminal id (8). */
TRELLIS_API int32_t TRELLIS_CALL GetTermID(char* buf, uint32_t size);
/* Sets the terminal id (8); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetTermID(const char* value);
/* User group (2). */
TRELLIS_API int32_t TRELLIS_CALL GetUserGroup(char* buf, uint32_t size);
/* Sets the user group (2); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetUserGroup(const char* value);
/* Team position (2). */
TRELLIS_API int32_t TRELLIS_CALL GetTeamPosition(char* buf, uint32_t size);
/* Sets the team position (2); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetTeamPosition(const char* value);
/* Terminal team code (4). */
TRELLIS_API int32_t TRELLIS_CALL GetTermTeamCode(char* buf, uint32_t size);
/* Sets the terminal team code (4); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetTermTeamCode(const char* value);
/* Operating team code (4). */
TRELLIS_API int32_t TRELLIS_CALL GetOperTeamCode(char* buf, uint32_t size);
/* Sets the operating team code (4); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetOperTeamCode(const char* value);
/* MOM team code (4). */
TRELLIS_API int32_t TRELLIS_CALL GetMomTeamCode(char* buf, uint32_t size);
/* Sets the MOM team code (4); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetMomTeamCode(const char* value);
/* Host IP (32). */
TRELLIS_API int32_t TRELLIS_CALL GetHostIP(char* buf, uint32_t size);
/* Sets the host IP (32); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetHostIP(const char* value);
/* Copies all 32 bytes of the host IP field unchanged into a 32-byte buffer; 1. */
TRELLIS_API int32_t TRELLIS_CALL GetServerName(char* buf);

/* User type digit as a number (the character minus '0'). */
TRELLIS_API int32_t TRELLIS_CALL GetUserType(void);
/* Stores the user type digit '0' + type; 1. */
TRELLIS_API int32_t TRELLIS_CALL SetUserType(int32_t type);
/* Same as GetUserType. */
TRELLIS_API int32_t TRELLIS_CALL GetClientGrade(void);
/* User grade digit as a number. */
TRELLIS_API int32_t TRELLIS_CALL GetUserGrade(void);
/* Stores the user grade digit '0' + grade; 1. */
TRELLIS_API int32_t TRELLIS_CALL SetUserGrade(int32_t grade);
/* 1 if the bank type is 'Y'. */
TRELLIS_API int32_t TRELLIS_CALL GetBankType(void);
/* Stores 'Y' for non-zero, 'N' for 0; 1. */
TRELLIS_API int32_t TRELLIS_CALL SetBankType(int32_t yes);
/* 1 unless the automatic order character is '0'. */
TRELLIS_API int32_t TRELLIS_CALL IsAutoJumun(void);
/* Stores '1' for 1, '0' for any other value; 1. */
TRELLIS_API int32_t TRELLIS_CALL SetAutoJumun(int32_t on);
/* 1 if the terminal is a PIN-pad terminal ('Y'). */
TRELLIS_API int32_t TRELLIS_CALL IsPinPadTerm(void);
/* Stores 'Y' for 1, 'N' for any other value. */
TRELLIS_API void TRELLIS_CALL SetPinPadTerm(int32_t on);
/* 1 if the customer has a mandate account. */
TRELLIS_API int32_t TRELLIS_CALL IsMandateAccount(void);
/* 1 if the customer has a three-out account. */
TRELLIS_API int32_t TRELLIS_CALL IsThreeOutAccount(void);
/* 1 if the customer is a corporation. */
TRELLIS_API int32_t TRELLIS_CALL IsCorporation(void);
/* 1 if this PC is registered. */
TRELLIS_API int32_t TRELLIS_CALL IsRegisteredPC(void);
/* The raw overseas login status byte. */
TRELLIS_API char TRELLIS_CALL GetUserOverseaLoginStatus(void);
/* Stores the overseas login status byte unchanged. */
TRELLIS_API void TRELLIS_CALL SetUserOverseaLoginStatus(char status);
/* Copies etc info block kind (1, 2, 4: 13 bytes; 3: 8 bytes) without a terminator. */
TRELLIS_API void TRELLIS_CALL GetLoginEtcInfo(char* buf, int32_t kind);
/* Account-cloud mode: 1, 0, -1 ('_'), -2 (excluded, 'E'), -3 (unset). */
TRELLIS_API int32_t TRELLIS_CALL GetAccountCloud(void);
/* Stores '1' for 1, '_' for -1, 'E' for -2, '0' otherwise. */
TRELLIS_API void TRELLIS_CALL SetAccountCloud(int32_t mode);
/* My-stock cloud mode: 1, 0, -1 ('_'), -2 (unset). */
TRELLIS_API int32_t TRELLIS_CALL GetMyStockCloud(void);
/* Stores '1' for 1, '_' for -1, '0' otherwise. */
TRELLIS_API void TRELLIS_CALL SetMyStockCloud(int32_t mode);

/* Process-wide flags: getters return the stored integer, setters store it. */
/* HTS mode. */
TRELLIS_API int32_t TRELLIS_CALL IsHTS(void);
/* Sets the HTS mode. */
TRELLIS_API void TRELLIS_CALL SetHTS(int32_t v);
/* SMART flag. */
TRELLIS_API int32_t TRELLIS_CALL IsSMART(void);
/* Sets the SMART flag. */
TRELLIS_API void TRELLIS_CALL SetSMART(int32_t v);
/* System type (1 until set). */
TRELLIS_API int32_t TRELLIS_CALL GetSystemType(void);
/* Sets the system type. */
TRELLIS_API void TRELLIS_CALL SetSystemType(int32_t v);
/* Modal state. */
TRELLIS_API int32_t TRELLIS_CALL IsInModalState(void);
/* Sets the modal state. */
TRELLIS_API void TRELLIS_CALL SetModalState(int32_t v);
/* PBPR state (0 after every intake). */
TRELLIS_API int32_t TRELLIS_CALL GetPbprState(void);
/* Sets the PBPR state. */
TRELLIS_API void TRELLIS_CALL SetPbprState(int32_t v);
/* Staff flag, from the full login record. */
TRELLIS_API int32_t TRELLIS_CALL IsStaffUser(void);
/* Smit order agreement flag. */
TRELLIS_API int32_t TRELLIS_CALL IsAgreementSmitOrder(void);
/* Sets the smit order agreement flag. */
TRELLIS_API void TRELLIS_CALL SetAgreementSmitOrder(int32_t v);
/* CTI flag. */
TRELLIS_API int32_t TRELLIS_CALL IsCtiSystem(void);
/* Sets the CTI flag. */
TRELLIS_API void TRELLIS_CALL SetCtiSystemFlag(int32_t v);
/* Moto flag. */
TRELLIS_API int32_t TRELLIS_CALL GetIsMoto(void);
/* Sets the moto flag. */
TRELLIS_API void TRELLIS_CALL SetIsMoto(int32_t v);
/* Like-search flag. */
TRELLIS_API int32_t TRELLIS_CALL GetIsLikeSearch(void);
/* Sets the like-search flag and records it in the user's EnvSet.ini. */
TRELLIS_API void TRELLIS_CALL SetIsLikeSearch(int32_t v);

/* Sets the client's run path (at most 259 bytes); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetRunPath(const char* path);
/* Copies the run path, at most size - 1 bytes and a NUL; returns its length. */
TRELLIS_API int32_t TRELLIS_CALL GetRunPath(char* buf, uint32_t size);
/* Sets the common path (at most 259 bytes); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetCommonPath(const char* path);
/* Copies the common path, at most size - 1 bytes and a NUL; returns its length. */
TRELLIS_API int32_t TRELLIS_CALL GetCommonPath(char* buf, uint32_t size);
/* Keeps the overseas quote inquiry text (at most 32 bytes); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetOverseaSiseInq(const char* text);
/* Copies the overseas quote inquiry text, at most size - 1 bytes and a NUL. */
TRELLIS_API int32_t TRELLIS_CALL GetOverseaSiseInq(char* buf, uint32_t size);

/* ==== Credentials ========================================================== */
/* (section: credentials) */

/* Credentials are held scrambled in memory; getters hand out the plain text. */
/* User password (16). */
TRELLIS_API int32_t TRELLIS_CALL GetUserPassword(char* buf, uint32_t size);
/* Sets the user password while it is empty: 1, else -1. */
TRELLIS_API int32_t TRELLIS_CALL SetUserPassword(const char* value);
/* Order password (8). */
TRELLIS_API int32_t TRELLIS_CALL GetOrderPassword(char* buf, uint32_t size);
/* Sets the order password while it is empty: 1, else -1. */
TRELLIS_API int32_t TRELLIS_CALL SetOrderPassword(const char* value);
/* Resident registration number (13); 0 and nothing copied while only-for-inquiry is 1. */
TRELLIS_API int32_t TRELLIS_CALL GetJuminNum(char* buf, uint32_t size);
/* Sets the resident registration number (13); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetJuminNum(const char* value);
/* Resident registration number (13), whatever the only-for-inquiry flag. */
TRELLIS_API int32_t TRELLIS_CALL GetJuminNumForInquiry(char* buf, uint32_t size);
/* User id name (20). */
TRELLIS_API int32_t TRELLIS_CALL GetUserIDName(char* buf, uint32_t size);
/* Sets the user id name (20); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetUserIDName(const char* value);
/* Certificate password (32). */
TRELLIS_API int32_t TRELLIS_CALL GetCertPassword(char* buf, uint32_t size);
/* Copies all 256 bytes of the certificate distinguished name, no trim. */
TRELLIS_API void TRELLIS_CALL GetCertDnInfo(char* buf);
/* Hashed user password (44), kept as received. */
TRELLIS_API int32_t TRELLIS_CALL GetHashUserPassword(char* buf, uint32_t size);
/* Sets the hashed user password while it is empty: 1, else -1. */
TRELLIS_API int32_t TRELLIS_CALL SetUserHashPassword(const char* value);
/* Hashed order password (44); clears the buffer first. */
TRELLIS_API int32_t TRELLIS_CALL GetHashOrderPassword(char* buf, uint32_t size);
/* Order password length (its digit minus '0'). */
TRELLIS_API int32_t TRELLIS_CALL GetOrderPasswordLen(void);
/* While 1, GetJuminNum hands out nothing. */
TRELLIS_API void TRELLIS_CALL SetOnlyForInquiry(int32_t v);

/* ==== Host clock =========================================================== */
/* (section: clock) */

/* Host date YYYYMMDD of login (the PC date under USE_PC_TIME or before login). */
TRELLIS_API int32_t TRELLIS_CALL GetHostDate(char* buf, uint32_t size);
/* Sets the host date (8); 1. */
TRELLIS_API int32_t TRELLIS_CALL SetHostDate(const char* text);
/* Host time hhmmss of login (the PC time before login). */
TRELLIS_API int32_t TRELLIS_CALL GetHostTime(char* buf, uint32_t size);
/* Sets the host time (6) and restarts the host clock from it; 1. */
TRELLIS_API int32_t TRELLIS_CALL SetHostTime(const char* text);
/* Copies the 8-byte last login date, at most size bytes, no terminator. */
TRELLIS_API void TRELLIS_CALL GetLastLoginDate(char* buf, uint32_t size);
/* Copies the 6-byte last login time, at most size bytes, no terminator. */
TRELLIS_API void TRELLIS_CALL GetLastLoginTime(char* buf, uint32_t size);
/* Sets the last login date (8); the second argument is ignored. */
TRELLIS_API void TRELLIS_CALL SetLastLoginDate(const char* text, uint32_t unused);
/* Sets the last login time (6); the second argument is ignored. */
TRELLIS_API void TRELLIS_CALL SetLastLoginTime(const char* text, uint32_t unused);

/* ==== Link data ============================================================ */
/* (section: linkdata) */

/* Stores an item; a key beginning with '&' is a special key. Generic key:
 * the item's index, 0 after removal by an empty value, -1 when nothing was
 * done. Special key: 0 when taken, -1 when refused. */
TRELLIS_API int32_t TRELLIS_CALL SetLinkDataItem(TrellisLinkDataItem* item);
/* Looks up item->key and fills item->stamp and item->value; mode 2 takes the
 * item. Generic key: its index or -1; special key: 1 when served, else 0. */
TRELLIS_API int32_t TRELLIS_CALL GetLinkDataItem(TrellisLinkDataItem* item);
/* buf holds a key prefix filter (empty: all) and receives one line
 * "tag\rmode\rkey\rvalue\r\n" per listed item, cut to size - 1 bytes and a
 * NUL; returns the full listing's length. */
TRELLIS_API int32_t TRELLIS_CALL GetLinkDataList(char* buf, uint32_t size);
/* Finds item->key; removes it when bit 0 of item->mode is set. Its index or
 * -1; 1 for a special key. */
TRELLIS_API int32_t TRELLIS_CALL ReleaseLinkDataItem(TrellisLinkDataItem* item);
/* Zeroes the customer slot named by a special key ("&CTI_ACCOUNT" ...);
 * 1 for any special key, 0 for a generic one. */
TRELLIS_API int32_t TRELLIS_CALL ReleaseLinkDataItem2(TrellisLinkDataItem* item);
/* Removes all accounts and all generic link data items; the customer slots stay. */
TRELLIS_API void TRELLIS_CALL ClearCtiLinkData(void);

/* ==== Accounts ============================================================= */
/* (section: accounts) */

/* Bits of an account record's flags. IsSupportedAgreementAccount takes a mask
 * of them. Bits 16 to 22, 24 and 25 come from the marks of the login account
 * entry (entry byte and value in the name); no other bit is ever set. */
/* clang-format off */
#define TRELLIS_ACCOUNT_FLAG_MARK126        0x00010000u /* entry byte 126 is '1' */
#define TRELLIS_ACCOUNT_FLAG_MARK127        0x00020000u /* entry byte 127 is '1' */
#define TRELLIS_ACCOUNT_FLAG_MARK128_1      0x00040000u /* entry byte 128 is '1' */
#define TRELLIS_ACCOUNT_FLAG_MARK128_2      0x00080000u /* entry byte 128 is '2' */
#define TRELLIS_ACCOUNT_FLAG_MARK129_1      0x00100000u /* entry byte 129 is '1' */
#define TRELLIS_ACCOUNT_FLAG_MARK129_2      0x00200000u /* entry byte 129 is '2' */
#define TRELLIS_ACCOUNT_FLAG_TRADE_KIND_1   0x00400000u /* trade kind '1' (entry byte 130) */
#define TRELLIS_ACCOUNT_FLAG_TRUST          0x00800000u /* registered as a trust account */
#define TRELLIS_ACCOUNT_FLAG_MARK131        0x01000000u /* entry byte 131 is '1' */
#define TRELLIS_ACCOUNT_FLAG_MARK132        0x02000000u /* entry byte 132 is '1': product name gets a prefix */
/* clang-format on */

/* A list of account records kept by the library (the fixed or history list);
 * only the library makes them. */
typedef struct TrellisAccountList TrellisAccountList;

/* Account arguments are 11-digit numbers followed by NUL bytes up to 12.
 * Copy-out queries return the text length, or -1 when no account matches. */

/* Number of accounts: the history list in HTS mode, else the account list. */
TRELLIS_API int32_t TRELLIS_CALL GetAccountCount(void);
/* Number of accounts in the account list, whatever the mode. */
TRELLIS_API int32_t TRELLIS_CALL GetAccountCountTotal(void);
/* Account number at index (history list in HTS mode); -1 when out of range. */
TRELLIS_API int32_t TRELLIS_CALL GetAccountByIndex(int32_t index, char* out, int32_t size);
/* Account number at index of the account list; -1 when out of range. */
TRELLIS_API int32_t TRELLIS_CALL GetAccountByIndexTotal(int32_t index, char* out, uint32_t size);
/* Holder's name of the account (field width 21). */
TRELLIS_API int32_t TRELLIS_CALL GetAccountName(const char* account, char* out, uint32_t size);
/* Password of the account as supplied (field width 45). */
TRELLIS_API int32_t TRELLIS_CALL GetAccountPassword(const char* account, char* out, uint32_t size);
/* Product code of the account (field width 4). */
TRELLIS_API int32_t TRELLIS_CALL GetAccProductCode(const char* account, char* out, uint32_t size);
/* Product name, with a 6-byte prefix for MARK132 accounts (width 51, or 57). */
TRELLIS_API int32_t TRELLIS_CALL GetAccProductName(const char* account, char* out, uint32_t size);
/* Branch code of the account (field width 5). */
TRELLIS_API int32_t TRELLIS_CALL GetAccBranchCode(const char* account, char* out, uint32_t size);
/* Branch name of the account (field width 51). */
TRELLIS_API int32_t TRELLIS_CALL GetAccBranchName(const char* account, char* out, uint32_t size);
/* Nickname of the account (field width 41). */
TRELLIS_API int32_t TRELLIS_CALL GetAccountNickName(const char* account, char* out, uint32_t size);
/* Orb account number carried with the account (field width 12). */
TRELLIS_API int32_t TRELLIS_CALL GetOrbAccount(const char* account, char* out, uint32_t size);
/* Trade kind character of the account; 0 when none or no account matches. */
TRELLIS_API char TRELLIS_CALL GetAccTotalTradeType(const char* account);
/* 1 when the account is a trust account, else 0. */
TRELLIS_API int32_t TRELLIS_CALL IsTrustAccount(const char* account);
/* 1 when the account is in use, else 0. */
TRELLIS_API int32_t TRELLIS_CALL GetUseAccount(const char* account);
/* Sets the use mark of every record of the account. */
TRELLIS_API void TRELLIS_CALL SetUseAccount(const char* account, int32_t use);
/* Stores a nickname; returns the text's length, or -1 when no account matches. */
TRELLIS_API int32_t TRELLIS_CALL SetAccountNickName(const char* account, const char* text,
                                                    uint32_t size);
/* Moves the account to index of the account list; 0, or -1 when refused. */
TRELLIS_API int32_t TRELLIS_CALL MoveAccountToIndex(const char* account, int32_t index);
/* 1 when a history-list record of the account has a flag of mask, else 0. */
TRELLIS_API int32_t TRELLIS_CALL IsSupportedAgreementAccount(const char* account, uint32_t mask);
/* 1 when the account is marked as a cell-phone account, else 0. */
TRELLIS_API int32_t TRELLIS_CALL IsCellPhoneAccount(const char* account);
/* 1 when any account is a cell-phone account, else 0. */
TRELLIS_API int32_t TRELLIS_CALL HasCellPhoneAccount(void);
/* 1 when the login marked the customer as holding an Orb account, else 0. */
TRELLIS_API int32_t TRELLIS_CALL HasOrbAccount(void);
/* Account block (31 bytes an entry: 11 number, 20 name; blank-filled, last
 * byte NUL) of the non-trust accounts; returns the number of entries. */
TRELLIS_API int32_t TRELLIS_CALL GetAccounts(char* out, int32_t size);
/* Account block of the history list, trust accounts included. */
TRELLIS_API int32_t TRELLIS_CALL GetAccountsWithTrust(char* out, int32_t size);
/* Account block of the whole account list. */
TRELLIS_API int32_t TRELLIS_CALL GetAccountsAll(char* out, int32_t size);

/* Brings the account to the front, registering it when new; 1. */
TRELLIS_API int32_t TRELLIS_CALL AddAccount(const char* account, const char* password);
/* Registers a staff-entered account in front, replacing a duplicate; 1. */
TRELLIS_API int32_t TRELLIS_CALL AddAccountEmpl(const char* account, const char* name,
                                                const char* productCode, const char* productName,
                                                const char* branchCode, const char* branchName);
/* Brings the account to the front or registers it with a name; 1. */
TRELLIS_API int32_t TRELLIS_CALL AddAccountWithName(const char* account, const char* password,
                                                    const char* name);
/* As AddAccountWithName, with product, branch and trade kind; 1. */
TRELLIS_API int32_t TRELLIS_CALL AddAccountEx(const char* account, const char* password,
                                              const char* name, const char* productCode,
                                              const char* branchCode, int32_t kind);
/* Marks the account as trust, registering it at the end when new; 1. */
TRELLIS_API int32_t TRELLIS_CALL AddTrustAccount(const char* account, const char* password,
                                                 const char* name);
/* Same as AddTrustAccount; 1. */
TRELLIS_API int32_t TRELLIS_CALL AddTrustAccount2(const char* account, const char* password,
                                                  const char* name);
/* As AddTrustAccount, with product, branch/Orb account and trade kind; 1. */
TRELLIS_API int32_t TRELLIS_CALL AddTrustAccount3(const char* account, const char* password,
                                                  const char* name, const char* productCode,
                                                  const char* branchAccount, int32_t kind);
/* Deletes the account; 1, or 0 when no account matches. */
TRELLIS_API int32_t TRELLIS_CALL DeleteAccount(const char* account);
/* Deletes every account; 1. */
TRELLIS_API int32_t TRELLIS_CALL RemoveAllAccount(void);
/* Takes the account off the session's internal-account list. */
TRELLIS_API void TRELLIS_CALL AddIntAccount(const char* account);
/* Copies the internal accounts (11 bytes each, no separator; out holds at
 * least 55 bytes); returns their number. */
TRELLIS_API int32_t TRELLIS_CALL GetIntAccountInfo(char* out);

/* Sets the path of the account list file (at most 259 bytes kept). */
TRELLIS_API void TRELLIS_CALL SetAccountListInfoPath(const char* path);
/* Marks the lists as saved by the login and fills the fixed and history lists. */
TRELLIS_API void TRELLIS_CALL SaveUserAccounts(void);
/* Orders and marks the accounts from the account list file, rebuilds the lists. */
TRELLIS_API void TRELLIS_CALL ListingUserAccounts(void);
/* Sorts a list by history place, stable. */
TRELLIS_API void TRELLIS_CALL SortAccountHistoryOrder(TrellisAccountList* list);
/* Writes the history list as the use history into the user settings file. */
TRELLIS_API void TRELLIS_CALL SaveCurrentAccountsList(void);
/* Account block of the fixed list (HTS mode only; -1 otherwise). */
TRELLIS_API int32_t TRELLIS_CALL GetFixedAccountList(char* out, int32_t size);

/* ==== Security services ==================================================== */
/* (section: security) */

/* Encrypts up to 16 bytes of text into a 32-character hex token; writes exactly 32 bytes, no terminator; 32 or -1. */
TRELLIS_API int32_t TRELLIS_CALL Encrypt_KisaSeed(const char* plain, char* out);
/* Decrypts a token of up to 32 hex digits into 16 bytes (trailing spaces cut); 16, -1 (empty) or 0 (too long). */
TRELLIS_API int32_t TRELLIS_CALL Decrypt_KisaSeed(const char* token, char* out);
/* 1 when the session's server-environment field begins with "PROD", else 0. */
TRELLIS_API int32_t TRELLIS_CALL IsProdServer(void);
/* Overwrites a regular file three times (flushed each pass) and deletes it; 1 on success, else 0. */
TRELLIS_API int32_t TRELLIS_CALL SecureErase(const char* path);
/* 1 when a known remote-control program (TeamViewer, WinVNC, RVAgent) is running, else 0. */
TRELLIS_API int32_t TRELLIS_CALL CheckRemoteControlProcess(void);
/* Hands the document text to the protection program "ZeradODE.exe" of the run path, waiting at most 30 s; always 0. */
TRELLIS_API int32_t TRELLIS_CALL EncryptDRM(const char* document);
/* The order-password lock count of the session; logs the read. */
TRELLIS_API int32_t TRELLIS_CALL GetOrderPwdLockCount(void);
/* Stores the order-password lock count (two characters, "%2d"); logs the change. */
TRELLIS_API void TRELLIS_CALL SetOrderPwdLockCount(int32_t count);
/* The maximum order-password lock count: 5. */
TRELLIS_API int32_t TRELLIS_CALL GetMaxLockCount(void);
/* Appends a line with the first min(length, 1023) bytes of message to "\Errors\LockLog.dat" under the run path. */
TRELLIS_API void TRELLIS_CALL SaveLogFile(const char* message, uint32_t length);
/* 1 when the keyword's "CHECK_KEYWORD" entry of "\system\appdata.ini" is "all" or lists the host IP, else 0. */
TRELLIS_API int32_t TRELLIS_CALL IsIniCheck(const char* keyword);

/* ==== Screen bookkeeping =================================================== */
/* (section: bookkeeping) */

/* Open form list: screens report opens and closes under their 8-character
 * screen number; each record keeps the open count and the seconds open. */

/* A screen was opened (exactly 8 characters; anything else is ignored). */
TRELLIS_API void TRELLIS_CALL AddOpenFormScreenList(const char* screen);
/* A screen was closed: adds the whole seconds since its open, plus 1. */
TRELLIS_API void TRELLIS_CALL SetCloseOpenForm(const char* screen);
/* The number of records in the open form list. */
TRELLIS_API int32_t TRELLIS_CALL GetOpenFormListCount(void);
/* Copies record `index`: 8-byte screen number (no terminator), open count, open seconds. */
TRELLIS_API void TRELLIS_CALL GetOpenFormInfoByIndex(int32_t index, char* screen, int32_t* count,
                                                     int32_t* seconds);
/* Packs 11-byte entries (screen number + 3-digit open count, 999 at most), no terminator. */
TRELLIS_API void TRELLIS_CALL GetOpenFormScreenList(char* buffer, int32_t size);
/* Empties the open form list. */
TRELLIS_API void TRELLIS_CALL ClearOpenFormList(void);

/* TR call counter: requests per TR code (first 5 bytes) and screen (first 8). */

/* Counts one request; returns the pair's count after it. */
TRELLIS_API uint32_t TRELLIS_CALL IncTrCallCount(const char* trCode, const char* screen);
/* Copies up to `size` bytes of the sorted report, lines "%-5s %-8s %8u\n", no
 * terminator; returns the whole report's length. The first argument is unused. */
TRELLIS_API int32_t TRELLIS_CALL GetTrCallCount(int32_t unused, char* buffer, int32_t size);

/* Overseas service online check: the online markets as three-letter codes. */

/* Upper-cases `list` in place and keeps its first 299 characters; the number kept. */
TRELLIS_API int32_t TRELLIS_CALL SetYRDOnline(char* list);
/* Copies min(count, length) characters of the list and a terminator; the number
 * copied (0 for a negative count). The buffer must hold count + 1 bytes. */
TRELLIS_API int32_t TRELLIS_CALL GetYRDOnline(char* buffer, int32_t count);
/* 1 when the market of the overseas item code is online, else 0. */
TRELLIS_API int32_t TRELLIS_CALL CheckYRDOnline(const char* itemCode);

#endif /* TRELLIS_TRELLIS_H */
