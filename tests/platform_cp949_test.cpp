// CP949 byte-string helpers: byte-order comparison and ASCII-only case
// folding that never touches a double-byte character.
#include <gtest/gtest.h>

#include <string>

#include "common/cp949.h"

namespace trellis {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(Cp949Helpers, CompareIsByteOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expect;
    };
    const Case cases[] = {
        {"A", "A", 0},
        {"A", "a", -1},  // no case folding
        {"Z", "a", -1},
        {"", "A", -1},
        {"AB", "A", 1},
        {"\x7F", "\x80", -1},          // bytes compare unsigned
        {"z", "\xB0\xA1", -1},         // ASCII before Hangul
        {"\xB0\xA1", "\xB0\xA2", -1},  // Hangul in code order
        {"\xC7\xD1", "\xB1\xDB", 1},
        {"\xB0\xA1"
         "A",
         "\xB0\xA1", 1},
        {nullptr, "", 0},
        {nullptr, "A", -1},
        {"A", nullptr, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sign(cp949::compare(c.a, c.b)), c.expect)
            << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
}

TEST(Cp949Helpers, EqualsIgnoreCaseFoldsSingleByteLettersOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"EnvSet.ini", "ENVSET.INI", true},
        // Every letter folds, the first and the last of the alphabet too.
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        {"zkey", "ZKEY", true},
        {"ZKEY", "zkey", true},
        {"Az", "aZ", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"", "", true},
        {"@[`{", "@[`{", true},
        {"@", "`", false},  // 0x40 and 0x60 are not letters
        {"[", "{", false},
        {"\xB0\x61", "\xB0\x41", false},  // trail bytes that look like letters
        {"\xB0\x41", "\xB0\x61", false},
        {"\xB0\x61x", "\xB0\x61X", true},  // folding goes on after the character
        {"\x81\x81"
         "a",
         "\x81\x81"
         "A",
         true},                    // a lead byte as trail byte
        {"a\xB0", "A\xB0", true},  // lead byte at the end
        {"\xB0\x31"
         "a",
         "\xB0\x31"
         "A",
         true},  // 0x31 is no trail: B0 stands alone
        {"\xC7\xD1", "\xC7\xD2", false},
        {nullptr, "", true},
        {nullptr, "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp949::equalsIgnoreCase(c.a, c.b), c.equal)
            << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
    // The length form compares exactly the given bytes.
    EXPECT_TRUE(cp949::equalsIgnoreCase("abX", 2, "ABY", 2));
    EXPECT_FALSE(cp949::equalsIgnoreCase("ab", 2, "ab", 1));
}

TEST(Cp949Helpers, ToUpperStepsOverDoubleByteCharacters) {
    struct Case {
        std::string text;  // buffer content (may hold NULs)
        size_t n;
        std::string expect;
    };
    const Case cases[] = {
        {"teamviewer.exe", 14, "TEAMVIEWER.EXE"},
        {"abcd", 2, "ABcd"},                                      // only the first n bytes
        {std::string("ab\0cd", 5), 5, std::string("AB\0cd", 5)},  // stops at a NUL
        {"\xB0\x61x", 3, "\xB0\x61X"},                            // trail byte 'a' kept
        {"\xB0\x61\xB0\x7A", 4, "\xB0\x61\xB0\x7A"},
        {"\x81\x81z", 3, "\x81\x81Z"},
        {"\xB0\x31z", 3, "\xB0\x31Z"},  // no trail: each byte alone
        {"a\xB0z", 2, "A\xB0z"},        // character cut by n: nothing past n
        {"\xFFz", 2, "\xFFZ"},          // 0xFF is no lead byte
        {"MiXeD 123", 9, "MIXED 123"},
        {"abcdefghijklmnopqrstuvwxyz{`", 28, "ABCDEFGHIJKLMNOPQRSTUVWXYZ{`"},
    };
    for (const auto& c : cases) {
        std::string buf = c.text;
        cp949::toUpper(buf.data(), c.n);
        EXPECT_EQ(buf, c.expect) << c.text;
    }
    cp949::toUpper(nullptr, 5);
}

}  // namespace
}  // namespace trellis
