#pragma once
// RC4 decryption of a password-protected workbook stream (the RC4 encryption header of a FILEPASS
// record, not the CryptoAPI one).
//
// The password is checked against the salt, the encrypted verifier and the encrypted verifier
// hash. The stream is decrypted in blocks of 1024 bytes counted from the start of the stream:
// each block has a key of its own, made from the password hash, the salt and the block number, and
// the key stream restarts at every block boundary.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nettle/arcfour.h>

namespace vantrel {

class TRc4Decryptor {
 public:
  static constexpr size_t kBlockSize = 1024;

  // True when the password fits the salt, verifier and verifier hash (16 bytes each); the
  // decryptor is then ready for StartBlock. False leaves it unusable.
  bool Init(std::u16string_view password, const uint8_t* salt, const uint8_t* encryptedVerifier,
            const uint8_t* encryptedVerifierHash);

  // A fresh key stream for the given block number.
  void StartBlock(uint32_t block);
  // XOR the next bytes of the key stream into data, or move the key stream over n bytes.
  void Apply(uint8_t* data, size_t n);
  void Skip(size_t n);

 private:
  uint8_t truncatedHash_[5] = {};
  arcfour_ctx rc4_{};
};

}  // namespace vantrel
