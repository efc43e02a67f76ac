/*
 * Turns a PIN into the text that is stored and checks a typed PIN against such a text. Both
 * directions start from pinHash, and the slow hash is made over its 64 hex characters rather than
 * the 32 raw bytes; that is why a digest stored bare can be upgraded and still match the same PIN.
 * The cost settings are read when a hash is made, whereas verification takes the cost and salt
 * from the record itself.
 */
#include "core/identity/pin.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "core/base/store_error.h"

namespace quelvo::identity {
namespace {

std::atomic<unsigned long long> opsLimit{kPinHashCost.opsLimit};
std::atomic<size_t> memLimit{kPinHashCost.memLimitBytes};

std::string slowHash(std::string_view digest) {
  // Calling sodium_init again is harmless: it answers 1 when the library is already initialized,
  // so only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium no pudo iniciar");
  char text[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(text, digest.data(), digest.size(), opsLimit.load(), memLimit.load(),
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw HostError("No hay memoria para guardar el PIN.");
  }
  return std::string(text);
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

// The member id is part of the hashed text, so the same PIN gives two members different digests.
// Changing the prefix, the separators or the order would make every stored record stop matching.
std::string pinHash(std::string_view memberId, std::string_view pin) {
  std::string text = "kx-cod|";
  text.append(memberId);
  text += '|';
  text.append(pin);

  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

void setPinHashCostForTests(PinHashCost cost) {
  opsLimit = cost.opsLimit;
  memLimit = cost.memLimitBytes;
}

std::string pinRecordHash(std::string_view memberId, std::string_view pin) {
  return slowHash(pinHash(memberId, pin));
}

std::string upgradedPinHash(std::string_view legacyDigest) { return slowHash(legacyDigest); }

// An Argon2id record begins with "$", which is no hex digit, so the two kinds of record cannot be
// confused.
bool isLegacyPinHash(std::string_view stored) {
  return stored.size() == crypto_hash_sha256_BYTES * 2 &&
         std::all_of(stored.begin(), stored.end(), isLowerHex);
}

bool pinMatches(std::string_view stored, std::string_view memberId, std::string_view pin) {
  const std::string digest = pinHash(memberId, pin);
  if (isLegacyPinHash(stored)) {
    // Both texts are 64 characters here, because isLegacyPinHash has checked the length of
    // `stored`; the comparison reads past neither.
    return sodium_memcmp(stored.data(), digest.data(), digest.size()) == 0;
  }
  // The verifier needs a NUL-terminated text; it compares the hashes in constant time.
  const std::string record(stored);
  return crypto_pwhash_str_verify(record.c_str(), digest.data(), digest.size()) == 0;
}

bool isValidPin(std::string_view pin) {
  // Byte-wise on purpose: any non-ASCII digit is more than one UTF-8 byte and no byte of it is
  // in '0'..'9', so other scripts' digits fail here.
  return pin.size() == 4 &&
         std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void checkPinFormat(std::string_view pin) {
  if (!isValidPin(pin)) {
    throw StoreError("invalid-argument", kPinFormatMessage);
  }
}

}  // namespace quelvo::identity
