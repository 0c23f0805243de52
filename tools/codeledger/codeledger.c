/*
 * The reference item-master library ("CodeLedger") used by the tests and the
 * demo in place of the trading client's own. It answers the three questions
 * Trellis asks from a small text file, "itemmaster.txt", kept in the same
 * folder as the library file itself.
 *
 * itemmaster.txt: one item a line, three fields separated by blanks:
 *   code  item-type  exchange
 * The item type is one character; the exchange is a three-character code or
 * "-" for none. Blank lines and lines starting with '#' are skipped. Codes
 * compare exactly (byte for byte).
 *
 * The file is read on every call: the library is loaded for one request and
 * released right after, so there is nothing to gain from keeping it.
 */
#if !defined(_WIN32) && !defined(_GNU_SOURCE)
#define _GNU_SOURCE
#endif

#include <stdio.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#define LEDGER_API __declspec(dllexport)
#define LEDGER_CALL __cdecl
#else
#include <dlfcn.h>
#define LEDGER_API __attribute__((visibility("default")))
#define LEDGER_CALL
#endif

#define LEDGER_PATH_MAX 4096
#define LEDGER_CODE_MAX 64

struct ledger_item {
    char code[LEDGER_CODE_MAX];
    char type;
    char exchange[4];
};

/* The path of the item master file: the folder of this library's own file,
 * then "itemmaster.txt". Returns 0 when the library's file is unknown. */
static int master_path(char* out, size_t size) {
    char self[LEDGER_PATH_MAX];
    size_t len;
    char* cut;
#if defined(_WIN32)
    HMODULE module = NULL;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            (LPCSTR)(void*)&master_path, &module))
        return 0;
    if (GetModuleFileNameA(module, self, sizeof self) == 0) return 0;
    self[sizeof self - 1] = '\0';
#else
    Dl_info info;
    if (dladdr((void*)&master_path, &info) == 0 || info.dli_fname == NULL) return 0;
    len = strlen(info.dli_fname);
    if (len >= sizeof self) return 0;
    memcpy(self, info.dli_fname, len + 1);
#endif
    cut = strrchr(self, '/');
#if defined(_WIN32)
    {
        char* back = strrchr(self, '\\');
        if (back != NULL && (cut == NULL || back > cut)) cut = back;
    }
#endif
    if (cut == NULL) {
        self[0] = '.';
        self[1] = '\0';
    } else {
        *cut = '\0';
    }
    len = strlen(self);
    if (len + sizeof "/itemmaster.txt" > size) return 0;
    memcpy(out, self, len);
    memcpy(out + len, "/itemmaster.txt", sizeof "/itemmaster.txt");
    return 1;
}

/* Finds a code in the item master; 1 and the item when listed. */
static int find_item(const char* code, struct ledger_item* item) {
    char path[LEDGER_PATH_MAX];
    char line[256];
    FILE* file;
    int found = 0;

    if (code == NULL || !master_path(path, sizeof path)) return 0;
    file = fopen(path, "r");
    if (file == NULL) return 0;
    while (!found && fgets(line, sizeof line, file) != NULL) {
        char c[LEDGER_CODE_MAX], type[8], exchange[8];
        if (line[0] == '#') continue;
        if (sscanf(line, "%63s %7s %7s", c, type, exchange) != 3) continue;
        if (strcmp(c, code) != 0) continue;
        memcpy(item->code, c, sizeof c);
        item->type = type[0];
        memset(item->exchange, 0, sizeof item->exchange);
        if (strcmp(exchange, "-") != 0) memcpy(item->exchange, exchange, 3);
        found = 1;
    }
    fclose(file);
    return found;
}

/* The item type of a code; 0 when the code is not listed. */
LEDGER_API int LEDGER_CALL GetItemType(const char* code) {
    struct ledger_item item;
    return find_item(code, &item) ? (unsigned char)item.type : 0;
}

/* 1 when the code is listed in the item master, else 0. */
LEDGER_API int LEDGER_CALL IsExistStock(const char* code) {
    struct ledger_item item;
    return find_item(code, &item);
}

/* Writes the item's three-character exchange code into out (4 bytes, zeroed
 * by the caller) and returns 1; returns 0 and writes nothing when the code
 * is not listed or has no exchange. */
LEDGER_API int LEDGER_CALL GetExchangeCode(const char* code, char* out) {
    struct ledger_item item;
    if (out == NULL || !find_item(code, &item) || item.exchange[0] == '\0') return 0;
    memcpy(out, item.exchange, 3);
    return 1;
}
