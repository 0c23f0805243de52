// The SEED block cipher: the published test vectors, and agreement with an
// independent implementation (OpenSSL's SEED-ECB) on random keys and blocks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <set>

#include "security/seed.h"

#ifdef TRELLIS_HAVE_OPENSSL
#include <openssl/evp.h>
#include <openssl/provider.h>
#endif

namespace {

using Block = std::array<uint8_t, 16>;
using trellis::seed::decryptBlock;
using trellis::seed::encryptBlock;
using trellis::seed::expandKey;

// One published case: a 16-byte key, a plain block and the expected cipher block. The name labels
// failures.
struct Vector {
    const char* name;
    Block key, plain, cipher;
};

// RFC 4269, Appendix B.
const Vector kVectors[] = {
    {"B.1",
     {0},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
      0x0F},
     {0x5E, 0xBA, 0xC6, 0xE0, 0x05, 0x4E, 0x16, 0x68, 0x19, 0xAF, 0xF1, 0xCC, 0x6D, 0x34, 0x6C,
      0xDB}},
    {"B.2",
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
      0x0F},
     {0},
     {0xC1, 0x1F, 0x22, 0xF2, 0x01, 0x40, 0x50, 0x50, 0x84, 0x48, 0x35, 0x97, 0xE4, 0x37, 0x0F,
      0x43}},
    {"B.3",
     {0x47, 0x06, 0x48, 0x08, 0x51, 0xE6, 0x1B, 0xE8, 0x5D, 0x74, 0xBF, 0xB3, 0xFD, 0x95, 0x61,
      0x85},
     {0x83, 0xA2, 0xF8, 0xA2, 0x88, 0x64, 0x1F, 0xB9, 0xA4, 0xE9, 0xA5, 0xCC, 0x2F, 0x13, 0x1C,
      0x7D},
     {0xEE, 0x54, 0xD1, 0x3E, 0xBC, 0xAE, 0x70, 0x6D, 0x22, 0x6B, 0xC3, 0x14, 0x2C, 0xD4, 0x0D,
      0x4A}},
    {"B.4",
     {0x28, 0xDB, 0xC3, 0xBC, 0x49, 0xFF, 0xD8, 0x7D, 0xCF, 0xA5, 0x09, 0xB1, 0x1D, 0x42, 0x2B,
      0xE7},
     {0xB4, 0x1E, 0x6B, 0xE2, 0xEB, 0xA8, 0x4A, 0x14, 0x8E, 0x2E, 0xED, 0x84, 0x59, 0x3C, 0x5E,
      0xC7},
     {0x9B, 0x9B, 0x7B, 0xFC, 0xD1, 0x81, 0x3C, 0xB9, 0x5D, 0x0B, 0x36, 0x18, 0xF4, 0x0F, 0x51,
      0x22}},
};

// Each vector is checked in both directions with the same round keys, then once more with input
// and output sharing one buffer.
TEST(SeedCipher, PublishedVectorsEncryptAndDecrypt) {
    for (const auto& v : kVectors) {
        // expandKey fills 32 round-key words into storage the caller provides.
        uint32_t rk[32];
        expandKey(v.key.data(), rk);
        Block out{}, back{};
        encryptBlock(rk, v.plain.data(), out.data());
        EXPECT_EQ(out, v.cipher) << v.name;
        decryptBlock(rk, v.cipher.data(), back.data());
        EXPECT_EQ(back, v.plain) << v.name;
        // In place, as the token conversions use it.
        Block inPlace = v.plain;
        // Aliased input and output must give the same block as separate buffers.
        encryptBlock(rk, inPlace.data(), inPlace.data());
        EXPECT_EQ(inPlace, v.cipher) << v.name;
    }
}

// Inserting all 256 outputs into a set and finding 256 distinct values shows each box maps bytes
// one to one, which decryption depends on.
TEST(SeedCipher, SubstitutionBoxesArePermutations) {
    std::set<uint8_t> a, b;
    for (int x = 0; x < 256; ++x) {
        a.insert(trellis::seed::s1(static_cast<uint8_t>(x)));
        b.insert(trellis::seed::s2(static_cast<uint8_t>(x)));
    }
    EXPECT_EQ(a.size(), 256u);
    EXPECT_EQ(b.size(), 256u);
}

#ifdef TRELLIS_HAVE_OPENSSL

// OpenSSL's SEED-ECB on one block, without padding.
bool opensslEncrypt(const EVP_CIPHER* cipher, const Block& key, const Block& in, Block& out) {
    // ECB without an IV and with padding off, so one 16-byte block goes in and exactly 16 bytes
    // come out across Update and Final. The n + m check rejects any other count.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    bool ok = ctx != nullptr &&
              EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
              EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), 16) == 1 &&
              EVP_EncryptFinal_ex(ctx, out.data() + n, &m) == 1 && n + m == 16;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

TEST(SeedCipher, AgreesWithOpenSslOnRandomKeysAndBlocks) {
    // SEED sits in OpenSSL 3's legacy provider. The default provider is loaded too, because
    // loading one provider explicitly stops the default from loading on its own.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "SEED-ECB", nullptr);
    // The test skips when SEED-ECB is unavailable, unloading whatever providers did load first.
    if (cipher == nullptr) {
        if (deflt) OSSL_PROVIDER_unload(deflt);
        if (legacy) OSSL_PROVIDER_unload(legacy);
        GTEST_SKIP() << "OpenSSL has no SEED-ECB (legacy provider missing)";
    }

    // The published vectors hold for the reference too, so both sides agree
    // on byte order before the random comparison starts.
    for (const auto& v : kVectors) {
        Block out{};
        // Running the published vectors through OpenSSL first means a later mismatch points at the
        // code under test, not at a byte-order disagreement.
        ASSERT_TRUE(opensslEncrypt(cipher, v.key, v.plain, out));
        ASSERT_EQ(out, v.cipher) << v.name;
    }

    // A fixed seed makes every run draw the same keys and blocks, so a reported case index can be
    // reproduced.
    std::mt19937 rng(4269);
    auto randomBlock = [&rng] {
        Block b;
        // Each byte takes the low 8 bits of one 32-bit draw.
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        return b;
    };
    int mismatches = 0;
    // The loop stops after five failures to keep the output short, and runs 3000 cases otherwise.
    for (int i = 0; i < 3000 && mismatches < 5; ++i) {
        const Block key = randomBlock(), plain = randomBlock();
        Block ours{}, theirs{}, back{};
        uint32_t rk[32];
        expandKey(key.data(), rk);
        encryptBlock(rk, plain.data(), ours.data());
        ASSERT_TRUE(opensslEncrypt(cipher, key, plain, theirs));
        if (ours != theirs) {
            ++mismatches;
            ADD_FAILURE() << "encryption differs at case " << i;
        }
        // Decryption is checked against our own encryption, so the inverse is tested on random
        // data independently of OpenSSL.
        decryptBlock(rk, ours.data(), back.data());
        if (back != plain) {
            ++mismatches;
            ADD_FAILURE() << "decryption does not invert at case " << i;
        }
    }
    // The cipher is freed and the providers are unloaded in the reverse order of their loading.
    EVP_CIPHER_free(cipher);
    if (deflt) OSSL_PROVIDER_unload(deflt);
    if (legacy) OSSL_PROVIDER_unload(legacy);
}

#endif

}  // namespace
