// The SEED block cipher of RFC 4269: 128-bit blocks, 128-bit keys, 16
// Feistel rounds. A pure component without state: the caller holds the round
// keys. Blocks and keys are read as four big-endian 32-bit words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trellis::seed {

inline constexpr size_t kBlockSize = 16;
inline constexpr size_t kKeySize = 16;
inline constexpr size_t kRoundKeyCount = 32;  // two 32-bit subkeys per round

// The two 8-bit substitution boxes.
uint8_t s1(uint8_t x);
uint8_t s2(uint8_t x);

// Computes the 32 round keys of a 16-byte key.
void expandKey(const uint8_t key[kKeySize], uint32_t roundKeys[kRoundKeyCount]);

// Encrypts one block under a key given as its 16 bytes, deriving each
// pair of rounds' subkeys next to the rounds that use them, so that the key
// schedule's independent work overlaps the rounds' chain of dependent table
// look-ups. Writes the 32 round keys to roundKeys as expandKey does; the
// block is the one encryptBlock gives. `in` and `out` may be the same buffer.
void encryptBlockWithKey(const uint8_t key[kKeySize], uint32_t roundKeys[kRoundKeyCount],
                         const uint8_t in[kBlockSize], uint8_t out[kBlockSize]);

// One block; `in` and `out` may be the same buffer.
void encryptBlock(const uint32_t roundKeys[kRoundKeyCount], const uint8_t in[kBlockSize],
                  uint8_t out[kBlockSize]);
void decryptBlock(const uint32_t roundKeys[kRoundKeyCount], const uint8_t in[kBlockSize],
                  uint8_t out[kBlockSize]);

}  // namespace trellis::seed
