// Security services: SEED tokens, secure erase, remote-control check and DRM
// hand-over, order-password lock counter and log, server keyword check.
//
// Each public member function is the body of the export of the same name;
// the null checks and size rules live here. Session data is read from the
// session block's fields; before the first login intake there is no block
// and every service answers its "nothing known" result (see each function).
#pragma once

#include <cstdint>
#include <string>

#include "common/install_files.h"
#include "platform/platform.h"
#include "session/session.h"

namespace trellis {

// Settings of the security services, fixed when the module is built.
struct SecurityOptions {
    // How long EncryptDRM waits for the protection program.
    uint32_t drmWaitMs = 30000;
};

class Security {
public:
    // The built-in SEED keys, used when the settings file does not hold a
    // valid key of its own (section "SEED" of "\system\appdata.ini").
    static constexpr char kDefaultProdKey[] = "Q4ZT8NVB2XLM5RC1";
    static constexpr char kDefaultDevKey[] = "H7PKD3WY9GJ6EF0S";
    static constexpr int32_t kMaxLockCount = 5;

    Security(Platform& platform, Session& session, const SecurityOptions& options = {})
        : platform_(platform), session_(session), drmWaitMs_(options.drmWaitMs) {}

    // ---- SEED tokens (seed_tokens.cpp)
    // Encrypts up to 16 bytes of text into a 32-character hexadecimal token
    // written to out (exactly 32 bytes, no terminator). 32, or -1 for an
    // empty, too long or null input or a null output buffer.
    int32_t Encrypt_KisaSeed(const char* plain, char* out);
    // Decrypts a token into out (16 bytes, trailing spaces cut). 16; -1 for an
    // empty or null input or a null output buffer; 0 for a token longer than
    // 32 characters. On failure out is untouched.
    int32_t Decrypt_KisaSeed(const char* token, char* out);
    // 1 when the session's server-environment field begins with "PROD";
    // 0 otherwise and before the first intake.
    int32_t IsProdServer();

    // ---- secure erase (secure_erase.cpp)
    // Overwrites a regular file three times (zeros, ones, random capital
    // letters), flushing each pass to disk, then deletes it. 1 on success,
    // 0 in every other case (with a debug line saying why).
    int32_t SecureErase(const char* path);

    // ---- processes (processes.cpp)
    // 1 when a known remote-control program runs on this machine, else 0.
    int32_t CheckRemoteControlProcess();
    // Starts the protection program "ZeradODE.exe" of the run directory with
    // the one argument "E?<document>?<team code>?<employee number>" and waits
    // for it at most SecurityOptions::drmWaitMs (30 seconds). Always 0.
    int32_t EncryptDRM(const char* document);

    // ---- order-password lock count and lock log (lock_log.cpp)
    // The count held in the session block; every call logs one line. Before
    // the first intake: 0, nothing changed, nothing logged.
    int32_t GetOrderPwdLockCount();
    void SetOrderPwdLockCount(int32_t count);
    int32_t GetMaxLockCount() { return kMaxLockCount; }
    // Appends one line to "\Errors\LockLog.dat" under the run path with the
    // first min(length, 1023) bytes of message (up to its first zero byte).
    void SaveLogFile(const char* message, uint32_t length);

    // ---- server keyword check (keyword_check.cpp)
    // 1 when the keyword's value in section "CHECK_KEYWORD" of
    // "\system\appdata.ini" is "all" or lists the session's host IP.
    int32_t IsIniCheck(const char* keyword);

private:
    // The path of an installation file below the run path, or false when
    // the run path is empty or the path would be too long to open
    // (install::path).
    bool installPath(install::File file, std::string& path) const;
    // The text a session getter leaves in a buffer of size bytes (the size
    // argument); empty when the getter gives nothing or cannot answer.
    std::string sessionText(int32_t (Session::*getter)(char*, uint32_t), uint32_t size) const;
    // The 16 key bytes for the current server.
    void seedKey(uint8_t key[16]);
    // Sends line to the debug output, then, as a line of its own, the
    // reason of the platform call that has just failed, when one was kept.
    void debugFailure(const char* line);

    Platform& platform_;
    Session& session_;
    const uint32_t drmWaitMs_;
    // The count text: the two characters of the last read or set count,
    // always followed by a zero byte.
    char countText_[3] = {};
};

}  // namespace trellis
