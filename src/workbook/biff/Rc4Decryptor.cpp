/*
 * Derives a five-byte hash from the password and salt and accepts it only when it decrypts the
 * verifier to match the verifier's hash. It then keys RC4 afresh for each block number from that
 * hash. Init must succeed before StartBlock, and Apply and Skip both move on the key stream set up
 * by the last StartBlock.
 */
#include "workbook/biff/Rc4Decryptor.h"

#include <nettle/md5.h>

#include <cstring>

namespace vantrel {

bool TRc4Decryptor::Init(std::u16string_view password, const uint8_t* salt,
                         const uint8_t* encryptedVerifier, const uint8_t* encryptedVerifierHash) {
  // H0 = MD5 of the password as UTF-16LE, cut to 5 bytes.
  uint8_t h0[MD5_DIGEST_SIZE];
  md5_ctx md5;
  md5_init(&md5);
  for (char16_t c : password) {
    // Each code unit goes in low byte first, as UTF-16LE.
    const uint8_t unit[2] = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)};
    md5_update(&md5, 2, unit);
  }
  md5_digest(&md5, sizeof h0, h0);

  // H1 = MD5 of sixteen repetitions of (H0[0..5] + salt), cut to 5 bytes.
  md5_init(&md5);
  for (int i = 0; i < 16; ++i) {
    // Only the first 5 bytes of H0 are used, so each of the 16 repetitions hashes 21 bytes.
    md5_update(&md5, 5, h0);
    md5_update(&md5, 16, salt);
  }
  uint8_t h1[MD5_DIGEST_SIZE];
  md5_digest(&md5, sizeof h1, h1);
  std::memcpy(truncatedHash_, h1, sizeof truncatedHash_);

  // Block 0's key decrypts the verifier and then, continuing, its hash.
  StartBlock(0);
  uint8_t verifier[16];
  uint8_t verifierHash[16];
  std::memcpy(verifier, encryptedVerifier, 16);
  std::memcpy(verifierHash, encryptedVerifierHash, 16);
  Apply(verifier, 16);
  // This continues the key stream after the verifier's 16 bytes; swapping these two calls would
  // decrypt the hash with the wrong key bytes.
  Apply(verifierHash, 16);
  uint8_t expected[MD5_DIGEST_SIZE];
  md5_init(&md5);
  md5_update(&md5, 16, verifier);
  md5_digest(&md5, sizeof expected, expected);
  return std::memcmp(expected, verifierHash, 16) == 0;
}

void TRc4Decryptor::StartBlock(uint32_t block) {
  uint8_t input[9];
  std::memcpy(input, truncatedHash_, 5);
  // The block number goes in as 4 little-endian bytes: block 258 gives 02 01 00 00.
  for (int i = 0; i < 4; ++i) input[5 + i] = static_cast<uint8_t>(block >> (8 * i));
  uint8_t key[MD5_DIGEST_SIZE];
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, sizeof input, input);
  md5_digest(&md5, sizeof key, key);
  arcfour_set_key(&rc4_, sizeof key, key);
}

void TRc4Decryptor::Apply(uint8_t* data, size_t n) {
  arcfour_crypt(&rc4_, n, data, data);
}

void TRc4Decryptor::Skip(size_t n) {
  uint8_t scratch[256] = {};
  while (n) {
    const size_t k = n < sizeof scratch ? n : sizeof scratch;
    // The output is thrown away; only the advance of the key stream matters.
    arcfour_crypt(&rc4_, k, scratch, scratch);
    n -= k;
  }
}

}  // namespace vantrel
