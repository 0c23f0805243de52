#include "security/seed.h"

#include <array>

namespace trellis::seed {
namespace {

// ---- substitution boxes ------------------------------------------------------
// Both boxes are an inversion power in GF(2^8) modulo x^8+x^6+x^5+x+1 followed
// by an affine map: S1(x) = A1 * x^247 + 0xA9 and S2(x) = A2 * x^251 + 0x38.
// The linear maps are given by their columns: column i is the image of bit i.

constexpr uint8_t kA1Columns[8] = {0x2C, 0xD0, 0x69, 0xC2, 0x41, 0x44, 0x58, 0xE2};
constexpr uint8_t kA2Columns[8] = {0xD0, 0x2A, 0xE1, 0x2C, 0x21, 0x30, 0xA2, 0x6C};

constexpr uint8_t gfMul(uint8_t a, uint8_t b) {
    unsigned x = a, r = 0;
    for (unsigned y = b; y != 0; y >>= 1) {
        if (y & 1u) r ^= x;
        x <<= 1;
        if (x & 0x100u) x ^= 0x163u;
    }
    return static_cast<uint8_t>(r);
}

constexpr uint8_t gfPow(uint8_t x, unsigned e) {
    uint8_t r = 1;
    for (; e != 0; e >>= 1) {
        if (e & 1u) r = gfMul(r, x);
        x = gfMul(x, x);
    }
    return r;
}

constexpr uint8_t affine(const uint8_t (&columns)[8], uint8_t y, uint8_t constant) {
    uint8_t r = constant;
    for (int i = 0; i < 8; ++i)
        if ((y >> i) & 1u) r ^= columns[i];
    return r;
}

using Box = std::array<uint8_t, 256>;

constexpr Box makeBox(const uint8_t (&columns)[8], unsigned exponent, uint8_t constant) {
    Box box{};
    for (unsigned x = 0; x < 256; ++x)
        box[x] = affine(columns, gfPow(static_cast<uint8_t>(x), exponent), constant);
    return box;
}

constexpr Box kS1 = makeBox(kA1Columns, 247, 0xA9);
constexpr Box kS2 = makeBox(kA2Columns, 251, 0x38);

// ---- G function tables ---------------------------------------------------------
// G mixes the four S-box outputs of a word with the masks m0..m3; the four
// extended tables fold the S-box and the mask pattern of each input byte into
// one 32-bit word, so that G is four look-ups and three XORs.

constexpr uint8_t kM0 = 0xFC, kM1 = 0xF3, kM2 = 0xCF, kM3 = 0x3F;

constexpr uint32_t word(uint8_t z3, uint8_t z2, uint8_t z1, uint8_t z0) {
    return (uint32_t{z3} << 24) | (uint32_t{z2} << 16) | (uint32_t{z1} << 8) | z0;
}

using Table = std::array<uint32_t, 256>;

// Input byte k (0 = least significant) goes through S1 for even k and S2 for
// odd k; its output byte j of Z takes the mask m[(j + k) mod 4].
constexpr Table makeTable(int k) {
    const uint8_t m[4] = {kM0, kM1, kM2, kM3};
    Table t{};
    for (unsigned x = 0; x < 256; ++x) {
        uint8_t y = (k % 2 == 0) ? kS1[x] : kS2[x];
        uint8_t z[4] = {};
        for (int j = 0; j < 4; ++j) z[j] = static_cast<uint8_t>(y & m[(j + k) % 4]);
        t[x] = word(z[3], z[2], z[1], z[0]);
    }
    return t;
}

// The four tables in one array: one base address serves all four look-ups,
// which leaves registers free for the rounds (and on 32-bit x86 keeps the
// table addresses out of memory).
constexpr std::array<Table, 4> makeTables() {
    return {makeTable(0), makeTable(1), makeTable(2), makeTable(3)};
}

constexpr std::array<Table, 4> kSS = makeTables();

// Round constants: KC0 = 0x9E3779B9 and KCi = KC0 rotated left by i bits.
constexpr uint32_t rotl(uint32_t x, unsigned n) { return n == 0 ? x : (x << n) | (x >> (32 - n)); }

constexpr std::array<uint32_t, 16> makeConstants() {
    std::array<uint32_t, 16> kc{};
    for (unsigned i = 0; i < 16; ++i) kc[i] = rotl(0x9E3779B9u, i);
    return kc;
}

constexpr std::array<uint32_t, 16> kKC = makeConstants();

inline uint32_t g(uint32_t x) {
    return kSS[0][x & 0xFF] ^ kSS[1][(x >> 8) & 0xFF] ^ kSS[2][(x >> 16) & 0xFF] ^ kSS[3][x >> 24];
}

inline uint32_t load(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void store(uint32_t v, uint8_t* p) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// The round function F on the right half (c, d) with the subkeys k0, k1;
// its result is XORed into the left half (l0, l1).
inline void round(uint32_t& l0, uint32_t& l1, uint32_t c, uint32_t d, uint32_t k0, uint32_t k1) {
    uint32_t a = c ^ k0;
    uint32_t b = d ^ k1;
    uint32_t t = g(a ^ b);
    uint32_t u = g(t + a);
    uint32_t dOut = g(u + t);
    uint32_t cOut = dOut + u;
    l0 ^= cOut;
    l1 ^= dOut;
}

// The 16 Feistel rounds, two per step so that the halves change roles
// instead of being swapped: after an even number of rounds without the
// final swap the halves come out in the order (b, a). Decryption runs the
// subkeys backwards.
template <bool kDecrypt>
void crypt(const uint32_t rk[kRoundKeyCount], const uint8_t in[kBlockSize],
           uint8_t out[kBlockSize]) {
    uint32_t a0 = load(in), a1 = load(in + 4), b0 = load(in + 8), b1 = load(in + 12);
    for (int i = 0; i < 16; i += 2) {
        const uint32_t* first = kDecrypt ? rk + 2 * (15 - i) : rk + 2 * i;
        const uint32_t* second = kDecrypt ? rk + 2 * (14 - i) : rk + 2 * (i + 1);
        round(a0, a1, b0, b1, first[0], first[1]);
        round(b0, b1, a0, a1, second[0], second[1]);
    }
    store(b0, out);
    store(b1, out + 4);
    store(a0, out + 8);
    store(a1, out + 12);
}

}  // namespace

uint8_t s1(uint8_t x) { return kS1[x]; }
uint8_t s2(uint8_t x) { return kS2[x]; }

void expandKey(const uint8_t key[kKeySize], uint32_t roundKeys[kRoundKeyCount]) {
    uint32_t a = load(key), b = load(key + 4), c = load(key + 8), d = load(key + 12);
    for (unsigned i = 0; i < 16; i += 2) {
        roundKeys[2 * i] = g(a + c - kKC[i]);
        roundKeys[2 * i + 1] = g(b - d + kKC[i]);
        // After rounds 1, 3, 5, ...: A||B rotated right by 8 bits.
        uint32_t t = a;
        a = (a >> 8) | (b << 24);
        b = (b >> 8) | (t << 24);
        roundKeys[2 * i + 2] = g(a + c - kKC[i + 1]);
        roundKeys[2 * i + 3] = g(b - d + kKC[i + 1]);
        // After rounds 2, 4, 6, ...: C||D rotated left by 8 bits.
        t = c;
        c = (c << 8) | (d >> 24);
        d = (d << 8) | (t >> 24);
    }
}

void encryptBlockWithKey(const uint8_t key[kKeySize], uint32_t roundKeys[kRoundKeyCount],
                         const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) {
    uint32_t ka = load(key), kb = load(key + 4), kc = load(key + 8), kd = load(key + 12);
    uint32_t a0 = load(in), a1 = load(in + 4), b0 = load(in + 8), b1 = load(in + 12);
    for (unsigned i = 0; i < 16; i += 2) {
        // The key schedule of expandKey, two rounds at a time.
        const uint32_t k0 = g(ka + kc - kKC[i]);
        const uint32_t k1 = g(kb - kd + kKC[i]);
        uint32_t t = ka;
        ka = (ka >> 8) | (kb << 24);
        kb = (kb >> 8) | (t << 24);
        const uint32_t k2 = g(ka + kc - kKC[i + 1]);
        const uint32_t k3 = g(kb - kd + kKC[i + 1]);
        t = kc;
        kc = (kc << 8) | (kd >> 24);
        kd = (kd << 8) | (t >> 24);
        roundKeys[2 * i] = k0;
        roundKeys[2 * i + 1] = k1;
        roundKeys[2 * i + 2] = k2;
        roundKeys[2 * i + 3] = k3;
        // The rounds of crypt<false>.
        round(a0, a1, b0, b1, k0, k1);
        round(b0, b1, a0, a1, k2, k3);
    }
    store(b0, out);
    store(b1, out + 4);
    store(a0, out + 8);
    store(a1, out + 12);
}

void encryptBlock(const uint32_t roundKeys[kRoundKeyCount], const uint8_t in[kBlockSize],
                  uint8_t out[kBlockSize]) {
    crypt<false>(roundKeys, in, out);
}

void decryptBlock(const uint32_t roundKeys[kRoundKeyCount], const uint8_t in[kBlockSize],
                  uint8_t out[kBlockSize]) {
    crypt<true>(roundKeys, in, out);
}

}  // namespace trellis::seed
