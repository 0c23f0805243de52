/*
 * Checks the fixed-width field helpers and the CP949 text routines: trimming trailing spaces
 * within a byte count, writing and reading zero-padded fields, a byte scrambler that undoes
 * itself, and case handling that folds only ASCII letters and steps over double-byte characters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/cp949.h"
#include "common/fields.h"

namespace trellis {
namespace {

TEST(TrimRight, CutsTrailingSpacesWithinTheCount) {
    struct Case {
        std::string bytes;  // buffer content (zero-padded to 10)
        uint32_t n;
        std::string expectText;
        int32_t expectLen;
    };
    // Each case fills a zeroed ten-byte buffer, so for the empty case the count of 8 covers only
    // zero bytes and the length is 0.
    const Case cases[] = {
        {"12345   ", 8, "12345", 5}, {"        ", 8, "", 0}, {"", 8, "", 0},
        {"ABCD", 2, "AB", 2},  // no terminator written at index 2
        {"A B ", 4, "A B", 3},
    };
    for (const auto& c : cases) {
        std::vector<char> buf(10, 0);
        std::memcpy(buf.data(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(trimRight(buf.data(), c.n), c.expectLen) << c.bytes;
        EXPECT_EQ(std::string(buf.data(), static_cast<size_t>(c.expectLen)), c.expectText);
        if (c.n == 2) {
            EXPECT_EQ(buf[2], 'C');  // nothing written at or past n
        }
    }
}

TEST(TrimRight, NeverReadsPastTheCount) {
    // A heap buffer with no zero byte: the length is bounded by n.
    std::vector<char> buf(4, 'X');
    EXPECT_EQ(trimRight(buf.data(), 4), 4);
}

TEST(FixedField, SetterClearsAndCutsGetterTrims) {
    uint8_t field[8];
    std::memset(field, 'Z', sizeof field);
    // A longer value is cut at the width of 4, a shorter one zero-fills the rest of the width, and
    // bytes past the width stay 'Z'.
    setFixed(field, 4, "ABCDEF");
    EXPECT_EQ(std::memcmp(field, "ABCDZZZZ", 8), 0);
    setFixed(field, 4, "A");
    EXPECT_EQ(std::memcmp(field, "A\0\0\0ZZZZ", 8), 0);
    char out[5] = {};
    // The zero padding ends the text, so the length read is 1.
    EXPECT_EQ(getFixed(field, 4, out, 5), 1);
    EXPECT_STREQ(out, "A");
}

TEST(Scramble, LeavesFixedPointsAndRoundTrips) {
    // 0x41 becomes 0xBE, its bitwise complement, while 0x20, 0xDF, 0x00 and 0xFF are left as they
    // are; a second pass restores the input.
    uint8_t b[] = {0x41, 0x20, 0xDF, 0x00, 0xFF};
    scramble(b, sizeof b);
    const uint8_t expect[] = {0xBE, 0x20, 0xDF, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(b, expect, sizeof b), 0);
    scramble(b, sizeof b);
    const uint8_t plain[] = {0x41, 0x20, 0xDF, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(b, plain, sizeof b), 0);
}

TEST(Cp949, UpperCaseStepsOverDoubleByteCharacters) {
    // 0xB0 0x61 is one double-byte character whose trail byte looks like 'a'.
    char text[] = "ab\xB0\x61z";
    cp949::toUpper(text, sizeof text);
    EXPECT_STREQ(text, "AB\xB0\x61Z");
}

TEST(Cp949, CaseInsensitiveEqualityFoldsAsciiOnly) {
    EXPECT_TRUE(cp949::equalsIgnoreCase("EnvSet.ini", "ENVSET.INI"));
    // The trail byte of a double-byte character is compared exactly, so 0x61 and 0x41 after 0xB0
    // differ, while an ASCII letter after the character still folds.
    EXPECT_FALSE(cp949::equalsIgnoreCase("\xB0\x61", "\xB0\x41"));
    EXPECT_TRUE(cp949::equalsIgnoreCase("\xB0\x61x", "\xB0\x61X"));
    EXPECT_LT(cp949::compare("A", "\xB0\xA1"), 0);  // byte order
}

}  // namespace
}  // namespace trellis
