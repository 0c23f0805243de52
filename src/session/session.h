// The session: the session block of the process, the clock base and the
// process-wide flags and paths. Other subsystems reach session fields through
// the accessors below (named as the exports) or through field() with a field
// of the layout table.
//
// Before the first intake there is no session block: accessors of block
// fields then answer 0 or an empty text and their setters do nothing (return
// 0), except IsPinPadTerm (0) and the host date and time, which answer from
// the PC clock. Process-wide flags, paths and the overseas quote text work at
// any time.
#pragma once

#include <cstdint>
#include <memory>

#include "common/fields.h"
#include "platform/platform.h"
#include "session/layout.h"
#include "trellis/trellis.h"

namespace trellis {

// The clock base set at intake: tick-count baseline and host time of day.
struct ClockBase {
    uint32_t baseline = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// Process-wide flags outside the session block.
struct SessionFlags {
    int32_t hts = 0;
    int32_t smart = 0;
    int32_t systemType = 1;
    int32_t modal = 0;
    int32_t pbpr = 0;
    int32_t staff = 0;
    int32_t agreement = 0;
    int32_t cti = 0;
    int32_t moto = 0;
    int32_t likeSearch = 0;
    int32_t onlyForInquiry = 0;
    int32_t trace = -1;  // link data trace, read at start-up
};

// The session's plain accessor pairs, each named as its exports:
// X(kind, getter, setter, where).
// - TEXT: a fixed-width text field of the block, `where` its layout field.
//   The getter copies at most size bytes of the field and cuts trailing
//   blanks; the setter clears the field and copies at most its width.
// - FLAG: a process-wide flag, `where` its member of SessionFlags.
#define TRELLIS_SESSION_ACCESSORS(X) \
    X(TEXT, GetEmployeeNum, SetEmployeeNum, kEmployeeNum) \
    X(TEXT, GetHtsID, SetHtsID, kHtsId) \
    X(TEXT, GetTeamCode, SetTeamCode, kTeamCode) \
    X(TEXT, GetTermID, SetTermID, kTermId) \
    X(TEXT, GetUserGroup, SetUserGroup, kUserGroup) \
    X(TEXT, GetTeamPosition, SetTeamPosition, kTeamPosition) \
    X(TEXT, GetTermTeamCode, SetTermTeamCode, kTermTeamCode) \
    X(TEXT, GetOperTeamCode, SetOperTeamCode, kOperTeamCode) \
    X(TEXT, GetMomTeamCode, SetMomTeamCode, kMomTeamCode) \
    X(TEXT, GetHostIP, SetHostIP, kHostIp) \
    X(FLAG, IsHTS, SetHTS, hts) \
    X(FLAG, IsSMART, SetSMART, smart) \
    X(FLAG, GetSystemType, SetSystemType, systemType) \
    X(FLAG, IsInModalState, SetModalState, modal) \
    X(FLAG, GetPbprState, SetPbprState, pbpr) \
    X(FLAG, IsAgreementSmitOrder, SetAgreementSmitOrder, agreement) \
    X(FLAG, IsCtiSystem, SetCtiSystemFlag, cti) \
    X(FLAG, GetIsMoto, SetIsMoto, moto)

class Session {
public:
    static constexpr uint32_t kPathSize = 260;
    static constexpr uint32_t kOverseaSiseInqMax = 32;

    explicit Session(Platform& platform) : platform_(platform) {}

    Platform& platform() { return platform_; }

    // The session block, or null before the first intake.
    const uint8_t* block() const { return block_.get(); }
    bool hasBlock() const { return block_ != nullptr; }
    void freeBlock() { block_.reset(); }

    // The bytes of a field of the block, or null before the first intake.
    uint8_t* field(FieldSpec f) { return block_ ? block_.get() + f.offset : nullptr; }
    const uint8_t* field(FieldSpec f) const { return block_ ? block_.get() + f.offset : nullptr; }

    const ClockBase& clock() const { return clock_; }
    const SessionFlags& flags() const { return flags_; }

    // Run path and common path: at most 259 characters, NUL-terminated.
    const char* runPath() const { return runPath_; }
    const char* commonPath() const { return commonPath_; }

    // ---- what a login intake sets -------------------------------------------
    // Copies the first size bytes of a login record over the session block,
    // which is made zero-filled on first use and never reallocated. Returns
    // the block, for the intake to complete.
    uint8_t* loadRecord(const uint8_t* record, uint32_t size);
    // Starts the clock base: the tick-count baseline and the hour, minute and
    // second from the hhmmss digits of the host time field (a non-numeric
    // pair gives 0).
    void startClock(uint32_t baseline);
    // The flags a full record brings: staff and agreement from their bytes of
    // the block; the PBPR state starts at 0.
    void takeLoginFlags();
    // The link data trace setting (1: trace every store).
    void setTrace(int32_t trace) { flags_.trace = trace; }

    // ---- profile: the plain accessor pairs of the table above ------------
#define TRELLIS_SESSION_TEXT(get, set, field) \
    int32_t get(char* buf, uint32_t size); \
    int32_t set(const char* value);
#define TRELLIS_SESSION_FLAG(get, set, member) \
    int32_t get() { return flags_.member; } \
    void set(int32_t v) { flags_.member = v; }
#define TRELLIS_SESSION_DECLARE(kind, get, set, where) TRELLIS_SESSION_##kind(get, set, where)
    TRELLIS_SESSION_ACCESSORS(TRELLIS_SESSION_DECLARE)
#undef TRELLIS_SESSION_DECLARE
#undef TRELLIS_SESSION_FLAG
#undef TRELLIS_SESSION_TEXT

    // ---- profile: other text fields ---------------------------------------
    // Copies all 32 bytes of the host IP field unchanged; 1, or 0 before intake.
    int32_t GetServerName(char* buf);

    // ---- profile: one-character fields and flag groups --------------------
    int32_t GetUserType();
    int32_t SetUserType(int32_t type);
    int32_t GetClientGrade();
    int32_t GetUserGrade();
    int32_t SetUserGrade(int32_t grade);
    int32_t GetBankType();
    int32_t SetBankType(int32_t yes);
    int32_t IsAutoJumun();
    int32_t SetAutoJumun(int32_t on);
    int32_t IsPinPadTerm();
    void SetPinPadTerm(int32_t on);
    int32_t IsMandateAccount();
    int32_t IsThreeOutAccount();
    int32_t IsCorporation();
    int32_t IsRegisteredPC();
    char GetUserOverseaLoginStatus();
    void SetUserOverseaLoginStatus(char status);
    // Copies etc info block `kind` (1 to 4) unchanged, without a terminator.
    void GetLoginEtcInfo(char* buf, int32_t kind);
    int32_t GetAccountCloud();
    void SetAccountCloud(int32_t mode);
    int32_t GetMyStockCloud();
    void SetMyStockCloud(int32_t mode);

    // ---- profile: other process-wide flags ---------------------------------
    int32_t IsStaffUser() { return flags_.staff; }
    int32_t GetIsLikeSearch() { return flags_.likeSearch; }
    // Stores the flag and records the choice in the user's EnvSet.ini.
    void SetIsLikeSearch(int32_t v);

    // ---- profile: paths and the overseas quote text -----------------------
    // The getters set all size bytes of the buffer (its size, as the caller
    // promises) to zero, then copy at most size - 1 bytes of the text.
    int32_t SetRunPath(const char* path);
    int32_t GetRunPath(char* buf, uint32_t size);
    int32_t SetCommonPath(const char* path);
    int32_t GetCommonPath(char* buf, uint32_t size);
    int32_t SetOverseaSiseInq(const char* text);
    int32_t GetOverseaSiseInq(char* buf, uint32_t size);

    // ---- credentials ------------------------------------------------------
    int32_t GetUserPassword(char* buf, uint32_t size);
    int32_t SetUserPassword(const char* value);  // only while empty, else -1
    int32_t GetOrderPassword(char* buf, uint32_t size);
    int32_t SetOrderPassword(const char* value);  // only while empty, else -1
    int32_t GetJuminNum(char* buf, uint32_t size);
    int32_t SetJuminNum(const char* value);
    int32_t GetJuminNumForInquiry(char* buf, uint32_t size);
    int32_t GetUserIDName(char* buf, uint32_t size);
    int32_t SetUserIDName(const char* value);
    int32_t GetCertPassword(char* buf, uint32_t size);
    // Copies and unscrambles all 256 bytes of the certificate DN, no trim.
    void GetCertDnInfo(char* buf);
    int32_t GetHashUserPassword(char* buf, uint32_t size);
    int32_t SetUserHashPassword(const char* value);  // only while empty, else -1
    // Sets all size bytes of the buffer to zero, then copies as GetHashUserPassword.
    int32_t GetHashOrderPassword(char* buf, uint32_t size);
    int32_t GetOrderPasswordLen();
    void SetOnlyForInquiry(int32_t v) { flags_.onlyForInquiry = v; }
    // Scrambles the credential fields of the block in place (end of start-up).
    void scrambleCredentials();

    // ---- host clock -------------------------------------------------------
    int32_t GetHostDate(char* buf, uint32_t size);
    int32_t SetHostDate(const char* text);
    int32_t GetHostTime(char* buf, uint32_t size);
    int32_t SetHostTime(const char* text);
    // The current host time (link data key "BP_CURR_TIME"): six digits hhmmss
    // written into the item's value; 1, or 0 for a null item. When the PC
    // clock is to answer and the local time cannot be had, -1 and the value
    // is left as it was.
    int32_t CurrentHostTime(TrellisLinkDataItem* item);
    // The size argument bounds the copy; the field is copied as it is,
    // without a terminator.
    void GetLastLoginDate(char* buf, uint32_t size);
    void GetLastLoginTime(char* buf, uint32_t size);
    // The second argument is accepted and ignored.
    void SetLastLoginDate(const char* text, uint32_t unused);
    void SetLastLoginTime(const char* text, uint32_t unused);

private:
    // Sets the clock base's hour, minute and second from the host time field.
    void takeBaseTimeFromBlock();

    // The fixed-width getter and setter of a block field, with the
    // before-intake and null-argument rules.
    int32_t getText(FieldSpec f, char* buf, uint32_t size) const;
    int32_t setText(FieldSpec f, const char* value);
    // The getter of a scrambled field: copy, unscramble, trim.
    int32_t getScrambled(FieldSpec f, char* buf, uint32_t size) const;
    // The setter of a password that only fills an empty field.
    int32_t setWhileEmpty(FieldSpec f, const char* value, bool scrambled);
    // The byte of a one-character field, or 0 before intake.
    char byteOf(FieldSpec f) const;
    // Stores the byte of a one-character field: 1, or 0 before intake.
    int32_t setByte(FieldSpec f, char c);
    // "USE_PC_TIME" from CommData.ini beside the host program, read each call.
    bool usePcTime();
    // Copies a PC clock text (strftime format) into buf, at most size bytes;
    // 0 and nothing written when the local time cannot be had.
    int32_t pcClockText(const char* format, char* buf, uint32_t size);

    Platform& platform_;
    std::unique_ptr<uint8_t[]> block_;
    ClockBase clock_;
    SessionFlags flags_;
    char runPath_[kPathSize] = {};
    char commonPath_[kPathSize] = {};
    char overseaSiseInq_[kOverseaSiseInqMax + 1] = {};
};

}  // namespace trellis
