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

#if defined(_WIN32)
#  define TRELLIS_CALL __cdecl
#  if defined(TRELLIS_BUILDING_LIBRARY)
#    define TRELLIS_EXPORT __declspec(dllexport)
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
    int32_t tag;                            /* caller's tag, stored and listed */
    int32_t mode;                           /* look-up: 2 = take; release: bit 0 = remove */
    uint32_t stamp;                         /* tick count of the last store */
    uint8_t reserved[8];                    /* carried, never interpreted */
    char key[TRELLIS_LINK_KEY_SIZE];        /* NUL-terminated key name */
    char value[TRELLIS_LINK_VALUE_SIZE];    /* NUL-terminated value text */
} TrellisLinkDataItem;

TRELLIS_STATIC_ASSERT(sizeof(TrellisLinkDataItem) == TRELLIS_LINK_ITEM_SIZE, "link data item is 276 bytes");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, tag) == 0, "tag at 0");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, mode) == 4, "mode at 4");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, stamp) == 8, "stamp at 8");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, reserved) == 12, "reserved at 12");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, key) == 20, "key at 20");
TRELLIS_STATIC_ASSERT(offsetof(TrellisLinkDataItem, value) == 148, "value at 148");

/* ==== Login intake ========================================================= */
/* (section: intake) */

/* ==== Profile accessors and flags ========================================== */
/* (section: profile) */

/* ==== Credentials ========================================================== */
/* (section: credentials) */

/* ==== Host clock =========================================================== */
/* (section: clock) */

/* ==== Link data ============================================================ */
/* (section: linkdata) */

/* ==== Accounts ============================================================= */
/* (section: accounts) */

/* ==== Security services ==================================================== */
/* (section: security) */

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
TRELLIS_API void TRELLIS_CALL GetOpenFormInfoByIndex(int32_t index, char* screen, int32_t* count, int32_t* seconds);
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
