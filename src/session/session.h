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

class Session {
public:
    static constexpr uint32_t kPathSize = 260;
    static constexpr uint32_t kOverseaSiseInqMax = 32;

    explicit Session(Platform& platform) : platform_(platform) {}

    Platform& platform() { return platform_; }

    // The session block, or null before the first intake.
    uint8_t* block() { return block_.get(); }
    const uint8_t* block() const { return block_.get(); }
    bool hasBlock() const { return block_ != nullptr; }
    // Creates the zero-filled block on first use; never reallocates it.
    uint8_t* ensureBlock();
    void freeBlock() { block_.reset(); }

    // The bytes of a field of the block, or null before the first intake.
    uint8_t* field(FieldSpec f) { return block_ ? block_.get() + f.offset : nullptr; }
    const uint8_t* field(FieldSpec f) const { return block_ ? block_.get() + f.offset : nullptr; }

    ClockBase& clock() { return clock_; }
    SessionFlags& flags() { return flags_; }

    // Run path and common path: at most 259 characters, NUL-terminated.
    const char* runPath() const { return runPath_; }
    char* runPathBuffer() { return runPath_; }
    const char* commonPath() const { return commonPath_; }
    char* commonPathBuffer() { return commonPath_; }

    // Sets the clock base's hour, minute and second from the hhmmss digits of
    // the host time field (a non-numeric pair gives 0).
    void takeBaseTimeFromBlock();

    // ---- profile: fixed-width text fields --------------------------------
    int32_t GetEmployeeNum(char* buf, uint32_t size);
    int32_t SetEmployeeNum(const char* value);
    int32_t GetHtsID(char* buf, uint32_t size);
    int32_t SetHtsID(const char* value);
    int32_t GetTeamCode(char* buf, uint32_t size);
    int32_t SetTeamCode(const char* value);
    int32_t GetTermID(char* buf, uint32_t size);
    int32_t SetTermID(const char* value);
    int32_t GetUserGroup(char* buf, uint32_t size);
    int32_t SetUserGroup(const char* value);
    int32_t GetTeamPosition(char* buf, uint32_t size);
    int32_t SetTeamPosition(const char* value);
    int32_t GetTermTeamCode(char* buf, uint32_t size);
    int32_t SetTermTeamCode(const char* value);
    int32_t GetOperTeamCode(char* buf, uint32_t size);
    int32_t SetOperTeamCode(const char* value);
    int32_t GetMomTeamCode(char* buf, uint32_t size);
    int32_t SetMomTeamCode(const char* value);
    int32_t GetHostIP(char* buf, uint32_t size);
    int32_t SetHostIP(const char* value);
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

    // ---- profile: process-wide flags --------------------------------------
    int32_t IsHTS() { return flags_.hts; }
    void SetHTS(int32_t v) { flags_.hts = v; }
    int32_t IsSMART() { return flags_.smart; }
    void SetSMART(int32_t v) { flags_.smart = v; }
    int32_t GetSystemType() { return flags_.systemType; }
    void SetSystemType(int32_t v) { flags_.systemType = v; }
    int32_t IsInModalState() { return flags_.modal; }
    void SetModalState(int32_t v) { flags_.modal = v; }
    int32_t GetPbprState() { return flags_.pbpr; }
    void SetPbprState(int32_t v) { flags_.pbpr = v; }
    int32_t IsStaffUser() { return flags_.staff; }
    int32_t IsAgreementSmitOrder() { return flags_.agreement; }
    void SetAgreementSmitOrder(int32_t v) { flags_.agreement = v; }
    int32_t IsCtiSystem() { return flags_.cti; }
    void SetCtiSystemFlag(int32_t v) { flags_.cti = v; }
    int32_t GetIsMoto() { return flags_.moto; }
    void SetIsMoto(int32_t v) { flags_.moto = v; }
    int32_t GetIsLikeSearch() { return flags_.likeSearch; }
    // Stores the flag and records the choice in the user's EnvSet.ini.
    void SetIsLikeSearch(int32_t v);

    // ---- profile: paths and the overseas quote text -----------------------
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
    void setByte(FieldSpec f, char c);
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
