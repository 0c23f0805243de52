/*
 * Stand-in for the client's protection program on Windows, where the sample
 * installation's ZeradODE.exe (a shell script) cannot run. EncryptDRM starts
 *   <run path>\ZeradODE.exe E?<document>?<team code>?<employee number>
 * and waits for it; this one only records the command line it was given:
 * "ZeradODE.exe " and its arguments joined by blanks, one line appended to
 * ZeradODE.log in the program's own folder (as the script does).
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    char path[MAX_PATH + 16];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    char* cut;
    FILE* log;
    int i;
    if (n == 0 || n >= MAX_PATH) return 1;
    cut = strrchr(path, '\\');
    if (cut == NULL) return 1;
    strcpy(cut + 1, "ZeradODE.log");
    log = fopen(path, "ab");
    if (log == NULL) return 1;
    fputs("ZeradODE.exe ", log);
    for (i = 1; i < argc; ++i) {
        if (i > 1) fputc(' ', log);
        fputs(argv[i], log);
    }
    fputc('\n', log);
    return fclose(log) == 0 ? 0 : 1;
}
