// Login intake (full and older record) and session start-up: the copy into
// the session block, the clock base and "TICK_COUNT_LOGIN", the session
// flags, the older record's account arrays, the trace flag, the scramble and
// the clearing of the account area.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "session/intake.h"
#include "support/module_fixture.h"

namespace trellis::test {
namespace {

namespace L = layout;

// The credential fields that start-up scrambles.
const FieldSpec kScrambled[] = {L::kJuminNum,     L::kUserIdName, L::kOrderPassword,
                                L::kUserPassword, L::kCertDn,     L::kCertPassword};

// Half-open range: a field at offset 10 with width 4 covers offsets 10 to 13.
bool inside(uint32_t offset, FieldSpec f) {
    return offset >= f.offset && offset < f.offset + f.width;
}

// Each intake test runs against a fresh module and install from the fixture and reads the block
// raw through field() and block().
class IntakeTest : public ModuleTest {
protected:
    Session& session() { return module->session; }
    Intake& intake() { return module->intake; }
    std::string fieldBytes(FieldSpec f) {
        return std::string(reinterpret_cast<const char*>(session().field(f)), f.width);
    }
    // A record whose every byte outside the account area is set.
    static LoginRecord fullRecord(uint8_t seed) {
        // Every byte gets a printable character from '!' up to 'z'; with seed 1, offset 0 gets
        // '"'. The account count "000" and the time "101010" are written over the filler, so
        // start-up sees no accounts and a valid time.
        LoginRecord r;
        for (uint32_t i = 0; i < L::kBlockSize; ++i)
            r.setByte(i, static_cast<uint8_t>('!' + (i * 7 + seed) % 90));
        r.setText(L::kAccountCount, "000");
        r.setText(L::kHostTime, "101010");
        return r;
    }
};

// Each block byte must equal the record byte. Inside a credential field the byte is expected
// scrambled, and inside the account area it is expected to be 0.
TEST_F(IntakeTest, FullIntakeCopiesTheRecordIntoOneBlock) {
    LoginRecord r = fullRecord(1);
    EXPECT_EQ(intake().SetSharedMemDataV2(r.data()), 1);
    const uint8_t* block = session().block();
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < L::kBlockSize; ++i) {
        bool scrambledField = false;
        for (const FieldSpec& f : kScrambled) scrambledField |= inside(i, f);
        uint8_t expect = r.data()[i];
        // Each byte is scrambled on its own, so the expectation assumes the scramble of a byte
        // depends only on its value.
        if (scrambledField) scramble(&expect, 1);
        if (inside(i, L::kAccountArea)) expect = 0;  // consumed by start-up
        ASSERT_EQ(block[i], expect) << "offset " << i;
    }

    // A second intake reuses the block and replaces every byte of it.
    LoginRecord second;
    second.setText(L::kEmployeeNum, "E2");
    EXPECT_EQ(intake().SetSharedMemDataV2(second.data()), 1);
    // The block pointer stays the same across intakes.
    EXPECT_EQ(session().block(), block);
    for (uint32_t i = 0; i < L::kBlockSize; ++i) {
        // Only these two fields may hold non-zero bytes after an almost empty record.
        if (inside(i, L::kEmployeeNum) || inside(i, L::kAccountCount)) continue;
        ASSERT_EQ(block[i], 0) << "offset " << i;
    }
    // "E2" fills the first two bytes of the 8-byte field, and the other six are zero.
    EXPECT_EQ(fieldBytes(L::kEmployeeNum), std::string("E2\0\0\0\0\0\0", 8));
}

// A null record is refused by both intakes with 0, no block is made, and the trace flag stays at
// its default of -1.
TEST_F(IntakeTest, NullRecordDoesNothing) {
    EXPECT_EQ(intake().SetSharedMemDataV2(nullptr), 0);
    EXPECT_EQ(intake().SetSharedMemData(nullptr), 0);
    EXPECT_FALSE(session().hasBlock());
    EXPECT_EQ(session().flags().trace, -1);
}

// The variable is read as hex text. A usable non-zero value becomes the baseline and the variable
// is emptied; an unset variable, an empty one, or text that gives 0 leaves the baseline at the
// current tick and the variable as it was.
TEST_F(IntakeTest, TickCountLoginSetsTheBaselineOnce) {
    struct Case {
        std::optional<std::string> env;
        uint32_t baseline;                    // 0: the current tick count
        std::optional<std::string> envAfter;  // what the variable holds afterwards
    };
    // 63 zeros and a 1 make 64 characters, one more than the case with 62 zeros that still parses.
    const std::string tooLong = std::string(63, '0') + "1";  // 64 characters: does not fit
    const Case cases[] = {
        {"1A2B3C", 0x1A2B3C, ""},
        {"1a2b3c", 0x1A2B3C, ""},
        {"FFFFFFFF", 0xFFFFFFFFu, ""},
        {"0x10", 0x10, ""},
        {std::string(62, '0') + "1", 1, ""},  // 63 characters still fit
        {std::nullopt, 0, std::nullopt},
        {"", 0, ""},
        {"0", 0, "0"},
        {"zz", 0, "zz"},
        {"100000000", 0, "100000000"},  // more than 32 bits
        {tooLong, 0, tooLong},
    };
    for (const auto& c : cases) {
        // The environment and the tick are reset for each case, so no case sees what the previous
        // one consumed.
        platform.env.clear();
        if (c.env) platform.env["TICK_COUNT_LOGIN"] = *c.env;
        platform.tick = 777777;
        ASSERT_EQ(intake().SetSharedMemDataV2(LoginRecord().data()), 1);
        const std::string label = c.env ? '"' + *c.env + '"' : "unset";
        EXPECT_EQ(session().clock().baseline, c.baseline ? c.baseline : 777777u) << label;
        auto it = platform.env.find("TICK_COUNT_LOGIN");
        if (c.envAfter) {
            ASSERT_NE(it, platform.env.end()) << label;
            EXPECT_EQ(it->second, *c.envAfter) << label;
        } else {
            EXPECT_EQ(it, platform.env.end()) << label;
        }
    }
}

// The first intake takes 0x1A2B3C = 1715004 and empties the variable, so the second intake falls
// back to the current tick, 2000000.
TEST_F(IntakeTest, SecondIntakeAfterHandOverUsesTheCurrentTick) {
    platform.env["TICK_COUNT_LOGIN"] = "1A2B3C";
    ASSERT_EQ(intake().SetSharedMemDataV2(LoginRecord().data()), 1);
    EXPECT_EQ(session().clock().baseline, 1715004u);
    platform.tick = 2000000;
    ASSERT_EQ(intake().SetSharedMemDataV2(LoginRecord().data()), 1);
    EXPECT_EQ(session().clock().baseline, 2000000u);
}

// The older intake takes the current tick and leaves the variable untouched.
TEST_F(IntakeTest, OlderIntakeIgnoresTheEnvironment) {
    platform.env["TICK_COUNT_LOGIN"] = "1A2B3C";
    platform.tick = 4242;
    ASSERT_EQ(intake().SetSharedMemData(LoginRecord().data()), 1);
    EXPECT_EQ(session().clock().baseline, 4242u);
    EXPECT_EQ(platform.env["TICK_COUNT_LOGIN"], "1A2B3C");
}

// Both intakes take the clock base from the record's time: "07" gives 7, "x9" gives 0 because it
// is not a number, and "59" gives 59.
TEST_F(IntakeTest, ClockBaseTimeComesFromTheRecord) {
    for (bool older : {false, true}) {
        LoginRecord r;
        r.setText(L::kHostTime, "07x959");
        ASSERT_EQ(
            older ? intake().SetSharedMemData(r.data()) : intake().SetSharedMemDataV2(r.data()), 1);
        EXPECT_EQ(session().clock().hour, 7) << older;
        EXPECT_EQ(session().clock().minute, 0) << older;  // "x9" is not a number
        EXPECT_EQ(session().clock().second, 59) << older;
    }
}

// On the full intake, byte 1615 set to 'Y' gives IsAgreementSmitOrder 1, byte 1623 set to 'Y'
// gives IsStaffUser 1, and anything else gives 0; the PBPR state is reset to 0 either way.
TEST_F(IntakeTest, FullIntakeSetsAgreementAndStaffFlagsOlderKeepsThem) {
    LoginRecord r;
    r.setByte(1615, 'Y').setByte(1623, 'N');
    session().SetPbprState(5);
    ASSERT_EQ(intake().SetSharedMemDataV2(r.data()), 1);
    EXPECT_EQ(session().IsAgreementSmitOrder(), 1);
    EXPECT_EQ(session().IsStaffUser(), 0);
    EXPECT_EQ(session().GetPbprState(), 0);

    LoginRecord staff;
    staff.setByte(1623, 'Y');
    ASSERT_EQ(intake().SetSharedMemDataV2(staff.data()), 1);
    EXPECT_EQ(session().IsAgreementSmitOrder(), 0);
    EXPECT_EQ(session().IsStaffUser(), 1);

    // The older intake touches neither flag, but resets the PBPR state.
    session().SetAgreementSmitOrder(1);
    session().SetPbprState(3);
    ASSERT_EQ(intake().SetSharedMemData(LoginRecord().data()), 1);
    EXPECT_EQ(session().IsAgreementSmitOrder(), 1);
    EXPECT_EQ(session().IsStaffUser(), 1);
    EXPECT_EQ(session().GetPbprState(), 0);
}

// The older intake copies only the older record's size: the employee number is replaced, while
// EtcInfo1 keeps the first intake's text and AccountCloud stays 0, so both lie beyond that size.
TEST_F(IntakeTest, OlderIntakeTakesOnlyTheFirstPartOfTheRecord) {
    LoginRecord first;
    first.setText(L::kEtcInfo1, "ETC-FIRST").setText(L::kEmployeeNum, "E1");
    ASSERT_EQ(intake().SetSharedMemDataV2(first.data()), 1);
    LoginRecord older;
    older.setText(L::kEmployeeNum, "E2")
        .setText(L::kEtcInfo1, "ETC-OLDER")
        .setText(L::kAccountCloud, "1");
    ASSERT_EQ(intake().SetSharedMemData(older.data()), 1);
    EXPECT_EQ(fieldBytes(L::kEmployeeNum).substr(0, 2), "E2");
    EXPECT_EQ(fieldBytes(L::kEtcInfo1).substr(0, 9), "ETC-FIRST");
    EXPECT_EQ(session().block()[L::kAccountCloud.offset], 0);
}

// 1502 - 156 puts the DN at offset 1346. The older intake takes the 156 bytes it reaches and zeros
// the remaining 100, leaving neither the earlier scrambled 'D' bytes nor the 'N' bytes beyond the
// older record.
TEST_F(IntakeTest, OlderIntakeClearsTheTailOfTheCertificateDn) {
    // A full intake brings a 256-byte DN that start-up scrambles; the older
    // record reaches only its first 156 bytes.
    LoginRecord full;
    full.setText(L::kCertDn, std::string(256, 'D'));
    ASSERT_EQ(intake().SetSharedMemDataV2(full.data()), 1);
    LoginRecord older;
    older.setText(L::kCertDn, std::string(256, 'N'));
    ASSERT_EQ(intake().SetSharedMemData(older.data()), 1);
    std::vector<char> dn(256);
    session().GetCertDnInfo(dn.data());
    const uint32_t taken = L::kRecordV1Size - L::kCertDn.offset;  // 156
    EXPECT_EQ(std::string(dn.data(), taken), std::string(taken, 'N'));
    EXPECT_EQ(std::string(dn.data() + taken, 256 - taken), std::string(256 - taken, '\0'));
}

// With the run and common paths cleared, the EnvSet.ini written under the install is no longer
// found.
TEST_F(IntakeTest, OlderIntakeClearsRunAndCommonPath) {
    install.write("user/EnvSet.ini", "[LINKDATA]\r\nTRACE=1\r\n");
    session().SetCommonPath("C:\\common");
    ASSERT_EQ(intake().SetSharedMemData(LoginRecord().data()), 1);
    EXPECT_STREQ(session().runPath(), "");
    EXPECT_STREQ(session().commonPath(), "");
    // The trace flag is then looked for at the root, where there is none.
    EXPECT_EQ(session().flags().trace, -1);
}

// Start-up reads the trace flag again each time: -1 with no file, then 1, then 0 when startUp is
// called directly on the existing block, which returns 1.
TEST_F(IntakeTest, StartUpReadsTheTraceFlagEveryTime) {
    ASSERT_EQ(intake().SetSharedMemDataV2(LoginRecord().data()), 1);
    EXPECT_EQ(session().flags().trace, -1);  // no EnvSet.ini yet
    install.write("user/EnvSet.ini", "[LINKDATA]\r\nTRACE=1\r\n");
    ASSERT_EQ(intake().SetSharedMemDataV2(LoginRecord().data()), 1);
    EXPECT_EQ(session().flags().trace, 1);
    install.write("user/EnvSet.ini", "[LINKDATA]\r\nTRACE=0\r\n");
    EXPECT_EQ(intake().startUp(), 1);
    EXPECT_EQ(session().flags().trace, 0);
}

// Without a block, startUp still reads the trace flag but reports 0.
TEST_F(IntakeTest, StartUpWithoutBlockReadsTraceAndReturnsZero) {
    install.write("user/EnvSet.ini", "[LINKDATA]\r\nTRACE=1\r\n");
    EXPECT_EQ(intake().startUp(), 0);
    EXPECT_EQ(session().flags().trace, 1);
}

// Two accounts with 44-character passwords go in through each intake, and afterwards the whole
// account area must be zero.
TEST_F(IntakeTest, AccountAreaIsClearedAfterEitherIntake) {
    LoginAccount a;
    a.accountNo = "12345678901";
    a.password = std::string(44, 'p');
    a.name = "hong";
    for (bool older : {false, true}) {
        LoginRecord r;
        r.addAccount(a).addAccount(a);
        ASSERT_EQ(
            older ? intake().SetSharedMemData(r.data()) : intake().SetSharedMemDataV2(r.data()), 1);
        EXPECT_EQ(fieldBytes(L::kAccountArea), std::string(L::kAccountArea.width, '\0')) << older;
    }
}

// The older record keeps its accounts in three arrays of the first 1502
// bytes (numbers at 118 + 11n, passwords at 382 + 44n, names at 574 + 20n);
// they become whole login account entries.
LoginRecord olderRecordWithAccounts(int count) {
    // Each account n gets an 11-byte number ending in n, a 44-byte password of one letter, and a
    // name; the count is written as three digits.
    LoginRecord r;
    const int arrays = count < 3 ? count : 3;  // three accounts fit without overlap
    for (int n = 0; n < arrays; ++n) {
        const uint32_t u = static_cast<uint32_t>(n);
        r.setText(FieldSpec{118 + 11 * u, 11}, "0000000100" + std::to_string(n));
        r.setText(FieldSpec{382 + 44 * u, 44}, std::string(44, static_cast<char>('a' + n)));
        r.setText(FieldSpec{574 + 20 * u, 20}, "name" + std::to_string(n));
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", count);
    r.setText(L::kAccountCount, digits);
    return r;
}

// Entry n starts kEntrySize * n bytes into the account area.
std::string entryAt(const std::vector<uint8_t>& block, uint32_t n) {
    return std::string(
        reinterpret_cast<const char*>(block.data()) + L::kAccountArea.offset + L::kEntrySize * n,
        L::kEntrySize);
}

// Each entry is built as the number in bytes 0 to 10, the password in bytes 11 to 54, the name
// zero-padded in bytes 55 to 74, and zeros after that. Entries from 3 on are zero, and the 0xEE
// bytes on either side of the area stay untouched.
TEST_F(IntakeTest, OlderRecordArraysBecomeWholeEntries) {
    LoginRecord r = olderRecordWithAccounts(3);
    std::vector<uint8_t> block(L::kBlockSize, 0xEE);
    EXPECT_EQ(Intake::fillEntriesFromOlderRecord(r.data(), block.data()), 3u);
    for (uint32_t n = 0; n < 3; ++n) {
        const std::string entry = entryAt(block, n);
        EXPECT_EQ(entry.substr(0, 11), "0000000100" + std::to_string(n)) << n;
        EXPECT_EQ(entry.substr(11, 44), std::string(44, static_cast<char>('a' + n))) << n;
        const std::string name = "name" + std::to_string(n);
        EXPECT_EQ(entry.substr(55, 20), name + std::string(20 - name.size(), '\0')) << n;
        EXPECT_EQ(entry.substr(75), std::string(L::kEntrySize - 75, '\0')) << n;
    }
    for (uint32_t n = 3; n < L::kMaxEntries; ++n)
        EXPECT_EQ(entryAt(block, n), std::string(L::kEntrySize, '\0')) << n;
    // Nothing outside the account area is touched.
    EXPECT_EQ(block[L::kAccountArea.offset - 1], 0xEE);
    EXPECT_EQ(block[L::kAccountArea.offset + L::kAccountArea.width], 0xEE);
}

// Entry 24's password spans bytes 1438 to 1481, while entry 25's would end at 1525, beyond the
// record's last byte at 1501. That limits the fill to 25 entries however large the count.
TEST_F(IntakeTest, OlderRecordArraysAreNeverReadPastTheRecordEnd) {
    struct Case {
        int count;
        uint32_t filled;
    };
    // Passwords of entries 25 and on would lie past byte 1501 of the record.
    const Case cases[] = {{0, 0}, {24, 24}, {25, 25}, {26, 25}, {50, 25}, {999, 25}};
    for (const auto& c : cases) {
        LoginRecord r;
        // Bytes cycle through 61 characters, so neighbouring slots differ and a wrong offset would
        // show; the count digits are then written over the filler.
        for (uint32_t i = 0; i < L::kRecordV1Size; ++i)
            r.setByte(i, static_cast<uint8_t>('0' + i % 61));
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", c.count);
        r.setText(L::kAccountCount, digits);
        // Only the first 1502 bytes exist: the sanitizer build reports any
        // read beyond them.
        std::vector<uint8_t> record(r.data(), r.data() + L::kRecordV1Size);
        std::vector<uint8_t> block(L::kBlockSize, 0);
        EXPECT_EQ(Intake::fillEntriesFromOlderRecord(record.data(), block.data()), c.filled)
            << c.count;
        const std::string bytes(reinterpret_cast<const char*>(record.data()), record.size());
        for (uint32_t n = 0; n < L::kMaxEntries; ++n) {
            const std::string entry = entryAt(block, n);
            if (n < c.filled) {
                EXPECT_EQ(entry.substr(0, 11), bytes.substr(118 + 11 * n, 11))
                    << c.count << " entry " << n;
                EXPECT_EQ(entry.substr(11, 44), bytes.substr(382 + 44 * n, 44))
                    << c.count << " entry " << n;
                EXPECT_EQ(entry.substr(55, 20), bytes.substr(574 + 20 * n, 20))
                    << c.count << " entry " << n;
            } else {
                EXPECT_EQ(entry, std::string(L::kEntrySize, '\0')) << c.count << " entry " << n;
            }
        }
    }
}

// The older intake rewrites the account count as the number of entries it filled, in three digits:
// 2 stays "002", while 30 and 99 become "025".
TEST_F(IntakeTest, OlderIntakeCountsOnlyTheEntriesItFilled) {
    struct Case {
        int count;
        const char* stored;
    };
    const Case cases[] = {{2, "002"}, {30, "025"}, {99, "025"}};
    for (const auto& c : cases) {
        ASSERT_EQ(intake().SetSharedMemData(olderRecordWithAccounts(c.count).data()), 1);
        EXPECT_EQ(fieldBytes(L::kAccountCount), c.stored) << c.count;
    }
}

TEST_F(IntakeTest, OlderIntakeReadsNoMoreThanTheOlderRecord) {
    // An older host hands over only 1502 bytes: the whole intake, with the
    // largest account count, stays inside them (the sanitizer build reports
    // any read beyond).
    LoginRecord r = olderRecordWithAccounts(50);
    r.setText(L::kUserPassword, "pw1");
    std::vector<uint8_t> record(r.data(), r.data() + L::kRecordV1Size);
    ASSERT_EQ(intake().SetSharedMemData(record.data()), 1);
    EXPECT_EQ(fieldBytes(L::kAccountCount), "025");
    std::vector<char> out(17, 0);
    EXPECT_EQ(session().GetUserPassword(out.data(), 17), 3);
    EXPECT_STREQ(out.data(), "pw1");
}

// The text is read as hex: a leading space and a 0x or 0X prefix are allowed and reading stops at
// the first non-hex character, so "12zz" gives 0x12. Empty text, a bare prefix, a sign, a leading
// non-hex character or a value above 32 bits gives 0; leading zeros don't count, so "000000000001"
// gives 1.
TEST_F(IntakeTest, TickTextParse) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    const Case cases[] = {
        {"1A2B3C", 0x1A2B3C},
        {"ffffffff", 0xFFFFFFFFu},
        {"0X7fffffff", 0x7FFFFFFF},
        {" 12", 0x12},
        {"12zz", 0x12},
        {"", 0},
        {"0x", 0},
        {"-1", 0},
        {"g1", 0},
        {"100000000", 0},
        {"000000000001", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Intake::parseTickText(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace trellis::test
