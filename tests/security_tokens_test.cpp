// SEED tokens: padding, key choice (built-in or from appdata.ini), hex
// formatting, the cut after decryption, and the failure results.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "common/texts.h"
#include "security/seed.h"
#include "support/security_fixture.h"

namespace trellis::test {
namespace {

// The built-in keys: the tests expect "PROD" to select kProdKey and every other server value, or
// none, to select kDevKey. Both are 16 bytes, as expandKey reads.
constexpr char kDevKey[] = "H7PKD3WY9GJ6EF0S";
constexpr char kProdKey[] = "Q4ZT8NVB2XLM5RC1";

// The token of a text under a key, made with the cipher directly: the text
// space-padded to 16 bytes, encrypted, written as uppercase hex.
std::string tokenOf(const std::string& key, const std::string& text) {
    uint8_t block[16];
    // Space padding fills whatever the text leaves. Callers keep the text to at most 16 bytes.
    std::memset(block, ' ', 16);
    std::memcpy(block, text.data(), text.size());
    uint32_t rk[32];
    seed::expandKey(reinterpret_cast<const uint8_t*>(key.data()), rk);
    seed::encryptBlock(rk, block, block);
    std::string token;
    char hex[3];
    for (uint8_t b : block) {
        // %02X writes two uppercase digits per byte, 32 characters for the block. hex holds two
        // digits plus the terminator.
        std::snprintf(hex, sizeof hex, "%02X", b);
        token += hex;
    }
    return token;
}

// encryptBlockWithKey must both leave the expanded round keys in the caller's array and encrypt in
// place, matching expandKey followed by encryptBlock on 500 random keys and blocks.
TEST(SeedBlockWithKey, GivesTheBlockAndRoundKeysOfExpandKeyThenEncryptBlock) {
    std::mt19937 rng(11);
    for (int n = 0; n < 500; ++n) {
        uint8_t key[16], block[16];
        for (auto& b : key) b = static_cast<uint8_t>(rng());
        for (auto& b : block) b = static_cast<uint8_t>(rng());
        uint32_t rk[32], fusedRk[32];
        uint8_t out[16], fused[16];
        seed::expandKey(key, rk);
        seed::encryptBlock(rk, block, out);
        std::memcpy(fused, block, 16);
        seed::encryptBlockWithKey(key, fusedRk, fused, fused);  // in place
        ASSERT_EQ(std::memcmp(fused, out, 16), 0) << n;
        ASSERT_EQ(std::memcmp(fusedRk, rk, sizeof rk), 0) << n;
    }
}

// Output buffers are pre-filled with '#' so tests can see bytes written past the expected length,
// and a buffer left untouched on failure.
class SeedTokenTest : public SecurityTest {
protected:
    // Encrypts into a 40-byte buffer pre-filled with '#'; returns the result
    // and leaves the buffer in out.
    int32_t encrypt(const char* text, std::string& out) {
        // 32 token characters plus 8 guard bytes.
        char buf[40];
        std::memset(buf, '#', sizeof buf);
        int32_t r = security().Encrypt_KisaSeed(text, buf);
        out.assign(buf, sizeof buf);
        return r;
    }
    int32_t decrypt(const char* token, std::string& out) {
        // 16 plain bytes plus 8 guard bytes.
        char buf[24];
        std::memset(buf, '#', sizeof buf);
        int32_t r = security().Decrypt_KisaSeed(token, buf);
        out.assign(buf, sizeof buf);
        return r;
    }
    void writeAppdata(const std::string& body) { install.write("system/appdata.ini", body); }
};

// Encryption returns 32 and writes the reference token. Text of exactly 16 bytes fills the block
// without padding, and a leading space is encrypted as given.
TEST_F(SeedTokenTest, TokenIsTheSpacePaddedBlockUnderTheDevKeyWrittenAsUppercaseHex) {
    login(LoginRecord().setText(layout::kServerEnv, "DEV"));
    const std::string cases[] = {"A", "AB", "1234567890123456", " lead",
                                 "\xC8\xAB\xB1\xE6\xB5\xBF"};
    for (const auto& text : cases) {
        std::string out;
        ASSERT_EQ(encrypt(text.c_str(), out), 32) << text;
        EXPECT_EQ(out.substr(0, 32), tokenOf(kDevKey, text)) << text;
        // No terminator follows the 32 hex characters.
        EXPECT_EQ(out.substr(32), std::string(8, '#')) << "nothing written past 32 bytes";
    }
}

TEST_F(SeedTokenTest, ProductionServerUsesTheProductionKey) {
    login(LoginRecord().setText(layout::kServerEnv, "PROD"));
    std::string out;
    ASSERT_EQ(encrypt("ORDER", out), 32);
    EXPECT_EQ(out.substr(0, 32), tokenOf(kProdKey, "ORDER"));
}

// Decryption writes one zero byte after the last non-space and leaves the remaining padding as
// spaces. For "AB  ", out[2] is zero and out[3..15] are spaces. Leading and inner spaces are kept.
TEST_F(SeedTokenTest, RoundTripsCutTrailingSpacesOnly) {
    login(LoginRecord());
    struct Case {
        std::string text, back;
    } cases[] = {
        {"AB", "AB"},
        {"AB  ", "AB"},
        {"  AB", "  AB"},
        {"A B", "A B"},
        {"\xC8\xAB\xB1\xE6\xB5\xBF", "\xC8\xAB\xB1\xE6\xB5\xBF"},
        {"123456789012345", "123456789012345"},
    };
    for (const auto& c : cases) {
        std::string token, out;
        ASSERT_EQ(encrypt(c.text.c_str(), token), 32);
        // Dropping the guard bytes leaves exactly the 32 hex characters as the token.
        token.resize(32);
        ASSERT_EQ(decrypt(token.c_str(), out), 16) << c.text;
        const size_t n = c.back.size();
        EXPECT_EQ(out.substr(0, n), c.back);
        EXPECT_EQ(out[n], '\0') << c.text;
        EXPECT_EQ(out.substr(n + 1, 15 - n), std::string(15 - n, ' '))
            << "padding left as decrypted";
        EXPECT_EQ(out.substr(16), std::string(8, '#')) << "nothing written past 16 bytes";
    }
}

// With no trailing space to cut, all 16 bytes are text and no terminator is written; the 17th byte
// stays '#'.
TEST_F(SeedTokenTest, SixteenByteTextComesBackWithoutTerminator) {
    login(LoginRecord());
    std::string token, out;
    ASSERT_EQ(encrypt("ABCDEFGHIJKLMNOP", token), 32);
    token.resize(32);
    ASSERT_EQ(decrypt(token.c_str(), out), 16);
    EXPECT_EQ(out.substr(0, 17), "ABCDEFGHIJKLMNOP#");
}

// A block of only spaces comes back as 16 zero bytes rather than one zero followed by spaces.
TEST_F(SeedTokenTest, OnlySpacesComeBackAsSixteenZeroBytes) {
    login(LoginRecord());
    std::string token, out;
    ASSERT_EQ(encrypt("    ", token), 32);
    token.resize(32);
    ASSERT_EQ(decrypt(token.c_str(), out), 16);
    EXPECT_EQ(out.substr(0, 16), std::string(16, '\0'));
    EXPECT_EQ(out.substr(16), std::string(8, '#'));
}

// Hex digits are read case-insensitively.
TEST_F(SeedTokenTest, LowerCaseTokenDecryptsLikeUpperCase) {
    login(LoginRecord());
    std::string lower = tokenOf(kDevKey, "lower");
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string out;
    ASSERT_EQ(decrypt(lower.c_str(), out), 16);
    EXPECT_STREQ(out.c_str(), "lower");
}

TEST_F(SeedTokenTest, ShortTokenAndInvalidDigitsDecodeAsZero) {
    login(LoginRecord());
    // "4G1": block bytes 0x40, 0x10 (G counts as 0, the missing digit too), then zeros.
    uint8_t block[16] = {0x40, 0x10};
    // A login without a server value uses the dev key, so the reference decrypts with kDevKey.
    uint32_t rk[32];
    seed::expandKey(reinterpret_cast<const uint8_t*>(kDevKey), rk);
    seed::decryptBlock(rk, block, block);
    std::string out;
    ASSERT_EQ(decrypt("4G1", out), 16);
    // Compare only the bytes before the cut point: the plain bytes of the block.
    size_t end = 0;
    while (end < 16 && block[end] != 0) ++end;
    while (end > 0 && block[end - 1] == ' ') --end;
    EXPECT_EQ(out.substr(0, end), std::string(reinterpret_cast<char*>(block), end));
}

// Decryption has no integrity check: a token made under the other key still returns 16 and yields
// other bytes.
TEST_F(SeedTokenTest, TokenOfTheOtherKeyDecryptsToNoiseWithResult16) {
    login(LoginRecord().setText(layout::kServerEnv, "PROD"));
    const std::string devToken = tokenOf(kDevKey, "SECRET");
    std::string out;
    ASSERT_EQ(decrypt(devToken.c_str(), out), 16);
    // Seven bytes cover the text and its terminator.
    EXPECT_NE(out.substr(0, 7), std::string("SECRET\0", 7));
}

// Each failure leaves the buffer untouched and sends exactly one debug line giving the reason.
// Every case returns -1 except a token longer than 32 characters, which returns 0. A null output
// buffer also returns -1.
TEST_F(SeedTokenTest, FailuresLeaveTheBufferAndSayWhy) {
    login(LoginRecord());
    struct Case {
        const char* name;
        bool encrypt;
        const char* input;
        int32_t result;
        const char* message;
    } cases[] = {
        {"empty text", true, "", -1, texts::kSeedEncryptEmpty},
        {"null text", true, nullptr, -1, texts::kSeedEncryptEmpty},
        {"17 bytes", true, "12345678901234567", -1, texts::kSeedEncryptTooLong},
        {"empty token", false, "", -1, texts::kSeedDecryptEmpty},
        {"null token", false, nullptr, -1, texts::kSeedDecryptEmpty},
        {"33 characters", false, "000000000000000000000000000000000", 0,
         texts::kSeedDecryptTooLong},
    };
    for (const auto& c : cases) {
        // Draining earlier debug lines leaves only this case's line to compare.
        takeDebug();
        std::string out;
        int32_t r = c.encrypt ? encrypt(c.input, out) : decrypt(c.input, out);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(out, std::string(out.size(), '#')) << c.name;
        EXPECT_EQ(takeDebug(), std::vector<std::string>{c.message}) << c.name;
    }
    EXPECT_EQ(security().Encrypt_KisaSeed("A", nullptr), -1);
    EXPECT_EQ(security().Decrypt_KisaSeed("41", nullptr), -1);
}

// Production means exactly "PROD": case, prefix and suffix all matter, and the answer is 0 before
// any intake.
TEST_F(SeedTokenTest, ServerEnvironmentFieldDecidesProduction) {
    EXPECT_EQ(security().IsProdServer(), 0) << "before any intake";
    struct Case {
        const char* env;
        int32_t prod;
    } cases[] = {{"PROD", 1}, {"prod", 0}, {"PRO", 0}, {"DEV", 0}, {"", 0}, {"XPRO", 0}};
    for (const auto& c : cases) {
        // Each login replaces the session, so each case is judged on its own record.
        login(LoginRecord().setText(layout::kServerEnv, c.env).setText(layout::kPinPadTerm, "Y"));
        EXPECT_EQ(security().IsProdServer(), c.prod) << c.env;
    }
}

// Before intake, tokens use the dev key.
TEST_F(SeedTokenTest, BeforeIntakeTokensUseTheDevKey) {
    std::string out;
    ASSERT_EQ(encrypt("EARLY", out), 32);
    EXPECT_EQ(out.substr(0, 32), tokenOf(kDevKey, "EARLY"));
}

// DEV_KEY and PROD_KEY under [SEED] in system/appdata.ini replace the built-in keys when exactly
// 16 bytes long, and no debug line is sent. The server value picks which entry applies, and
// decryption uses the same key.
TEST_F(SeedTokenTest, KeysComeFromAppdataWhenExactlySixteenBytes) {
    writeAppdata("[SEED]\r\nPROD_KEY=prodprodprodprod\r\nDEV_KEY=0123456789abcdef\r\n");
    login(LoginRecord());
    std::string out;
    takeDebug();
    ASSERT_EQ(encrypt("KEYED", out), 32);
    EXPECT_EQ(out.substr(0, 32), tokenOf("0123456789abcdef", "KEYED"));
    EXPECT_TRUE(takeDebug().empty()) << "a valid key sends no debug line";

    // The second login switches to PROD, so the same file now supplies PROD_KEY.
    login(LoginRecord().setText(layout::kServerEnv, "PROD"));
    ASSERT_EQ(encrypt("KEYED", out), 32);
    EXPECT_EQ(out.substr(0, 32), tokenOf("prodprodprodprod", "KEYED"));

    std::string back;
    ASSERT_EQ(decrypt(tokenOf("prodprodprodprod", "KEYED").c_str(), back), 16);
    EXPECT_STREQ(back.c_str(), "KEYED");
}

TEST_F(SeedTokenTest, InvalidOrMissingKeyFallsBackToTheBuiltInKeyWithADebugLine) {
    login(LoginRecord());
    // The fallback debug line is the kSeedKeyDefault text followed by the name of the entry it
    // looked for.
    const std::string fallback = std::string(texts::kSeedKeyDefault) + "DEV_KEY";
    struct Case {
        const char* name;
        const char* appdata;  // null: no file at all
    } cases[] = {
        {"no file", nullptr},
        {"no key", "[SEED]\r\nPROD_KEY=prodprodprodprod\r\n"},
        {"15 bytes", "[SEED]\r\nDEV_KEY=0123456789abcde\r\n"},
        {"17 bytes", "[SEED]\r\nDEV_KEY=0123456789abcdefg\r\n"},
        {"empty", "[SEED]\r\nDEV_KEY=\r\n"},
        {"other section", "[KEYS]\r\nDEV_KEY=0123456789abcdef\r\n"},
    };
    for (const auto& c : cases) {
        // "no file" runs first, before anything is written. Each later case overwrites the file
        // with its own body.
        if (c.appdata) writeAppdata(c.appdata);
        takeDebug();
        std::string out;
        ASSERT_EQ(encrypt("FALLBACK", out), 32) << c.name;
        EXPECT_EQ(out.substr(0, 32), tokenOf(kDevKey, "FALLBACK")) << c.name;
        // Every rejected case falls back to the built-in dev key and sends exactly one debug line.
        EXPECT_EQ(takeDebug(), std::vector<std::string>{fallback}) << c.name;
    }
}

}  // namespace
}  // namespace trellis::test
