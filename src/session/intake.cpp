#include "session/intake.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/install_files.h"

namespace trellis {

namespace L = layout;

namespace {

constexpr const char* kTickVariable = "TICK_COUNT_LOGIN";
// The variable is read into a 64-byte buffer: a longer value does not fit.
constexpr size_t kTickTextMax = 63;

}  // namespace

uint32_t Intake::parseTickText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFu) return 0;  // does not fit in 32 bits
    }
    return digits == 0 ? 0 : static_cast<uint32_t>(v);
}

uint32_t Intake::fillEntriesFromOlderRecord(const uint8_t* record, uint8_t* block) {
    std::memset(block + L::kAccountArea.offset, 0, L::kAccountArea.width);
    uint32_t count = static_cast<uint32_t>(
        parseDigits(record + L::kAccountCount.offset, L::kAccountCount.width));
    if (count > L::kMaxEntries) count = L::kMaxEntries;
    uint32_t filled = 0;
    for (uint32_t n = 0; n < count; ++n) {
        bool inside = true;
        for (const L::OlderArray& a : L::kOlderArrays)
            if (a.recordOffset + a.entryField.width * (n + 1) > L::kRecordV1Size) inside = false;
        if (!inside) break;  // the arrays only grow further out with n
        uint8_t* entry = block + L::kAccountArea.offset + L::kEntrySize * n;
        for (const L::OlderArray& a : L::kOlderArrays)
            std::memcpy(entry + a.entryField.offset,
                        record + a.recordOffset + a.entryField.width * n, a.entryField.width);
        ++filled;
    }
    return filled;
}

int32_t Intake::SetSharedMemDataV2(const uint8_t* record) {
    if (record == nullptr) return 0;
    session_.loadRecord(record, L::kBlockSize);

    // The baseline is the tick count of the moment of login: the login
    // process may hand it over in the environment; it is taken once.
    uint32_t baseline = platform_.tickCount();
    std::string text;
    if (platform_.getEnv(kTickVariable, text) && text.size() <= kTickTextMax) {
        if (uint32_t tick = parseTickText(text); tick != 0) {
            baseline = tick;
            platform_.setEnv(kTickVariable, "");
        }
    }
    session_.startClock(baseline);
    session_.takeLoginFlags();
    return startUp();
}

int32_t Intake::SetSharedMemData(const uint8_t* record) {
    if (record == nullptr) return 0;
    uint8_t* block = session_.loadRecord(record, L::kRecordV1Size);

    // Make the count tell how many entries the account area really holds,
    // so that start-up never builds accounts from empty entries.
    const uint32_t filled = fillEntriesFromOlderRecord(record, block);
    if (static_cast<uint32_t>(
            parseDigits(block + L::kAccountCount.offset, L::kAccountCount.width)) != filled) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(filled));
        std::memcpy(block + L::kAccountCount.offset, digits, L::kAccountCount.width);
    }
    // The record ends inside the certificate DN; its tail still holds what an
    // earlier start-up scrambled, so clear it before scrambling again.
    std::memset(block + L::kRecordV1Size, 0,
                L::kCertDn.offset + L::kCertDn.width - L::kRecordV1Size);

    // The older login clears both paths and the PBPR state; the staff and
    // agreement flags stay as they were.
    session_.SetRunPath("");
    session_.SetCommonPath("");
    session_.SetPbprState(0);
    session_.startClock(platform_.tickCount());
    return startUp();
}

int32_t Intake::startUp() {
    // Without a run path the file is looked for at the root of the current
    // drive; a path too long to open leaves the flag at its default.
    std::string envSet;
    const bool named = install::path(install::File::kUserSettings, session_.runPath(), envSet);
    session_.setTrace(named ? platform_.iniGetInt("LINKDATA", "TRACE", -1, envSet.c_str()) : -1);
    if (!session_.hasBlock()) return 0;

    accounts_.rebuildFromLogin();

    session_.scrambleCredentials();
    std::memset(session_.field(L::kAccountArea), 0, L::kAccountArea.width);
    return 1;
}

}  // namespace trellis
