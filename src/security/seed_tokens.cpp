// SEED tokens: one 16-byte block per call, encrypted under the key of the
// current server and written as 32 uppercase hexadecimal digits.
#include <cstring>
#include <string>

#include "common/fields.h"
#include "common/texts.h"
#include "security/security.h"
#include "security/seed.h"

namespace trellis {
namespace {

constexpr char kSeedSection[] = "SEED";

// memset called through a volatile pointer: the compiler cannot prove what
// it calls, so it cannot drop a wipe of memory that is not read again.
void* (*const volatile wipeMemory)(void*, int, size_t) = std::memset;

// The key and its round keys on the stack, wiped in one go when the call
// ends so that no key material outlives it.
struct KeyMaterial {
    uint8_t key[seed::kKeySize] = {};
    uint32_t roundKeys[seed::kRoundKeyCount] = {};
    KeyMaterial() = default;
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;
    ~KeyMaterial() { wipeMemory(this, 0, sizeof *this); }
};

// The debug line sent when the built-in key is used, one per key name,
// made once.
const std::string& defaultKeyLine(bool prod) {
    static const std::string prodLine = std::string(texts::kSeedKeyDefault) + "PROD_KEY";
    static const std::string devLine = std::string(texts::kSeedKeyDefault) + "DEV_KEY";
    return prod ? prodLine : devLine;
}

// The two uppercase hexadecimal digits of every byte value, as "%02X"
// writes them.
struct HexPairs {
    char digits[256][2] = {};
    constexpr HexPairs() {
        const char hex[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = hex[b >> 4];
            digits[b][1] = hex[b & 0x0F];
        }
    }
};
constexpr HexPairs kHexPairs;

void toHex(const uint8_t* bytes, size_t n, char* out) {
    for (size_t i = 0; i < n; ++i) std::memcpy(out + 2 * i, kHexPairs.digits[bytes[i]], 2);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;  // anything else, the terminator included, counts as 0
}

}  // namespace

int32_t Security::IsProdServer() {
    const uint8_t* env = session_.field(layout::kServerEnv);
    return env != nullptr && std::memcmp(env, "PROD", 4) == 0 ? 1 : 0;
}

void Security::seedKey(uint8_t key[seed::kKeySize]) {
    const bool prod = IsProdServer() == 1;
    const char* name = prod ? "PROD_KEY" : "DEV_KEY";
    const char* fallback = prod ? kDefaultProdKey : kDefaultDevKey;

    // A value of exactly 16 bytes is a key; anything else (missing file or
    // key, shorter or longer text) falls back to the built-in key.
    char value[64] = {};
    uint32_t n = 0;
    std::string path;
    if (installPath(install::File::kAppData, path))
        n = platform_.iniGetString(kSeedSection, name, "", value, sizeof value, path.c_str());
    if (n == seed::kKeySize) {
        std::memcpy(key, value, seed::kKeySize);
    } else {
        std::memcpy(key, fallback, seed::kKeySize);
        platform_.debugOutput(defaultKeyLine(prod));
    }
    wipeMemory(value, 0, sizeof value);
}

int32_t Security::Encrypt_KisaSeed(const char* plain, char* out) {
    const uint32_t len = plain != nullptr ? boundedLength(plain, seed::kBlockSize + 1) : 0;
    if (len == 0) {
        platform_.debugOutput(texts::kSeedEncryptEmpty);
        return -1;
    }
    if (len > seed::kBlockSize) {
        platform_.debugOutput(texts::kSeedEncryptTooLong);
        return -1;
    }
    if (out == nullptr) return -1;

    KeyMaterial keys;
    seedKey(keys.key);

    uint8_t block[seed::kBlockSize];
    std::memset(block, ' ', sizeof block);
    std::memcpy(block, plain, len);
    seed::encryptBlockWithKey(keys.key, keys.roundKeys, block, block);

    toHex(block, seed::kBlockSize, out);  // 32 digits, no terminator
    return static_cast<int32_t>(2 * seed::kBlockSize);
}

int32_t Security::Decrypt_KisaSeed(const char* token, char* out) {
    constexpr uint32_t kTokenLength = 2 * seed::kBlockSize;
    const uint32_t len = token != nullptr ? boundedLength(token, kTokenLength + 1) : 0;
    if (len == 0) {
        platform_.debugOutput(texts::kSeedDecryptEmpty);
        return -1;
    }
    if (len > kTokenLength) {
        platform_.debugOutput(texts::kSeedDecryptTooLong);
        return 0;
    }
    if (out == nullptr) return -1;

    KeyMaterial keys;
    seedKey(keys.key);
    seed::expandKey(keys.key, keys.roundKeys);

    // A short token decodes as if its missing digits were 0.
    uint8_t block[seed::kBlockSize];
    for (uint32_t k = 0; k < seed::kBlockSize; ++k) {
        int hi = 2 * k < len ? hexValue(token[2 * k]) : 0;
        int lo = 2 * k + 1 < len ? hexValue(token[2 * k + 1]) : 0;
        block[k] = static_cast<uint8_t>(16 * hi + lo);
    }
    seed::decryptBlock(keys.roundKeys, block, block);

    std::memcpy(out, block, seed::kBlockSize);
    // Cut trailing spaces: scan down from the byte before the first zero byte
    // (or from the last byte) for the last byte that is neither space nor zero.
    size_t end = seed::kBlockSize;
    for (size_t i = 0; i < seed::kBlockSize; ++i) {
        if (block[i] == 0) {
            end = i;
            break;
        }
    }
    size_t keep = end;
    while (keep > 0 && (block[keep - 1] == ' ' || block[keep - 1] == 0)) --keep;
    if (keep == 0)
        std::memset(out, 0, seed::kBlockSize);
    else if (keep < seed::kBlockSize)
        out[keep] = '\0';
    wipeMemory(block, 0, sizeof block);
    return static_cast<int32_t>(seed::kBlockSize);
}

}  // namespace trellis
